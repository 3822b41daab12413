// Walks whole runs of the program offscreen: the first run (overview screens, first-time
// password, the Select Risk Profile window, a sample opened, an edit, exit with confirmation)
// and a second run that logs on with that password.
#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "app/AppShell.h"
#include "app/IniFile.h"
#include "app/PasswordHash.h"
#include "help/ContextHelp.h"
#include "help/HelpTopics.h"
#include "help/frmTraining.h"
#include "ui/main/RiskDetailsPanel.h"
#include "ui/main/frmMain.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <deque>
#include <memory>
#include <functional>

using namespace qrv;

namespace {

// Text expected after a new password is stored, written with the program's line breaks; each test
// that sets a password lists it in the prompts' expected messages.
const QString kPasswordSaved =
    QStringLiteral("Your password has been updated, encrypted and saved.\r\rYou must remember this password, as you will need it the next time you access the Quorvane");

// Answers the program's own modal windows in turn: each step waits for a window of its class
// to become the active modal window and then acts on it.
class ModalRobot : public QObject {
public:
    // windowClass is matched against the end of the active modal window's class name, so a class
    // name with a namespace prefix still matches; act runs once, on that window.
    struct Step {
        QString windowClass;
        std::function<void(QWidget&)> act;
    };

    // Polling starts at once, every 10 ms. The robot must exist before the call that opens the
    // windows, because those windows run their own event loops and the timer fires inside them.
    explicit ModalRobot(std::deque<Step> steps) : steps_(std::move(steps))
    {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, &ModalRobot::Poll);
        timer_.start();
    }
    // True once every step has run. The tests check it after StartUp or close() to prove that each
    // expected window appeared, in order.
    bool Done() const { return steps_.empty(); }
    // The window classes acted on, in order; joined into failure messages to show how far a script
    // got.
    QStringList Seen;

private:
    // Waits while there is no modal window, no step is left, or the active window was already
    // answered. A window of another class also makes it wait, so steps are never skipped and an
    // unexpected window leaves Done false.
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || steps_.empty() || modal == last_)
            return;
        const QString name = QString::fromLatin1(modal->metaObject()->className());
        if (!name.endsWith(steps_.front().windowClass))
            return;
        Seen.append(steps_.front().windowClass);
        last_ = modal;
        // The step is taken off the queue before act runs: act may open another modal window whose
        // nested loop calls Poll again, and that call must already see the next step.
        Step step = std::move(steps_.front());
        steps_.pop_front();
        step.act(*modal);
        // The same window may need another step once it has changed (the next overview screen).
        QTimer::singleShot(0, this, [this] { last_ = nullptr; });
    }

    // Steps still to run, front first.
    std::deque<Step> steps_;
    QTimer timer_;
    // The window answered last; it blocks a second answer until the event loop has run once more.
    QWidget* last_ = nullptr;
};

// Warns instead of failing when a control is missing, so a renamed control shows in the output;
// the callers then do nothing for that control.
template <typename T>
T* Find(QWidget& window, const QString& name)
{
    T* found = window.findChild<T*>(name);
    if (!found)
        qWarning("control %s not found", qPrintable(name));
    return found;
}

// Presses a named push button through click(), which emits its signals as a user's press would.
void Click(QWidget& window, const char* name)
{
    if (auto* button = Find<QPushButton>(window, QString::fromLatin1(name)))
        button->click();
}

// Sets a named line edit's text directly, without typing key by key.
void Type(QWidget& window, const char* name, const QString& text)
{
    if (auto* box = Find<QLineEdit>(window, QString::fromLatin1(name)))
        box->setText(text);
}

// One overview screen, left with cmdNext. Tests that show the overview queue four of these before
// the log-on or password step.
ModalRobot::Step Overview()
{
    return {QStringLiteral("frmOverview"), [](QWidget& window) { Click(window, "cmdNext"); }};
}

// Answers the log-on window: the password in txtPassword, then cmdLogon.
ModalRobot::Step LogOn(const QString& password)
{
    return {QStringLiteral("frmStartup"), [password](QWidget& window) {
                Type(window, "txtPassword", password);
                Click(window, "cmdLogon");
            }};
}

