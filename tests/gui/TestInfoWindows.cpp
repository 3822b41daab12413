/*
 * Qt Test cases for the windows that carry the countdown picture panel: the about, overview, exit
 * and progress windows, the status pictures and the Help menu entries that open them. One test
 * object lives through every test function, so its fixed clock keeps whatever date the last test
 * set. All configuration is pointed at a temporary directory in initTestCase. Windows shown
 * modally are driven by a WhenShown handler registered before the call that shows them; the
 * handler clicks or types, and the call's return value is then checked. Data functions supply
 * dates, key presses or actions with the texts each row must produce.
 */
#include "ModalDriver.h"
#include "state/AppContext.h"
#include "MainWindowFixture.h"
#include "ui/dialogs/frmAbout.h"
#include "ui/dialogs/frmExit.h"
#include "ui/dialogs/frmOverview.h"
#include "ui/dialogs/frmProgress.h"
#include "ui/dialogs/InfoPanel.h"
#include "ui/main/StatusPictures.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace qrv;

class TestInfoWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void countdownBeforeDeadline_data();
    void countdownBeforeDeadline();
    void countdownHiddenAfterDeadline_data();
    void countdownHiddenAfterDeadline();
    void everyWindowShowsThePicture();
    void statusPicturesLoad();
    void overviewGoesThroughFourScreens_data();
    void overviewGoesThroughFourScreens();
    void overviewExitEndsTheStart();
    void exitWindowAnswers_data();
    void exitWindowAnswers();
    void aboutWindowTextsAndHiding();
    void helpMenuOpensTheWindows_data();
    void helpMenuOpensTheWindows();

private:
    // Lives as long as the test object; initTestCase points XDG_CONFIG_HOME at it, and the
    // directory is removed with the object at the end of the run.
    QTemporaryDir config_;
    // Shared by every AppContext the tests build.
    ScriptedPrompts prompts_;
    // Starts on 1 June 1999; SetToday changes it for the tests that follow as well, so the
    // overview and exit tests read whatever date is left.
    FixedClock clock_{QDate(1999, 6, 1)};
};

namespace {

// Returns the named label's text, or a marker naming the label when it is absent, so a missing
// control shows up as a readable QCOMPARE mismatch instead of a null dereference.
QString Text(const QWidget& window, const QString& name)
{
    const auto* label = window.findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
}

// Builds an expected countdown in the order Countdown reads it: days, working days, weeks.
QStringList Texts(const char* days, const char* workingDays, const char* weeks)
{
    return {QString::fromUtf8(days), QString::fromUtf8(workingDays), QString::fromUtf8(weeks)};
}

// Reads the three figures by object name in index order, each through Text so a missing one shows
// its name.
QStringList Countdown(const QWidget& window)
{
    return {Text(window, QStringLiteral("lblDaysToGo(0)")), Text(window, QStringLiteral("lblDaysToGo(1)")),
            Text(window, QStringLiteral("lblDaysToGo(2)"))};
}

// The caption and the three figures, which the tests expect to be shown or hidden together.
const QStringList kCountdownNames = {QStringLiteral("lblDaysRemainingLabel"), QStringLiteral("lblDaysToGo(0)"),
                                     QStringLiteral("lblDaysToGo(1)"), QStringLiteral("lblDaysToGo(2)")};

// ShowOverview starts false so that a true result can only come from what LoadSettingsFile read
// from disk, not from a default.
AppSettings SavedSettings()
{
    AppSettings settings;
    settings.ShowOverview = false;
    LoadSettingsFile(settings, SettingsFilePath());
    return settings;
}

} // namespace

void TestInfoWindows::initTestCase()
{
    QVERIFY(config_.isValid());
    // Set before any AppContext exists, so a configuration location that follows this variable
    // lands in the temporary directory instead of the user's own.
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
}

