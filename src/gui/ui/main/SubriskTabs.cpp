/*
 * Builds the analysis tabs below the risk tree and fills them from the displayed risk's direct
 * subrisks. The constructor creates the tab widget, one page per tab, a "no subrisks" message on
 * each page, the two lists and the three charts. Initialise must run once before use: it sets the
 * message text, column headers and layout. ShowSubrisks evaluates the risk once into values_,
 * which feeds both lists and all chart tables. Each view also carries a "Tag" property as its
 * content mark; FireTabSubrisksClick reads it on every tab change to show a view only when it is
 * on the current tab and has content.
 */
#include "SubriskTabs.h"

#include "edit/RiskEditRoutines.h"

#include "state/AppContext.h"
#include "frmMain.h"
#include "model/Risk.h"
#include "model/RiskEvaluation.h"
#include "SubriskCharts.h"
#include "util/NumberText.h"
#include "util/TextRoutines.h"
#include "util/Twips.h"
#include "util/Accessibility.h"
#include "util/ControlBuilders.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

namespace qrv {

namespace {

// Mark value of a view that has content. Mark() is compared against it, so any other text,
// including empty, counts as nothing to show.
const QString kVisible = QStringLiteral("Visible");
// Name of the dynamic Qt property that holds the mark on each list and chart.
const char* const kMarkProperty = "Tag";
constexpr size_t kChartEntries = 100; // the most slices or bars a chart draws

// One list column: its header text and its designed width, which FitColumns keeps as the narrowest
// the column may become.
struct Column {
    const char* header;
    int width; // twips
};

// The entry order is the column order, and it matches the five texts each row gets in
// FillSubriskLists.
constexpr Column kSubrisksColumns[] = {
    {"Name", 1500}, {"Value", 600}, {"Contributory Risk", 600}, {"Weight", 600}, {"Definition", 2800}};
constexpr Column kCostsColumns[] = {
    {"Name", 1500}, {"Value", 600}, {"Budget", 600}, {"Actual", 600}, {"To Spend", 1200}};

// The same message goes on all five tabs. Paragraphs are separated by blank lines because the
// labels wrap words and show plain text.
QString NoSubrisksMessage()
{
    const QStringList lines = {
        QStringLiteral("The selected risk does not have subrisks to analyse."),
        QStringLiteral("To add a subrisk:"),
        QStringLiteral("  1) Select 'Add Subrisk' from the 'Risk' menu"),
        QStringLiteral("  2) Right-click on the hierarchy and select 'Add Subrisk'"),
        QStringLiteral("  3) Press Ctrl+A"),
    };
    return lines.join(QStringLiteral("\n\n"));
}

// A flat, read-only list with one row selectable at a time, so a double click acts on a single
// current item. It stays hidden until ShowSubrisks finds subrisks.
QTreeWidget* CreateList(QWidget* page, const QString& name)
{
    auto* list = new QTreeWidget(page);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->hide();
    return list;
}

// The designed widths, but never so narrow that the header or an entry is cut.
template <size_t N> void FitColumns(QTreeWidget* list, const Column (&columns)[N])
{
    for (int i = 0; i < int(N); ++i) {
        list->resizeColumnToContents(i); // the header's and the entries' width
        // The wider of the designed width and the measured width wins, so fitting can widen a
        // column but never narrows it below its design.
        list->setColumnWidth(i, std::max(Px(columns[i].width), list->columnWidth(i)));
    }
}

// Headers are set before fitting because resizeColumnToContents measures the header text as well
// as the entries.
template <size_t N> void SetColumns(QTreeWidget* list, const Column (&columns)[N])
{
    QStringList headers;
    for (const Column& column : columns)
        headers.append(QString::fromLatin1(column.header));
    list->setHeaderLabels(headers);
    FitColumns(list, columns);
}

// The conversion drops the fraction toward zero: 42.9 gives "42" and -0.5 gives "0".
QString WholeNumber(double value)
{
    return QString::number(qint64(value));
}

// The empty string marks a view as having nothing to show.
void SetMark(QWidget* view, bool visible)
{
    view->setProperty(kMarkProperty, visible ? kVisible : QString());
}

} // namespace

// The object has the window as its parent, so Qt deletes it with the window. The tab widget sits
// on the window's client area at a fixed design place until the first layout.
SubriskTabs::SubriskTabs(frmMain& window, AppContext& app) : QObject(&window), window_(window), app_(app)
{
    tabSubrisks_ = new QTabWidget(window.Client());
    tabSubrisks_->setObjectName(QStringLiteral("tabSubrisks"));
    tabSubrisks_->setAccessibleName(QStringLiteral("Subrisk analysis"));
    PlaceTwips(tabSubrisks_, 120, 2640, 4530, 3255);
    // Pages are kept by index: 0 Subrisks, 1 Weight, 2 Contributory Risk, 3 Risk Value, 4 Cost.
    // The later loops put each label, list and chart on the page of the same index.
    std::array<QWidget*, 5> pages{};
    int index = 0;
    for (const char* caption : {"Subrisks", "Weight", "Contributory Risk", "Risk Value", "Cost"}) {
        pages[size_t(index)] = new QWidget;
        pages[size_t(index)]->setObjectName(QStringLiteral("tabSubrisksPage(%1)").arg(index));
        tabSubrisks_->addTab(pages[size_t(index)], QString::fromLatin1(caption));
        ++index;
    }

    // Each message lies beneath its tab's view, which covers it while there are subrisks.
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(pages[size_t(i)]);
        label->setObjectName(QStringLiteral("lblNoSubrisks(%1)").arg(i));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        label->hide();
        lblNoSubrisks_[size_t(i)] = label;
    }
    // Lists go on pages 0 and 4, and chart i goes on page i + 1. ShowChartAndInset relies on this
    // with its 1-based index.
    lvSubrisks_ = CreateList(pages[0], QStringLiteral("lvSubrisks"));
    lvCosts_ = CreateList(pages[4], QStringLiteral("lvCosts"));
    charts_[0] = new SubriskChart(SubriskChart::Kind::Pie, QStringLiteral("chartWeights"),
                                  QStringLiteral("lblInsetWeights"), pages[1]);
    charts_[1] = new SubriskChart(SubriskChart::Kind::Pie, QStringLiteral("chartRisks"),
                                  QStringLiteral("lblInsetContributoryRisk"), pages[2]);
    charts_[2] = new SubriskChart(SubriskChart::Kind::Bars, QStringLiteral("chartRiskValues"),
                                  QStringLiteral("lblInsetRiskValues"), pages[3]);
    charts_[0]->setAccessibleName(QStringLiteral("Weight chart"));
    charts_[1]->setAccessibleName(QStringLiteral("Contributory risk chart"));
    charts_[2]->setAccessibleName(QStringLiteral("Risk value chart"));
    // Charts start hidden. ShowSubriskCharts shows them once a risk with subrisks is displayed.
    for (SubriskChart* chart : charts_)
        chart->SetShown(false);
    // A screen reader hears a message only while no view lies over it.
    const std::array<QWidget*, 5> covers{lvSubrisks_, charts_[0], charts_[1], charts_[2], lvCosts_};
    for (int i = 0; i < 5; ++i)
        MarkAsCoveredBy(lblNoSubrisks_[size_t(i)], covers[size_t(i)]);

