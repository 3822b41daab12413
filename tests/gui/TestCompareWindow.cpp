/*
 * Tests the Compare With window opened from the File menu. The tests write a second version of the
 * fixture's profile, or the profile itself, to a file and queue that path as the answer to the
 * file prompt. They then trigger the menu action and inspect the modal frmCompare from a WhenModal
 * callback, which runs while the window is open. Each callback only records values and closes the
 * window, and the checks run after the trigger returns, so a failing check cannot leave a modal
 * window waiting. The cases are: changes listed, sorted and selected; a cancelled or unreadable
 * file; an identical file; and a risk name that looks like HTML.
 */
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "SketchedProfile.h"
#include "profile/ProfileWriter.h"
#include "ui/dialogs/frmCompare.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTreeWidget>
#include <QtTest>

using namespace qrv;

namespace {

// Flattens each top-level row of the changes list into its first four columns joined by '|', so a
// whole list compares in one QCOMPARE; an empty column leaves two bars side by side, as in
// "added||1 risk".
QStringList Rows(const QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        rows << item->text(0) + u'|' + item->text(1) + u'|' + item->text(2) + u'|' + item->text(3);
    }
    return rows;
}

// The text a tooltip shows: Qt renders it as HTML whenever it might be rich text.
QString ShownToolTip(const QString& tip)
{
    // A QTextDocument strips tags the way rich-text display does: "<b>Bold</b>" set as HTML reads
    // back as "Bold", so only a tooltip that escapes its markup reads back as the name was
    // written.
    QTextDocument document;
    if (Qt::mightBeRichText(tip))
        document.setHtml(tip);
    else
        document.setPlainText(tip);
    return document.toPlainText();
}

void DoubleClickRow(QTreeWidget* list, int row)
{
    QTreeWidgetItem* item = list->topLevelItem(row);
    // Scrolling first keeps the item's rectangle inside the viewport, so the clicks land on the
    // row and not outside the visible area.
    list->scrollToItem(item);
    const QPoint point = list->visualItemRect(item).center();
    // The plain click makes the row current before the double-click is sent, as a real
    // double-click would.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, point);
}

} // namespace

// QTEST_MAIN runs each private slot as a separate test, and every test builds its own
// MainWindowFixture.
class TestCompareWindow : public QObject {
    Q_OBJECT
private slots:
    void showsChangesSortsAndSelects();
    void cancelledOrUnreadable();
    void opensBesideTheProfileAndSaysNoChangesPlainly();
    void tooltipShowsAMarkupNameAsWritten();

private:
    // The other version of the fixture's profile ("Entity Risks": A 1 with A1, A2 eliminated;
    // B 2; C 1): B weighed 3, C was not there yet, D was, and a name that looks like markup.
    QString WriteOther(const QTemporaryDir& folder)
    {
        // Read against the comment above, each sketch line is a name, a weight and 1 for active or
        // 0 for eliminated, and leading spaces give the depth. B therefore weighs 3, D has one
        // eliminated child, and C is absent.
        Profile other;
        SketchProfile(other, QStringLiteral("Old 1 1 tol=0\n A 1 1 tol=0\n  A1 1 1 tol=0\n  A2 1 0 tol=0\n B 3 1 tol=0\n"
                                            " D 1 1 tol=0\n  <b>bold</b> 1 0 tol=0"));
        // This file name is the one the summary quotes, 'Last month.qrv'.
        const QString path = folder.filePath(QStringLiteral("Last month.qrv"));
        // A FixedClock in place of the real time keeps the written file the same from run to run.
        const FixedClock clock(QDate(1999, 6, 1));
        const QString error =
            WriteProfileFile(path, other, other.RootRisk(), true, AllPropertyFlags(true), clock, nullptr);
        // The writer reports success with an empty error string; an empty returned path tells the
        // caller the write failed.
        return error.isEmpty() ? path : QString();
    }
};