// The deadline is 1 January 2000. The figures agree with working days = days × 5 / 7 and weeks =
// days / 7, both rounded down: 214 days gives 152 and 30, and 2 days gives 1 and 0. The last day
// and the deadline day replace the days figure with a phrase and leave the design captions in the
// other two labels. From 1960 the count of days is held at 10000.
void TestInfoWindows::countdownBeforeDeadline_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("100 days") << QDate(1999, 9, 23) << Texts("100 days", "71 working days", "14 weeks");
    QTest::newRow("1 June 1999") << QDate(1999, 6, 1) << Texts("214 days", "152 working days", "30 weeks");
    QTest::newRow("a whole week") << QDate(1999, 12, 25) << Texts("7 days", "5 working days", "1 weeks");
    QTest::newRow("2 days") << QDate(1999, 12, 30) << Texts("2 days", "1 working days", "0 weeks");
    QTest::newRow("last day") << QDate(1999, 12, 31) << Texts("Only one day", "Working days", "Weeks");
    QTest::newRow("deadline") << QDate(2000, 1, 1) << Texts("Happy New Year!", "Working days", "Weeks");
    QTest::newRow("limited to 10000") << QDate(1960, 1, 1) << Texts("10000 days", "7142 working days", "1428 weeks");
}

void TestInfoWindows::countdownBeforeDeadline()
{
    QFETCH(QDate, today);
    QFETCH(QStringList, expected);
    clock_.SetToday(today);
    AppContext app(prompts_, clock_);
    // A window of the information design that has none of the controls yet gets them all.
    QWidget window;
    // Same size as the info windows, which everyWindowShowsThePicture checks for.
    window.resize(641, 392);
    FillInfoPanel(&window, app);
    QCOMPARE(Countdown(window), expected);
    QCOMPARE(Text(window, QStringLiteral("lblDaysRemainingLabel")), QStringLiteral("Year 2000 Deadline"));
    // The picture speaks what was counted, not the design captions left beside it.
    QStringList counted = expected;
    // For the last-day row this leaves only "Only one day"; for counted rows the description is
    // the three figures joined, e.g. "214 days, 152 working days, 30 weeks".
    counted.removeAll(QStringLiteral("Working days"));
    counted.removeAll(QStringLiteral("Weeks"));
    const auto* hands = window.findChild<QLabel*>(QStringLiteral("imgHands"));
    QVERIFY(hands);
    QCOMPARE(hands->accessibleName(), QStringLiteral("Crossed fingers"));
    QCOMPARE(hands->accessibleDescription(), counted.join(QStringLiteral(", ")));
    // Up to and including the deadline day all four labels are visible, and all are drawn in light
    // grey (192, 192, 192).
    for (const QString& name : kCountdownNames) {
        const auto* label = window.findChild<QLabel*>(name);
        QVERIFY(!label->isHidden());
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(192, 192, 192));
    }
}

void TestInfoWindows::countdownHiddenAfterDeadline_data()
{
    QTest::addColumn<QDate>("today");
    // The day after the deadline and a date long after it both count as past it.
    QTest::newRow("2 January 2000") << QDate(2000, 1, 2);
    QTest::newRow("years later") << QDate(2024, 5, 17);
}

void TestInfoWindows::countdownHiddenAfterDeadline()
{
    QFETCH(QDate, today);
    clock_.SetToday(today);
    AppContext app(prompts_, clock_);
    frmExit window(app);
    window.Initialise();
    // After Initialise the caption and all three figures are hidden, while the picture stays
    // shown.
    for (const QString& name : kCountdownNames)
        QVERIFY2(window.findChild<QLabel*>(name)->isHidden(), qPrintable(name));
    const auto* hands = window.findChild<QLabel*>(QStringLiteral("imgHands"));
    QVERIFY(!hands->isHidden());
    // With no countdown left the picture still has a name to speak, and nothing more.
    QCOMPARE(hands->accessibleName(), QStringLiteral("Crossed fingers"));
    QCOMPARE(hands->accessibleDescription(), QString());
}