// Picks fileName in the recent-files list of the Select Risk Profile window. QVERIFY2 returns only
// from this lambda, so a missing entry records a failure, leaves the window open, and Done stays
// false.
ModalRobot::Step OpenSample(const QString& fileName)
{
    return {QStringLiteral("frmOpen"), [fileName](QWidget& window) {
                auto* list = Find<QListWidget>(window, QStringLiteral("lstRecent"));
                const QList<QListWidgetItem*> items = list->findItems(fileName, Qt::MatchExactly);
                QVERIFY2(!items.isEmpty(), qPrintable(fileName));
                list->setCurrentItem(items.first());
                Click(window, "cmdOK");
            }};
}

} // namespace

// Each slot is a separate offscreen run of the program, and init prepares a fresh folder before
// each one.
class TestStartUp : public QObject {
    Q_OBJECT
private slots:
    void init();
    void firstRunThenLogOn();
    void exitOnTheOpenWindowEndsWithoutCloseDown();
    void exitAnsweredNoKeepsTheWindowAndWithoutConfirmationSaves();
    void damagedPasswordValueAsksForANewPassword();
    void oversizedSettingsFileWarnsOnceAndStartsWithDefaults();
    void logThatCannotBeWrittenWarnsOnceAndWorkGoesOn_data();
    void logThatCannotBeWrittenWarnsOnceAndWorkGoesOn();
    void profileGivenAtStartOpensAfterTheLogOn_data();
    void profileGivenAtStartOpensAfterTheLogOn();

private:
    // Holds the config and app folders. Replacing it in init removes the previous test's folder.
    std::unique_ptr<QTemporaryDir> folder_;
    QString appPath_;
    // Reads the whole log file of the current app folder.
    QString LogText() const;
    // Lies under the config folder because init points XDG_CONFIG_HOME there.
    QString SettingsPath() const { return folder_->filePath(QStringLiteral("config/quorvane.ini")); }
    // The password a first run would have stored (as the program stores it: in capitals).
    void StorePassword(const QString& password)
    {
        // With a stored hash, a run asks for the log-on on frmStartup instead of the frmPassword
        // window of a first run.
        QVERIFY(WriteIniString(SettingsPath(), QStringLiteral("Settings"), QStringLiteral("EncryptedPassword"),
                               HashPassword(password.toUpper())));
    }
};

