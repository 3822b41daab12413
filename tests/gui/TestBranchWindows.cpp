/*
 * Tests the Import and Export windows and the branch commands behind the Risk menu, driving each
 * through the main window of a fresh MainWindowFixture that init builds and cleanup destroys. The
 * fixture's prompts object scripts every dialog the code asks for: file names and yes/no answers
 * are queued before the action that consumes them, expected messages are queued before the step
 * that shows them, and asked questions are recorded for later comparison. Modal windows are
 * reached through WhenShown callbacks, which must be registered before the menu action is
 * triggered, since the window runs inside trigger() and only the callback can press its buttons.
 * The checks then look at the profile tree, the modified flag and the files left in the fixture's
 * folder.
 */
#include "ModalDriver.h"
#include "MainWindowFixture.h"
#include "FileSizeLimit.h"
#include "SharedFolder.h"
#include "TestFiles.h"
#include "profile/ProfileLoader.h"
#include "profile/ProfileWriter.h"
#include "report/ReportFiles.h"
#include "ui/dialogs/frmExport.h"
#include "ui/dialogs/frmImport.h"
#include "ui/main/BranchCommands.h"
#include "util/TextRoutines.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <optional>

using namespace qrv;

namespace {

// The confirmation the Import window asks before replacing subrisks;
// exportThenImportReproducesTheBranch compares it with the last recorded question, so its wording,
// including the \r\r breaks, must match the window's text exactly.
const QString kConfirmImport =
    QStringLiteral("This will overwrite the subrisks from the currently selected risk with those from the imported "
                   "risk.\r\rPlease note that imported risks will not include manager information.\r\rAre you sure "
                   "that you want to continue?");

// Finds a child widget by object name and type; the result is null if the window has no such
// control, and the tests dereference it directly, so a renamed control fails as a crash rather
// than a comparison.
template <typename T> T* Control(QWidget& window, const char* name)
{
    return window.findChild<T*>(QString::fromLatin1(name));
}

// Names in the order Subrisks() holds them; comparing against A1, A2 shows whether a branch was
// kept or replaced.
QStringList SubriskNames(const Risk& risk)
{
    QStringList names;
    for (const auto& subrisk : risk.Subrisks())
        names << subrisk->Name();
    return names;
}

} // namespace

// fixture_ is owned here and rebuilt for every test by init and dropped by cleanup, so no test
// sees another's profile, queued answers or files.
class TestBranchWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> fixture_;

    // Every file a test makes lives in the fixture's folder, which init also sets as the
    // application and data path.
    QString FolderPath(const QString& name) const { return fixture_->folder.filePath(name); }
    AppContext& App() const { return *fixture_->app; }
    // Selects through the main window so the tree's current row and App().SelectedRisk move
    // together; the branch commands read the selection from the latter.
    void Select(const QString& name) { fixture_->window->SelectRiskNode(fixture_->Find(name), true); }

    // The command refuses by itself too, whatever the state of its menu entry.
    void ShowImport() { ShowImportDialog(*fixture_->window); }

    // Opens the Import window from the menu, browses to `path` and presses OK (confirming).
    void ImportThroughTheWindow(const QString& path, bool confirm)
    {
        // Queued before the trigger: the Browse press takes the path from FileAnswers and the OK
        // press takes the confirmation from YesNoAnswers.
        fixture_->prompts.FileAnswers.push_back(path);
        fixture_->prompts.YesNoAnswers.push_back(confirm);
        bool stayed = false;
        // A confirmed import closes the window when OK is pressed, a declined one leaves it open;
        // the callback records which, and rejects an open window itself so that trigger() can
        // return.
        WhenShown<frmImport>([&stayed, confirm](frmImport& window) {
            QTest::mouseClick(Control<QPushButton>(window, "cmdBrowse"), Qt::LeftButton);
            QTest::mouseClick(Control<QPushButton>(window, "cmdOK"), Qt::LeftButton);
            stayed = window.isVisible();
            if (!confirm)
                window.reject();
        });
        fixture_->Action("mnuRiskImport")->trigger();
        // Checked once trigger() has returned, with the window already gone.
        QCOMPARE(stayed, !confirm);
    }

