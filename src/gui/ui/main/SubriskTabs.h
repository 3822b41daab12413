#pragma once

#include <QObject>

#include <array>
#include <vector>

class QLabel;
class QTabWidget;
class QTreeWidget;
class QWidget;

namespace qrv {

class AppContext;
class Risk;
class SubriskChart;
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
    // 1 = weights, 2 = contributory risks, 3 = risk values; any other index does nothing.
    void ShowChartAndInset(int index, bool visible);

    // The tab for which FireTabSubrisksClick last ran; -1 before the first time.
    int LastSubrisksTab() const { return lastSubrisksTab_; }
    // The content mark of a view: "Visible" while it has something to show, else empty.
    static QString Mark(const QWidget* view);

private:
    void FillSubriskLists();
    void ShowSubriskCharts(const Risk& risk);

    frmMain& window_;
    AppContext& app_;
    QTabWidget* tabSubrisks_ = nullptr;
    QTreeWidget* lvSubrisks_ = nullptr;
    QTreeWidget* lvCosts_ = nullptr;
    std::array<SubriskChart*, 3> charts_{}; // weights, contributory risks, risk values
    std::array<QLabel*, 5> lblNoSubrisks_{};
    int lastSubrisksTab_ = -1;

    // Values of the direct subrisks, gathered once per display for the lists and the charts.
    struct SubriskValues {
        const Risk* risk;
        double value;
        double contribution;
        double budget;
        double actual;
    };
    std::vector<SubriskValues> values_;
};

} // namespace qrv
