/*
 * Checks the five subrisk tabs of the main window; each tab holds one view, either a list or a
 * chart, laid over a message label named lblNoSubrisks(n), where n is the tab index. Each test
 * builds a main window through MainWindowFixture with a small profile: under Entity Risks, A (with
 * A1 and A2), B and C. It then displays a risk with Display, switches tabs with ShowTab, and reads
 * back what the views show. Column reads the rows of a list, and DrawnBy reads the single series
 * of a chart. Order matters: a risk displayed while another tab is in front must still reach a
 * chart once its tab is shown.
 */
#include "FontGuard.h"
#include "MainWindowFixture.h"
#include "ui/main/SubriskTabs.h"
#include "util/Accessibility.h"
#include "util/Twips.h"

#include <QAccessible>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTextDocumentFragment>
#include <QAccessible>
#include <QtTest>

using namespace qrv;

namespace {

// The views in tab order, so kViews[tab] is the view on tab number tab; tabs 1 to 3 hold charts.
const QStringList kViews = {QStringLiteral("lvSubrisks"), QStringLiteral("chartWeights"), QStringLiteral("chartRisks"),
                            QStringLiteral("chartRiskValues"), QStringLiteral("lvCosts")};

// One column of every top-level row. With Qt::UserRole it reads the risk key each row carries
// instead of its text.
QStringList Column(const QTreeWidget* list, int column, int role = Qt::DisplayRole)
{
    QStringList texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        texts.append(list->topLevelItem(row)->data(column, role).toString());
    return texts;
}

// What a chart draws: its one series' name, then each slice's or bar's label and value.
struct Drawn {
    QString series;
    QStringList labels;
    QList<qreal> values;
};

// Returns an empty Drawn when the chart does not hold exactly one series, so a comparison fails
// instead of crashing. Each bar set carries its one value at index 0.
Drawn DrawnBy(const QChartView* view)
{
    Drawn drawn;
    const QList<QAbstractSeries*> series = view->chart()->series();
    if (series.size() != 1)
        return drawn;
    drawn.series = series.front()->name();
    if (const auto* pie = qobject_cast<const QPieSeries*>(series.front())) {
        for (const QPieSlice* slice : pie->slices()) {
            drawn.labels.append(QTextDocumentFragment::fromHtml(slice->label()).toPlainText()); // labels are HTML
            drawn.values.append(slice->value());
        }
    } else if (const auto* bars = qobject_cast<const QBarSeries*>(series.front())) {
        for (const QBarSet* bar : bars->barSets()) {
            drawn.labels.append(QTextDocumentFragment::fromHtml(bar->label()).toPlainText());
            drawn.values.append(bar->at(0));
        }
    }
    return drawn;
}

} // namespace

class TestSubriskTabs : public QObject {
    Q_OBJECT
private slots:
    void init();
    // Drops the window after each test, so init gives every test a new one.
    void cleanup() { fixture_.reset(); }

    void startsOnFirstTabWithItsMessage();
    void captionsAndColumnHeaders();
    void listsHoldOneRowPerSubrisk();
    void eachTabShowsItsViewOrTheMessage_data();
    void eachTabShowsItsViewOrTheMessage();
    void chartsLabelTheirValues_data();
    void chartsLabelTheirValues();
    void nothingToShareGivesEqualSlices_data();
    void nothingToShareGivesEqualSlices();
    void doubleClickSelectsTheRisk_data();
    void doubleClickSelectsTheRisk();
    void movedSubriskShowsAtItsNewPlace();
    void manySubrisksShareTheLastEntry_data();
    void manySubrisksShareTheLastEntry();

private:
    void ShowTab(int tab) { Child<QTabWidget>("tabSubrisks")->setCurrentIndex(tab); }
    // Looks up the named risk in the fixture's profile and displays it through the window's
    // SelectRiskNode.
    void Display(const QString& name) { fixture_->window->SelectRiskNode(fixture_->Find(name), true); }
    template <typename T> T* Child(const char* name) const { return fixture_->Child<T>(QString::fromLatin1(name)); }

    std::unique_ptr<MainWindowFixture> fixture_;
};

void TestSubriskTabs::init()
{
    // The width checks below measure text, so they depend on the font in use.
    RequireDesignFont();
    NameControlsOfEveryWindow(); // what a screen reader hears, as in the program
    fixture_ = std::make_unique<MainWindowFixture>();
    fixture_->Build();
}