// Every info window has the same panel in the same place: the picture at (8, 8) sized 393 × 377
// with a loaded pixmap, and the 1 June 1999 countdown. The exit window differs only in height, 390
// pixels instead of 392.
void TestInfoWindows::everyWindowShowsThePicture()
{
    clock_.SetToday(QDate(1999, 6, 1));
    AppContext app(prompts_, clock_);
    frmAbout about(app);
    frmOverview overview(app);
    overview.Initialise(false);
    frmExit exitWindow(app);
    exitWindow.Initialise();
    // frmProgress takes no AppContext, so its panel is filled here the way countdownBeforeDeadline
    // fills a bare widget.
    frmProgress progress;
    FillInfoPanel(&progress, app);
    for (QWidget* window : std::initializer_list<QWidget*>{&about, &overview, &exitWindow, &progress}) {
        QCOMPARE(window->size(), QSize(641, window == &exitWindow ? 390 : 392));
        const auto* imgHands = window->findChild<QLabel*>(QStringLiteral("imgHands"));
        // The window's object name labels a failure, since four windows go through the loop.
        QVERIFY2(imgHands, qPrintable(window->objectName()));
        QCOMPARE(imgHands->geometry(), QRect(8, 8, 393, 377));
        QVERIFY2(!imgHands->pixmap().isNull(), qPrintable(window->objectName()));
        QCOMPARE(Countdown(*window), (Texts("214 days", "152 working days", "30 weeks")));
    }
}

void TestInfoWindows::statusPicturesLoad()
{
    // Each status has a picture of its own.
    QImage pictures[3];
    for (int i = 0; i < 3; ++i) {
        // Each of the three RiskStatus values, cast from 0 to 2, is drawn at 115 × 85 and must
        // come back at exactly that size.
        pictures[i] = StatusPicture(RiskStatus(i), QSize(115, 85)).toImage();
        QCOMPARE(pictures[i].size(), QSize(115, 85));
    }
    // All three pairs are compared, so no two statuses may share a picture.
    QVERIFY(pictures[0] != pictures[1] && pictures[1] != pictures[2] && pictures[0] != pictures[2]);
}

void TestInfoWindows::overviewGoesThroughFourScreens_data()
{
    // tick marks the don't-show box on the last screen; esc presses Escape in place of each Next
    // click.
    QTest::addColumn<bool>("tick");
    QTest::addColumn<bool>("esc");
    QTest::newRow("run to the end") << false << false;
    QTest::newRow("Esc acts as Next") << false << true;
    QTest::newRow("don't show again") << true << false;
}

void TestInfoWindows::overviewGoesThroughFourScreens()
{
    QFETCH(bool, tick);
    QFETCH(bool, esc);
    AppContext app(prompts_, clock_);
    // Cleared in memory, so the saved file, not this value, is what the next check reads.
    app.settings.ShowOverview = false;
    frmOverview window(app);
    window.Initialise(false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Quorvane"));
    // Seen once, the screens come again at the next start unless the user says otherwise.
    QVERIFY(SavedSettings().ShowOverview);

    auto* next = window.findChild<QPushButton*>(QStringLiteral("cmdNext"));
    auto* check = window.findChild<QCheckBox*>(QStringLiteral("chkDontShowMeThisAgain"));
    // On each of the four screens exactly one frame is visible, the checkbox only on the fourth,
    // and the Exit button never, because Initialise was given false.
    for (int screen = 1; screen <= 4; ++screen) {
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(window.findChild<QWidget*>(QStringLiteral("fraScreen(%1)").arg(i))->isVisible(), i == screen);
        QCOMPARE(check->isVisible(), screen == 4);
        QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("cmdExit"))->isVisible());
        if (screen == 4 && tick)
            check->click();
        if (esc)
            QTest::keyClick(&window, Qt::Key_Escape);
        else
            next->click();
    }
    // The fourth Next, or Escape, accepts and closes the dialog; the setting then matches the box
    // both in memory and in the file, so ticking it turns the overview off for later starts.
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(app.settings.ShowOverview, !tick);
    QCOMPARE(SavedSettings().ShowOverview, !tick);
}

void TestInfoWindows::overviewExitEndsTheStart()
{
    AppContext app(prompts_, clock_);
    // Registered before ShowOverviewWindow so it is in place when the dialog appears during that
    // call. With true the Exit button is shown, and pressing it on screen 2 makes the call return
    // false.
    WhenShown<frmOverview>([](frmOverview& window) {
        auto* exitButton = window.findChild<QPushButton*>(QStringLiteral("cmdExit"));
        QVERIFY(exitButton->isVisible());
        window.findChild<QPushButton*>(QStringLiteral("cmdNext"))->click();
        QCOMPARE(window.Screen(), 2);
        exitButton->click();
    });
    QVERIFY(!ShowOverviewWindow(app, true));

    WhenShown<frmOverview>([](frmOverview& window) {
        // With false, four Returns walk through all four screens and the call returns true.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(&window, Qt::Key_Return);
    });
    QVERIFY(ShowOverviewWindow(app, false));
}

