/*
 * GUI tests for the profile commands: saving, Save As, opening, autosave, the unsaved-changes
 * question and the Select Risk Profile window. Before each test, init builds a fresh main-window
 * fixture whose settings, data and profiles folders all sit inside the fixture's temporary folder.
 * The fixture's prompts record every question asked and answer from queued FileAnswers and
 * YesNoAnswers; a message a test expects must be queued in ExpectedMessages beforehand.
 * RunOpenWindow arms a zero-delay timer before the modal Select Risk Profile window opens, so the
 * test's steps run inside that window's event loop. Cleanup fails any test that left a queued file
 * answer unused.
 */
#include "FontGuard.h"
#include "ui/main/ProfileCommands.h"
#include "app/AppPaths.h"
#include "app/RecentFiles.h"
#include "help/HelpTopics.h"
#include "MainWindowFixture.h"
#include "profile/ProfileLoader.h"
#include "profile/ProfileWriter.h"
#include "ui/dialogs/frmOpen.h"
#include "ui/main/ProgressDisplay.h"
#include "FaultyTargets.h"
#include "FileSizeLimit.h"
#include "SharedFolder.h"
#include "TestFiles.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QPlainTextEdit>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <optional>

using namespace qrv;

// Each private slot is one Qt Test case, and a slot ending in _data supplies the rows its namesake
// runs once per row; the private helpers read the application's state back through the fixture.
class TestProfileCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void saveAsAndReopenFollowTheFile();
    void cancelledFileQuestionChangesNothing_data();
    void cancelledFileQuestionChangesNothing();
    void failedSaveShowsTheMessageAndKeepsTheChanges_data();
    void failedSaveShowsTheMessageAndKeepsTheChanges();
    void changesAreSavedBeforeAnotherProfileOpens_data();
    void changesAreSavedBeforeAnotherProfileOpens();
    void unsavedChangesAreDiscardedOnlyWhenTheUserSays_data();
    void unsavedChangesAreDiscardedOnlyWhenTheUserSays();
    void failedOpenLeavesAnUntitledEmptyProfile_data();
    void failedOpenLeavesAnUntitledEmptyProfile();
    void autosave_data();
    void autosave();
    void autosaveTimerRunsOnlyOnceStarted();
    void titleMarksUnsavedChanges();
    void autosaveOnAFullDiskKeepsFileAndChanges_data();
    void autosaveOnAFullDiskKeepsFileAndChanges();
    void failingLogOrSettingsNeverStopASave_data();
    void failingLogOrSettingsNeverStopASave();
    void fileChangedByAnotherProgramIsNotOverwrittenSilently();
    void fileOnlyTouchedByAnotherProgramIsSavedAsBefore();
    void sampleReferencesFindTheSamples_data();
    void sampleReferencesFindTheSamples();

    void closeButtonDependsOnStartup_data();
    void closeButtonDependsOnStartup();
    void recentListShowsNamesBelowTheProfilesFolder();
    void createNewProfileFromTheWindow_data();
    void createNewProfileFromTheWindow();
    void doubleClickOnAnEntryOpensIt();
    void browseAddsToTheRecentFilesWithoutOpening();
    void keyboardStartsOnTheCheckedOption();
    void windowShowsEveryTextUnclipped();

private:
    AppContext& App() const { return *fixture_->app; }
    ProfileCommands& Commands() const { return fixture_->window->Profiles(); }
    Risk& Root() const { return App().profile.RootRisk(); }
    // Joins the name onto the profiles folder with a '/' and does not check that the file exists,
    // so a test can name a file before writing it.
    QString ProfilePath(const QString& name) const { return App().paths.ProfilesFolder() + u'/' + name; }
    // The status bar's text, read from its label; several tests compare it whole, so any extra
    // wording there breaks them.
    QString Status() const { return fixture_->Child<QLabel>(QStringLiteral("sbMainText"))->text(); }
    // The title as the window system shows it: "[*]" is "*" while there are unsaved changes.
    QString Title() const
    {
        // The native window exists only once the window has been created; until then the
        // placeholder is replaced by hand, e.g. "Mine.qrv[*] - X" gives "Mine.qrv* - X" while
        // modified and "Mine.qrv - X" otherwise.
        if (const QWindow* shown = fixture_->window->windowHandle())
            return shown->title();
        QString title = fixture_->window->windowTitle();
        return title.replace(QStringLiteral("[*]"), fixture_->window->isWindowModified() ? QStringLiteral("*") : QString());
    }
    // Names of the direct subrisks in tree order, used to compare a profile's shape, e.g. {"A",
    // "B", "C"} for the sample's top level.
    QStringList Names(const Risk& parent) const
    {
        QStringList names;
        for (const auto& risk : parent.Subrisks())
            names.append(risk->Name());
        return names;
    }
    // An unopenable file yields an empty string, so to callers a missing file reads like an empty
    // one; content is decoded as UTF-8.
    static QString ReadFile(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll());
    }
    // Reads the file at SettingsFilePath, which follows the XDG_CONFIG_HOME that init points into
    // the fixture's folder.
    QString SettingsText() const { return ReadFile(SettingsFilePath()); }
    // Counts the "Exported risk" entries in the log; the autosave test treats a rise in this count
    // across one tick as a save made on that tick.
    int SaveCount() const { return int(fixture_->LogText().count(QStringLiteral("Exported risk"))); }
    // Writes the sample profile to `name` in the profiles folder, unmodified and titled.
    QString SaveSample(const QString& name)
    {
        // Calls SaveProfile directly, so no file question is asked and none is recorded, leaving
        // the Questions list free for what the test itself checks.
        const QString path = ProfilePath(name);
        Commands().SaveProfile(path, QStringLiteral("Saving - Please Wait"));
        return path;
    }
    // Shows the Select Risk Profile window and lets `act` work in it once it is up.
    bool RunOpenWindow(bool startup, const std::function<void(frmOpen&)>& act)
    {
        // Set only if the timer finds the window up, so a test whose window never opened fails
        // below rather than passing silently.
        bool acted = false;
        // A zero-delay timer armed before the modal call fires once the window's own event loop
        // runs, which is the only point where the test can reach the window.
        QTimer::singleShot(0, this, [&] {
            auto* window = qobject_cast<frmOpen*>(QApplication::activeModalWidget());
            if (!window)
                return;
            acted = true;
            act(*window);
            // A window that act left open is rejected here, so ShowOpenProfileDialog returns and
            // the test reports a warning instead of hanging.
            if (window->isVisible()) {
                qWarning("the Select Risk Profile window stayed open");
                window->done(QDialog::Rejected);
            }
        });
        const bool result = Commands().ShowOpenProfileDialog(startup);
        // QVERIFY returns from the function it sits in on failure; wrapping it in a void lambda
        // keeps that return out of this bool-returning helper.
        [&] { QVERIFY(acted); }();
        return result;
    }
    static QListWidget* Recent(frmOpen& window) { return window.findChild<QListWidget*>(QStringLiteral("lstRecent")); }
    static QString Selected(frmOpen& window)
    {
        return window.findChild<QLabel*>(QStringLiteral("lblSelected"))->text();
    }
    // Finds the button by its object name, such as "cmdClose" or "cmdOK", and clicks it with the
    // left mouse button.
    static void Click(frmOpen& window, const char* button)
    {
        QTest::mouseClick(window.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    }

    // Created anew in init and destroyed in cleanup, so no window, settings or profile state
    // carries over from one test to the next.
    std::unique_ptr<MainWindowFixture> fixture_;
};