// Builds its own window without the fixture's Build, so no risk has been displayed yet.
void TestSubriskTabs::startsOnFirstTabWithItsMessage()
{
    // Before any risk is displayed.
    AppContext app(fixture_->prompts, fixture_->clock);
    frmMain window(app);
    window.Initialise();
    QCOMPARE(window.Tabs().LastSubrisksTab(), 0);
    // Tab 0's message is shown, while every view is hidden and carries no Mark; tests at 616 and
    // 680 expect "Visible" once a view is shown.
    QVERIFY(!window.findChild<QLabel*>(QStringLiteral("lblNoSubrisks(0)"))->isHidden());
    for (const QString& name : kViews) {
        auto* view = window.findChild<QWidget*>(name);
        QVERIFY(view->isHidden());
        QCOMPARE(SubriskTabs::Mark(view), QString());
    }
}

void TestSubriskTabs::captionsAndColumnHeaders()
{
    auto* tabs = Child<QTabWidget>("tabSubrisks");
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i)
        captions.append(tabs->tabText(i));
    QCOMPARE(captions,
             (QStringList{QStringLiteral("Subrisks"), QStringLiteral("Weight"), QStringLiteral("Contributory Risk"),
                          QStringLiteral("Risk Value"), QStringLiteral("Cost")}));

    struct Expected {
        const char* list;
        QStringList headers;
        QList<int> widths;
    };
    // Designed column widths, converted to pixels by Px for the comparison.
    const Expected lists[] = {
        {"lvSubrisks",
         {QStringLiteral("Name"), QStringLiteral("Value"), QStringLiteral("Contributory Risk"),
          QStringLiteral("Weight"), QStringLiteral("Definition")},
         {1500, 600, 600, 600, 2800}},
        {"lvCosts",
         {QStringLiteral("Name"), QStringLiteral("Value"), QStringLiteral("Budget"), QStringLiteral("Actual"),
          QStringLiteral("To Spend")},
         {1500, 600, 600, 600, 1200}},
    };
    for (const Expected& expected : lists) {
        auto* list = Child<QTreeWidget>(expected.list);
        QVERIFY(!list->rootIsDecorated());
        QVERIFY(!list->isHeaderHidden());
        QStringList headers;
        for (int i = 0; i < list->columnCount(); ++i) {
            headers.append(list->headerItem()->text(i));
            // At least the designed width, wider only where the header text needs it.
            QVERIFY(list->columnWidth(i) >= Px(expected.widths[i]));
            QVERIFY(list->columnWidth(i) >= list->header()->sectionSizeHint(i));
        }
        QCOMPARE(headers, expected.headers);
    }
}

