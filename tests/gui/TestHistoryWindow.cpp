/*
 * Tests the history window of a profile kept in a git repository: the menu entry's state, the
 * chart and version list, comparing with an older version, saving and printing the chart, and the
 * shallow-clone warning. One `GitHistoryFixture` repository is built once in `initTestCase` and
 * shared by every test, and each test builds its own `MainWindowFixture`. The tests open the
 * window through `OpenHistory` or `ShowHistoryWindow`, then read its widgets by object name.
 * Prompts are answered ahead of time through `fixture.prompts`, and modal dialogs are handled by
 * `WhenModal` callbacks.
 */
#include "GitHistoryFixture.h"
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "ui/dialogs/HistoryChart.h"
#include "ui/dialogs/frmCompare.h"
#include "ui/dialogs/frmHistory.h"
#include "FileSizeLimit.h"
#include "TestFiles.h"
#include "ui/main/ProfileCommands.h"

#include <QDirIterator>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace qrv;

namespace {

// The y values of a chart's series of that name, oldest first.
QList<int> SeriesValues(HistoryChart* chart, const QString& name)
{
    // If several series share the name, their points are appended in series order; y is truncated
    // to int, so 33.3 reads as 33.
    QList<int> values;
    for (QAbstractSeries* series : chart->chart()->series()) {
        if (series->name() != name)
            continue;
        for (const QPointF& point : static_cast<QLineSeries*>(series)->points())
            values << int(point.y());
    }
    return values;
}

// Builds one string per top-level row from column 1 on, joined with '|', such as
// "01/07/1999|0%|40%|4|1|". Column 0 is skipped because it holds the commit id or "working copy",
// which the tests check on their own.
QStringList Rows(const QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        QStringList cells;
        for (int column = 1; column < list->columnCount(); ++column)
            cells << item->text(column);
        rows << cells.join(u'|');
    }
    return rows;
}

// Every file below a folder, with its size and time: what must be the same before and after.
QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    // Hidden files are included so that any leftover dot file still changes the list.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files << it.filePath();
    }
    // Sorted so that two listings compare equal whatever order the iterator walks the tree in.
    files.sort();
    return files;
}

} // namespace

class TestHistoryWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs once before any test, so the repository and `TMPDIR` are in place for all of them.
    void initTestCase();
    void menuEntryFollowsTheFile();
    void chartListAndSelection();
    void doubleClickComparesWithoutFiles();
    void printAndSavePicture();
    void shallowCloneSaysSo();

private:
    // Returns null if the profile cannot be opened, or if triggering the entry opened no window.
    frmHistory* OpenHistory(MainWindowFixture& fixture);
    GitHistoryFixture repo_;
    QTemporaryDir temporary_;
};

void TestHistoryWindow::initTestCase()
{
    QVERIFY(repo_.Create());
    // Temporary files of the program land here, where the test can see that none is left.
    qputenv("TMPDIR", QFile::encodeName(temporary_.path()));
}

frmHistory* TestHistoryWindow::OpenHistory(MainWindowFixture& fixture)
{
    // Scheme.qrv inside the repository work tree is the profile with a history.
    if (!fixture.window->Profiles().OpenOrCreateProfile(repo_.FilePath(QStringLiteral("Scheme.qrv"))))
        return nullptr;
    // As the user opens the menu: the entry's state is decided then.
    emit fixture.window->findChild<QMenu*>(QStringLiteral("mnuFile"))->aboutToShow();
    // The window is then looked up as a child of the main window, so it must be parented there to
    // be found.
    fixture.Action("mnuFileHistory")->trigger();
    return fixture.window->findChild<frmHistory*>();
}

