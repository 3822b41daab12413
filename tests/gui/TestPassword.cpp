/*
 * Checks the password dialog in its first-time and change modes, and the start-up log-on window,
 * against an AppContext built on scripted prompts and a fixed clock. Hashes of a stored password
 * and of a master password are made once in initTestCase. Each test then writes them into the
 * context's settings as its case requires. Entries are typed into the named boxes, and the tests
 * check the prompts that were shown, the dialog's result and focus, the stored hash and the
 * settings file. Windows opened by exec() are driven through WhenModal, which acts once the modal
 * loop runs.
 */
#include "state/AppContext.h"
#include "app/PasswordHash.h"
#include "MainWindowFixture.h"
#include "ScriptedPrompts.h"
#include "ui/dialogs/frmPassword.h"
#include "ui/dialogs/frmStartup.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Kept in capitals while tests type it in small or mixed letters, which shows that the password
// check ignores case.
const QString kStored = QStringLiteral("QUORV8");
// Accepted at log-on only when its hash is stored as the master password.
const QString kMaster = QStringLiteral("ADMIN2024");
// Shown both as the dialog's instructions and as the message for any new password that breaks the
// rules.
const QString kRules = QStringLiteral("The password's length must be between 5 and 12 characters, and can only be "
                                      "composed of letters or numbers");
// The confirmation text separates its parts with two carriage returns.
const QString kSaved = QStringLiteral("Your password has been updated, encrypted and saved.\r\rYou must remember this "
                                      "password, as you will need it the next time you access the Quorvane");

// Returns an empty string when the settings file cannot be opened, for example when nothing was
// saved.
QString SettingsText()
{
    QFile file(qrv::SettingsFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Acts on the modal window that exec() opens, once the event loop runs.
void WhenModal(std::function<void(QWidget*)> act)
{
    // A zero timer runs the callback only after control returns to an event loop, which exec()
    // starts after opening the window.
    QTimer::singleShot(0, qApp, [act] {
        // Retries until a modal widget exists, in case the window is not yet active when the timer
        // fires.
        QTRY_VERIFY(QApplication::activeModalWidget());
        act(QApplication::activeModalWidget());
    });
}

} // namespace

// Each test gets a new prompts object and AppContext, sharing one temporary config folder and the
// precomputed hashes.
class TestPassword : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dialogModes_data();
    void dialogModes();
    void refusedEntries_data();
    void refusedEntries();
    void chosenPasswordStoredOnlyAsHash_data();
    void chosenPasswordStoredOnlyAsHash();
    void unsavedPasswordIsNotTaken();
    void cancelLeavesPasswordAlone();
    void firstTimeCannotBeCancelled();
    void toolsMenuOpensChangeMode();

    void logOn_data();
    void logOn();
    void wrongPasswordAsOftenAsTried();
    void logOnWindowReturnsChoice_data();
    void logOnWindowReturnsChoice();

private:
    // Password boxes are found by object name, such as txtPassword(0) to txtPassword(2) in the
    // password dialog.
    QLineEdit* Box(QWidget* window, const QString& name) { return window->findChild<QLineEdit*>(name); }

    QTemporaryDir config_;
    // Hash of kStored, computed once and written into settings by the tests that need a stored
    // password.
    QString storedHash_;
    QString masterHash_;
    std::unique_ptr<ScriptedPrompts> prompts_;
    // A fixed clock passed to every AppContext, so nothing in the tests depends on the real time.
    qrv::FixedClock clock_{QDate(1999, 6, 1)};
    std::unique_ptr<qrv::AppContext> app_;
};

void TestPassword::initTestCase()
{
    QVERIFY(config_.isValid());
    // Every settings write in these tests goes below this folder, so the files never touch the
    // user's settings.
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    storedHash_ = qrv::HashPassword(kStored);
    masterHash_ = qrv::HashPassword(kMaster);
}

void TestPassword::init()
{
    // A missing file at the start lets tests check that a refused or cancelled entry wrote
    // nothing.
    QFile::remove(qrv::SettingsFilePath());
    prompts_ = std::make_unique<ScriptedPrompts>();
    // The context keeps references to prompts_ and clock_, so both must outlive it.
    app_ = std::make_unique<qrv::AppContext>(*prompts_, clock_);
}