void TestSubriskTabs::listsHoldOneRowPerSubrisk()
{
    // Costs of leaves add up in their parents; a second line of a definition joins the first.
    fixture_->Find(QStringLiteral("A1"))->BudgetValue = 100;
    fixture_->Find(QStringLiteral("A1"))->ActualValue = 150;
    fixture_->Find(QStringLiteral("B"))->BudgetValue = 1250.5;
    fixture_->Find(QStringLiteral("B"))->Nature() = QStringLiteral("Line one\r\nLine two");
    Display(QStringLiteral("Entity Risks"));

    auto* subrisks = Child<QTreeWidget>("lvSubrisks");
    auto* costs = Child<QTreeWidget>("lvCosts");
    const QStringList names = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    QStringList keys;
    for (const QString& name : names)
        keys.append(fixture_->Find(name)->Key());
    // Both lists hold the same rows, in the same order, with the same keys and values.
    for (QTreeWidget* list : {subrisks, costs}) {
        QCOMPARE(Column(list, 0), names);
        QCOMPARE(Column(list, 0, Qt::UserRole), keys);
        QCOMPARE(Column(list, 1), (QStringList{QStringLiteral("50%"), QStringLiteral("100%"), QStringLiteral("100%")}));
        QCOMPARE(SubriskTabs::Mark(list), QStringLiteral("Visible"));
    }
    // Weighted risks 50, 200 and 100 of 350.
    QCOMPARE(Column(subrisks, 2), (QStringList{QStringLiteral("14%"), QStringLiteral("57%"), QStringLiteral("28%")}));
    QCOMPARE(Column(subrisks, 3), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1")}));
    QCOMPARE(Column(subrisks, 4), (QStringList{QString(), QStringLiteral("Line one Line two"), QString()}));
    QCOMPARE(Column(costs, 2), (QStringList{QStringLiteral("£100"), QStringLiteral("£1250.5"), QStringLiteral("£0")}));
    QCOMPARE(Column(costs, 3), (QStringList{QStringLiteral("£150"), QStringLiteral("£0"), QStringLiteral("£0")}));
    QCOMPARE(Column(costs, 4), (QStringList{QStringLiteral("£-50"), QStringLiteral("£1250.5"), QStringLiteral("£0")}));
    // No entry is cut: every column is as wide as its widest text.
    for (QTreeWidget* list : {subrisks, costs}) {
        for (int column = 0; column < list->columnCount(); ++column) {
            for (const QString& text : Column(list, column)) {
                const int needed = list->fontMetrics().horizontalAdvance(text);
                QVERIFY2(list->columnWidth(column) > needed,
                         qPrintable(list->objectName() + QStringLiteral(": ") + text));
            }
        }
    }

    // The symbol is put in front of the value as given, trailing space included, from the next
    // display on.
    fixture_->app->settings.CurrencySymbol = QStringLiteral("USD ");
    Display(QStringLiteral("A"));
    QCOMPARE(Column(costs, 0), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    QCOMPARE(Column(costs, 4), (QStringList{QStringLiteral("USD -50"), QStringLiteral("USD 0")}));
}

void TestSubriskTabs::eachTabShowsItsViewOrTheMessage_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("risk");
    // Two rows per tab: A has subrisks, C has none.
    for (int tab = 0; tab < 5; ++tab) {
        QTest::addRow("%s of a parent", qPrintable(kViews[tab])) << tab << QStringLiteral("A");
        QTest::addRow("%s of a leaf", qPrintable(kViews[tab])) << tab << QStringLiteral("C");
    }
}

void TestSubriskTabs::eachTabShowsItsViewOrTheMessage()
{
    QFETCH(int, tab);
    QFETCH(QString, risk);
    // A is displayed first, so displaying C is a change away from a risk with subrisks.
    Display(QStringLiteral("A"));
    Display(risk);
    ShowTab(tab);
    const bool hasSubrisks = fixture_->Find(risk)->HasSubrisks();
    QCOMPARE(fixture_->window->Tabs().LastSubrisksTab(), tab);

    auto* view = fixture_->Child<QWidget>(kViews[tab]);
    auto* message = fixture_->Child<QLabel>(QStringLiteral("lblNoSubrisks(%1)").arg(tab));
    // The message is visible in both cases; when there are subrisks, the view covers it.
    QVERIFY(message->isVisible());
    QCOMPARE(view->isVisible(), hasSubrisks);
    // A screen reader hears the message only when no view lies over it.
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(message);
    QCOMPARE(bool(heard->state().invisible), hasSubrisks);
    QCOMPARE(heard->text(QAccessible::Name), message->text());
    if (auto* chart = qobject_cast<QChartView*>(view); chart && hasSubrisks) {
        // The chart's legend, each entry with its figure once, and its frame says nothing.
        QVERIFY2(chart->accessibleDescription().contains(QStringLiteral("A1 (")),
                 qPrintable(chart->accessibleDescription()));
        QVERIFY2(!chart->accessibleDescription().contains(QStringLiteral(") ")), qPrintable(chart->accessibleDescription()));
        const auto frames = chart->parentWidget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        for (QLabel* frame : frames)
            if (frame != message)
                QVERIFY(QAccessible::queryAccessibleInterface(frame)->state().invisible);
    }
    QCOMPARE(SubriskTabs::Mark(view), hasSubrisks ? QStringLiteral("Visible") : QString());
    if (hasSubrisks) {
        // The view lies over its message and hides it.
        QVERIFY(view->geometry().contains(message->geometry()));
        // Later siblings are drawn on top in Qt, so the view must come after its message among the
        // parent's children.
        QVERIFY(view->parentWidget()->children().indexOf(view) > view->parentWidget()->children().indexOf(message));
    } else {
        QCOMPARE(message->text(),
                 QStringLiteral("The selected risk does not have subrisks to analyse.\n\nTo add a subrisk:\n\n"
                                "  1) Select 'Add Subrisk' from the 'Risk' menu\n\n"
                                "  2) Right-click on the hierarchy and select 'Add Subrisk'\n\n"
                                "  3) Press Ctrl+A"));
        QVERIFY(message->font().bold());
        QCOMPARE(message->font().pointSize(), 10);
        if (auto* list = qobject_cast<QTreeWidget*>(view))
            QCOMPARE(list->topLevelItemCount(), 0);
    }
    if (auto* chart = qobject_cast<QChartView*>(view)) {
        // The chart tabs are 1 to 3, so tab - 1 picks their inset frame.
        auto* frame = fixture_->Child<QLabel>(QStringList{QStringLiteral("lblInsetWeights"),
                                                          QStringLiteral("lblInsetContributoryRisk"),
                                                          QStringLiteral("lblInsetRiskValues")}[tab - 1]);
        QCOMPARE(frame->isVisible(), hasSubrisks);
        QVERIFY(frame->geometry().contains(chart->geometry()));
    }
}

void TestSubriskTabs::chartsLabelTheirValues_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<qreal>>("values");
    // Weights are labelled with the raw weight, the other charts with a truncated percentage.
    QTest::newRow("weights") << 1
                             << QStringList{QStringLiteral("A (1)"), QStringLiteral("B (2)"), QStringLiteral("C (1)")}
                             << QList<qreal>{1, 2, 1};
    QTest::newRow("contributory risks") << 2
                                        << QStringList{QStringLiteral("A (14%)"), QStringLiteral("B (57%)"),
                                                       QStringLiteral("C (28%)")}
                                        << QList<qreal>{14, 57, 28};
    QTest::newRow("risk values") << 3
                                 << QStringList{QStringLiteral("A (50%)"), QStringLiteral("B (100%)"),
                                                QStringLiteral("C (100%)")}
                                 << QList<qreal>{50, 100, 100};
}

