#pragma once

#include <QObject>

class QTabWidget;

namespace qrv {

class AppContext;
class Risk;
class frmMain;

// The five analysis tabs below the tree: the subrisks list, the weight and contributory risk
// pies, the risk value bars and the costs list of the displayed risk's direct subrisks.
class SubriskTabs : public QObject {
    Q_OBJECT
public:
    SubriskTabs(frmMain& window, AppContext& app);

    QTabWidget* TabWidget() const { return tabSubrisks_; }
    // Top of the lists inside the tab container (twips): the tab strip height + 80.
    int ListTop() const;

    void Initialise();
    // Lists and frame labels LW x LH twips; charts and messages (LW - 160) x (LH - 160).
    void Layout(int LW, int LH);
    void InitialiseCharts();
    // Rebuilds every view for the displayed risk.
    void ShowSubrisks(const Risk& risk);
    void FireTabSubrisksClick();

private:
    frmMain& window_;
    AppContext& app_;
    QTabWidget* tabSubrisks_ = nullptr;
};

} // namespace qrv
