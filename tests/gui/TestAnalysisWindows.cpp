#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "SketchedProfile.h"
#include "ui/dialogs/AnalysisLists.h"
#include "ui/dialogs/frmProfileHealth.h"
#include "ui/dialogs/frmWhereToAct.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace qrv;

namespace {

// The ranks of this profile are worked out in the core's tests: A 29 points, B1 and B2 23 each
// (in display order), the branch B 46.
const char* const kFloors = "staff: Ann\n"
                            "Top 1 1 m1=Ann\n"
                            " A 29 1 tol=20 m1=Ann due=01/07/1999 budget=500 actual=100\n"
                            " B 71 1 m1=Ann\n"
                            "  B1 1 1 tol=50 m1=Zed due=31/05/1999\n"
                            "  B2 1 1 m1=Ann budget=1000\n"
                            "  B3 1 0 m1=Ann";

QStringList Column(const QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

void DoubleClickRow(QTreeWidget* list, int row)
{
    QTreeWidgetItem* item = list->topLevelItem(row);
    list->scrollToItem(item);
    const QPoint point = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, point);
}

template <typename... Text>
QStringList Texts(const Text&... texts)
{
    return QStringList{QString::fromUtf8(texts)...};
}

} // namespace

class TestAnalysisWindows : public QObject {
    Q_OBJECT
private slots:
    void whereToActRanksSortsAndSelects();
    void whereToActRefreshFollowsChanges();
    void whereToActGrowsAndKeepsItsSize();
    void profileHealthListsAndSelects();
    void toolsMenuOpensBothWindows();
    void enterChoosesTheCurrentRow_data();
    void enterChoosesTheCurrentRow();
    void columnsFitTheirContentsAndTheWindow_data();
    void columnsFitTheirContentsAndTheWindow();

private:
    void Build(MainWindowFixture& fixture, const char* sketch)
    {
        fixture.Build(false);
        SketchProfile(fixture.app->profile, QString::fromUtf8(sketch));
        fixture.window->ShowNewProfile();
    }
};

void TestAnalysisWindows::whereToActRanksSortsAndSelects()
{
    MainWindowFixture fixture;
    Build(fixture, kFloors);
    frmMain& window = *fixture.window;
    frmWhereToAct dialog(*fixture.app, [&window](Risk* risk) { window.SelectRiskNode(risk, true); }, &window);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("lvActions"));
    QVERIFY(list);
    QCOMPARE(Column(list, 1), Texts("Top \\ A", "Top \\ B \\ B1", "Top \\ B \\ B2"));
    QCOMPARE(Column(list, 2), Texts("29", "23", "23"));
    // The secondary figures of the first row: value, tolerable, manager, due date, left to spend,
    // points per 1,000 left. B1's manager is not in the staff file.
    const QTreeWidgetItem* a = list->topLevelItem(0);
    QCOMPARE(Texts("100%", "20%", "Ann", "01/07/1999", "", "£400", "72.50"),
             (QStringList{a->text(3), a->text(4), a->text(5), a->text(6), a->text(7), a->text(8), a->text(9)}));
    QCOMPARE(list->topLevelItem(1)->text(5), QStringLiteral("(not set)"));
    QCOMPARE(list->topLevelItem(1)->text(7), QStringLiteral("Yes"));

    dialog.findChild<QCheckBox*>(QStringLiteral("chkBranches"))->click();
    QCOMPARE(Column(list, 1), Texts("Top \\ B", "Top \\ A", "Top \\ B \\ B1", "Top \\ B \\ B2"));
    QCOMPARE(Column(list, 0), Texts("1", "2", "3", "4"));

    // Points per 1,000 left, as numbers, highest first; no amount left sorts last.
    list->sortByColumn(9, Qt::DescendingOrder);
    QCOMPARE(Column(list, 9), Texts("72.50", "46.00", "23.00", ""));
    // Equal points removed keep display order whichever way the column sorts.
    list->sortByColumn(2, Qt::AscendingOrder);
    QCOMPARE(Column(list, 1), Texts("Top \\ B \\ B1", "Top \\ B \\ B2", "Top \\ A", "Top \\ B"));

    DoubleClickRow(list, 1);
    QCOMPARE(fixture.app->SelectedRisk, fixture.Find(QStringLiteral("B2")));
    QCOMPARE(window.Model().RiskAt(window.Tree()->currentIndex()), fixture.Find(QStringLiteral("B2")));
    QVERIFY(dialog.isVisible());
    dialog.findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
    QVERIFY(!dialog.isVisible());
}