void TestSubriskTabs::chartsLabelTheirValues()
{
    QFETCH(int, tab);
    QFETCH(QStringList, labels);
    QFETCH(QList<qreal>, values);
    // Here the tab is shown before the display. The second half shows the tab after displaying A,
    // which has two subrisks.
    ShowTab(tab);
    Display(QStringLiteral("Entity Risks"));
    auto* view = fixture_->Child<QChartView>(kViews[tab]);
    const Drawn drawn = DrawnBy(view);
    QCOMPARE(drawn.series, QStringLiteral("Entity Risks"));
    QCOMPARE(drawn.labels, labels);
    QCOMPARE(drawn.values, values);
    QVERIFY(view->chart()->legend()->isVisible());
    QCOMPARE(view->chart()->animationOptions(), QChart::NoAnimation);

    // A chart on a tab nobody looks at follows as soon as its tab is shown.
    ShowTab(0);
    Display(QStringLiteral("A"));
    ShowTab(tab);
    QCOMPARE(DrawnBy(view).series, QStringLiteral("A"));
    QCOMPARE(DrawnBy(view).labels.size(), 2);
}

void TestSubriskTabs::nothingToShareGivesEqualSlices_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("labels");
    // All labels show zero, yet every slice has value 1, so the chart still draws three equal
    // parts.
    const QStringList zeroPercent = {QStringLiteral("A (0%)"), QStringLiteral("B (0%)"), QStringLiteral("C (0%)")};
    QTest::newRow("all eliminated, contributions") << QStringLiteral("eliminate") << 2 << zeroPercent;
    QTest::newRow("weights 0, weights") << QStringLiteral("weigh 0") << 1
                                        << QStringList{QStringLiteral("A (0)"), QStringLiteral("B (0)"),
                                                       QStringLiteral("C (0)")};
    QTest::newRow("weights 0, contributions") << QStringLiteral("weigh 0") << 2 << zeroPercent;
}

void TestSubriskTabs::nothingToShareGivesEqualSlices()
{
    QFETCH(QString, change);
    QFETCH(int, tab);
    QFETCH(QStringList, labels);
    // "eliminate" affects every risk, A1 and A2 included; "weigh 0" affects only the root's direct
    // subrisks.
    for (const char* name : {"A", "A1", "A2", "B", "C"}) {
        Risk* risk = fixture_->Find(QString::fromLatin1(name));
        if (change == QStringLiteral("eliminate"))
            risk->SetIs100PerCentRisk(false);
        else if (risk->Parent() == &fixture_->app->profile.RootRisk())
            risk->SetWeight(0);
    }
    ShowTab(tab);
    Display(QStringLiteral("Entity Risks"));
    const Drawn drawn = DrawnBy(fixture_->Child<QChartView>(kViews[tab]));
    QCOMPARE(drawn.labels, labels);
    QCOMPARE(drawn.values, (QList<qreal>{1, 1, 1}));
}