// Every test is a run of its own: fresh settings and data folders, so each passes alone too.
void TestStartUp::init()
{
    folder_ = std::make_unique<QTemporaryDir>();
    // Redirects the settings into the temporary folder, so no run reads or changes the user's real
    // settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder_->filePath(QStringLiteral("config"))));
    appPath_ = folder_->filePath(QStringLiteral("app"));
    // The sample profile goes into the app folder's Risk Profiles folder; tests open it by name
    // and read their saved edits back from it.
    QVERIFY(QDir().mkpath(appPath_ + QStringLiteral("/Risk Profiles")));
    QVERIFY(QFile::copy(QStringLiteral(QRV_SAMPLES_DIR "/Corporate.qrv"),
                        appPath_ + QStringLiteral("/Risk Profiles/Corporate.qrv")));
    // QFile::copy keeps the source's permissions, and the sample may be read-only; the tests save
    // edits into this copy.
    QFile::setPermissions(appPath_ + QStringLiteral("/Risk Profiles/Corporate.qrv"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The result of open is ignored. A missing log, or a folder in its place, reads as empty text.
QString TestStartUp::LogText() const
{
    QFile file(appPath_ + QStringLiteral("/quorvane.log"));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

void TestStartUp::firstRunThenLogOn()
{
    ScriptedPrompts prompts;
    // One fixed date and time for both runs, so whatever the program takes from the clock is the
    // same each time.
    FixedClock clock(QDate(1999, 6, 1), QTime(9, 0, 0));
    {
        // A first run starts in training mode, announced once the first profile is open.
        prompts.ExpectedMessages = {kPasswordSaved, TrainingStartMessage()};
        // The first run is scoped so that the shell is destroyed before its settings, profile and
        // log are read below.
        AppShell shell(prompts, clock, appPath_);
        // Four overview screens, the first-time password typed twice, then the sample chosen in
        // Select Risk Profile.
        ModalRobot robot({Overview(), Overview(), Overview(), Overview(),
                          {QStringLiteral("frmPassword"),
                           [](QWidget& window) {
                               Type(window, "txtPassword(1)", QStringLiteral("Secret7"));
                               Type(window, "txtPassword(2)", QStringLiteral("Secret7"));
                               Click(window, "cmdOK");
                           }},
                          OpenSample(QStringLiteral("Corporate.qrv"))});
        QVERIFY(shell.StartUp());
        QVERIFY2(robot.Done(), qPrintable(robot.Seen.join(u',')));
        frmMain& window = *shell.MainWindow();
        QVERIFY(window.isVisible());
        frmTraining* training = window.Help().TrainingWindow();
        QVERIFY(training && training->isVisible());
        QCOMPARE(training->windowTitle(), QStringLiteral("Help"));
        QVERIFY(training->Text().startsWith(QStringLiteral("Training Mode Window\n")));
        // The training window stands wholly to the left of the main window.
        QVERIFY(training->frameGeometry().right() < window.frameGeometry().left());
        // TrainingAtStartup is already off once the start is done, while the saved settings still
        // hold TrainingMode=True (checked after the run).
        QVERIFY(!shell.App().settings.TrainingAtStartup);
        QCOMPARE(shell.App().profile.RootRisk().Name(), QStringLiteral("Corporate"));
        QVERIFY(window.windowTitle().startsWith(QStringLiteral("Corporate.qrv")));

        // An edit, then the close-down: confirmation, and the change saved without a question.
        window.Panel().UpdateRiskProperty(QStringLiteral("Nature"), QStringLiteral("Edited in the first run"));
        QVERIFY(shell.App().profile.ProfileModified);
        // Made before close(), because close() opens the modal frmExit window and waits for an
        // answer.
        ModalRobot exitRobot({{QStringLiteral("frmExit"), [](QWidget& exit) { Click(exit, "cmdYes"); }}});
        QVERIFY(window.close());
        QVERIFY(exitRobot.Done());
        // Answering Yes saves the pending change with no further question, which clears
        // ProfileModified.
        QVERIFY(!shell.App().profile.ProfileModified);
        // Closed first so that everything the session logged is in the file before LogText reads
        // it.
        shell.App().log.Close();
    }
    const QString settings = IniFile::Load(SettingsPath()).ToText();
    // The password is kept only as an argon2id hash, and its capitalised plain form appears
    // nowhere in the file.
    QVERIFY(settings.contains(QStringLiteral("EncryptedPassword=$argon2id$")));
    QVERIFY(!settings.contains(QStringLiteral("SECRET7"), Qt::CaseInsensitive));
    QFile saved(appPath_ + QStringLiteral("/Risk Profiles/Corporate.qrv"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().contains("Nature=Edited in the first run"));

    QString log = LogText();
    // Each log line ends with CR LF, and a session ends with an empty line.
    QVERIFY2(log.startsWith(QStringLiteral("Session started\r\n")), qPrintable(log.left(200)));
    QVERIFY(log.contains(QStringLiteral("Risk 'Corporate' property 'Nature' updated to 'Edited in the first run'")));
    QVERIFY2(log.endsWith(QStringLiteral("Session finished\r\n\r\n")), qPrintable(log.right(200)));

    QVERIFY(settings.contains(QStringLiteral("TrainingMode=True")));

    // The second run logs on with the password, in other capitals.
    {
        // No password message is expected this time, because the stored password leads to the
        // log-on instead of frmPassword.
        prompts.ExpectedMessages = {TrainingStartMessage()};
        AppShell shell(prompts, clock, appPath_);
        ModalRobot robot({Overview(), Overview(), Overview(), Overview(),
                          LogOn(QStringLiteral("sECRET7")),
                          OpenSample(QStringLiteral("Corporate.qrv"))});
        QVERIFY(shell.StartUp());
        QVERIFY2(robot.Done(), qPrintable(robot.Seen.join(u',')));
        QCOMPARE(shell.App().profile.RootRisk().Nature(), QStringLiteral("Edited in the first run"));
        // With confirmation off, close() shows no frmExit window, so no robot is needed.
        shell.App().settings.ConfirmOnExit = false;
        QVERIFY(shell.MainWindow()->close());
        shell.App().log.Close();
    }
    log = LogText();
    // The second session is appended to the first one's log, after its empty line.
    QCOMPARE(log.count(QStringLiteral("Session started")), 2);
    QVERIFY(log.contains(QStringLiteral("Session finished\r\n\r\nSession started\r\n")));
}

// Leaving Select Risk Profile with Close makes StartUp return false. The session started, but no
// close-down ran, so no "Session finished" line is written.
void TestStartUp::exitOnTheOpenWindowEndsWithoutCloseDown()
{
    ScriptedPrompts prompts;
    FixedClock clock(QDate(1999, 6, 1), QTime(9, 0, 0));
    StorePassword(QStringLiteral("Secret7"));
    AppShell shell(prompts, clock, appPath_);
    ModalRobot robot({Overview(), Overview(), Overview(), Overview(),
                      LogOn(QStringLiteral("Secret7")),
                      {QStringLiteral("frmOpen"), [](QWidget& window) { Click(window, "cmdClose"); }}});
    QVERIFY(!shell.StartUp());
    QVERIFY(robot.Done());
    shell.App().log.Close();
    QVERIFY(LogText().contains(QStringLiteral("Session started")));
    QVERIFY(!LogText().contains(QStringLiteral("Session finished")));
}

void TestStartUp::exitAnsweredNoKeepsTheWindowAndWithoutConfirmationSaves()
{
    ScriptedPrompts prompts;
    FixedClock clock(QDate(1999, 6, 2), QTime(9, 0, 0));
    // Training mode is still announced after a log-on with a stored password.
    prompts.ExpectedMessages = {TrainingStartMessage()};
    StorePassword(QStringLiteral("Secret7"));
    AppShell shell(prompts, clock, appPath_);
    ModalRobot robot({Overview(), Overview(), Overview(), Overview(),
                      LogOn(QStringLiteral("Secret7")),
                      OpenSample(QStringLiteral("Corporate.qrv"))});
    QVERIFY(shell.StartUp());
    frmMain& window = *shell.MainWindow();
    window.Panel().UpdateRiskProperty(QStringLiteral("Nature"), QStringLiteral("Kept after No"));

    // Answering No makes close() return false and leaves the window open with the change still
    // pending.
    ModalRobot no({{QStringLiteral("frmExit"), [](QWidget& exit) { Click(exit, "cmdNo"); }}});
    QVERIFY(!window.close());
    QVERIFY(no.Done());
    QVERIFY(window.isVisible());
    QVERIFY(shell.App().profile.ProfileModified);

    // Without confirmation, close() saves the pending change itself; the file check below proves
    // it.
    shell.App().settings.ConfirmOnExit = false;
    QVERIFY(window.close());
    QVERIFY(!shell.App().profile.ProfileModified);
    shell.App().log.Close();
    QFile saved(appPath_ + QStringLiteral("/Risk Profiles/Corporate.qrv"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().contains("Nature=Kept after No"));
}

void TestStartUp::damagedPasswordValueAsksForANewPassword()
{
    const QString settingsPath = SettingsPath();
    // The stored value is not a hash, so the log-on is replaced by a request for a new password.
    QVERIFY(WriteIniString(settingsPath, QStringLiteral("Settings"), QStringLiteral("EncryptedPassword"),
                           QStringLiteral("0x3F2A77")));
    // Turns the overview off, so the script starts directly at the password window.
    QVERIFY(WriteIniString(settingsPath, QStringLiteral("Settings"), QStringLiteral("ShowOverview"),
                           QStringLiteral("False")));
    ScriptedPrompts prompts;
    FixedClock clock(QDate(1999, 6, 2), QTime(9, 0, 0));
    prompts.ExpectedMessages.push_back(kPasswordSaved);
    AppShell shell(prompts, clock, appPath_);
    ModalRobot robot({{QStringLiteral("frmPassword"),
                       [](QWidget& window) {
                           Type(window, "txtPassword(1)", QStringLiteral("Again77"));
                           Type(window, "txtPassword(2)", QStringLiteral("Again77"));
                           Click(window, "cmdOK");
                       }},
                      {QStringLiteral("frmOpen"), [](QWidget& window) { Click(window, "cmdClose"); }}});
    // StartUp is false only because Select Risk Profile was left with Close.
    QVERIFY(!shell.StartUp());
    QVERIFY2(robot.Done(), qPrintable(robot.Seen.join(u',')));
    // The new password's hash has replaced the damaged value.
    QVERIFY(IniFile::Load(settingsPath).ReadString(QStringLiteral("Settings"), QStringLiteral("EncryptedPassword"))
                .startsWith(QStringLiteral("$argon2id$")));
    shell.App().log.Close();
}

void TestStartUp::oversizedSettingsFileWarnsOnceAndStartsWithDefaults()
{
    // Over 1 MB: not read at all (a huge one took minutes and all memory), so its keys do not count.
    const QString settingsPath = SettingsPath();
    // ShowOverview=False is written first and then ignored, because the file is too big; that is
    // why the four overview screens are queued below.
    QVERIFY(WriteIniString(settingsPath, QStringLiteral("Settings"), QStringLiteral("ShowOverview"),
                           QStringLiteral("False")));
    QFile file(settingsPath);
    QVERIFY(file.open(QIODevice::Append));
    // Exactly 1 MiB of semicolons is appended, so the file exceeds the limit however long its
    // first lines are.
    QVERIFY(file.write(QByteArray(1 << 20, ';')) == 1 << 20);
    file.close();
    ScriptedPrompts prompts;
    FixedClock clock(QDate(1999, 6, 2), QTime(9, 0, 0));
    // The size warning comes first, then the password message, because the stored password was not
    // read either.
    prompts.ExpectedMessages = {QStringLiteral("Warning: The settings file '") + settingsPath +
                                    QStringLiteral("' is larger than 1 MB and was not read. The default settings are "
                                                   "used"),
                                kPasswordSaved};
    AppShell shell(prompts, clock, appPath_);
    ModalRobot robot({Overview(), Overview(), Overview(), Overview(),
                      {QStringLiteral("frmPassword"),
                       [](QWidget& window) {
                           Type(window, "txtPassword(1)", QStringLiteral("Again77"));
                           Type(window, "txtPassword(2)", QStringLiteral("Again77"));
                           Click(window, "cmdOK");
                       }},
                      {QStringLiteral("frmOpen"), [](QWidget& window) { Click(window, "cmdClose"); }}});
    QVERIFY(!shell.StartUp());
    QVERIFY2(robot.Done(), qPrintable(robot.Seen.join(u',')));
    // Exactly two messages: the size warning is not repeated when the settings are saved later.
    QCOMPARE(prompts.Messages.size(), 2);
    // Saving the settings puts a file of the program's own in its place.
    QVERIFY(QFileInfo(settingsPath).size() < 4096);
    shell.App().log.Close();
}

void TestStartUp::logThatCannotBeWrittenWarnsOnceAndWorkGoesOn_data()
{
    QTest::addColumn<bool>("device"); // the log is a link to the full device; else a folder
    QTest::newRow("log on a full device") << true;
    QTest::newRow("log is a folder") << false;
}

void TestStartUp::logThatCannotBeWrittenWarnsOnceAndWorkGoesOn()
{
    QFETCH(bool, device);
    const QString logPath = appPath_ + QStringLiteral("/quorvane.log");
    // /dev/full refuses every write because the device is full; a folder cannot be opened as a
    // file at all.
    if (device)
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), logPath));
    else
        QVERIFY(QDir().mkpath(logPath));
    ScriptedPrompts prompts;
    FixedClock clock(QDate(1999, 6, 2), QTime(9, 0, 0));
    // The same warning is expected in both rows, and the work goes on to the training message.
    prompts.ExpectedMessages = {QStringLiteral("Warning: The logfile '") + logPath +
                                    QStringLiteral("' could not be opened. Operations in this session will not be logged"),
                                TrainingStartMessage()};
    StorePassword(QStringLiteral("Secret7"));
    AppShell shell(prompts, clock, appPath_);
    ModalRobot robot({Overview(), Overview(), Overview(), Overview(), LogOn(QStringLiteral("Secret7")),
                      OpenSample(QStringLiteral("Corporate.qrv"))});
    QVERIFY(shell.StartUp());
    QVERIFY2(robot.Done(), qPrintable(robot.Seen.join(u',')));
    frmMain& window = *shell.MainWindow();
    window.Panel().UpdateRiskProperty(QStringLiteral("Nature"), QStringLiteral("Saved without a log"));
    shell.App().settings.ConfirmOnExit = false;
    QVERIFY(window.close());
    QVERIFY(!shell.App().profile.ProfileModified);
    shell.App().log.Close();
    QCOMPARE(prompts.Messages.size(), 2); // the warning once, and nothing more about the log
    QFile saved(appPath_ + QStringLiteral("/Risk Profiles/Corporate.qrv"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().contains("Nature=Saved without a log"));
    // The log path is still a link or a folder. It was never replaced by a regular file, and
    // QFileInfo follows the link to a device, which is not a file.
    QVERIFY(!QFileInfo(logPath).isFile());
}

void TestStartUp::profileGivenAtStartOpensAfterTheLogOn_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no such file
    QTest::addColumn<QString>("failure");    // the message of a failed open, as a pattern
    // "corporate" marks the row that copies the sample in as Mine.qrv; the test expects the root
    // risk to be named Mine, after the file.
    QTest::newRow("a profile, by a relative path") << QByteArray("corporate") << QString();
    // The patterns are regular expressions anchored at the start, with any folder before
    // /Mine.qrv.
    QTest::newRow("no such file") << QByteArray() << QStringLiteral("^Error 53: Could not open file '.*/Mine\\.qrv'");
    QTest::newRow("not a profile") << QByteArray("Dear customer,\n") << QStringLiteral("^Error: The file '.*/Mine\\.qrv' holds no risk profile$");
}

void TestStartUp::profileGivenAtStartOpensAfterTheLogOn()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, failure);
    // The absolute path that the relative start path below should resolve to.
    const QString path = folder_->filePath(QStringLiteral("elsewhere/Mine.qrv"));
    QVERIFY(QDir().mkpath(folder_->filePath(QStringLiteral("elsewhere"))));
    if (content == "corporate")
        QVERIFY(QFile::copy(QStringLiteral(QRV_SAMPLES_DIR "/Corporate.qrv"), path));
    else if (!content.isEmpty())
        QVERIFY(WriteBytes(path, content));
    QVERIFY(WriteIniString(SettingsPath(), QStringLiteral("Settings"), QStringLiteral("ShowOverview"),
                           QStringLiteral("False")));
    StorePassword(QStringLiteral("Secret7"));
    ScriptedPrompts prompts;
    FixedClock clock(QDate(1999, 6, 2), QTime(9, 0, 0));
    if (!failure.isEmpty())
        prompts.ExpectedMessages.push_back(QRegularExpression(failure));
    prompts.ExpectedMessages.push_back(TrainingStartMessage());
    // The working directory is switched so that the relative path resolves inside the temporary
    // folder. It is restored before the QVERIFY at 419, because a failing QVERIFY returns at once.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder_->path());
    AppShell shell(prompts, clock, appPath_);
    shell.SetStartupProfile(QStringLiteral("elsewhere/../elsewhere/Mine.qrv"));
    // After a failed open the start goes on as usual; a Select Risk Profile window where none
    // is due is left with Exit, so StartUp reports it.
    ModalRobot robot({LogOn(QStringLiteral("Secret7")),
                      failure.isEmpty() ? ModalRobot::Step{QStringLiteral("frmOpen"),
                                                           [](QWidget& window) { Click(window, "cmdClose"); }}
                                        : OpenSample(QStringLiteral("Corporate.qrv"))});
    const bool started = shell.StartUp();
    QDir::setCurrent(previous);
    QVERIFY(started);
    // Select Risk Profile appears in exactly the rows whose open fails.
    QCOMPARE(robot.Seen.contains(QStringLiteral("frmOpen")), !failure.isEmpty());
    const RecentFiles& recent = shell.App().settings.RecentFilesList;
    if (failure.isEmpty()) {
        QCOMPARE(shell.App().profile.CurrentProfileFile, path);
        QCOMPARE(shell.App().profile.RootRisk().Name(), QStringLiteral("Mine"));
        // The file given at start becomes entry 1 of the recent-files list.
        QCOMPARE(recent.GetFile(1), path);
    } else {
        QCOMPARE(shell.App().profile.RootRisk().Name(), QStringLiteral("Corporate"));
        // A file that failed to open is not added to the recent-files list.
        QVERIFY(!recent.Files().contains(path));
    }
    QVERIFY(shell.MainWindow()->isVisible());
    shell.App().settings.ConfirmOnExit = false;
    QVERIFY(shell.MainWindow()->close());
    shell.App().log.Close();
}

QTEST_MAIN(TestStartUp)
#include "TestStartUp.moc"