void TestPassword::cleanup()
{
    // The context goes first because it holds a reference to the prompts object.
    app_.reset();
    prompts_.reset(); // fails the test when a scripted answer was left over
}

// First-time mode is chosen either by the caller or by having no stored password. Only a call that
// is not first time, with a hash stored, gets change mode.
void TestPassword::dialogModes_data()
{
    QTest::addColumn<bool>("firstTime");
    QTest::addColumn<bool>("passwordStored");
    QTest::addColumn<bool>("expectFirstTime");
    QTest::newRow("first run") << true << false << true;
    QTest::newRow("tools menu, none stored") << false << false << true;
    QTest::newRow("tools menu, one stored") << false << true << false;
}

// Checks the controls that each mode shows: the old-password label and box and an enabled Cancel
// only in change mode, plus the matching instructions.
void TestPassword::dialogModes()
{
    QFETCH(bool, firstTime);
    QFETCH(bool, passwordStored);
    QFETCH(bool, expectFirstTime);
    if (passwordStored)
        app_->settings.EncryptedPassword = storedHash_;
    qrv::frmPassword dialog(*app_);
    dialog.Initialise(firstTime);
    dialog.show();

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Set Password"));
    QCOMPARE(dialog.IsFirstTime(), expectFirstTime);
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lblOldPassword"))->isVisible(), !expectFirstTime);
    QCOMPARE(Box(&dialog, QStringLiteral("txtPassword(0)"))->isVisible(), !expectFirstTime);
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->isEnabled(), !expectFirstTime);
    const QString instructions =
        expectFirstTime ? QStringLiteral("Please enter a password.")
                        : QStringLiteral("Please enter your old password, then enter and confirm your new password.");
    // The instructions and the rules are joined by one blank line.
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lblInfo"))->text(),
             instructions + QStringLiteral("\n\n") + kRules);
}

// Each row gives the three entries, the one message expected and the box that must hold focus
// afterwards: 0 for old, 1 for new, 2 for confirmation.
void TestPassword::refusedEntries_data()
{
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focusedBox");
    // The stored password in small letters, so every row past the second fails only on its own
    // check.
    const QString old = QStringLiteral("quorv8");
    QTest::newRow("no old password") << QString() << QStringLiteral("Delta5") << QStringLiteral("Delta5")
                                     << QStringLiteral("Please enter your old password") << 0;
    QTest::newRow("wrong old password") << QStringLiteral("Quorv9") << QStringLiteral("Delta5")
                                        << QStringLiteral("Delta5")
                                        << QStringLiteral("The old password entered is incorrect") << 0;
    QTest::newRow("empty new") << old << QString() << QString() << kRules << 1;
    // Four and thirteen characters lie just outside the allowed 5 to 12.
    QTest::newRow("4 characters") << old << QStringLiteral("abc4") << QStringLiteral("abc4") << kRules << 1;
    QTest::newRow("13 characters") << old << QStringLiteral("abcdefghijk13") << QStringLiteral("abcdefghijk13")
                                   << kRules << 1;
    QTest::newRow("blank") << old << QStringLiteral("abc de") << QStringLiteral("abc de") << kRules << 1;
    QTest::newRow("hyphen") << old << QStringLiteral("abc-de") << QStringLiteral("abc-de") << kRules << 1;
    QTest::newRow("accented letter") << old << QStringLiteral("caf\u00e9s") << QStringLiteral("caf\u00e9s") << kRules
                                     << 1;
    // Capitals of these would pass the rules: "ß" becomes "SS", a dotless "ı" becomes "I".
    QTest::newRow("sharp s") << old << QStringLiteral("abcd\u00df") << QStringLiteral("abcd\u00df") << kRules << 1;
    QTest::newRow("dotless i") << old << QStringLiteral("abcd\u0131") << QStringLiteral("abcd\u0131") << kRules << 1;
    // The confirmation is only checked once the new password passes the rules, so these rows use a
    // valid one.
    QTest::newRow("no confirmation") << old << QStringLiteral("Delta5") << QString()
                                     << QStringLiteral("Please re-enter your new password for confirmation") << 2;
    QTest::newRow("confirmation differs")
        << old << QStringLiteral("Delta5") << QStringLiteral("Delta6")
        << QStringLiteral("The passwords do not match. Please re-enter the confirmation password") << 2;
}