void TestProfileCommands::init()
{
    fixture_ = std::make_unique<MainWindowFixture>();
    // Set before Build so the settings file lands inside the fixture's folder; the settings-folder
    // fault row later points it at a plain file.
    qputenv("XDG_CONFIG_HOME", fixture_->folder.path().toUtf8());
    fixture_->Build();
    App().paths.AppPath = fixture_->folder.path();
    App().paths.DataPath = fixture_->folder.path();
    // Off so that no training message comes up by default; createNewProfileFromTheWindow switches
    // it on and queues the message it then expects.
    App().settings.TrainingAtStartup = false;
    App().settings.RecentFilesList.SetStartupDirectory(App().paths.DataPath);
    // The profiles folder below the data path; ProfilePath, SaveSample and the checks that the
    // folder stays empty all depend on it existing.
    QVERIFY(QDir(fixture_->folder.path()).mkdir(QStringLiteral("Risk Profiles")));
}

void TestProfileCommands::cleanup()
{
    // A file answer still queued means an expected file question never came, which the test body
    // itself may not notice.
    QVERIFY(fixture_->prompts.FileAnswers.empty());
    fixture_.reset();
}

void TestProfileCommands::saveAsAndReopenFollowTheFile()
{
    const QString first = ProfilePath(QStringLiteral("Branch A.QRV"));
    const QString second = ProfilePath(QStringLiteral("Second.qrv"));
    // Marks the profile changed so that Save As has something to write; the queued answer is
    // consumed by the single Save As question.
    App().profile.SetModified();
    fixture_->prompts.FileAnswers = {first};
    fixture_->Action("mnuFileSaveAs")->trigger();

    QCOMPARE(fixture_->prompts.Questions, QStringList{QStringLiteral("Save As")});
    QCOMPARE(Title(), QStringLiteral("Branch A.QRV - Quorvane"));
    // The top risk takes the file's base name: "Branch A.QRV" gives "Branch A", with the extension
    // dropped whatever its case.
    QCOMPARE(Root().Name(), QStringLiteral("Branch A"));
    // The tree's text adds a ", Risk ..." suffix after the name, so only the part before the first
    // comma is compared.
    QCOMPARE(fixture_->window->Model().IndexOf(&Root()).data().toString().section(u',', 0, 0),
             QStringLiteral("Branch A"));
    QVERIFY(!App().profile.ProfileModified);
    QVERIFY(QFileInfo::exists(first));
    QCOMPARE(Status(), QStringLiteral("Saving is complete."));
    QVERIFY(fixture_->window->isEnabled());

    // Save As to a new name writes the new name as the top risk's.
    fixture_->prompts.FileAnswers = {second};
    fixture_->Action("mnuFileSaveAs")->trigger();
    QCOMPARE(Root().Name(), QStringLiteral("Second"));
    // The file stores the top risk as a "Risk=" line ending in CRLF; the leading "\n" checks that
    // the line starts a line.
    QVERIFY(ReadFile(second).contains(QStringLiteral("\nRisk=Second\r\n")));
    // The most recent file comes first: second was saved last, so the list reads {second, first},
    // and the settings file shows them as RecentFile1 and RecentFile2.
    QCOMPARE(App().settings.RecentFilesList.Files(), QStringList({second, first}));
    QVERIFY(SettingsText().contains(QStringLiteral("RecentFile1=") + second));
    QVERIFY(SettingsText().contains(QStringLiteral("RecentFile2=") + first));

    // Reopening the first file shows it as it was saved.
    Root().SubriskAt(0)->Name() = QStringLiteral("changed, saved first");
    App().profile.SetModified();
    App().ClipboardRisk = Root().SubriskAt(1)->Clone(App().profile.Keys());
    QVERIFY(Commands().OpenOrCreateProfile(first));
    QCOMPARE(Title(), QStringLiteral("Branch A.QRV - Quorvane"));
    QCOMPARE(App().profile.CurrentProfileFile, first);
    QCOMPARE(Root().Name(), QStringLiteral("Branch A"));
    QCOMPARE(Names(Root()), QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    QCOMPARE(Names(*Root().SubriskAt(0)), QStringList({QStringLiteral("A1"), QStringLiteral("A2")}));
    QVERIFY(!App().profile.ProfileModified);
    QVERIFY(!App().ClipboardRisk);
    QVERIFY(!fixture_->Action("mnuRiskPaste")->isEnabled());
    QCOMPARE(App().SelectedRisk, &Root());
    QCOMPARE(fixture_->Tree()->currentIndex(), fixture_->window->Model().IndexOf(&Root()));
    // The pending change landed in second, the current file at the time of the open, not in the
    // file being opened.
    QVERIFY(ReadFile(second).contains(QStringLiteral("changed, saved first")));
    // Both questions were the two Save As prompts; reopening a file with its changes saved to a
    // titled file asked nothing more.
    QCOMPARE(fixture_->prompts.Questions.size(), 2);
}

void TestProfileCommands::cancelledFileQuestionChangesNothing_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("question");
    // An untitled, changed profile turns Save into the Save As question; New asks for a file name
    // even when nothing is changed.
    QTest::newRow("Save of an untitled profile") << "mnuFileSave" << true << "Save As";
    QTest::newRow("Save As") << "mnuFileSaveAs" << true << "Save As";
    QTest::newRow("New") << "mnuFileNew" << false << "Enter the new filename";
}