void TestAnalysisWindows::whereToActRefreshFollowsChanges()
{
    MainWindowFixture fixture;
    Build(fixture, kFloors);
    frmWhereToAct dialog(*fixture.app, [](Risk*) {}, fixture.window.get());
    auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("lvActions"));
    auto* summary = dialog.findChild<QLabel*>(QStringLiteral("lblSummary"));
    QVERIFY(summary->text().startsWith(QStringLiteral("Top is at 75%. 3 leaves")));
    // Eliminating A: B1 and B2 now take Top from 46 to 23 (floor(2343 / 100)).
    fixture.Find(QStringLiteral("A"))->SetIs100PerCentRisk(false);
    QCOMPARE(Column(list, 2), Texts("29", "23", "23"));
    dialog.findChild<QPushButton*>(QStringLiteral("cmdRefresh"))->click();
    QCOMPARE(Column(list, 1), Texts("Top \\ B \\ B1", "Top \\ B \\ B2"));
    QCOMPARE(Column(list, 2), Texts("23", "23"));
    QVERIFY(summary->text().startsWith(QStringLiteral("Top is at 46%. 2 leaves")));
}

void TestAnalysisWindows::whereToActGrowsAndKeepsItsSize()
{
    MainWindowFixture fixture;
    Build(fixture, kFloors);
    Risk* a = fixture.Find(QStringLiteral("A"));
    a->Name() = QStringLiteral("A ") + QString(150, u'x');
    a->ActualValue = a->BudgetValue + 100; // overspent
    QSize designed;
    QSize grown;
    int nameWidth = 0;
    int grownNameWidth = 0;
    QString overspent;
    QRect close;
    WhenModal<frmWhereToAct>([&](frmWhereToAct* window) {
        auto* list = window->findChild<QTreeWidget*>(QStringLiteral("lvActions"));
        designed = window->size();
        nameWidth = list->header()->sectionSize(1);
        overspent = list->topLevelItem(0)->text(8);
        window->resize(designed + QSize(300, 150));
        QApplication::processEvents();
        grown = window->size();
        grownNameWidth = list->header()->sectionSize(1);
        close = window->findChild<QPushButton*>(QStringLiteral("cmdClose"))->geometry();
        window->grab().save(QDir::temp().filePath(QStringLiteral("quorvane-where-to-act-grown.png")));
        window->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
    });
    fixture.Action("mnuToolsWhereToAct")->trigger();
    QCOMPARE(grown, designed + QSize(300, 150));
    QCOMPARE(grownNameWidth, nameWidth + 300);
    QCOMPARE(overspent, QStringLiteral("£-100")); // as the Summary window writes it
    // The buttons keep to the bottom right corner.
    QVERIFY(close.right() > designed.width() && close.bottom() > designed.height());
    // Opened again in the run, it has the size it was given.
    QSize reopened;
    WhenModal<frmWhereToAct>([&](frmWhereToAct* window) {
        reopened = window->size();
        window->reject();
    });
    fixture.Action("mnuToolsWhereToAct")->trigger();
    QCOMPARE(reopened, grown);
}

void TestAnalysisWindows::profileHealthListsAndSelects()
{
    MainWindowFixture fixture;
    Build(fixture, "staff: Ann\nTop 1 1 m1=Ann\n A 1 1 tol=10 due=01/01/1999 m1=Zed\n B 0 0\n  B1 0 1 m1=Ann");
    frmMain& window = *fixture.window;
    frmProfileHealth dialog(*fixture.app, [&window](Risk* risk) { window.SelectRiskNode(risk, true); }, &window);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("lvFindings"));
    QCOMPARE(Column(list, 0), Texts("Problem", "Problem", "Problem", "Warning"));
    QCOMPARE(Column(list, 1), Texts("overdue", "unknown-manager", "zero-weights", "eliminated-branch"));
    QCOMPARE(Column(list, 2), Texts("Top \\ A", "Top \\ A", "Top \\ B", "Top \\ B"));
    QCOMPARE(list->topLevelItem(2)->text(3),
             QStringLiteral("The weights of its subrisks sum to 0, so the risk counts 0 whatever they hold."));
    QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("lblSummary"))->text().startsWith(QStringLiteral("3 problems, 1 warning,")));

    DoubleClickRow(list, 3);
    QCOMPARE(fixture.app->SelectedRisk, fixture.Find(QStringLiteral("B")));
    DoubleClickRow(list, 0);
    QCOMPARE(fixture.app->SelectedRisk, fixture.Find(QStringLiteral("A")));

    // Mending the profile and refreshing empties the list.
    Risk* a = fixture.Find(QStringLiteral("A"));
    a->SetManager(1, QStringLiteral("Ann"));
    a->SetDueDate(QStringLiteral("01/07/1999"));
    Risk* b = fixture.Find(QStringLiteral("B"));
    b->SetIs100PerCentRisk(true);
    b->SubriskAt(0)->SetWeight(1);
    dialog.findChild<QPushButton*>(QStringLiteral("cmdRefresh"))->click();
    QCOMPARE(list->topLevelItemCount(), 0);
    QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("lblSummary"))->text().startsWith(QStringLiteral("No findings")));
}