    // Queued: the display that follows clears the list, which must not happen while the list
    // is still delivering the double click.
    for (QTreeWidget* list : {lvSubrisks_, lvCosts_})
        connect(
            list, &QTreeWidget::itemDoubleClicked, this, [this, list] { window_.SelectRiskFromList(list); },
            Qt::QueuedConnection);
    // Every tab change recomputes which view and which message are visible.
    connect(tabSubrisks_, &QTabWidget::currentChanged, this, &SubriskTabs::FireTabSubrisksClick);
}

int SubriskTabs::ListTop() const
{
    return Tw(tabSubrisks_->tabBar()->sizeHint().height()) + 80;
}

void SubriskTabs::Initialise()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    font.setBold(true);
    const QString message = NoSubrisksMessage();
    for (QLabel* label : lblNoSubrisks_) {
        label->hide();
        label->setFont(font);
        label->setText(message);
    }
    for (QWidget* view :
         {static_cast<QWidget*>(lvSubrisks_), static_cast<QWidget*>(lvCosts_), static_cast<QWidget*>(charts_[0]),
          static_cast<QWidget*>(charts_[1]), static_cast<QWidget*>(charts_[2])})
        SetMark(view, false);
    SetColumns(lvSubrisks_, kSubrisksColumns);
    SetColumns(lvCosts_, kCostsColumns);
    // The lists get the tab widget's width less 160 twips, and its height less the list top and an
    // 80-twip bottom margin.
    Layout(Tw(tabSubrisks_->width()) - 160, Tw(tabSubrisks_->height()) - ListTop() - 80);
    InitialiseCharts();
    // If the current index is already 0, no currentChanged is emitted. frmMain::Initialise
    // therefore calls FireTabSubrisksClick itself afterwards.
    tabSubrisks_->setCurrentIndex(0);
}

