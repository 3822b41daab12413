#pragma once

#include <QObject>
#include <QString>

class QAction;
class QGroupBox;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;

namespace qrv {

class AppContext;
class Risk;
class frmMain;

// The right column of the main window: the frame with the value bars and the definition, the
// "Edit Risk Properties" button and the "Risk Details" and "Costs" tabs. Every change made in
// it goes through UpdateRiskProperty.
class RiskDetailsPanel : public QObject {
    Q_OBJECT
public:
    RiskDetailsPanel(frmMain& window, AppContext& app);

    QGroupBox* Frame() const { return frameRiskDetails_; }
    QPushButton* EditButton() const { return cmdEditRiskProperties_; }
    QTabWidget* TabWidget() const { return tabRiskDetails_; }

    // One-time set-up from frmMain::Initialise.
    void Initialise();
    // Heights of the tabs' controls for a details tab D twips high, E = D - 4400.
    void Layout(int D, int E);

    // The two stages of a display; R is the displayed risk, V its value, TR its tolerable risk.
    void ShowFirstStage(const Risk& risk, int value, int tolerable, bool isTop, bool isLeaf);
    void ShowSecondStage(const Risk& risk, int value, int tolerable, bool isTop, bool isLeaf);
    void EnableRiskValueMenu(bool enabled);

    void UpdateRiskProperty(const QString& name, const QString& value);
    void ShowRiskBars(int value, int tolerable);
    void ShowWeightPercentage(const Risk& risk);
    void PopulateEmployeesDropdown();
    void FireTabRiskDetailsClick();

private:
    frmMain& window_;
    AppContext& app_;
    QGroupBox* frameRiskDetails_ = nullptr;
    QPushButton* cmdEditRiskProperties_ = nullptr;
    QTabWidget* tabRiskDetails_ = nullptr;
};

} // namespace qrv