void TestAnalysisWindows::toolsMenuOpensBothWindows()
{
    MainWindowFixture fixture;
    Build(fixture, kFloors);
    QCOMPARE(fixture.Action("mnuToolsWhereToAct")->text(), QStringLiteral("Where to &Act..."));
    QCOMPARE(fixture.Action("mnuToolsProfileHealth")->text(), QStringLiteral("Profile &Health..."));

    // Each window is modal and selects a double-clicked row's risk in the tree while it stays open.
    // What the window shows is noted and the window closed before anything is compared: a failed
    // comparison must not leave a modal window waiting for nobody.
    Risk* selectedWhileOpen = nullptr;
    WhenModal<frmWhereToAct>([&](frmWhereToAct* window) {
        DoubleClickRow(window->findChild<QTreeWidget*>(QStringLiteral("lvActions")), 0);
        selectedWhileOpen = fixture.app->SelectedRisk;
        window->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
    });
    fixture.Action("mnuToolsWhereToAct")->trigger();
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(selectedWhileOpen, fixture.Find(QStringLiteral("A")));
    QCOMPARE(fixture.app->SelectedRisk, fixture.Find(QStringLiteral("A")));

    selectedWhileOpen = nullptr;
    QStringList kinds;
    WhenModal<frmProfileHealth>([&](frmProfileHealth* window) {
        auto* list = window->findChild<QTreeWidget*>(QStringLiteral("lvFindings"));
        kinds = Column(list, 1);
        DoubleClickRow(list, 1);
        selectedWhileOpen = fixture.app->SelectedRisk;
        QTest::keyClick(window, Qt::Key_Escape);
    });
    fixture.Action("mnuToolsProfileHealth")->trigger();
    QVERIFY(!QApplication::activeModalWidget());
    // B1 is overdue and its manager is not in the staff file.
    QCOMPARE(kinds, Texts("overdue", "unknown-manager"));
    QCOMPARE(selectedWhileOpen, fixture.Find(QStringLiteral("B1")));
    QCOMPARE(fixture.window->Model().RiskAt(fixture.window->Tree()->currentIndex()), fixture.Find(QStringLiteral("B1")));
}

void TestAnalysisWindows::enterChoosesTheCurrentRow_data()
{
    QTest::addColumn<bool>("health"); // else Where to Act
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("chosen");
    // Where to Act ranks A, B1, B2; Profile Health finds B1 overdue, then its unknown manager.
    QTest::newRow("where to act, Return") << false << int(Qt::Key_Return) << QStringLiteral("B1");
    QTest::newRow("where to act, Enter") << false << int(Qt::Key_Enter) << QStringLiteral("B1");
    QTest::newRow("profile health, Return") << true << int(Qt::Key_Return) << QStringLiteral("B1");
}

void TestAnalysisWindows::enterChoosesTheCurrentRow()
{
    QFETCH(bool, health);
    QFETCH(int, key);
    QFETCH(QString, chosen);
    MainWindowFixture fixture;
    Build(fixture, kFloors);
    fixture.window->SelectRiskNode(fixture.Find(QStringLiteral("Top")), true);
    // Enter selects the current row's risk as a double-click does, and the window stays open: the
    // key must not also press Close, the default button.
    Risk* selectedWhileOpen = nullptr;
    bool stayedOpen = false;
    auto act = [&](QDialog* window) {
        auto* list =
            window->findChild<QTreeWidget*>(health ? QStringLiteral("lvFindings") : QStringLiteral("lvActions"));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        selectedWhileOpen = fixture.app->SelectedRisk;
        stayedOpen = window->isVisible();
        if (stayedOpen)
            window->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
    };
    if (health) {
        WhenModal<frmProfileHealth>(act);
        fixture.Action("mnuToolsProfileHealth")->trigger();
    } else {
        WhenModal<frmWhereToAct>(act);
        fixture.Action("mnuToolsWhereToAct")->trigger();
    }
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(stayedOpen);
    QCOMPARE(selectedWhileOpen, fixture.Find(chosen));
}