void SubriskTabs::Layout(int LW, int LH)
{
    // The pages begin below the tab strip, so the tops here are measured from the page.
    const int top = ListTop() - Tw(tabSubrisks_->tabBar()->sizeHint().height());
    // A window too small for the lists gives negative sizes, which are clamped to zero here. The
    // charts receive LW and LH unchanged.
    const int width = std::max(LW, 0);
    const int height = std::max(LH, 0);
    PlaceTwips(lvSubrisks_, 80, top, width, height);
    PlaceTwips(lvCosts_, 80, top, width, height);
    for (SubriskChart* chart : charts_)
        chart->Place(80, top, LW, LH);
    for (QLabel* label : lblNoSubrisks_)
        PlaceTwips(label, 160, top + 80, std::max(LW - 160, 0), std::max(LH - 160, 0));
}

// FireResize also calls this after every layout, so the legends are set up again for each new
// chart size.
void SubriskTabs::InitialiseCharts()
{
    for (SubriskChart* chart : charts_)
        chart->SetUpLegend();
}

void SubriskTabs::ShowSubrisks(const Risk& risk)
{
    // Cleared first, so a leaf risk leaves values_ empty and every view falls back to its message.
    values_.clear();
    if (risk.HasSubrisks()) {
        // One pass over the displayed risk's subtree gives every value of its direct subrisks.
        const RiskEvaluation evaluation(risk);
        const auto& rows = evaluation.Rows();
        values_.reserve(size_t(risk.SubriskCount()));
        // Row 0 is skipped. Only rows whose parent is 0 are kept; deeper rows of the evaluation
        // are passed over. ContributoryRiskAt takes the same row index.
        for (qsizetype row = 1; row < qsizetype(rows.size()); ++row) {
            if (rows[size_t(row)].parent != 0)
                continue;
            values_.push_back({rows[size_t(row)].risk, rows[size_t(row)].value, evaluation.ContributoryRiskAt(row),
                               rows[size_t(row)].budget, rows[size_t(row)].actual});
        }
    }

    // The decision follows what was gathered rather than HasSubrisks, so the lists, the charts and
    // the marks always agree.
    const bool hasSubrisks = !values_.empty();
    lvSubrisks_->clear();
    lvCosts_->clear();
    SetMark(lvSubrisks_, hasSubrisks);
    SetMark(lvCosts_, hasSubrisks);
    lvSubrisks_->setVisible(hasSubrisks);
    lvCosts_->setVisible(hasSubrisks);
    if (hasSubrisks)
        FillSubriskLists();
    // Runs even when there are no subrisks, so that the charts drop their old tables and hide.
    ShowSubriskCharts(risk);
}

void SubriskTabs::FillSubriskLists()
{
    const QString& currency = app_.settings.CurrencySymbol;
    QList<QTreeWidgetItem*> subriskRows;
    QList<QTreeWidgetItem*> costRows;
    subriskRows.reserve(qsizetype(values_.size()));
    costRows.reserve(qsizetype(values_.size()));
    for (const SubriskValues& each : values_) {
        const Risk& subrisk = *each.risk;
        // The same value text is used in both lists.
        const QString value = WholeNumber(each.value) + u'%';
        auto* row = new QTreeWidgetItem(QStringList{subrisk.Name(), value, WholeNumber(each.contribution) + u'%',
                                                    QString::number(subrisk.Weight()), FlattenLines(subrisk.Nature())});
        // The risk's key is stored on column 0 of both lists; SelectRiskFromList reads it back
        // after a double click.
        row->setData(0, Qt::UserRole, subrisk.Key());
        row->setToolTip(0, PlainToolTip(subrisk.Name())); // the designed column widths cut long texts short
        row->setToolTip(4, PlainToolTip(row->text(4)));
        subriskRows.append(row);
        auto* cost = new QTreeWidgetItem(QStringList{subrisk.Name(), value, currency + MoneyText(each.budget),
                                                     currency + MoneyText(each.actual),
                                                     currency + MoneyText(each.budget - each.actual)});
        cost->setData(0, Qt::UserRole, subrisk.Key());
        costRows.append(cost);
    }
    lvSubrisks_->addTopLevelItems(subriskRows);
    lvCosts_->addTopLevelItems(costRows);
    // Fitted after the rows are added, so the measured widths include the longest entry.
    FitColumns(lvSubrisks_, kSubrisksColumns);
    FitColumns(lvCosts_, kCostsColumns);
}