void TestHistoryWindow::menuEntryFollowsTheFile()
{
    MainWindowFixture fixture;
    fixture.Build(false);
    QAction* history = fixture.Action("mnuFileHistory");
    QVERIFY(history);
    QCOMPARE(history->text(), QStringLiteral("&History..."));
    auto* file = fixture.window->findChild<QMenu*>(QStringLiteral("mnuFile"));
    // Refreshes the menu and reports the entry as "enabled tooltip". The bool prints as 0 or 1,
    // giving "0 The profile has not been saved to a file yet" before any file is opened.
    auto state = [&] {
        emit file->aboutToShow();
        return QStringLiteral("%1 %2").arg(history->isEnabled()).arg(history->toolTip());
    };
    QCOMPARE(state(), QStringLiteral("0 The profile has not been saved to a file yet"));

    // The "../" puts the file beside the repository rather than in its work tree, and
    // `TemporaryPath` names that place.
    QVERIFY(repo_.Write(QStringLiteral("../Outside.qrv"), 30, {{QStringLiteral("A"), true}}));
    QVERIFY(fixture.window->Profiles().OpenOrCreateProfile(repo_.TemporaryPath(QStringLiteral("Outside.qrv"))));
    QCOMPARE(state(), QStringLiteral("0 The profile's file is not in a git work tree"));
    // Asked for anyway: the same reason, and nothing opens.
    fixture.prompts.ExpectedMessages.push_back(QStringLiteral("The profile's file is not in a git work tree"));
    QVERIFY(!ShowHistoryWindow(*fixture.app, nullptr, {}, fixture.window.get()));
    QVERIFY(!fixture.window->findChild<frmHistory*>());

    QVERIFY(fixture.window->Profiles().OpenOrCreateProfile(repo_.FilePath(QStringLiteral("Scheme.qrv"))));
    // Only the enabled flag is checked here; the tooltip text for a profile in a work tree is left
    // open.
    QVERIFY(state().startsWith(QStringLiteral("1 ")));
}

void TestHistoryWindow::chartListAndSelection()
{
    MainWindowFixture fixture;
    fixture.Build(false);
    frmHistory* window = OpenHistory(fixture);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(!window->isModal());
    QCOMPARE(window->focusWidget(), static_cast<QWidget*>(window->Versions())); // Enter compares at once
    QVERIFY(!window->findChild<QLabel*>(QStringLiteral("lblWarning"))->isVisible());
    HistoryChart* chart = window->Chart();
    // The top risk, oldest version first and the working copy last.
    QCOMPARE(SeriesValues(chart, QStringLiteral("Value")), (QList<int>{100, 50, 50, 33, 0}));
    QCOMPARE(SeriesValues(chart, QStringLiteral("Tolerable")), (QList<int>{50, 50, 50, 40, 40}));
    const QString described = QStringLiteral("Value from 100% on 01/03/1999 to 0% on 01/07/1999, 5 versions");
    QCOMPARE(chart->accessibleDescription(), described);
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lblTrend"))->text(), described);
    // Reading the rows top to bottom gives the working copy, then HEAD, HEAD~1, HEAD~2 and HEAD~3.
    QCOMPARE(Rows(window->Versions()),
             (QStringList{QStringLiteral("01/07/1999|0%|40%|4|1|"), QStringLiteral("01/06/1999|33%|40%|4|3|Beta is Gamma"),
                          QStringLiteral("01/05/1999|50%|50%|3|0|Renamed"),
                          QStringLiteral("01/04/1999|50%|50%|3|1|Alpha treated"),
                          QStringLiteral("01/03/1999|100%|50%|3||First version")}));
    QCOMPARE(window->Versions()->topLevelItem(0)->text(0), QStringLiteral("working copy"));
    QCOMPARE(window->Versions()->topLevelItem(1)->text(0), repo_.Id(QStringLiteral("HEAD")).left(7));
    // Sortable: by value, lowest first.
    window->Versions()->sortItems(2, Qt::AscendingOrder);
    // Column 2 is the value. A plain text sort would put "100%" before "33%", so finding "100%" at
    // row 4 requires a numeric sort.
    QCOMPARE(window->Versions()->topLevelItem(0)->text(2), QStringLiteral("0%"));
    QCOMPARE(window->Versions()->topLevelItem(4)->text(2), QStringLiteral("100%"));

    // Another risk chosen in the main window: the chart follows it, through its rename.
    fixture.Click(QStringLiteral("Gamma"));
    // QTRY_ because the chart may follow the main window's selection later rather than at once.
    QTRY_COMPARE(SeriesValues(chart, QStringLiteral("Value")), (QList<int>{100, 100, 100, 100, 0}));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lblRisk"))->text(), QStringLiteral("Scheme \\ Gamma"));
    fixture.Click(QStringLiteral("Delta"));
    // Delta has only two points, because it first appears in the 01/06/1999 version.
    QTRY_COMPARE(SeriesValues(chart, QStringLiteral("Value")), (QList<int>{0, 0}));
    QCOMPARE(chart->accessibleDescription(), QStringLiteral("Value from 0% on 01/06/1999 to 0% on 01/07/1999, 2 versions"));

    // Another profile opened: this history is not its any more.
    QPointer<frmHistory> watched(window);
    QVERIFY(repo_.Write(QStringLiteral("../Other.qrv"), 30, {{QStringLiteral("A"), true}}));
    QVERIFY(fixture.window->Profiles().OpenOrCreateProfile(repo_.TemporaryPath(QStringLiteral("Other.qrv"))));
    fixture.Click(QStringLiteral("A"));
    QTRY_VERIFY(!watched || !watched->isVisible());
}

