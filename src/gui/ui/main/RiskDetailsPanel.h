#pragma once

#include <QObject>
#include <QString>

#include <array>

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace qrv {

class AppContext;
class Risk;
class UpDownSpinner;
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
    // A click or a choice from a list: a step of its own, never merged with typing before or after it.
    void ChooseRiskProperty(const QString& name, const QString& value);
    void ApplyRiskValueChoice(int index);
    void UpdateWeight(int newValue);
    void UpdateTolerableRisk(int newValue);
    void PromptWeight();
    void PromptTolerableRisk();

    void ShowRiskBars(int value, int tolerable);
    void ShowWeightPercentage(const Risk& risk);
    void ShowRiskStatusIcon(const Risk& risk);
    void ShowAmountLeftToSpend(const Risk& risk);
    void ShowRiskManagers(const Risk& risk);
    void PopulateEmployeesDropdown();
    void FireTabRiskDetailsClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateFrame(QWidget* client);
    void CreateDetailsTab(QWidget* page);
    void CreateCostsTab(QWidget* page);
    void CreateMenus();
    void ConnectEdits();
    void WeightEntry();
    void TolerableEntry();
    void UpdateDueDate(Risk& risk, const QString& text);
    // Places a control of a tab page at its position in the tab container (twips).
    static void PlaceOnTab(QWidget* widget, int left, int top, int width, int height);

    frmMain& window_;
    AppContext& app_;

    QGroupBox* frameRiskDetails_ = nullptr;
    QLabel* lblRiskCaption_ = nullptr;
    QFrame* shapeRisk_ = nullptr;
    QLabel* lblRiskInset_ = nullptr;
    QLabel* lblRiskValue_ = nullptr;
    QLabel* lblTolerableRiskCaption_ = nullptr;
    QFrame* shapeTolerabelRisk_ = nullptr;
    QLabel* lblTolerableRiskInset_ = nullptr;
    QLabel* lblTolerbleRisk_ = nullptr;
    QPlainTextEdit* txtNature_ = nullptr;
    QPushButton* cmdEditRiskProperties_ = nullptr;
    QTabWidget* tabRiskDetails_ = nullptr;

    // "Risk Details"
    QLabel* lblWeight_ = nullptr;
    QLineEdit* txtWeight_ = nullptr;
    UpDownSpinner* updownWeight_ = nullptr;
    QLabel* lblWeightPercent_ = nullptr;
    std::array<QPushButton*, 3> optIs100PerCentRisk_{}; // elements 1 and 2
    QLabel* lblTolerable_ = nullptr;
    QLineEdit* txtTolerable_ = nullptr;
    UpDownSpinner* updownTolerable_ = nullptr;
    std::array<QLabel*, 3> imgRisk_{};
    QGroupBox* frameManagers_ = nullptr;
    std::array<QComboBox*, 3> cboManager_{}; // elements 1 and 2
    QPlainTextEdit* txtNotes_ = nullptr;
    QLabel* lblDueDate_ = nullptr;
    QLineEdit* txtDueDate_ = nullptr;
    QPushButton* cmdEditReferences_ = nullptr;

    // "Costs"
    QPlainTextEdit* txtBudgetText_ = nullptr;
    std::array<QLabel*, 2> lblCostsAreTotals_{};
    QLineEdit* txtBudgetValue_ = nullptr;
    QLabel* lblActual_ = nullptr;
    QPlainTextEdit* txtActualText_ = nullptr;
    QLineEdit* txtActualValue_ = nullptr;
    QLabel* lblLeftToSpend_ = nullptr;

    QMenu* mnuTolerableRisk_ = nullptr;
    QMenu* mnuRiskValue_ = nullptr;
    std::array<QAction*, 3> mnuRiskValueSet_{}; // elements 1 and 2
    QAction* mnuRiskValueCancel_ = nullptr;

    // The totals of the risk shown by the first stage, so the second need not walk its branch again.
    const Risk* totalsRisk_ = nullptr;
    double totalsLeft_ = 0;
};

} // namespace qrv