void TestCompareWindow::showsChangesSortsAndSelects()
{
    MainWindowFixture fixture;
    fixture.Build(true);
    // The menu text is checked with its '&' mnemonic marker as it stands.
    QCOMPARE(fixture.Action("mnuFileCompare")->text(), QStringLiteral("&Compare With..."));
    const QString other = WriteOther(fixture.folder);
    QVERIFY(!other.isEmpty());
    // The next file prompt returns this queued path instead of showing a dialog.
    fixture.prompts.FileAnswers.push_back(other);

    QString value;
    QString summary;
    QStringList rows;
    QStringList sorted;
    Risk* selectedB = nullptr;
    Risk* selectedAfterRemoved = nullptr;
    Risk* selectedByEnter = nullptr;
    bool openAfterEnter = false;
    bool plainText = false;
    // Noted while the window is open, compared once it is closed: a failed comparison must not
    // leave a modal window waiting for nobody.
    WhenModal<frmCompare>([&](frmCompare* window) {
        value = window->findChild<QLabel*>(QStringLiteral("lblValue"))->text();
        summary = window->findChild<QLabel*>(QStringLiteral("lblSummary"))->text();
        // The summary quotes a file name, so it must be shown as plain text and not read as
        // markup.
        plainText = window->findChild<QLabel*>(QStringLiteral("lblSummary"))->textFormat() == Qt::PlainText;
        auto* list = window->findChild<QTreeWidget*>(QStringLiteral("lvChanges"));
        rows = Rows(list);
        // QRV_SCREENSHOT_DIR comes from the build; mkpath creates the folder if it is missing, and
        // processEvents lets pending layout and painting finish before the grab.
        const QString folder = QStringLiteral(QRV_SCREENSHOT_DIR);
        QDir().mkpath(folder);
        QApplication::processEvents();
        window->grab().save(folder + QStringLiteral("/compare-with.png"));
        DoubleClickRow(list, 1); // B's weight
        // Double-clicking a row selects its risk in the main window, read here through the app's
        // SelectedRisk.
        selectedB = fixture.app->SelectedRisk;
        DoubleClickRow(list, 0); // D, removed: nothing to select
        // D is not in the open profile, so the selection stays on B from the previous
        // double-click.
        selectedAfterRemoved = fixture.app->SelectedRisk;
        // Return on the current row chooses it too, without pressing Close, the default button.
        list->setFocus();
        // End moves to the last row, which the expected rows show is C.
        QTest::keyClick(list, Qt::Key_End); // C, added
        QTest::keyClick(list, Qt::Key_Return);
        selectedByEnter = fixture.app->SelectedRisk;
        // Return must choose the row but leave the window open; the value is checked after the
        // window has closed.
        openAfterEnter = window->isVisible();
        // "What Changed" sorts by its text; equal texts keep display order.
        QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {},
                          QPoint(list->header()->sectionViewportPosition(1) + 5, list->header()->height() / 2));
        sorted = Rows(list);
        window->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
    });
    // Returns only after the modal session that the WhenModal callback ended.
    fixture.Action("mnuFileCompare")->trigger();
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(openAfterEnter);
    // The file prompt titled "Compare With" is the only question asked.
    QCOMPARE(fixture.prompts.Questions, QStringList{QStringLiteral("Compare With")});
    // A is 50 (A2 eliminated), D 0. Old: (50 + 100 x 3 + 0) / 5 = 70; now (50 + 100 x 2 + 100) / 4 = 87.
    QCOMPARE(value, QStringLiteral("Top risk value: 70% → 87%"));
    // "3 changes" matches the three rows below.
    QCOMPARE(summary, QStringLiteral("3 changes from 'Last month.qrv' to the open profile; double-click one or press "
                                     "Enter to select its risk."));
    QVERIFY(plainText);
    // A removed risk follows its parent's changes.
    QCOMPARE(rows, QStringList({QStringLiteral("Entity Risks \\ D|removed|2 risks|"),
                                QStringLiteral("Entity Risks \\ B|weight|3|2"),
                                QStringLiteral("Entity Risks \\ C|added||1 risk")}));
    // Expected order after the sort: C (added), D (removed), B (weight).
    QCOMPARE(sorted, QStringList({rows[2], rows[0], rows[1]}));
    QCOMPARE(selectedB, fixture.Find(QStringLiteral("B")));
    QCOMPARE(selectedAfterRemoved, fixture.Find(QStringLiteral("B")));
    QCOMPARE(selectedByEnter, fixture.Find(QStringLiteral("C")));
    // The tree's current index follows the last selection as well, not just SelectedRisk.
    QCOMPARE(fixture.window->Model().RiskAt(fixture.Tree()->currentIndex()), fixture.Find(QStringLiteral("C")));
}