void TestSubriskTabs::doubleClickSelectsTheRisk_data()
{
    QTest::addColumn<int>("tab");
    QTest::newRow("subrisks list") << 0;
    QTest::newRow("costs list") << 4;
}

void TestSubriskTabs::doubleClickSelectsTheRisk()
{
    QFETCH(int, tab);
    ShowTab(tab);
    Display(QStringLiteral("Entity Risks"));
    auto* list = fixture_->Child<QTreeWidget>(kViews[tab]);
    // Row 1 is B, the second subrisk.
    const QRect row = list->visualItemRect(list->topLevelItem(1));
    // The first click makes the row current, as a user's first press does.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());

    Risk* b = fixture_->Find(QStringLiteral("B"));
    QTRY_COMPARE(fixture_->app->SelectedRisk, b);
    QCOMPARE(fixture_->Tree()->currentIndex(), fixture_->IndexOf(QStringLiteral("B")));
    QVERIFY(list->isHidden()); // B is a leaf: its own display has no rows
}

void TestSubriskTabs::movedSubriskShowsAtItsNewPlace()
{
    Risk& root = fixture_->app->profile.RootRisk();
    // Moves the root's subrisk at index 2 (C) to index 0, which gives the order C, A, B.
    fixture_->window->Model().MoveRisk(root, 2, 0);
    ShowTab(3);
    Display(QStringLiteral("Entity Risks"));
    const QStringList order = {QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")};
    QCOMPARE(Column(Child<QTreeWidget>("lvSubrisks"), 0), order);
    QCOMPARE(Column(Child<QTreeWidget>("lvCosts"), 0), order);
    QCOMPARE(DrawnBy(Child<QChartView>("chartRiskValues")).labels,
             (QStringList{QStringLiteral("C (100%)"), QStringLiteral("A (50%)"), QStringLiteral("B (100%)")}));
}

void TestSubriskTabs::manySubrisksShareTheLastEntry_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("last");
    QTest::addColumn<qreal>("value");
    // 150 subrisks of weight 2, every third one eliminated: the 51 beyond the first 99 weigh
    // 102 together, 17 of them are eliminated, so together they count 66% (the floor of 6800 / 102).
    QTest::newRow("weights") << 1 << QStringLiteral("51 other subrisks (102)") << qreal(102);
    QTest::newRow("risk values") << 3 << QStringLiteral("51 other subrisks (66%)") << qreal(66);
}

void TestSubriskTabs::manySubrisksShareTheLastEntry()
{
    QFETCH(int, tab);
    QFETCH(QString, last);
    QFETCH(qreal, value);
    Risk& c = *fixture_->Find(QStringLiteral("C"));
    // C is a leaf in the fixture; here it gets 150 subrisks of weight 2, and one in every three (i
    // divisible by 3) is eliminated.
    for (int i = 0; i < 150; ++i) {
        Risk& risk = fixture_->app->profile.CreateRisk(QStringLiteral("S%1").arg(i), c);
        risk.SetWeight(2);
        risk.SetIs100PerCentRisk(i % 3 != 0);
    }
    ShowTab(tab);
    Display(QStringLiteral("C"));
    const Drawn drawn = DrawnBy(fixture_->Child<QChartView>(kViews[tab]));
    // 100 entries: S0 to S98 by name, then one shared entry for the remaining 51.
    QCOMPARE(drawn.labels.size(), 100);
    QCOMPARE(drawn.labels[98].left(4), QStringLiteral("S98 "));
    QCOMPARE(drawn.labels.last(), last);
    QCOMPARE(drawn.values.last(), value);
    // The list keeps all 150 rows; only the charts group the extra subrisks.
    QCOMPARE(Child<QTreeWidget>("lvSubrisks")->topLevelItemCount(), 150);
}

QTEST_MAIN(TestSubriskTabs)
#include "TestSubriskTabs.moc"