// Every refusal must leave the dialog open with the wrong box focused and fully selected, the
// stored hash unchanged and no settings file written.
void TestPassword::refusedEntries()
{
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);
    QFETCH(int, focusedBox);
    app_->settings.EncryptedPassword = storedHash_;
    qrv::frmPassword dialog(*app_);
    dialog.Initialise(false);
    dialog.show();
    // Entries are set in box order 0, 1, 2, matching each row's focusedBox index.
    const QStringList entries = {oldPassword, newPassword, confirmation};
    for (int i = 0; i < 3; ++i)
        Box(&dialog, QStringLiteral("txtPassword(%1)").arg(i))->setText(entries[i]);
    prompts_->ExpectedMessages.push_back(message);

    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);

    QCOMPARE(prompts_->Messages, QStringList{message});
    QLineEdit* box = Box(&dialog, QStringLiteral("txtPassword(%1)").arg(focusedBox));
    QCOMPARE(dialog.focusWidget(), box);
    // The whole text is selected, so typing replaces the refused entry.
    QCOMPARE(box->selectedText(), box->text());
    QVERIFY(dialog.isVisible());
    QCOMPARE(app_->settings.EncryptedPassword, storedHash_);
    QVERIFY(!QFile::exists(qrv::SettingsFilePath()));
}

// Accepted new passwords in both modes. The confirmation may differ in case, and a new password
// equal to the old one is allowed.
void TestPassword::chosenPasswordStoredOnlyAsHash_data()
{
    QTest::addColumn<bool>("passwordStored");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirmation");
    QTest::newRow("first time, 5 characters") << false << QStringLiteral("abcd5") << QStringLiteral("abcd5");
    QTest::newRow("first time, 12 characters")
        << false << QStringLiteral("abcdefghij12") << QStringLiteral("abcdefghij12");
    QTest::newRow("confirmation in other capitals") << false << QStringLiteral("Delta5") << QStringLiteral("dELTA5");
    QTest::newRow("changed") << true << QStringLiteral("Delta5") << QStringLiteral("Delta5");
    QTest::newRow("same as the old one") << true << QStringLiteral("Quorv8") << QStringLiteral("quorv8");
}

void TestPassword::chosenPasswordStoredOnlyAsHash()
{
    QFETCH(bool, passwordStored);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirmation);
    if (passwordStored)
        app_->settings.EncryptedPassword = storedHash_;
    qrv::frmPassword dialog(*app_);
    // A stored password means change mode, and none means first-time mode.
    dialog.Initialise(!passwordStored);
    dialog.show();
    // The old box is filled in both modes. In first-time mode it is hidden, so its content plays
    // no part.
    Box(&dialog, QStringLiteral("txtPassword(0)"))->setText(kStored.toLower());
    Box(&dialog, QStringLiteral("txtPassword(1)"))->setText(newPassword);
    Box(&dialog, QStringLiteral("txtPassword(2)"))->setText(confirmation);
    prompts_->ExpectedMessages.push_back(kSaved);

    // Return in the confirmation box triggers OK, as the default button would.
    QTest::keyClick(Box(&dialog, QStringLiteral("txtPassword(2)")), Qt::Key_Return);

    QCOMPARE(prompts_->Messages, QStringList{kSaved});
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const QString hash = app_->settings.EncryptedPassword;
    // The stored value is an Argon2id encoded hash, not the password itself.
    QVERIFY(hash.startsWith(QStringLiteral("$argon2id$")));
    // Both case forms verify, so the hash is of a case-folded password.
    QVERIFY(qrv::VerifyPassword(hash, newPassword.toLower()));
    QVERIFY(qrv::VerifyPassword(hash, newPassword.toUpper()));
    const QString text = SettingsText();
    QVERIFY(text.contains(QStringLiteral("EncryptedPassword=") + hash));
    // Case-insensitive search, so no case form of the plain password reached the file.
    QVERIFY(!text.contains(newPassword, Qt::CaseInsensitive));
    // After a successful save all three boxes are cleared.
    for (int i = 0; i < 3; ++i)
        QVERIFY(Box(&dialog, QStringLiteral("txtPassword(%1)").arg(i))->text().isEmpty());
}