void SubriskTabs::ShowSubriskCharts(const Risk& risk)
{
    if (values_.empty()) {
        for (SubriskChart* chart : charts_) {
            SetMark(chart, false);
            chart->SetTable({});
        }
        for (int i = 1; i <= 3; ++i)
            ShowChartAndInset(i, false);
        return;
    }
    ChartTable weights{risk.Name(), {}, {}};
    ChartTable contributions{risk.Name(), {}, {}};
    ChartTable riskValues{risk.Name(), {}, {}};
    const auto add = [&](const QString& name, double weight, double contribution, double value) {
        weights.labels.append(name + QStringLiteral(" (") + NumberToText(weight) + u')');
        weights.values.append(weight);
        contributions.labels.append(name + QStringLiteral(" (") + WholeNumber(contribution) + QStringLiteral("%)"));
        contributions.values.append(contribution);
        riskValues.labels.append(name + QStringLiteral(" (") + WholeNumber(value) + QStringLiteral("%)"));
        riskValues.values.append(value);
    };
    // A chart of thousands of slices takes seconds to draw and says nothing: beyond the limit,
    // the remaining subrisks share one entry, valued as they count together in the parent.
    const size_t shown = values_.size() <= kChartEntries ? values_.size() : kChartEntries - 1;
    for (size_t i = 0; i < shown; ++i)
        add(values_[i].risk->Name(), values_[i].risk->Weight(), values_[i].contribution, values_[i].value);
    if (shown < values_.size()) {
        double weightSum = 0;
        double weightedSum = 0;
        double contributionSum = 0;
        for (size_t i = shown; i < values_.size(); ++i) {
            weightSum += values_[i].risk->Weight();
            weightedSum += values_[i].value * values_[i].risk->Weight();
            contributionSum += values_[i].contribution;
        }
        // The combined entry takes the summed weights and contributions of the remaining subrisks.
        // Its value comes from CombineRiskValue, given the weight-times-value sum and the weight
        // sum.
        add(QStringLiteral("%1 other subrisks").arg(values_.size() - shown), weightSum, contributionSum,
            CombineRiskValue(weightedSum, weightSum));
    }
    // With nothing to share out, a pie shows equal slices instead of nothing at all.
    weights.values = PieValues(weights.values);
    // The bar chart's values are not passed through PieValues, so bars show the risk values as
    // gathered.
    contributions.values = PieValues(contributions.values);
    // Each table is moved into its chart; the local tables are not used again.
    charts_[0]->SetTable(std::move(weights));
    charts_[1]->SetTable(std::move(contributions));
    charts_[2]->SetTable(std::move(riskValues));
    for (int i = 1; i <= 3; ++i) {
        SetMark(charts_[size_t(i - 1)], true);
        ShowChartAndInset(i, true);
    }
}

// Index 1 to 3 maps to charts_[index - 1].
void SubriskTabs::ShowChartAndInset(int index, bool visible)
{
    if (index < 1 || index > 3)
        return;
    charts_[size_t(index - 1)]->SetShown(visible);
}

void SubriskTabs::FireTabSubrisksClick()
{
    const int tab = tabSubrisks_->currentIndex();
    // Returns early when the tab did not change, so repeated calls do nothing. Because
    // lastSubrisksTab_ starts at -1, the first call always runs.
    if (tab == lastSubrisksTab_)
        return;
    lastSubrisksTab_ = tab;
    lvSubrisks_->setVisible(tab == 0 && Mark(lvSubrisks_) == kVisible);
    for (int i = 1; i <= 3; ++i)
        ShowChartAndInset(i, tab == i && Mark(charts_[size_t(i - 1)]) == kVisible);
    lvCosts_->setVisible(tab == 4 && Mark(lvCosts_) == kVisible);
    // The current tab's message is always made visible. Its view, when shown, covers it, and only
    // then is the message silent for a screen reader.
    for (int i = 0; i < 5; ++i)
        lblNoSubrisks_[size_t(i)]->setVisible(i == tab);
}

QString SubriskTabs::Mark(const QWidget* view)
{
    // A view that was never marked has no such property, which reads as an empty string here.
    return view->property(kMarkProperty).toString();
}

} // namespace qrv