private slots:
    void init()
    {
        fixture_ = std::make_unique<MainWindowFixture>();
        fixture_->Build();
        // Both paths point at the fixture's folder; the Risk Profiles folder under it is made
        // because the tests give default export paths inside it.
        App().paths.AppPath = fixture_->folder.path();
        App().paths.DataPath = fixture_->folder.path();
        QDir().mkpath(FolderPath(QStringLiteral("Risk Profiles")));
    }
    void cleanup() { fixture_.reset(); }

    // The menu entry is disabled on the top risk, yet calling the command directly must still
    // refuse with its message; clearing the selection gives the second, different refusal.
    void importRefusedOnTheTopRiskAndWithoutSelection()
    {
        Select(QStringLiteral("Entity Risks"));
        QVERIFY(!fixture_->Action("mnuRiskImport")->isEnabled());
        fixture_->prompts.ExpectedMessages.push_back(QStringLiteral(
            "You cannot import a risk into the main risk. This would overwrite the entire risk hierarchy"));
        ShowImport();
        App().SelectedRisk = nullptr;
        fixture_->prompts.ExpectedMessages.push_back(QStringLiteral("No risk is selected"));
        ShowImport();
    }

    // The window is built and initialised directly: its list shows the recent files by name only,
    // while lblSelected shows the full path of the current row, which starts at the first entry.
    void importWindowListsBrowsedFilesTwice()
    {
        Select(QStringLiteral("B"));
        App().RecentImportList = {FolderPath(QStringLiteral("one.qrv")), FolderPath(QStringLiteral("two.qrv"))};
        frmImport window(App(), FolderPath(QStringLiteral("Risk Profiles/export.qrv")));
        window.Initialise();
        window.show();
        auto* list = Control<QListWidget>(window, "lstRecent");
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QStringLiteral("one.qrv"));
        QCOMPARE(Control<QLabel>(window, "lblSelected")->text(), FolderPath(QStringLiteral("one.qrv")));
        list->setCurrentRow(1);
        QCOMPARE(Control<QLabel>(window, "lblSelected")->text(), FolderPath(QStringLiteral("two.qrv")));
        // The same file browsed twice is added twice: the list grows from 2 to 4, both copies lead
        // RecentImportList, and the newest becomes row 0.
        for (int i = 0; i < 2; ++i) {
            fixture_->prompts.FileAnswers.push_back(FolderPath(QStringLiteral("same.qrv")));
            QTest::mouseClick(Control<QPushButton>(window, "cmdBrowse"), Qt::LeftButton);
        }
        QCOMPARE(fixture_->prompts.Questions.last(), QStringLiteral("Select the Risk Profile to Import"));
        QCOMPARE(list->count(), 4);
        QCOMPARE(App().RecentImportList.mid(0, 2),
                 (QStringList{FolderPath(QStringLiteral("same.qrv")), FolderPath(QStringLiteral("same.qrv"))}));
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(Control<QPushButton>(window, "cmdCancel")->text(), QStringLiteral("&Cancel"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Import"));
        // With no current row and no selection, OK refuses with a message and the window stays
        // open.
        list->setCurrentRow(-1);
        list->clearSelection();
        fixture_->prompts.ExpectedMessages.push_back(QStringLiteral("No filename is selected"));
        QTest::mouseClick(Control<QPushButton>(window, "cmdOK"), Qt::LeftButton);
        QVERIFY(window.isVisible());
    }

    // Export a branch with the window, import it under another risk with the other window: the
    // subrisks come back with their properties and references, without managers.
    void exportThenImportReproducesTheBranch()
    {
        // A1 gets a two-line nature, a manager, a reference and a due date for the copy to be
        // checked against; C gets its own nature, manager and an old child to show that only C's
        // subrisks are replaced.
        Risk* a = fixture_->Find(QStringLiteral("A"));
        Risk* a1 = fixture_->Find(QStringLiteral("A1"));
        a1->Nature() = QStringLiteral("Line one\r\nLine two");
        a1->SetManager(1, QStringLiteral("Somebody"));
        a1->References() = {Reference{QStringLiteral("https://example.com/a1"), true}};
        a1->SetDueDate(QStringLiteral("31/12/1999"));
        Risk* c = fixture_->Find(QStringLiteral("C"));
        c->Nature() = QStringLiteral("C's own");
        c->SetManager(2, QStringLiteral("Keeper"));
        fixture_->app->profile.CreateRisk(QStringLiteral("Old child of C"), *c);
        // Rebuilds the tree after the direct edits; clearing the modified flag then lets the test
        // see that export leaves it clear and import sets it.
        fixture_->window->ShowNewProfile();
        App().profile.ClearModified();

        Select(QStringLiteral("A"));
        const QString file = FolderPath(QStringLiteral("branch.qrv"));
        fixture_->prompts.ExpectedMessages.push_back(QStringLiteral("The selected risk has been exported to '") + file +
                                                     u'\'');
        // The export window is modal inside trigger(); the callback fills in the name and presses
        // Export, which shows the success message queued above.
        WhenShown<frmExport>([file](frmExport& window) {
            QCOMPARE(window.windowTitle(), QStringLiteral("Export"));
            Control<QLineEdit>(window, "txtFilename")->setText(file);
            QTest::mouseClick(Control<QPushButton>(window, "cmdExport"), Qt::LeftButton);
        });
        fixture_->Action("mnuRiskExport")->trigger();
        QVERIFY(QFile::exists(file));
        QVERIFY(!App().profile.ProfileModified);

        Select(QStringLiteral("C"));
        ImportThroughTheWindow(file, true);
        // Only the last question is compared: the import confirmation must have been asked.
        QCOMPARE(fixture_->prompts.Questions.mid(fixture_->prompts.Questions.size() - 1), QStringList{kConfirmImport});
        // C's old child is gone, replaced by copies of A1 and A2.
        QCOMPARE(SubriskNames(*c), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
        const Risk& copy = *c->SubriskAt(0);
        QCOMPARE(copy.Nature(), a1->Nature());
        QCOMPARE(copy.GetDueDate(), QStringLiteral("31/12/1999"));
        QCOMPARE(copy.References(), a1->References());
        // Managers are not carried over, as the confirmation warns.
        QCOMPARE(copy.Manager(1), QString());
        QVERIFY(!c->SubriskAt(1)->Is100PerCentRisk());
        QCOMPARE(c->Nature(), QStringLiteral("C's own"));
        QCOMPARE(c->Manager(2), QStringLiteral("Keeper"));
        // Exporting left the source branch as it was.
        QCOMPARE(SubriskNames(*a), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
        QVERIFY(App().profile.ProfileModified);
        QCOMPARE(App().SelectedRisk, c);
        // The tree shows the new branch.
        QCOMPARE(fixture_->window->Model().rowCount(fixture_->IndexOf(QStringLiteral("C"))), 2);
    }

    // Rows with an empty message expect none; %1 in a message stands for the written file's path
    // and is filled in by the test.
    void importDeclinedOrUnreadableChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("message");
        QTest::newRow("declined") << QByteArray("Risk=X\r\n{\r\n}\r\n") << false << QString();
        QTest::newRow("no risk block") << QByteArray("# only a comment\r\n") << true
                                       << QStringLiteral("Error: The file '%1' holds no risk profile");
        QTest::newRow("empty file") << QByteArray() << true << QStringLiteral("Error: The file '%1' holds no risk profile");
        QTest::newRow("staff only") << QByteArray("EmployeeDefinitions=\r\n{\r\n}\r\n") << true
                                    << QStringLiteral("Error: The file '%1' holds no risk profile");
        // Cut off inside its risk blocks: imported as whole, the branch would lose risks unnoticed.
        QTest::newRow("cut off inside risk blocks") << QByteArray("Risk=X\r\n{\r\n\tRisk=Y\r\n\t{\r\n") << true
                                                    << QStringLiteral("Error: The risk profile could not be opened due "
                                                                      "to an unexpected end of file");
    }
    void importDeclinedOrUnreadableChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, confirm);
        QFETCH(QString, message);
        const QString file = FolderPath(QStringLiteral("input.qrv"));
        QVERIFY(WriteBytes(file, bytes));
        Select(QStringLiteral("A"));
        App().profile.ClearModified();
        // The message is queued only for rows that expect one, with the file's path put in place
        // of %1.
        if (!message.isEmpty())
            fixture_->prompts.ExpectedMessages.push_back(message.contains(u"%1") ? message.arg(file) : message);
        ImportThroughTheWindow(file, confirm);
        // Declined or unreadable, the import leaves A's subrisks and the modified flag untouched.
        QCOMPARE(SubriskNames(*fixture_->Find(QStringLiteral("A"))), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
        QVERIFY(!App().profile.ProfileModified);
    }

    void importOfAMissingFileShowsTheLoadersMessage()
    {
        const QString file = FolderPath(QStringLiteral("gone.qrv"));
        Select(QStringLiteral("A"));
        // The expected text comes from the loader itself on a scratch profile, so the test checks
        // that the window passes the loader's message on unchanged without copying its wording; a
        // non-empty result shows that loading a missing file fails.
        Profile scratch;
        const QString expected = LoadProfileFile(scratch, file, &scratch.RootRisk(), LoadEnvironment{});
        QVERIFY(!expected.isEmpty());
        fixture_->prompts.ExpectedMessages.push_back(expected);
        ImportThroughTheWindow(file, true);
        QCOMPARE(SubriskNames(*fixture_->Find(QStringLiteral("A"))), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    }

    void exportWindowOpensWithItsDefaults()
    {
        Select(QStringLiteral("B"));
        frmExport window(App(), FolderPath(QStringLiteral("Risk Profiles/export.qrv")));
        window.Initialise();
        window.show();
        QCOMPARE(Control<QLineEdit>(window, "txtFilename")->text(), FolderPath(QStringLiteral("Risk Profiles/export.qrv")));
        // Thirteen property boxes, all checked; boxes 0 to 8 are shown and 9 to 12 hidden.
        for (int k = 0; k < 13; ++k) {
            auto* box = window.findChild<QCheckBox*>(QStringLiteral("chkProperty(%1)").arg(k));
            QVERIFY(box->isChecked());
            QCOMPARE(box->isHidden(), k > 8);
        }
        QCOMPARE(Control<QPushButton>(window, "cmdClose")->text(), QStringLiteral("&Cancel"));
        QCOMPARE(window.size(), QSize(641, 392));
    }

    void exportRefusals()
    {
        Select(QStringLiteral("B"));
        frmExport window(App(), FolderPath(QStringLiteral("Risk Profiles/export.qrv")));
        window.Initialise();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* name = Control<QLineEdit>(window, "txtFilename");
        auto* exportButton = Control<QPushButton>(window, "cmdExport");

        // An empty name is refused with a message, focus returns to the name field and the window
        // stays open.
        name->clear();
        fixture_->prompts.ExpectedMessages.push_back(QStringLiteral("Please enter a filename"));
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), name);
        QVERIFY(window.isVisible());

        const QString existing = FolderPath(QStringLiteral("old.qrv"));
        QVERIFY(WriteBytes(existing, "old"));
        name->setText(existing);
        // Declining the overwrite leaves the old bytes, returns focus to the name and selects all
        // of it so it can be retyped.
        fixture_->prompts.YesNoAnswers.push_back(false);
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QCOMPARE(fixture_->prompts.Questions.last(), QStringLiteral("This file exists. Do you want to overwrite it?"));
        QCOMPARE(ReadBytes(existing), QByteArray("old"));
        QCOMPARE(QApplication::focusWidget(), name);
        QCOMPARE(name->selectedText(), existing);

        // A link that points nowhere is asked about too, naming the file that would be made.
        const QString planted = FolderPath(QStringLiteral("planted.qrv"));
        const QString victim = FolderPath(QStringLiteral("victim.txt"));
        QVERIFY(QFile::link(victim, planted));
        name->setText(planted);
        fixture_->prompts.YesNoAnswers.push_back(false);
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QCOMPARE(fixture_->prompts.Questions.last(), QStringLiteral("The file '") + planted +
                                                         QStringLiteral("' is a link to '") + victim +
                                                         QStringLiteral("'.\r\rDo you want to overwrite '") + victim +
                                                         QStringLiteral("'?"));
        QVERIFY(!QFile::exists(victim));
        QVERIFY(window.isVisible());

        // Another user's link in a shared folder is refused before anything is asked.
        if (CanHandLinksToStrangers()) {
            const QString shared = FolderPath(QStringLiteral("shared"));
            QVERIFY(MakeSharedFolder(shared));
            const QString strangers = shared + QStringLiteral("/weekly.qrv");
            QVERIFY(MakeLink(existing, strangers, kStrangerUid));
            name->setText(strangers);
            fixture_->prompts.ExpectedMessages.push_back(
                QStringLiteral("Error 70: Could not open file '") + strangers + QStringLiteral("'.\rThe file '") +
                strangers + QStringLiteral("' is a link to '") + existing +
                QStringLiteral("' that another user made in a shared folder: nothing is written through it"));
            const qsizetype questions = fixture_->prompts.Questions.size();
            QTest::mouseClick(exportButton, Qt::LeftButton);
            QCOMPARE(fixture_->prompts.Questions.size(), questions);
            QCOMPARE(ReadBytes(existing), QByteArray("old"));
            QCOMPARE(QApplication::focusWidget(), name);
            QVERIFY(window.isVisible());
        } else {
            qWarning("not root: the refusal of another user's link is not tested");
        }

        // Exporting onto the profile file that is currently open is refused with the text
        // OpenProfileFileMessage gives, and the file keeps its old bytes.
        name->setText(existing);
        App().profile.CurrentProfileFile = existing;
        fixture_->prompts.ExpectedMessages.push_back(OpenProfileFileMessage(existing));
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QCOMPARE(ReadBytes(existing), QByteArray("old"));
        QVERIFY(window.isVisible());
    }

    void exportWithoutDefinitionsAndAFailedWrite()
    {
        Select(QStringLiteral("A"));
        // A1's nature is set only so that its absence can be seen once chkProperty(0) is
        // unchecked; the other properties are still written, here three Is100PerCentRisk entries.
        fixture_->Find(QStringLiteral("A1"))->Nature() = QStringLiteral("kept out");
        const QString file = FolderPath(QStringLiteral("nodef.qrv"));
        fixture_->prompts.ExpectedMessages.push_back(QStringLiteral("The selected risk has been exported to '") + file +
                                                     u'\'');
        WhenShown<frmExport>([file](frmExport& window) {
            Control<QLineEdit>(window, "txtFilename")->setText(file);
            Control<QCheckBox>(window, "chkProperty(0)")->setChecked(false);
            QTest::mouseClick(Control<QPushButton>(window, "cmdExport"), Qt::LeftButton);
        });
        fixture_->Action("mnuRiskExport")->trigger();
        const QString text = QString::fromLatin1(ReadBytes(file));
        QVERIFY(!text.contains(QStringLiteral("Nature=")));
        QCOMPARE(text.count(QStringLiteral("Is100PerCentRisk=")), 3);

        // A path in a folder that does not exist; the expected message is taken from
        // WriteProfileFile called with the same arguments, and the non-empty result shows the
        // write fails there.
        const QString missing = FolderPath(QStringLiteral("missing/x.qrv"));
        const QString expected = WriteProfileFile(missing, App().profile, *App().SelectedRisk, false,
                                                  AllPropertyFlags(true), App().clock, nullptr);
        QVERIFY(!expected.isEmpty());
        fixture_->prompts.ExpectedMessages.push_back(expected);
        bool closed = false;
        WhenShown<frmExport>([missing, &closed](frmExport& window) {
            Control<QLineEdit>(window, "txtFilename")->setText(missing);
            QTest::mouseClick(Control<QPushButton>(window, "cmdExport"), Qt::LeftButton);
            // After a failed write the window closes rather than waiting for another name.
            closed = !window.isVisible();
        });
        fixture_->Action("mnuRiskExport")->trigger();
        QVERIFY(closed);

        // With no selection the menu action itself reports, without opening the window.
        App().SelectedRisk = nullptr;
        fixture_->prompts.ExpectedMessages.push_back(QStringLiteral("No risk is selected"));
        fixture_->Action("mnuRiskExport")->trigger();
    }

    // The message, nothing else; an older file of that name is kept, and nothing is left beside it.
    void failedExportKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("target"); // in the fixture's folder, which holds "old.qrv"
        QTest::addColumn<int>("limit");      // no file may grow beyond that many bytes; -1: no limit
        QTest::addColumn<QString>("message"); // a pattern; %1 is the target's path
        // A folder as the target fails when it is opened; the two size limits make the write
        // itself fail, after 100 bytes or at the first.
        QTest::newRow("target is a folder") << QStringLiteral("folder") << -1
                                            << QStringLiteral("^Error 75: Could not open file '%1'\\.\\rIs a directory$");
        QTest::newRow("disk full after 100 bytes")
            << QStringLiteral("old.qrv") << 100
            << QStringLiteral("^Error 57: Could not write to file '%1'\\.\\rFile too large$");
        QTest::newRow("no byte fits") << QStringLiteral("old.qrv") << 0
                                      << QStringLiteral("^Error 57: Could not write to file '%1'\\.\\rFile too large$");
    }
    void failedExportKeepsTheOldFile()
    {
        QFETCH(QString, target);
        QFETCH(int, limit);
        QFETCH(QString, message);
        // The listing taken before includes hidden entries, so any leftover file beside the
        // target, hidden or not, would change it.
        QVERIFY(WriteBytes(FolderPath(QStringLiteral("old.qrv")), "old branch"));
        QVERIFY(QDir(fixture_->folder.path()).mkdir(QStringLiteral("folder")));
        const QStringList before = QDir(fixture_->folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        Select(QStringLiteral("A"));
        const bool modified = App().profile.ProfileModified;
        const QString path = FolderPath(target);
        // old.qrv exists, so the overwrite question is asked and answered Yes; assigning replaces
        // any answers left in the queue.
        fixture_->prompts.YesNoAnswers = {true}; // replace what is there
        // The path is escaped so that its characters match literally inside the pattern.
        fixture_->prompts.ExpectedMessages.push_back(QRegularExpression(message.arg(QRegularExpression::escape(path))));
        WhenShown<frmExport>([path, limit](frmExport& window) {
            Control<QLineEdit>(window, "txtFilename")->setText(path);
            // sizeLimit is a local of the callback: the limit holds for the Export click and ends
            // when the callback returns, before the checks below run.
            std::optional<FileSizeLimit> sizeLimit;
            if (limit >= 0)
                sizeLimit.emplace(rlim_t(limit));
            QTest::mouseClick(Control<QPushButton>(window, "cmdExport"), Qt::LeftButton);
        });
        fixture_->Action("mnuRiskExport")->trigger();
        // Exactly one message is shown: the expected error and nothing more.
        QCOMPARE(fixture_->prompts.Messages.size(), 1);
        QCOMPARE(ReadBytes(FolderPath(QStringLiteral("old.qrv"))), QByteArray("old branch"));
        QCOMPARE(QDir(fixture_->folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        QCOMPARE(App().profile.ProfileModified, modified);
    }
};

QTEST_MAIN(TestBranchWindows)
#include "TestBranchWindows.moc"