// When the settings file cannot be written, the new hash must not be kept in memory and the dialog
// stays open for another try.
void TestPassword::unsavedPasswordIsNotTaken()
{
    // A settings folder below a plain file cannot be created.
    const QString blocker = config_.filePath(QStringLiteral("blocker"));
    // An empty plain file is enough to block creating the settings folder beneath it.
    QFile(blocker).open(QIODevice::WriteOnly);
    qputenv("XDG_CONFIG_HOME", blocker.toLocal8Bit());
    app_->settings.EncryptedPassword = storedHash_;
    qrv::frmPassword dialog(*app_);
    dialog.Initialise(false);
    dialog.show();
    Box(&dialog, QStringLiteral("txtPassword(0)"))->setText(kStored);
    Box(&dialog, QStringLiteral("txtPassword(1)"))->setText(QStringLiteral("Delta5"));
    Box(&dialog, QStringLiteral("txtPassword(2)"))->setText(QStringLiteral("Delta5"));
    // The expected path joins the blocker with the settings file name, showing that
    // SettingsFilePath is built below XDG_CONFIG_HOME.
    prompts_->ExpectedMessages.push_back(QStringLiteral("Error: The password could not be saved to the settings file '") +
                                        blocker + QStringLiteral("/quorvane.ini'"));

    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    // Restored at once so that later tests write into the shared temporary folder again.
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());

    QCOMPARE(prompts_->Messages.size(), 1);
    QVERIFY(prompts_->Messages[0].startsWith(QStringLiteral("Error: The password could not be saved")));
    QVERIFY(dialog.isVisible());
    QCOMPARE(app_->settings.EncryptedPassword, storedHash_);
}

void TestPassword::cancelLeavesPasswordAlone()
{
    app_->settings.EncryptedPassword = storedHash_;
    qrv::frmPassword dialog(*app_);
    dialog.Initialise(false);
    dialog.show();
    Box(&dialog, QStringLiteral("txtPassword(0)"))->setText(kStored);
    Box(&dialog, QStringLiteral("txtPassword(1)"))->setText(QStringLiteral("Delta5"));
    Box(&dialog, QStringLiteral("txtPassword(2)"))->setText(QStringLiteral("Delta5"));

    // Escape rejects a change-mode dialog even when all three boxes are filled.
    QTest::keyClick(&dialog, Qt::Key_Escape);

    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(app_->settings.EncryptedPassword, storedHash_);
    QVERIFY(prompts_->Messages.isEmpty());
    // Cancelling writes no file at all, not even the old hash.
    QVERIFY(!QFile::exists(qrv::SettingsFilePath()));
}

// In first-time mode neither Escape nor close() hides the dialog, and no password is set.
void TestPassword::firstTimeCannotBeCancelled()
{
    qrv::frmPassword dialog(*app_);
    dialog.Initialise(true);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();
    QVERIFY(dialog.isVisible());
    QVERIFY(app_->settings.EncryptedPassword.isEmpty());
}

void TestPassword::toolsMenuOpensChangeMode()
{
    MainWindowFixture main;
    // A full main window is needed because the dialog is opened from its Tools menu.
    main.Build(false);
    main.app->settings.EncryptedPassword = storedHash_;
    bool changeMode = false;
    // Records whether the menu opened change mode, then cancels so the hash stays as stored.
    WhenModal([&changeMode](QWidget* modal) {
        auto* dialog = qobject_cast<qrv::frmPassword*>(modal);
        QVERIFY(dialog);
        changeMode = !dialog->IsFirstTime();
        dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    });
    main.Action("mnuToolsPassword")->trigger();
    QVERIFY(changeMode);
    QCOMPARE(main.app->settings.EncryptedPassword, storedHash_);
}

// Rows cover an empty entry, the stored password in any case, a wrong one, and the master password
// with and without its hash stored.
void TestPassword::logOn_data()
{
    QTest::addColumn<bool>("masterKeySet");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("message"); // empty when the log-on succeeds
    const QString incorrect = QStringLiteral("The password which you entered was incorrect");
    QTest::newRow("empty") << true << QString() << QStringLiteral("Please enter a password");
    QTest::newRow("stored password in small letters") << false << QStringLiteral("quorv8") << QString();
    QTest::newRow("stored password in mixed capitals") << false << QStringLiteral("qUoRv8") << QString();
    QTest::newRow("wrong password") << true << QStringLiteral("quorv9") << incorrect;
    QTest::newRow("master password in any capitals") << true << QStringLiteral("aDmIn2024") << QString();
    // The master password is refused when no master hash is stored; it is just another wrong
    // password then.
    QTest::newRow("master password without its key") << false << QStringLiteral("admin2024") << incorrect;
}