void TestInfoWindows::exitWindowAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("confirmed");
    // Only the Yes button confirms; No, Return on whichever control has focus, and Escape all
    // leave the program running.
    QTest::newRow("Yes") << QStringLiteral("cmdYes") << true;
    QTest::newRow("No") << QStringLiteral("cmdNo") << false;
    QTest::newRow("Enter") << QStringLiteral("Enter") << false;
    QTest::newRow("Esc") << QStringLiteral("Esc") << false;
}

void TestInfoWindows::exitWindowAnswers()
{
    QFETCH(QString, answer);
    QFETCH(bool, confirmed);
    AppContext app(prompts_, clock_);
    WhenShown<frmExit>([answer](frmExit& window) {
        QCOMPARE(window.windowTitle(), QStringLiteral("Exit Quorvane"));
        QCOMPARE(Text(window, QStringLiteral("lblInfo")), QStringLiteral("Are you sure that you want to exit?"));
        if (answer == QStringLiteral("Enter"))
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Return);
        else if (answer == QStringLiteral("Esc"))
            QTest::keyClick(&window, Qt::Key_Escape);
        else
            window.findChild<QPushButton*>(answer)->click();
    });
    QCOMPARE(ConfirmExit(app), confirmed);
}

void TestInfoWindows::aboutWindowTextsAndHiding()
{
    AppContext app(prompts_, clock_);
    frmAbout about(app);
    QCOMPARE(about.windowTitle(), QStringLiteral("About Quorvane"));
    QCOMPARE(Text(about, QStringLiteral("lblApplicationName")), QStringLiteral("Quorvane"));
    QCOMPARE(Text(about, QStringLiteral("lblVersion")), QStringLiteral("Version 2.0, Build 76"));

    // Help > About shows the window made at start-up; OK, Esc and the close box only hide it.
    const std::function<void(frmAbout&)> closers[] = {
        [](frmAbout& window) { window.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click(); },
        [](frmAbout& window) { QTest::keyClick(&window, Qt::Key_Escape); },
        [](frmAbout& window) { window.close(); },
    };
    // Each closer is tried on the same frmAbout: the handler records which window appeared, and it
    // must be the one built above, hidden again afterwards rather than destroyed.
    for (const auto& close : closers) {
        // QPointer drops to null if the window is deleted, so a closer that destroyed it fails the
        // comparison instead of leaving a dangling pointer.
        QPointer<frmAbout> shown;
        WhenShown<frmAbout>([&shown, close](frmAbout& window) {
            shown = &window;
            close(window);
        });
        ShowAboutWindow(app);
        QCOMPARE(shown.data(), &about);
        QVERIFY(about.isHidden());
    }
}

void TestInfoWindows::helpMenuOpensTheWindows_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("window");
    QTest::newRow("About") << QStringLiteral("mnuHelpAbout") << QStringLiteral("frmAbout");
    QTest::newRow("Overview") << QStringLiteral("mnuHelpOverview") << QStringLiteral("frmOverview");
}

void TestInfoWindows::helpMenuOpensTheWindows()
{
    QFETCH(QString, action);
    QFETCH(QString, window);
    MainWindowFixture fixture;
    // The handler takes any QDialog, so it names whichever window the action opens.
    fixture.Build(false);
    QString opened;
    WhenShown<QDialog>([&opened](QDialog& dialog) {
        // The name is kept before the window is closed, because it is compared only after trigger
        // returns.
        opened = dialog.objectName();
        // Esc leaves the About window and steps through the overview screens.
        for (int i = 0; i < 4 && dialog.isVisible(); ++i)
            QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    // The action is found by the object name given in the data row.
    fixture.Action(action.toLatin1().constData())->trigger();
    QCOMPARE(opened, window);
}

// Creates the application object the widgets need and runs every private slot as a test.
QTEST_MAIN(TestInfoWindows)
#include "TestInfoWindows.moc"