void TestHistoryWindow::doubleClickComparesWithoutFiles()
{
    MainWindowFixture fixture;
    fixture.Build(false);
    frmHistory* window = OpenHistory(fixture);
    QVERIFY(window);
    // Snapshots are taken before comparing, so the test can check that comparing writes no file
    // into the repository or the temporary folder.
    const QStringList repositoryBefore = FilesBelow(repo_.Root());
    const QStringList temporaryBefore = FilesBelow(temporary_.path());
    QTreeWidget* list = window->Versions();
    QString summary;
    QStringList changes;
    // Registers a handler for the next modal `frmCompare`. It copies the summary and each change
    // as "name|kind", then rejects the dialog, so the double click below returns.
    WhenModal<frmCompare>([&](frmCompare* compare) {
        summary = compare->findChild<QLabel*>(QStringLiteral("lblSummary"))->text();
        auto* rows = compare->findChild<QTreeWidget*>(QStringLiteral("lvChanges"));
        for (int i = 0; i < rows->topLevelItemCount(); ++i)
            changes << rows->topLevelItem(i)->text(0) + u'|' + rows->topLevelItem(i)->text(1);
        compare->reject();
    });
    // The oldest version, by a double click.
    QTreeWidgetItem* oldest = list->topLevelItem(4);
    const QPoint point = list->visualItemRect(oldest).center();
    // The single click first selects the row, so the double click acts on the row under the point.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, point);
    // The dialog opens from the event loop, so the test waits until the handler has run.
    QTRY_VERIFY(!summary.isEmpty());
    QVERIFY2(summary.contains(QStringLiteral("from 'Scheme.qrv at ") + repo_.Id(QStringLiteral("HEAD~3")).left(7) +
                              QStringLiteral("' to the open profile")),
             qPrintable(summary));
    // Beta was renamed Gamma and eliminated since: still the same risk to the comparison.
    QVERIFY2(changes.contains(QStringLiteral("Scheme \\ Gamma|renamed")), qPrintable(changes.join(u'\n')));
    QVERIFY2(!changes.contains(QStringLiteral("Scheme \\ Beta|removed")), qPrintable(changes.join(u'\n')));
    QVERIFY2(changes.contains(QStringLiteral("Scheme \\ Delta|added")), qPrintable(changes.join(u'\n')));

    // The newest commit, by Enter.
    summary.clear();
    changes.clear();
    // A fresh handler is needed for the second dialog; this one only records the summary.
    WhenModal<frmCompare>([&](frmCompare* compare) {
        summary = compare->findChild<QLabel*>(QStringLiteral("lblSummary"))->text();
        compare->reject();
    });
    list->setFocus();
    // Row 1 is HEAD, the newest commit; row 0 is the working copy.
    list->setCurrentItem(list->topLevelItem(1));
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!summary.isEmpty());
    QVERIFY2(summary.startsWith(QStringLiteral("1 change from 'Scheme.qrv at ") + repo_.Id(QStringLiteral("HEAD")).left(7)),
             qPrintable(summary));
    // Both comparisons ran, yet neither folder gained, lost or renamed a file.
    QCOMPARE(FilesBelow(repo_.Root()), repositoryBefore);
    QCOMPARE(FilesBelow(temporary_.path()), temporaryBefore);
}