// Return in the password box logs on. On success the window is accepted and hidden. On failure one
// message appears and the box keeps focus.
void TestPassword::logOn()
{
    QFETCH(bool, masterKeySet);
    QFETCH(QString, entry);
    QFETCH(QString, message);
    app_->settings.EncryptedPassword = storedHash_;
    if (masterKeySet)
        app_->settings.MasterPassword = masterHash_;
    qrv::frmStartup window(*app_);
    window.Initialise();
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("Quorvane"));
    QLineEdit* box = Box(&window, QStringLiteral("txtPassword"));
    box->setText(entry);
    // A scripted prompt is only expected when the row names a message.
    if (!message.isEmpty())
        prompts_->ExpectedMessages.push_back(message);

    QTest::keyClick(box, Qt::Key_Return);

    QCOMPARE(prompts_->Messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(window.result(), int(message.isEmpty() ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(window.isVisible(), !message.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(window.focusWidget(), box);
}

void TestPassword::wrongPasswordAsOftenAsTried()
{
    app_->settings.EncryptedPassword = storedHash_;
    qrv::frmStartup window(*app_);
    window.Initialise();
    window.show();
    QLineEdit* box = Box(&window, QStringLiteral("txtPassword"));
    auto* logOn = window.findChild<QPushButton*>(QStringLiteral("cmdLogon"));
    // Five wrong tries in a row each give the same message, with no lockout and the window still
    // open.
    for (int attempt = 1; attempt <= 5; ++attempt) {
        box->setText(QStringLiteral("guess%1").arg(attempt));
        prompts_->ExpectedMessages.push_back(QStringLiteral("The password which you entered was incorrect"));
        QTest::mouseClick(logOn, Qt::LeftButton);
        QCOMPARE(prompts_->Messages.size(), attempt);
        QCOMPARE(prompts_->Messages.last(), QStringLiteral("The password which you entered was incorrect"));
        // After each refusal the entry is selected, ready to be typed over.
        QCOMPARE(box->selectedText(), box->text());
        QVERIFY(window.isVisible());
    }
    // The correct password is still accepted after the wrong tries.
    box->setText(kStored);
    QTest::mouseClick(logOn, Qt::LeftButton);
    QCOMPARE(window.result(), int(QDialog::Accepted));
    // The box is cleared once the log-on succeeds.
    QVERIFY(box->text().isEmpty());
}

// Only the log-on button admits. Exit refuses even when the correct password is typed.
void TestPassword::logOnWindowReturnsChoice_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("admitted");
    QTest::newRow("exit") << QStringLiteral("cmdExit") << false;
    QTest::newRow("log on") << QStringLiteral("cmdLogon") << true;
}

void TestPassword::logOnWindowReturnsChoice()
{
    QFETCH(QString, button);
    QFETCH(bool, admitted);
    app_->settings.EncryptedPassword = storedHash_;
    // The button name is copied into the lambda, because the test's locals may be gone by the time
    // the timer fires.
    WhenModal([button](QWidget* modal) {
        QCOMPARE(modal->objectName(), QStringLiteral("frmStartup"));
        // Escape is no way out: the window has no Cancel button.
        QTest::keyClick(modal, Qt::Key_Escape);
        QVERIFY(modal->isVisible());
        auto* box = modal->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
        // The correct password in small letters, so only the button decides the result.
        box->setText(kStored.toLower());
        modal->findChild<QPushButton*>(button)->click();
        QVERIFY(box->text().isEmpty()); // however the window ends, the password does not stay behind
    });
    // ShowLogOnWindow runs the modal window and returns whether the user was admitted. No message
    // is shown on either path.
    QCOMPARE(qrv::ShowLogOnWindow(*app_), admitted);
    QVERIFY(prompts_->Messages.isEmpty());
}

QTEST_MAIN(TestPassword)
#include "TestPassword.moc"