void TestProfileCommands::cancelledFileQuestionChangesNothing()
{
    QFETCH(QString, action);
    QFETCH(bool, modified);
    QFETCH(QString, question);
    Commands().SetCurrentProfileFile(QString());
    App().profile.ProfileModified = modified;
    // An empty answer stands for cancelling the file question, after which nothing may be renamed,
    // written or added to the recent list.
    fixture_->prompts.FileAnswers = {QString()};

    fixture_->Action(action.toLatin1().constData())->trigger();

    QCOMPARE(fixture_->prompts.Questions, QStringList{question});
    QCOMPARE(App().profile.ProfileModified, modified);
    QVERIFY(App().profile.CurrentProfileFile.isEmpty());
    QCOMPARE(Title(), QStringLiteral("Untitled - Quorvane"));
    QCOMPARE(Names(Root()), QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    // The profiles folder still being empty proves that cancelling left no partly written file
    // behind.
    QVERIFY(QDir(App().paths.ProfilesFolder()).isEmpty());
    QVERIFY(App().settings.RecentFilesList.Files().isEmpty());
}

void TestProfileCommands::failedSaveShowsTheMessageAndKeepsTheChanges_data()
{
    // Mine.qrv exists because the test body saves the sample there first.
    QTest::addColumn<QString>("target"); // relative to the fixture's folder; "Mine.qrv" exists
    QTest::addColumn<int>("limit");      // no file may grow beyond that many bytes; -1: no limit
    QTest::addColumn<QString>("message"); // a pattern; %1 is the target's path
    // Each message is a regular expression: a first line naming the file, then "\r" and the
    // system's reason for the failure.
    QTest::newRow("missing folder") << QStringLiteral("missing/Lost.qrv") << -1
                                    << QStringLiteral("^Error 76: Could not open file '%1'\\.\\r.+$");
    QTest::newRow("target is a folder") << QStringLiteral("Risk Profiles") << -1
                                        << QStringLiteral("^Error 75: Could not open file '%1'\\.\\rIs a directory$");
    QTest::newRow("disk full after 100 bytes")
        << QStringLiteral("Risk Profiles/Mine.qrv") << 100
        << QStringLiteral("^Error 57: Could not write to file '%1'\\.\\rFile too large$");
    QTest::newRow("no byte fits") << QStringLiteral("Risk Profiles/Mine.qrv") << 0
                                  << QStringLiteral("^Error 57: Could not write to file '%1'\\.\\rFile too large$");
    // Another user's link in a shared folder, to the user's own profile: never written through.
    QTest::newRow("stranger's link in a shared folder")
        << QStringLiteral("shared/weekly.qrv") << -1
        << QStringLiteral("^Error 70: Could not open file '%1'\\.\\rThe file '%1' is a link to '.*/Risk Profiles/Mine\\.qrv' "
                          "that another user made in a shared folder: nothing is written through it$");
}

void TestProfileCommands::failedSaveShowsTheMessageAndKeepsTheChanges()
{
    QFETCH(QString, target);
    QFETCH(int, limit);
    QFETCH(QString, message);
    // The bytes of the untouched profile, captured so that each failed save can be shown to leave
    // them exactly as they were.
    const QByteArray mine = ReadBytes(SaveSample(QStringLiteral("Mine.qrv")));
    const QString path = fixture_->folder.filePath(target);
    // The shared-folder row needs a link owned by another user, which only root can make, so any
    // other user skips it.
    if (target.startsWith(u"shared/")) {
        if (!CanHandLinksToStrangers())
            QSKIP("only root can make a link owned by another user");
        QVERIFY(MakeSharedFolder(fixture_->folder.filePath(QStringLiteral("shared"))));
        QVERIFY(MakeLink(ProfilePath(QStringLiteral("Mine.qrv")), path, kStrangerUid));
    }
    Root().SubriskAt(2)->Name() = QStringLiteral("C changed");
    App().profile.SetModified();
    // The path is escaped before it goes into the pattern, since a path may hold characters that a
    // regular expression treats as special.
    fixture_->prompts.ExpectedMessages.push_back(QRegularExpression(message.arg(QRegularExpression::escape(path))));

    {
        // The limit lives in this block only: it is lifted when the optional leaves scope, so the
        // reads that follow run without it.
        std::optional<FileSizeLimit> sizeLimit;
        if (limit >= 0) {
            sizeLimit.emplace(rlim_t(limit));
            QVERIFY(sizeLimit->Active());
        }
        Commands().SaveProfile(path, QStringLiteral("Saving - Please Wait"));
    }

    // A failed save keeps the changes, says nothing in the status bar and leaves the window
    // enabled and not busy.
    QVERIFY(App().profile.ProfileModified);
    QVERIFY(Status().isEmpty());
    QVERIFY(fixture_->window->isEnabled());
    QVERIFY(!fixture_->window->Progress().IsBusy());
    QCOMPARE(ReadBytes(ProfilePath(QStringLiteral("Mine.qrv"))), mine);
    // Hidden entries are listed as well, so a temporary file left by the failed write would show
    // up here.
    QCOMPARE(QDir(App().paths.ProfilesFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Mine.qrv")});
}

void TestProfileCommands::changesAreSavedBeforeAnotherProfileOpens_data()
{
    QTest::addColumn<bool>("titled");
    QTest::newRow("titled: saved without a question") << true;
    QTest::newRow("untitled: saved through Save As") << false;
}

void TestProfileCommands::changesAreSavedBeforeAnotherProfileOpens()
{
    QFETCH(bool, titled);
    // Saving Other makes it the current file; the titled row then saves Mine so that Mine becomes
    // current, while the untitled row clears the file name instead.
    const QString other = SaveSample(QStringLiteral("Other.qrv"));
    const QString mine = ProfilePath(QStringLiteral("Mine.qrv"));
    if (titled)
        SaveSample(QStringLiteral("Mine.qrv"));
    else
        Commands().SetCurrentProfileFile(QString());
    Root().SubriskAt(2)->Name() = QStringLiteral("C changed");
    App().profile.SetModified();
    if (!titled)
        fixture_->prompts.FileAnswers = {mine};

    // Opening another profile first writes the pending change, silently into the titled file or
    // through Save As for the untitled one.
    QVERIFY(Commands().OpenOrCreateProfile(other));

    QCOMPARE(fixture_->prompts.Questions, titled ? QStringList() : QStringList{QStringLiteral("Save As")});
    QVERIFY(ReadFile(mine).contains(QStringLiteral("C changed")));
    QCOMPARE(App().profile.CurrentProfileFile, other);
    // Other was saved before the rename, so once opened its third subrisk shows the old name "C".
    QCOMPARE(Root().SubriskAt(2)->Name(), QStringLiteral("C"));
    QVERIFY(fixture_->prompts.Messages.isEmpty());
}

void TestProfileCommands::unsavedChangesAreDiscardedOnlyWhenTheUserSays_data()
{
    QTest::addColumn<bool>("titled"); // titled: its folder is gone; untitled: Save As is cancelled
    QTest::addColumn<bool>("discard");
    QTest::newRow("folder gone, keep") << true << false;
    QTest::newRow("folder gone, discard") << true << true;
    QTest::newRow("save as cancelled, keep") << false << false;
    QTest::newRow("save as cancelled, discard") << false << true;
}

void TestProfileCommands::unsavedChangesAreDiscardedOnlyWhenTheUserSays()
{
    QFETCH(bool, titled);
    QFETCH(bool, discard);
    const QString other = SaveSample(QStringLiteral("Other.qrv"));
    const QString gone = fixture_->folder.filePath(QStringLiteral("gone/Mine.qrv"));
    // Two ways for the save before the open to fail: a titled file whose folder does not exist,
    // which reports an error, or an untitled profile whose Save As is cancelled.
    if (titled) {
        Commands().SetCurrentProfileFile(gone);
        fixture_->prompts.ExpectedMessages.push_back(QRegularExpression(
            QStringLiteral("^Error 76: Could not open file '") + QRegularExpression::escape(gone) + QStringLiteral("'")));
    } else {
        Commands().SetCurrentProfileFile(QString());
        fixture_->prompts.FileAnswers = {QString()};
    }
    Root().SubriskAt(2)->Name() = QStringLiteral("C changed");
    App().profile.SetModified();
    // Kept so that the keep rows can show the title unchanged, still marking the unsaved changes.
    const QString title = fixture_->window->windowTitle();
    fixture_->prompts.YesNoAnswers = {discard};

    // The open goes ahead only when the user agrees to discard; otherwise it returns false and the
    // profile stays as it was.
    QCOMPARE(Commands().OpenOrCreateProfile(other), discard);

    QCOMPARE(fixture_->prompts.Questions.last(),
             QStringLiteral("The changes to this risk profile have not been saved.\r\rDo you want to discard them?"));
    QVERIFY(!fixture_->prompts.LastYesNoDefault); // No is the default button
    if (discard) {
        QCOMPARE(App().profile.CurrentProfileFile, other);
    } else {
        QCOMPARE(Root().SubriskAt(2)->Name(), QStringLiteral("C changed"));
        QVERIFY(App().profile.ProfileModified);
        QCOMPARE(fixture_->window->windowTitle(), title);
    }
}

void TestProfileCommands::failedOpenLeavesAnUntitledEmptyProfile_data()
{
    // Each row gives the bytes written to the file; a row with no bytes writes no file, so that
    // open meets a missing file.
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QString>("message");    // %1 is the file's path
    QTest::newRow("missing file") << QByteArray() << QStringLiteral("Error 53: Could not open file '%1'.\rFile not found");
    QTest::newRow("weight overflow")
        << QByteArray("Risk=Top\r\n{\r\n\tWeight=99999\r\n}\r\n")
        << QStringLiteral("Error: Overflow in line 3: the Weight '99999' is not a whole number from -32768 to 32767");
    QTest::newRow("not a profile") << QByteArray("PK\x03\x04 \x01\x02 binary\xff\xfe stuff\r\nmore")
                                   << QStringLiteral("Error: The file '%1' holds no risk profile");
    QTest::newRow("comments only") << QByteArray("# notes\r\n# nothing else\r\n")
                                   << QStringLiteral("Error: The file '%1' holds no risk profile");
    // Cut off inside its risk blocks: opened as whole, the next save would drop what was lost.
    QTest::newRow("cut off inside risk blocks")
        << QByteArray("Risk=Top\r\n{\r\n\tRisk=A\r\n\t{\r\n\t}\r\n\tRisk=B\r\n\t{\r\n\t\tWeight=")
        << QStringLiteral("Error: The risk profile could not be opened due to an unexpected end of file");
}

void TestProfileCommands::failedOpenLeavesAnUntitledEmptyProfile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const QString path = ProfilePath(QStringLiteral("Broken.qrv"));
    // Only non-empty content is written, so the missing-file row opens a path that does not exist.
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The message box's event loop lets the autosave timer tick, and a save is due at once.
    App().settings.AutosaveMinutes = 1;
    int ticks = 0;
    // Each prompt calls the tick once; one tick counted means exactly one prompt was shown, the
    // error message, and that the tick did not write over the unreadable file.
    fixture_->prompts.DuringPrompt = [&] {
        ++ticks;
        Commands().AutosaveTick();
    };
    fixture_->prompts.ExpectedMessages.push_back(message.arg(path));

    QVERIFY(Commands().OpenOrCreateProfile(path));

    fixture_->prompts.DuringPrompt = nullptr;
    QCOMPARE(ticks, 1);
    // The failed open leaves the file as it was, or absent when it never existed.
    QCOMPARE(QFileInfo::exists(path), !content.isEmpty());
    if (!content.isEmpty())
        QCOMPARE(ReadBytes(path), content);
    QVERIFY(App().profile.CurrentProfileFile.isEmpty());
    QCOMPARE(Title(), QStringLiteral("Untitled - Quorvane"));
    // After the failure the profile is a new, empty, untitled one with the top risk "Entity Risks"
    // and no subrisks.
    QCOMPARE(Root().Name(), QStringLiteral("Entity Risks"));
    QCOMPARE(Root().SubriskCount(), 0);
    QVERIFY(!App().profile.ProfileModified);
    QCOMPARE(App().SelectedRisk, &Root());
    // Nothing can overwrite the unreadable file without the user choosing it.
    App().profile.SetModified();
    fixture_->prompts.FileAnswers = {QString()};
    fixture_->prompts.YesNoAnswers = {false};
    // The save is refused, and the comparisons after it show the unreadable file still holds its
    // bytes.
    QVERIFY(!Commands().SaveIfModified());
    QCOMPARE(fixture_->prompts.Questions.first(), QStringLiteral("Save As"));
    QCOMPARE(QFileInfo::exists(path), !content.isEmpty());
    if (!content.isEmpty())
        QCOMPARE(ReadBytes(path), content);
}

void TestProfileCommands::autosaveOnAFullDiskKeepsFileAndChanges_data()
{
    QTest::addColumn<int>("limit");        // no file may grow beyond that many bytes; -1: no limit
    QTest::addColumn<bool>("folderGone");  // the profile's folder was removed meanwhile
    QTest::addColumn<QString>("message");  // %1 is the profile's path
    // Smaller than the profile, which fits the write buffer.
    QTest::newRow("disk full after 100 bytes") << 100 << false
                                               << QStringLiteral("Error 57: Could not write to file '%1'.\rFile too large");
    QTest::newRow("no byte fits") << 0 << false
                                  << QStringLiteral("Error 57: Could not write to file '%1'.\rFile too large");
    // The file vanished with its folder, or another program put a folder in its place: skipped as
    // any change by another program.
    QTest::newRow("folder gone") << -1 << true << QString();
    QTest::newRow("file replaced by a folder") << -1 << false << QString();
}

void TestProfileCommands::autosaveOnAFullDiskKeepsFileAndChanges()
{
    QFETCH(int, limit);
    QFETCH(bool, folderGone);
    QFETCH(QString, message);
    const QString path = SaveSample(QStringLiteral("Mine.qrv"));
    const QByteArray before = ReadBytes(path);
    Root().SubriskAt(2)->Name() = QStringLiteral("C changed");
    App().profile.SetModified();
    App().settings.AutosaveMinutes = 1;
    if (folderGone)
        QVERIFY(QDir(App().paths.ProfilesFolder()).removeRecursively());
    // With no message and the folder still there, the profile is removed and a folder is made at
    // its path, so the tick finds no file to compare.
    if (message.isEmpty() && !folderGone)
        QVERIFY(QFile::remove(path) && QDir().mkdir(path));
    else if (!message.isEmpty())
        fixture_->prompts.ExpectedMessages.push_back(message.arg(path));
    {
        std::optional<FileSizeLimit> sizeLimit;
        if (limit >= 0) {
            sizeLimit.emplace(rlim_t(limit));
            QVERIFY(sizeLimit->Active());
        }
        Commands().AutosaveTick();
    }
    // For the two rows where no file remains at the path the expected read is empty; in the limit
    // rows the original bytes survive the failed write.
    QCOMPARE(ReadBytes(path), folderGone || message.isEmpty() ? QByteArray() : before);
    QVERIFY(App().profile.ProfileModified);
    // A failed or skipped tick never reports itself as autosaved, and the changes stay marked
    // unsaved.
    QVERIFY(!Status().startsWith(QStringLiteral("Autosaved")));
    QVERIFY(fixture_->window->isEnabled());
    if (message.isEmpty()) {
        QVERIFY(folderGone || QFileInfo(path).isDir());
        QCOMPARE(Status(), QStringLiteral("Autosave skipped: the file '") + path +
                               QStringLiteral("' has been changed by another program"));
    }
    // Only Mine.qrv, hidden entries included, remains in the folder, so no temporary file is left
    // behind.
    if (!folderGone)
        QCOMPARE(QDir(App().paths.ProfilesFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Mine.qrv")});
}

void TestProfileCommands::failingLogOrSettingsNeverStopASave_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("log on a full disk") << QStringLiteral("log");
    QTest::newRow("settings folder is a plain file") << QStringLiteral("settings folder");
    QTest::newRow("settings file is a folder") << QStringLiteral("settings folder in the way");
    QTest::newRow("settings file is a full device") << QStringLiteral("settings device");
}

void TestProfileCommands::failingLogOrSettingsNeverStopASave()
{
    // Neither the activity log nor the settings file is the user's work: when they cannot be
    // written, Save As goes on without a word.
    QFETCH(QString, fault);
    // The activity log lives in the fixture's folder; the log row fills it up, and the other rows
    // check that a save adds its line to it.
    const QString logPath = fixture_->folder.filePath(QStringLiteral("quorvane.log"));
    std::optional<FileSizeLimit> sizeLimit;
    if (fault == u"log") {
        // Larger than the limit, which the profile and the settings fit.
        QFile log(logPath);
        QVERIFY(log.open(QIODevice::Append));
        // 64 KiB plus CRLF, more than the 32 KiB limit below, so any append to the log fails while
        // the smaller profile and settings files still fit.
        QVERIFY(log.write(QByteArray(64 * 1024, 'x') + "\r\n") > 0);
        log.close();
        sizeLimit.emplace(32 * 1024);
        QVERIFY(sizeLimit->Active());
    } else if (fault == u"settings folder") {
        const QString plain = fixture_->folder.filePath(QStringLiteral("plain"));
        QVERIFY(WriteBytes(plain, "plain"));
        // Points the settings location at a plain file, so the settings folder cannot be made.
        qputenv("XDG_CONFIG_HOME", plain.toUtf8());
    } else if (fault == u"settings folder in the way") {
        QFile::remove(SettingsFilePath());
        // A folder made at the settings file's own path stands where the file would be written.
        QVERIFY(QDir().mkpath(SettingsFilePath()));
    } else if (QFile::remove(SettingsFilePath()), !MakeFullDevice(SettingsFilePath())) {
        QSKIP("this user may not make device nodes");
    }
    const QByteArray logBefore = ReadBytes(logPath);
    const QString path = ProfilePath(QStringLiteral("Saved.qrv"));
    App().profile.SetModified();
    fixture_->prompts.FileAnswers = {path};

    fixture_->Action("mnuFileSaveAs")->trigger();
    // The limit is lifted at once, so the reads and comparisons below are not held to it.
    sizeLimit.reset();

    QVERIFY(fixture_->prompts.Messages.isEmpty());
    QVERIFY(!App().profile.ProfileModified);
    QCOMPARE(App().profile.CurrentProfileFile, path);
    QCOMPARE(Status(), QStringLiteral("Saving is complete."));
    QVERIFY(fixture_->window->isEnabled());
    QVERIFY(ReadFile(path).contains(QStringLiteral("\nRisk=Saved\r\n")));
    QCOMPARE(App().settings.RecentFilesList.Files().first(), path);
    // With the log full its bytes are unchanged; in the settings rows the log takes the export
    // line as usual.
    if (fault == u"log")
        QCOMPARE(ReadBytes(logPath), logBefore);
    else
        QVERIFY(ReadFile(logPath).contains(QStringLiteral("Exported risk 'Saved' to file '") + path + u'\''));
    // In the settings rows whatever stood at the settings path is still there, not a regular file,
    // yet the save still succeeded.
    if (fault == u"log")
        QVERIFY(SettingsText().contains(QStringLiteral("RecentFile1=") + path));
    else
        QVERIFY(!QFileInfo(SettingsFilePath()).isFile()); // still what was in the way
}

void TestProfileCommands::fileChangedByAnotherProgramIsNotOverwrittenSilently()
{
    const QString path = SaveSample(QStringLiteral("Mine.qrv"));
    Root().SubriskAt(2)->Name() = QStringLiteral("C changed");
    App().profile.SetModified();
    // A colleague saves the shared file meanwhile.
    const QByteArray theirs("Risk=Theirs\r\n{\r\n\tNature=Their work\r\n}\r\n");
    // Both the content and the time stamp differ from the last save here; the test that follows
    // changes only the time, and there the save goes ahead.
    QVERIFY(WriteBytes(path, theirs));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();

    App().settings.AutosaveMinutes = 1;
    // The tick skips rather than overwrite, names the file in the status bar and keeps the
    // changes.
    Commands().AutosaveTick();
    QCOMPARE(ReadBytes(path), theirs);
    QCOMPARE(Status(), QStringLiteral("Autosave skipped: the file '") + path +
                           QStringLiteral("' has been changed by another program"));
    QVERIFY(App().profile.ProfileModified);

    const QString question = QStringLiteral("The file '") + path +
                             QStringLiteral("' has been changed by another program since it was opened or saved "
                                            "here.\r\rDo you want to replace it with this risk profile?");
    fixture_->prompts.YesNoAnswers = {false};
    fixture_->prompts.FileAnswers = {QString()}; // No offers Save As, which the user cancels
    // No to the replace question leads on to Save As, which is cancelled here, so the save returns
    // false and their bytes remain.
    QVERIFY(!Commands().SaveProfile(path, QStringLiteral("Saving - Please Wait")));
    QCOMPARE(fixture_->prompts.Questions, (QStringList{question, QStringLiteral("Save As")}));
    QVERIFY(!fixture_->prompts.LastYesNoDefault);
    QCOMPARE(ReadBytes(path), theirs);
    QVERIFY(App().profile.ProfileModified);

    // Yes replaces the file with this profile and clears the unsaved-changes mark.
    fixture_->prompts.YesNoAnswers = {true};
    QVERIFY(Commands().SaveProfile(path, QStringLiteral("Saving - Please Wait")));
    QVERIFY(ReadFile(path).contains(QStringLiteral("C changed")));
    QVERIFY(!App().profile.ProfileModified);
    // Saved here now: the next save asks nothing.
    App().profile.SetModified();
    QVERIFY(Commands().SaveProfile(path, QStringLiteral("Saving - Please Wait")));
    // Three questions in all: the replace question and Save As from the first save, the replace
    // question from the second, and none from the third.
    QCOMPARE(fixture_->prompts.Questions.size(), 3);
}

void TestProfileCommands::fileOnlyTouchedByAnotherProgramIsSavedAsBefore()
{
    const QString path = SaveSample(QStringLiteral("Mine.qrv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Only the time stamp moves forward, with the content still what was saved here, so the
    // autosave writes without asking.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    Root().SubriskAt(2)->Name() = QStringLiteral("C changed");
    App().profile.SetModified();
    App().settings.AutosaveMinutes = 1;
    Commands().AutosaveTick();
    QVERIFY(ReadFile(path).contains(QStringLiteral("C changed")));
    QVERIFY(fixture_->prompts.Questions.isEmpty());
}

void TestProfileCommands::autosave_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<bool>("titled");
    // The tick number during which progress is busy; 0 means never busy.
    QTest::addColumn<int>("busyTick"); // 0: never busy
    // The ticks, out of six one-minute ticks, that are expected to write, e.g. an interval of 3
    // saves on ticks 3 and 6.
    QTest::addColumn<QList<int>>("savingTicks");
    QTest::addColumn<bool>("changed"); // a change made before every tick
    QTest::newRow("every third minute") << 3 << true << 0 << QList<int>{3, 6} << true;
    QTest::newRow("every minute") << 1 << true << 0 << QList<int>{1, 2, 3, 4, 5, 6} << true;
    // With an interval of 2 the tick-2 save is blocked by the busy flag; it happens on tick 3 and
    // the next comes 2 ticks later, on tick 5.
    QTest::newRow("busy: waits for the next tick") << 2 << true << 2 << QList<int>{3, 5} << true;
    QTest::newRow("unchanged: never") << 1 << true << 0 << QList<int>{} << false;
    QTest::newRow("untitled: never") << 1 << false << 0 << QList<int>{} << true;
    QTest::newRow("0 = off") << 0 << true << 0 << QList<int>{} << true;
}

void TestProfileCommands::autosave()
{
    QFETCH(int, minutes);
    QFETCH(bool, titled);
    QFETCH(int, busyTick);
    QFETCH(QList<int>, savingTicks);
    QFETCH(bool, changed);
    const QString path = titled ? SaveSample(QStringLiteral("Auto.qrv")) : QString();
    if (!titled)
        Commands().SetCurrentProfileFile(QString());
    App().settings.AutosaveMinutes = minutes;
    const QByteArray bytes = titled ? ReadBytes(path) : QByteArray();
    // A known status, so an unchanged run can show that no tick touched the status bar.
    fixture_->window->ShowStatusMessage(QStringLiteral("Before"));

    QList<int> saved;
    for (int tick = 1; tick <= 6; ++tick) {
        // Whether this tick saved is read from the log's export count before and after, not from
        // the file.
        const int before = SaveCount();
        if (changed)
            App().profile.SetModified();
        // Busy only for this one tick, so the next tick is free to save.
        if (tick == busyTick)
            fixture_->window->Progress().SetBusy(true, QString());
        Commands().AutosaveTick();
        if (tick == busyTick)
            fixture_->window->Progress().SetBusy(false, QString());
        if (SaveCount() > before) {
            saved.append(tick);
            // Each autosave reports itself in the status bar with the file's path.
            QCOMPARE(Status(), QStringLiteral("Autosaved risk profile to '") + path + u'\'');
        }
    }
    QCOMPARE(saved, savingTicks);
    QVERIFY(fixture_->prompts.Questions.isEmpty());
    if (!changed) {
        // The file keeps its bytes (and time stamp) and the status bar says nothing of the tick.
        QCOMPARE(ReadBytes(path), bytes);
        QCOMPARE(Status(), QStringLiteral("Before"));
    }
}

void TestProfileCommands::titleMarksUnsavedChanges()
{
    const QString path = SaveSample(QStringLiteral("Mine.qrv"));
    // The native window must exist so that Title reads the title the window system shows, not the
    // fallback.
    QVERIFY(fixture_->window->windowHandle());
    QTRY_COMPARE(Title(), QStringLiteral("Mine.qrv - Quorvane"));
    // A typing run in a box of the details panel is a step: the title marks it at once.
    fixture_->Click(QStringLiteral("C"));
    auto* notes = fixture_->Child<QPlainTextEdit>(QStringLiteral("txtNotes"));
    notes->setFocus();
    // Typing into the Notes box of risk C's details is one undo step, so one Undo returns to the
    // saved state.
    QTest::keyClicks(notes, QStringLiteral("ab"));
    QCOMPARE(Title(), QStringLiteral("Mine.qrv* - Quorvane"));
    // Undone back to the saved state, the mark goes; redone, it comes back; saved, it goes.
    fixture_->Action("mnuEditUndo")->trigger();
    QCOMPARE(Title(), QStringLiteral("Mine.qrv - Quorvane"));
    fixture_->Action("mnuEditRedo")->trigger();
    QCOMPARE(Title(), QStringLiteral("Mine.qrv* - Quorvane"));
    QVERIFY(Commands().SaveProfile(path, QStringLiteral("Saving - Please Wait")));
    QCOMPARE(Title(), QStringLiteral("Mine.qrv - Quorvane"));
    // A file whose own name holds the mark keeps it as written.
    Commands().SetCurrentProfileFile(ProfilePath(QStringLiteral("odd[*].qrv")));
    QCOMPARE(Title(), QStringLiteral("odd[*].qrv - Quorvane"));
}

void TestProfileCommands::autosaveTimerRunsOnlyOnceStarted()
{
    auto* timer = fixture_->window->findChild<QTimer*>(QStringLiteral("tmrAutosave"));
    QVERIFY(timer);
    // One tick a minute, matching AutosaveMinutes, which counts ticks; the timer stays off until
    // StartAutosave, so the tests drive AutosaveTick by hand.
    QCOMPARE(timer->interval(), 60000);
    QVERIFY(!timer->isActive());
    fixture_->window->StartAutosave();
    QVERIFY(timer->isActive());
}

void TestProfileCommands::sampleReferencesFindTheSamples_data()
{
    QTest::addColumn<bool>("installed"); // else a build tree: the samples beside the program
    QTest::newRow("installed program") << true;
    QTest::newRow("build tree") << false;
}

void TestProfileCommands::sampleReferencesFindTheSamples()
{
    QFETCH(bool, installed);
    const QString root = fixture_->folder.filePath(QStringLiteral("layout"));
    const QString bin = root + QStringLiteral("/bin");
    // An installed layout keeps the samples under share beside bin; a build tree keeps them in bin
    // itself.
    const QString samples = installed ? root + QStringLiteral("/share/quorvane/Risk Profiles") : bin + QStringLiteral("/Risk Profiles");
    QVERIFY(QDir().mkpath(samples));
    for (const QString& name : SampleProfileNames)
        QVERIFY(QFile::copy(QStringLiteral(QRV_SAMPLES_DIR "/") + name + QStringLiteral(".qrv"),
                            samples + u'/' + name + QStringLiteral(".qrv")));
    // Set only while the paths are resolved, so the installed case picks its writable data folder
    // inside the test's layout.
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    // An installed program's folder cannot be written to (root may write anywhere: say so).
    App().paths = ResolveAppPaths(bin, [installed](const QString&) { return !installed; });
    qunsetenv("XDG_DATA_HOME");
    // Copies the samples into the resolved profiles folder; the opened sample's references must
    // then point at these copies.
    SeedSampleProfiles(App().paths);

    QVERIFY(Commands().OpenOrCreateProfile(App().paths.ProfilesFolder() + QStringLiteral("/Corporate.qrv")));
    QStringList references;
    ForEachPreOrder(Root(), [&](const Risk& risk, int) {
        for (const Reference& reference : risk.References()) {
            // The samples refer to one another below the program's folder (the others are old
            // Windows paths).
            if (!reference.IsURL && reference.Name.endsWith(QStringLiteral(".qrv")))
                references.append(reference.Name);
        }
    });
    QVERIFY(!references.isEmpty());
    // Every sample reference must name a file that exists on disk.
    for (const QString& reference : references)
        QVERIFY2(QFileInfo(reference).isFile(), qPrintable(reference));
    // Installed, the references point below the data folder; in a build tree, next to the program.
    QVERIFY(references.first().startsWith(installed ? root + QStringLiteral("/data/quorvane/Risk Profiles/")
                                                    : bin + QStringLiteral("/Risk Profiles/")));
}

void TestProfileCommands::closeButtonDependsOnStartup_data()
{
    QTest::addColumn<bool>("startup");
    QTest::addColumn<QString>("caption");
    QTest::newRow("start-up: Exit ends the program") << true << "E&xit";
    QTest::newRow("later: Close keeps the profile") << false << "&Close";
}

void TestProfileCommands::closeButtonDependsOnStartup()
{
    QFETCH(bool, startup);
    QFETCH(QString, caption);
    QString shown;
    // The button's caption is captured inside the window before it is clicked shut.
    const bool goOn = RunOpenWindow(startup, [&](frmOpen& window) {
        shown = window.findChild<QPushButton*>(QStringLiteral("cmdClose"))->text();
        Click(window, "cmdClose");
    });
    QCOMPARE(shown, caption);
    // At start-up the dialog returns false and Exit ends the program; later it returns true and
    // the open profile is kept.
    QCOMPARE(goOn, !startup);
    QVERIFY(!App().ProfileOpened);
    QCOMPARE(Names(Root()), QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
}

void TestProfileCommands::recentListShowsNamesBelowTheProfilesFolder()
{
    const QString below = ProfilePath(QStringLiteral("Suppliers.qrv"));
    const QString elsewhere = fixture_->folder.filePath(QStringLiteral("Elsewhere.qrv"));
    RecentFiles& recent = App().settings.RecentFilesList;
    recent.AddFile(elsewhere);
    recent.AddFile(below);
    RunOpenWindow(false, [&](frmOpen& window) {
        QListWidget* list = Recent(window);
        QCOMPARE(list->count(), 2);
        // A file below the profiles folder is listed by its name alone, any other by its full
        // path; the most recent, added last, is row 0.
        QCOMPARE(list->item(0)->text(), QStringLiteral("Suppliers.qrv"));
        QCOMPARE(list->item(1)->text(), elsewhere);
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(Selected(window), below);
        // A click on the second row must move the selection label to that file's full path.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QCOMPARE(Selected(window), elsewhere);
        Click(window, "cmdClose");
    });
}

void TestProfileCommands::createNewProfileFromTheWindow_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("OK") << false;
    QTest::newRow("double-click on the option") << true;
}

void TestProfileCommands::createNewProfileFromTheWindow()
{
    QFETCH(bool, doubleClick);
    // Training on at start-up, so creating the first profile brings the training message queued
    // below.
    App().settings.TrainingAtStartup = true;
    const QString path = ProfilePath(QStringLiteral("Fresh Start.qrv"));
    fixture_->prompts.FileAnswers = {path};
    fixture_->prompts.ExpectedMessages = {TrainingStartMessage()};
    RunOpenWindow(true, [&](frmOpen& window) {
        // Double-clicking the other option does nothing.
        auto* open = window.findChild<QRadioButton*>(QStringLiteral("optOpen(1)"));
        QTest::mouseClick(open, Qt::LeftButton);
        // A double-click on the open option must not close the window; only the create option acts
        // on a double-click.
        QTest::mouseDClick(open, Qt::LeftButton);
        QVERIFY(window.isVisible());
        auto* create = window.findChild<QRadioButton*>(QStringLiteral("optOpen(0)"));
        if (doubleClick) {
            QTest::mouseClick(create, Qt::LeftButton);
            // A double-click arrives after a single click, so the click checks the option first.
            QTest::mouseDClick(create, Qt::LeftButton);
        } else {
            create->setChecked(true);
            Click(window, "cmdOK");
        }
    });

    QCOMPARE(fixture_->prompts.Questions, QStringList{QStringLiteral("Enter the new filename")});
    QVERIFY(App().ProfileOpened);
    QCOMPARE(App().profile.CurrentProfileFile, path);
    QCOMPARE(Title(), QStringLiteral("Fresh Start.qrv - Quorvane"));
    QCOMPARE(Root().Name(), QStringLiteral("Fresh Start"));
    QCOMPARE(Root().SubriskCount(), 0);
    QVERIFY(ReadFile(path).contains(QStringLiteral("\nRisk=Fresh Start\r\n")));
    QVERIFY(!App().profile.ProfileModified);
    QCOMPARE(App().SelectedRisk, &Root());
    // GetFile counts from 1, the most recent file.
    QCOMPARE(App().settings.RecentFilesList.GetFile(1), path);
    QVERIFY(SettingsText().contains(QStringLiteral("RecentFile1=") + path));
    // Training mode is announced after the first profile only.
    QCOMPARE(fixture_->prompts.Messages, QStringList{TrainingStartMessage()});
    QVERIFY(!App().settings.TrainingAtStartup);
}

void TestProfileCommands::doubleClickOnAnEntryOpensIt()
{
    const QString first = SaveSample(QStringLiteral("First.qrv"));
    const QString second = SaveSample(QStringLiteral("Second.qrv"));
    // A fresh profile is started so that neither saved file is open when the window comes up.
    Commands().StartFreshProfile();
    RecentFiles& recent = App().settings.RecentFilesList;
    recent.Clear();
    recent.AddFile(first);
    // Added last, second is listed first, so row 1 holds first.
    recent.AddFile(second);

    RunOpenWindow(false, [&](frmOpen& window) {
        QListWidget* list = Recent(window);
        const QPoint entry = list->visualItemRect(list->item(1)).center();
        // A double-click arrives as a click followed by the double-click event.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, entry);
    });

    QVERIFY(App().ProfileOpened);
    QCOMPARE(App().profile.CurrentProfileFile, first);
    QCOMPARE(Root().Name(), QStringLiteral("First"));
    QCOMPARE(Root().SubriskCount(), 3);
    // Opening first moves it to the front of the recent list.
    QCOMPARE(recent.Files(), QStringList({first, second}));
    QVERIFY(SettingsText().contains(QStringLiteral("RecentFile1=") + first));
    QVERIFY(fixture_->prompts.Messages.isEmpty());
}

void TestProfileCommands::browseAddsToTheRecentFilesWithoutOpening()
{
    const QString chosen = fixture_->folder.filePath(QStringLiteral("Chosen.qrv"));
    App().settings.RecentFilesList.AddFile(ProfilePath(QStringLiteral("Old.qrv")));
    fixture_->prompts.FileAnswers = {chosen};
    RunOpenWindow(false, [&](frmOpen& window) {
        // Browse adds the chosen file at the top of the list and selects it, but opens nothing and
        // leaves the window open.
        Click(window, "cmdBrowse");
        QVERIFY(window.isVisible());
        QCOMPARE(Recent(window)->item(0)->text(), chosen);
        QCOMPARE(Recent(window)->currentRow(), 0);
        QCOMPARE(Selected(window), chosen);
        Click(window, "cmdClose");
    });
    QCOMPARE(fixture_->prompts.Questions, QStringList{QStringLiteral("Select the Risk Profile")});
    QCOMPARE(App().settings.RecentFilesList.GetFile(1), chosen);
    QVERIFY(SettingsText().contains(QStringLiteral("RecentFile1=") + chosen));
    QVERIFY(!App().ProfileOpened);
    QVERIFY(App().profile.CurrentProfileFile != chosen);
}

void TestProfileCommands::keyboardStartsOnTheCheckedOption()
{
    const QString chosen = fixture_->folder.filePath(QStringLiteral("Chosen.qrv"));
    App().settings.RecentFilesList.AddFile(ProfilePath(QStringLiteral("Old.qrv")));
    // The first Browse is cancelled with an empty answer, the second chooses the file.
    fixture_->prompts.FileAnswers = {QString(), chosen};
    QString atStart;
    QString afterCancel;
    QString afterChoice;
    RunOpenWindow(false, [&](frmOpen& window) {
        QApplication::setActiveWindow(&window);
        auto focus = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
        atStart = focus();
        // Browse... by its access key leaves the focus where it was when nothing is chosen, and
        // puts it on the chosen file in the list otherwise. (An access key clicks after a moment.)
        QTest::keyClick(&window, Qt::Key_B, Qt::AltModifier);
        // Waits until the access key's delayed click has consumed the first answer before reading
        // the focus.
        QTRY_COMPARE(fixture_->prompts.FileAnswers.size(), size_t(1));
        afterCancel = focus();
        QTest::keyClick(&window, Qt::Key_B, Qt::AltModifier);
        QTRY_VERIFY(fixture_->prompts.FileAnswers.empty());
        afterChoice = focus();
        Click(window, "cmdClose");
    });
    QCOMPARE(atStart, QStringLiteral("optOpen(1)"));
    QCOMPARE(afterCancel, QStringLiteral("optOpen(1)"));
    QCOMPARE(afterChoice, QStringLiteral("lstRecent"));
    QCOMPARE(App().settings.RecentFilesList.GetFile(1), chosen);
}

void TestProfileCommands::windowShowsEveryTextUnclipped()
{
    // Widths are measured only after RequireDesignFont, so that they rest on the font it requires.
    RequireDesignFont();
    // A long path is added so that the selection label holds long text to fit.
    App().settings.RecentFilesList.AddFile(
        fixture_->folder.filePath(QStringLiteral("A folder with a long name/Another folder/Corporate.qrv")));
    RunOpenWindow(true, [&](frmOpen& window) {
        for (auto* button : window.findChildren<QAbstractButton*>()) {
            // The '&' is dropped before measuring, since it marks the access key; 20 pixels are
            // left for the button's frame and padding.
            const int needed = button->fontMetrics().horizontalAdvance(button->text().remove(u'&'));
            QVERIFY2(needed + 20 <= button->width(), qPrintable(button->text()));
        }
        for (auto* label : window.findChildren<QLabel*>()) {
            if (label->text().isEmpty())
                continue;
            // A wrapping label must fit its height at its current width; any other must fit its
            // size hint in both width and height.
            const bool fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                                : label->sizeHint().width() <= label->width() &&
                                                      label->sizeHint().height() <= label->height();
            QVERIFY2(fits, qPrintable(label->objectName()));
        }
        Click(window, "cmdClose");
    });
}

// QTEST_MAIN supplies main, which creates the application object the widgets need and runs every
// test slot.
QTEST_MAIN(TestProfileCommands)
#include "TestProfileCommands.moc"