void TestCompareWindow::cancelledOrUnreadable()
{
    MainWindowFixture fixture;
    fixture.Build(true);
    // An empty answer stands for a cancelled prompt, which must produce neither a window nor a
    // message.
    fixture.prompts.FileAnswers.push_back(QString()); // cancelled: nothing more
    fixture.Action("mnuFileCompare")->trigger();
    const QString missing = fixture.folder.filePath(QStringLiteral("gone.qrv"));
    fixture.prompts.FileAnswers.push_back(missing);
    // The message must start with error 53 and the path; escape() keeps characters of the path
    // from acting as regex syntax.
    fixture.prompts.ExpectedMessages.push_back(QRegularExpression(QStringLiteral("^Error 53: Could not open file '") +
                                                                  QRegularExpression::escape(missing)));
    fixture.Action("mnuFileCompare")->trigger();
    QVERIFY(!QApplication::activeModalWidget());
    // Only the missing file produces a message; the cancelled attempt adds none.
    QCOMPARE(fixture.prompts.Messages.size(), 1);
    // A failed comparison must not mark the open profile as modified.
    QVERIFY(!fixture.app->profile.ProfileModified);
}

void TestCompareWindow::opensBesideTheProfileAndSaysNoChangesPlainly()
{
    MainWindowFixture fixture;
    fixture.Build(true);
    Profile& profile = fixture.app->profile;
    // Giving the open profile a file path lets the test check that the file prompt starts in that
    // file's folder.
    profile.CurrentProfileFile = fixture.folder.filePath(QStringLiteral("Entity Risks.qrv"));
    const QString same = fixture.folder.filePath(QStringLiteral("Same.qrv"));
    // Writing the open profile itself gives a file with no differences from it.
    QCOMPARE(WriteProfileFile(same, profile, profile.RootRisk(), true, AllPropertyFlags(true),
                              FixedClock(QDate(1999, 6, 1)), nullptr),
             QString());
    fixture.prompts.FileAnswers.push_back(same);
    QString summary;
    WhenModal<frmCompare>([&](frmCompare* window) {
        summary = window->findChild<QLabel*>(QStringLiteral("lblSummary"))->text();
        QApplication::processEvents();
        // The string literal is joined to the QRV_SCREENSHOT_DIR literal at compile time.
        window->grab().save(QStringLiteral(QRV_SCREENSHOT_DIR "/compare-with-no-changes.png"));
        window->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
    });
    fixture.Action("mnuFileCompare")->trigger();
    // The prompt opened in the folder of the profile's current file.
    QCOMPARE(fixture.prompts.LastFileDialogPath, fixture.folder.path());
    QCOMPARE(summary, QStringLiteral("No changes from 'Same.qrv' to the open profile."));
}

void TestCompareWindow::tooltipShowsAMarkupNameAsWritten()
{
    MainWindowFixture fixture;
    fixture.Build(true);
    Profile& profile = fixture.app->profile;
    // The file is written before the risk is added, so comparing it with the open profile yields
    // one added row.
    const QString before = fixture.folder.filePath(QStringLiteral("Before.qrv"));
    QCOMPARE(WriteProfileFile(before, profile, profile.RootRisk(), true, AllPropertyFlags(true),
                              FixedClock(QDate(1999, 6, 1)), nullptr),
             QString());
    const QString bold = QStringLiteral("<b>Bold</b>");
    profile.CreateRisk(bold, profile.RootRisk());
    fixture.window->ShowNewProfile();
    fixture.prompts.FileAnswers.push_back(before);
    QString row;
    QString tip;
    WhenModal<frmCompare>([&](frmCompare* window) {
        auto* list = window->findChild<QTreeWidget*>(QStringLiteral("lvChanges"));
        // An empty list leaves row and tip empty, so the comparisons below fail instead of
        // indexing a missing item.
        if (list->topLevelItemCount() > 0) {
            row = list->topLevelItem(0)->text(0);
            tip = list->topLevelItem(0)->toolTip(0);
        }
        window->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
    });
    fixture.Action("mnuFileCompare")->trigger();
    QCOMPARE(row, QStringLiteral("Entity Risks \\ ") + bold);
    // The row text alone would be taken as rich text, which is why the tooltip has to escape it.
    QVERIFY(Qt::mightBeRichText(row)); // Qt would take the bare name for HTML
    // Rendered the way Qt shows a tooltip, the tip reads exactly as the row, tags included.
    QCOMPARE(ShownToolTip(tip), row);
}

QTEST_MAIN(TestCompareWindow)
#include "TestCompareWindow.moc"