void TestAnalysisWindows::columnsFitTheirContentsAndTheWindow_data()
{
    QTest::addColumn<bool>("health"); // else Where to Act
    QTest::addColumn<QString>("leaf");
    QTest::addColumn<bool>("fits");
    const QString longName = QStringLiteral("Millennium weekend command centre, with the standby generators, the "
                                            "telephone exchange and the building access controls of every site");
    QTest::newRow("where to act, names fit") << false << QStringLiteral("Command centre") << true;
    // Fits once the number columns are as wide as their captions and no wider.
    QTest::newRow("where to act, a long name that fits")
        << false << QStringLiteral("Millennium weekend command centre") << true;
    QTest::newRow("where to act, a name too long") << false << longName << false;
    QTest::newRow("health, names fit") << true << QStringLiteral("Command centre") << true;
    QTest::newRow("health, a name too long") << true << longName << false;
}

void TestAnalysisWindows::columnsFitTheirContentsAndTheWindow()
{
    QFETCH(bool, health);
    QFETCH(QString, leaf);
    QFETCH(bool, fits);
    MainWindowFixture fixture;
    Build(fixture, "staff: Ann\nCorporate 1 1 m1=Ann\n Continuity 1 1 m1=Ann\n  Leaf 1 1 m1=Zed\n  Short 1 1 m1=Zed");
    fixture.Find(QStringLiteral("Continuity"))->Name() = QStringLiteral("Business continuity");
    fixture.Find(QStringLiteral("Leaf"))->Name() = leaf;
    const QString fullName = QStringLiteral("Corporate \\ Business continuity \\ ") + leaf;
    std::unique_ptr<QDialog> dialog;
    if (health)
        dialog = std::make_unique<frmProfileHealth>(*fixture.app, [](Risk*) {}, fixture.window.get());
    else
        dialog = std::make_unique<frmWhereToAct>(*fixture.app, [](Risk*) {}, fixture.window.get());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto* list = dialog->findChild<QTreeWidget*>(health ? QStringLiteral("lvFindings") : QStringLiteral("lvActions"));
    QVERIFY(list);
    const QAbstractItemView* view = list; // the width its rows ask for is public here
    const int nameColumn = health ? 2 : 1;
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < list->topLevelItemCount() && !item; ++i) {
        if (list->topLevelItem(i)->text(nameColumn) == fullName)
            item = list->topLevelItem(i);
    }
    QVERIFY(item);
    QCOMPARE(item->toolTip(nameColumn), fullName);
    QHeaderView* header = list->header();
    // Qt's hint for a caption keeps room for the sort arrow, which only the sorted column draws.
    auto captionWidth = [header](int column) {
        if (!header->isSortIndicatorShown() || header->sortIndicatorSection() == column)
            return header->sectionSizeHint(column);
        header->setSortIndicatorShown(false);
        const int width = header->sectionSizeHint(column);
        header->setSortIndicatorShown(true);
        return width;
    };
    // At the window's size, with another column sorted, and with a wider list.
    int nameWidthBefore = 0;
    for (int step = 0; step < 3; ++step) {
        if (step == 1 && !health)
            list->sortByColumn(2, Qt::DescendingOrder);
        if (step == 2)
            list->resize(list->width() + 200, list->height());
        // Every other column shows its texts and caption whole, and only the last is wider.
        int others = 0;
        for (int column = 0; column < header->count(); ++column) {
            if (column == nameColumn)
                continue;
            const int needed = std::max(view->sizeHintForColumn(column), captionWidth(column));
            const QString caption = list->headerItem()->text(column);
            QVERIFY2(header->sectionSize(column) >= needed, qPrintable(caption));
            if (column != header->count() - 1)
                QVERIFY2(header->sectionSize(column) == needed, qPrintable(caption));
            others += header->sectionSize(column);
        }
        // No column runs past the right edge, and no room is left empty while a name is cut.
        const int width = list->viewport()->width();
        QVERIFY(header->length() <= width);
        const int nameWidth = header->sectionSize(nameColumn);
        const bool shownWhole = nameWidth >= view->sizeHintForColumn(nameColumn);
        if (step < 2)
            QCOMPARE(shownWhole, fits);
        if (!shownWhole)
            QVERIFY(nameWidth >= width - others - 1);
        // The width the list gains goes to a name that needs it.
        if (step == 2)
            QVERIFY(nameWidth >= std::min(view->sizeHintForColumn(nameColumn), nameWidthBefore + 200));
        nameWidthBefore = nameWidth;
    }
    // A cut name loses its middle: the risk's own name at the end stays readable.
    auto* delegate = dynamic_cast<MiddleElidingDelegate*>(list->itemDelegateForColumn(nameColumn));
    QVERIFY(delegate);
    QStyleOptionViewItem option;
    delegate->initStyleOption(&option, list->model()->index(0, nameColumn));
    QCOMPARE(option.textElideMode, Qt::ElideMiddle);
}

QTEST_MAIN(TestAnalysisWindows)
#include "TestAnalysisWindows.moc"