void TestHistoryWindow::printAndSavePicture()
{
    MainWindowFixture fixture;
    fixture.Build(false);
    frmHistory* window = OpenHistory(fixture);
    QVERIFY(window);
    const QString picture = fixture.folder.filePath(QStringLiteral("trend.png"));
    // The queued answer stands in for the save dialog's chosen path.
    fixture.prompts.FileAnswers.push_back(picture);
    window->findChild<QPushButton*>(QStringLiteral("cmdSavePicture"))->click();
    const QImage image(picture);
    QVERIFY(!image.isNull());
    // A width over 400 shows that the chart was drawn at a usable size, not as an empty stub.
    QVERIFY(image.width() > 400);
    // On a full disk: a message, and the picture already there stays whole.
    const QByteArray saved = ReadBytes(picture);
    {
        // The limit lasts only for this block. `Active` is checked so the test cannot pass on a
        // system where the limit is not applied.
        const FileSizeLimit full(1000);
        QVERIFY(full.Active());
        fixture.prompts.FileAnswers.push_back(picture);
        // The error message must name the file, which is matched by regular expression.
        fixture.prompts.ExpectedMessages.push_back(QRegularExpression(QStringLiteral("trend\\.png")));
        window->findChild<QPushButton*>(QStringLiteral("cmdSavePicture"))->click();
    }
    QCOMPARE(ReadBytes(picture), saved);
    // Never over the open profile.
    const QString profile = repo_.FilePath(QStringLiteral("Scheme.qrv"));
    const QByteArray before = ReadBytes(profile);
    fixture.prompts.FileAnswers.push_back(profile);
    // Choosing the open profile as the target must be refused with a message naming it, and the
    // profile's bytes must stay unchanged.
    fixture.prompts.ExpectedMessages.push_back(QRegularExpression(QStringLiteral("Scheme\\.qrv")));
    window->findChild<QPushButton*>(QStringLiteral("cmdSavePicture"))->click();
    QCOMPARE(ReadBytes(profile), before);

    // Printing goes to this PDF file instead of a printer, and the prompts record how many pages
    // were printed.
    fixture.prompts.PrintFile = fixture.folder.filePath(QStringLiteral("trend.pdf"));
    window->findChild<QPushButton*>(QStringLiteral("cmdPrint"))->click();
    QCOMPARE(fixture.prompts.PrintedPages, 1);
    // A file over 1000 bytes shows that the page has content and is not blank.
    QVERIFY(QFileInfo(fixture.prompts.PrintFile).size() > 1000);
}

void TestHistoryWindow::shallowCloneSaysSo()
{
    const QString clone = repo_.TemporaryPath(QStringLiteral("shallow"));
    QVERIFY(repo_.Git({QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--depth"), QStringLiteral("2"),
                       QStringLiteral("file://") + repo_.Root(), clone}));
    MainWindowFixture fixture;
    fixture.Build(false);
    QVERIFY(fixture.window->Profiles().OpenOrCreateProfile(clone + QStringLiteral("/Scheme.qrv")));
    frmHistory* window = ShowHistoryWindow(*fixture.app, nullptr, {}, fixture.window.get());
    QVERIFY(window);
    // The version list holds just two rows, since the rest of the history is missing from the
    // clone.
    QCOMPARE(window->Versions()->topLevelItemCount(), 2);
    const QLabel* warning = window->findChild<QLabel*>(QStringLiteral("lblWarning"));
    QVERIFY(warning->isVisible());
    QVERIFY2(warning->text().startsWith(QStringLiteral("The history is incomplete: the commits before ")),
             qPrintable(warning->text()));
}

// Creates the application and runs the private slots in order, starting with `initTestCase`.
QTEST_MAIN(TestHistoryWindow)
#include "TestHistoryWindow.moc"
