// Context help: the help texts themselves, help under the mouse in the status bar and the
// training window, menu topics, and entering and leaving training mode.
#include "MainWindowFixture.h"
#include "app/AppSettings.h"
#include "help/ContextHelp.h"
#include "help/HelpTopics.h"
#include "help/MouseHelp.h"
#include "help/frmTraining.h"
#include "ui/main/ProfileCommands.h"
#include "ui/main/ProgressDisplay.h"
#include "util/ControlBuilders.h"
#include "util/Twips.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <functional>

using namespace qrv;

namespace {

// The dashed rule that follows each heading line in a help body; the expected bodies below place
// it after the heading and a CRLF.
const QString kRule = QStringLiteral("----------------------------------");

// Moves the mouse over a point of a widget the way the window system reports it, so the event
// reaches whatever lies on top there.
void MoveMouseTo(QWidget* widget, QPoint position)
{
    // QTest::mouseMove works in window coordinates, so the point is mapped from the widget into
    // its top-level window.
    QWidget* window = widget->window();
    // A move to where the mouse already is reports nothing: come from one pixel aside.
    QTest::mouseMove(window->windowHandle(), widget->mapTo(window, position) - QPoint(1, 1));
    QTest::mouseMove(window->windowHandle(), widget->mapTo(window, position));
    // Lets the hover handlers run before the caller checks the help they show.
    QApplication::processEvents();
}

void MoveMouseTo(QWidget* widget)
{
    // Moves to the widget's centre, used when any point of the control will do.
    MoveMouseTo(widget, widget->rect().center());
}

// Returns the stored settings as text, so tests can look for entries such as "TrainingMode=True";
// the result is empty if the file cannot be opened.
QString ReadSettingsFile()
{
    // init sets XDG_CONFIG_HOME to the fixture's temporary folder before the window is built.
    QFile file(SettingsFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestContextHelp : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void bodiesAreTheSystemsTexts_data();
    void bodiesAreTheSystemsTexts();
    void unknownAndEmptyTopics();
    void dialogTopics_data();
    void dialogTopics();

    void f1TwiceRestoresTheStartStateAndStoresEachState_data();
    void f1TwiceRestoresTheStartStateAndStoresEachState();
    void leavingTheProgramKeepsTheStoredMode();
    void leavingTrainingModeGivesTheFocusBack_data();
    void leavingTrainingModeGivesTheFocusBack();
    void trainingModeOpensOnTheFocusedControlsTopic();
    void mouseOverTheTreeWithTrainingOffChangesOnlyTheStatusBar();
    void beforeTheFirstProfileOnlyTheTrainingWindowChanges();
    void controlsShowTheirTopics_data();
    void controlsShowTheirTopics();
    void focusShowsTheTopicAsTheMouseDoes_data();
    void focusShowsTheTopicAsTheMouseDoes();
    void trainingWindowShowsItsOwnTopic();
    void menusShowTheirTopics();
    void commandTopicComesBeforeItsWindow_data();
    void commandTopicComesBeforeItsWindow();
    void editRiskHelpBoxWorksWithTrainingOff();
    void editRiskHelpBoxFollowsPagesChangedByKeys();
    void optionsHelpBoxShowsItsTopics();
    void reportHelpBoxShowsItsTopics();
    void trainingWindowKeepsAMinimumLayout();
    void trainingWindowFollowsTheMainWindowDown();
    void busyDisablesTheTrainingWindow();
    void dialogHelpBoxShowsHelpWithTrainingOff();

private:
    // These accessors go through fixture_, so they are valid only between init and cleanup.
    AppContext& App() const { return *fixture_->app; }
    frmMain& Window() const { return *fixture_->window; }
    // The main status bar text; tests compare it with "Welcome" to show that help left it alone.
    QString Status() const { return fixture_->Child<QLabel>(QStringLiteral("sbMainText"))->text(); }
    // Null while training mode is off; several tests use that to check the window has gone.
    frmTraining* Training() const { return Window().Help().TrainingWindow(); }

    // Created fresh in init and destroyed in cleanup, so no window, setting or training state
    // carries over between tests.
    std::unique_ptr<MainWindowFixture> fixture_;
};

// Qt Test calls init before each test function and cleanup after it.
void TestContextHelp::init()
{
    fixture_ = std::make_unique<MainWindowFixture>();
    // Set before Build, so the settings the program reads and writes are in this test's folder.
    qputenv("XDG_CONFIG_HOME", fixture_->folder.path().toUtf8());
    fixture_->Build();
    // Every test starts with training mode off and turns it on itself where needed.
    App().settings.TrainingMode = false;
    App().settings.TrainingAtStartup = false;
    // A known status text; a control without a topic must leave it in place.
    Window().ShowStatusMessage(QStringLiteral("Welcome"));
}

void TestContextHelp::cleanup()
{
    // Destroys the fixture and its windows before the next test's init.
    fixture_.reset();
}

void TestContextHelp::bodiesAreTheSystemsTexts_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    // Help bodies use CRLF line ends. A heading is followed by one break, the rule and a blank
    // line, and each paragraph ends with a blank line.
    const QString br = QStringLiteral("\r\n");
    const QString gap = br + br;
    QTest::newRow("heading, double spaces") << QStringLiteral("CostsControls")
        << QStringLiteral("Budget and actual cost information") << QStringLiteral("Cost Details")
        << QStringLiteral("Cost Details") + br + kRule + gap +
               QStringLiteral("For each risk or set of risks you are able to recognise the budgeted cost of risk "
                              "reduction and the amount spent.  The balance is automatically calculated.") + gap +
               QStringLiteral("If the risk under consideration has subrisks then the cost figures are calculated "
                              "from the subrisks.  If the risk is the final risk in the hierarchy, then you are "
                              "able to enter this information directly.") + gap +
               QStringLiteral("Use the free text boxes to record an explanation of the amounts budgeted and "
                              "spent.") + gap;
    // This body has no heading, and its first paragraph keeps a trailing space before the gap.
    QTest::newRow("no heading, trailing blank") << QStringLiteral("FileMenu") << QStringLiteral("File menu")
        << QStringLiteral("The File Menu")
        << QStringLiteral("Use the options on this menu to open existing risk profiles and create new ones. ") + gap +
               QStringLiteral("SAVE: The system has an autosave function which will save the changes every five "
                              "minutes. You can change this configuration at any time by accessing the system "
                              "Options found on the Tools menu.") + gap +
               QStringLiteral("EXIT: Use this option to quit the application. Any changes made will be saved "
                              "automatically.") + gap;
    QTest::newRow("two headings") << QStringLiteral("ToolsMenu") << QStringLiteral("Tools menu")
        << QStringLiteral("The Tools Menu")
        << QStringLiteral("Set Password") + br + kRule + gap + QStringLiteral("Use this option to change the password.") +
               gap + QStringLiteral("Edit Staff File") + br + kRule + gap +
               QStringLiteral("Use this option to add, change or delete information from the staff file.") + gap +
               QStringLiteral("Use 'Options' to view or change the system parameters.") + gap;
    // Two sentences share one paragraph, and "tolerabe" is the system's own spelling, kept as it
    // stands.
    QTest::newRow("sentences sharing a paragraph") << QStringLiteral("TolerableRiskBar")
        << QStringLiteral("Tolerable or acceptable risk level") << QStringLiteral("Tolerable Risk")
        << QStringLiteral("Tolerable Risk") + br + kRule + gap +
               QStringLiteral("The bar displays the tolerable value of the selected risk. This can be redefined as "
                              "you make progress in managing your risks or deadlines approach.") + gap +
               QStringLiteral("Right click on this bar to enter a new value for tolerabe risk.") + gap;
    // The topic key is spelt "RiskHeirarchy" while its title reads "Risk Hierarchy"; the lookup
    // needs the key as spelt.
    QTest::newRow("the system's spelling") << QStringLiteral("RiskHeirarchy") << QStringLiteral("Hierarchy of risks")
        << QStringLiteral("Risk Hierarchy")
        << QStringLiteral("Risk Hierarchy") + br + kRule + gap +
               QStringLiteral("Use the Risk Hierarchy to identify and manage the risks you face.") + gap +
               QStringLiteral("To help you get started the system is supplied with some sample risk profiles for "
                              "you to consider. You may access these using 'File' 'Open'. Alternatively, use "
                              "'Risk' 'Import' to add them to an existing profile that you are working with.") + gap +
               QStringLiteral("SELECTING A RISK: Left clicking on a risk in the Risk Hierarchy selects that risk. "
                              "It is then highlighted and information about it is displayed elsewhere on the "
                              "screen.") + gap +
               QStringLiteral("CHANGING THE RISK PROFILE: Use the 'Edit Risk Properties' button on the right of "
                              "the screen. Alternatively, right click on a risk or use the 'Risk' menu to add new "
                              "risks and edit risk properties.") + gap;
    // A known topic can have an empty body while its status and title are set.
    QTest::newRow("empty body") << QStringLiteral("PasswordForm") << QStringLiteral("Password window")
                                << QStringLiteral("Your Password") << QString();
}

void TestContextHelp::bodiesAreTheSystemsTexts()
{
    QFETCH(QString, topic);
    QFETCH(QString, status);
    QFETCH(QString, title);
    QFETCH(QString, body);
    // One lookup returns all three texts the main window uses: status bar, training window caption
    // and training window body.
    const MainHelpText text = LookUpMainHelpTopic(topic);
    QCOMPARE(text.status, status);
    QCOMPARE(text.title, title);
    QCOMPARE(text.body, body);
}

void TestContextHelp::unknownAndEmptyTopics()
{
    // Topics are case-sensitive: a misspelt one shows its own name.
    const MainHelpText unknown = LookUpMainHelpTopic(QStringLiteral("riskheirarchy"));
    // An unknown topic echoes its name as status and body, with an empty title; the lookup is
    // case-sensitive, so this lowercase key is unknown.
    QCOMPARE(unknown.status, QStringLiteral("riskheirarchy"));
    QCOMPARE(unknown.body, QStringLiteral("riskheirarchy"));
    QVERIFY(unknown.title.isEmpty());
    const MainHelpText empty = LookUpMainHelpTopic(QString());
    // An empty topic name gives empty texts and, unlike an unknown name, echoes nothing.
    QVERIFY(empty.status.isEmpty() && empty.title.isEmpty() && empty.body.isEmpty());
    QCOMPARE(MainHelpTopicNames().size(), 30); // 29 from the start, and the Edit menu's
    // This message separates its paragraphs with a bare "\r", not the CRLF of the help bodies.
    QCOMPARE(TrainingStartMessage(),
             QStringLiteral("The system will start up in Training Mode.\r\rContext-sensitive help is offered in the "
                            "blue box to the left of the screen.\r\rMove your mouse over any area of the screen and "
                            "the associated help text will be displayed."));
}

void TestContextHelp::dialogTopics_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("body"); // "<none>": not in the dialog's table
    const QString gap = QStringLiteral("\r\n\r\n");
    // The Report table ends its bodies with this paragraph, as both Report rows below expect.
    const QString closing = QStringLiteral("NOTE: this system has been designed to manage your risks in a hierarchy. "
                                           "This hierarchy is best read with the Quorvane or as an HTML report.") + gap;
    QTest::newRow("edit risk, shared paragraph") << "EditRisk" << "VirtualTabs_References"
        << QStringLiteral("Use this area to record references to documents, files and URLs that relate to the "
                          "selected risk.") + gap +
               QStringLiteral("File references can be added, changed and deleted using the appropriate button.") + gap +
               QStringLiteral("Files can be opened from within the Quorvane by clicking the 'Open' button. If you "
                              "have Internet access you will be able to start your web browser and go directly to "
                              "the related URL.") + gap;
    // The text this topic returns also appears later for the Edit Risk dialog's Managers page
    // button.
    QTest::newRow("edit risk, second name of a topic") << "EditRisk" << "Managers"
        << QStringLiteral("Use this feature to allocate primary and secondary responsibility between staff members.") +
               gap +
               QStringLiteral("To add, delete or change details on a member of staff use the 'Edit Staff File' "
                              "function on the 'Tools' menu.") + gap;
    // The Edit Risk table also answers for this topic, which the main window uses for its risk
    // value buttons.
    QTest::newRow("edit risk, main window's paragraphs") << "EditRisk" << "RiskValueButtons"
        << QStringLiteral("Use this option to eliminate or reinstate your risks. Eliminated risks will have a value "
                          "of zero and active risks will have a value of 100%.") + gap +
               QStringLiteral("On eliminating a risk you will be asked to enter some notes into the Risk Management "
                              "Box, default text will appear automatically which you can accept or change.") + gap;
    // Nature is a main-window topic that the Edit Risk table lacks, so the lookup returns no
    // value.
    QTest::newRow("edit risk, main-window topic") << "EditRisk" << "Nature" << "<none>";
    QTest::newRow("report, closing paragraph") << "Report" << "Include"
        << QStringLiteral("Use this option to select the risks to be considered in the report.") + gap + closing;
    QTest::newRow("report, trailing blanks") << "Report" << "File"
        << QStringLiteral("This system offers a file name based on the current date. ") + gap +
               QStringLiteral("Reports can be saved in HTML format, ready to be published on the world wide web or "
                              "intranet.") + gap +
               QStringLiteral("NOTE: Your Browser path should be set-up in the 'Tools - Options' menu") + gap +
               QStringLiteral("HINT: Use the comma delimeted format to save the file for importing into a spreasheet "
                              "for further manipulation. ") + gap + closing;
    QTest::newRow("report, unknown") << "Report" << "Weight" << "<none>";
    // This body ends without a gap, unlike the one-paragraph Options body below; each is checked
    // exactly as the system has it.
    QTest::newRow("options, two paragraphs") << "Options" << "Autoselect"
        << QStringLiteral("This option causes the screen display to change automatically as you move your mouse "
                          "over the risks in the hierarchy window.") + gap +
               QStringLiteral("Uncheck the box to turn Autoselection off");
    QTest::newRow("options, one paragraph") << "Options" << "ViewTab"
        << QStringLiteral("Use this option to show or hide the subrisk analysis tabs. When these are hidden, the "
                          "risk hierarchy will expand.") + gap;
}

void TestContextHelp::dialogTopics()
{
    QFETCH(QString, dialog);
    QFETCH(QString, topic);
    QFETCH(QString, body);
    std::optional<QString> found;
    if (dialog == QStringLiteral("EditRisk"))
        found = EditRiskHelpBody(topic);
    else if (dialog == QStringLiteral("Report"))
        found = ReportHelpBody(topic);
    else
        found = OptionsHelpBody(topic);
    QCOMPARE(found.value_or(QStringLiteral("<none>")), body);
}

void TestContextHelp::f1TwiceRestoresTheStartStateAndStoresEachState_data()
{
    QTest::addColumn<QString>("leaveBy");
    QTest::newRow("F1") << QStringLiteral("F1");
    QTest::newRow("the training window's button") << QStringLiteral("button");
    QTest::newRow("closing the training window") << QStringLiteral("close");
}

void TestContextHelp::f1TwiceRestoresTheStartStateAndStoresEachState()
{
    QFETCH(QString, leaveBy);
    frmMain& window = Window();
    // Starting maximized shows both effects of training mode: it unmaximizes the window, and
    // leaving restores the maximized state.
    window.showMaximized();
    QVERIFY(window.isMaximized());
    QAction* entry = fixture_->Action("mnuHelpTrainingMode");

    QTest::keyClick(&window, Qt::Key_F1);
    // A QPointer becomes null when the training window is deleted, so the test can see it unloaded
    // after leaving.
    QPointer<frmTraining> training = Training();
    QVERIFY(training && training->isVisible());
    QVERIFY(App().settings.TrainingMode);
    QVERIFY(entry->isChecked());
    QCOMPARE(entry->text(), QStringLiteral("Exit &Training Mode"));
    // The new mode is written to the settings file at the moment it changes, not only at exit.
    QVERIFY(ReadSettingsFile().contains(QStringLiteral("TrainingMode=True")));
    // It opens on the topic of the control in use: the tree.
    QCOMPARE(training->windowTitle(), QStringLiteral("Risk Hierarchy"));
    // Side by side: the training window on the left 1/3.5 of the screen, the main window the rest.
    const QRect area = window.screen()->availableGeometry();
    // The training window takes the screen width divided by 3.5, rounded; an available width of
    // 1400 px gives 400 px, and the main window gets the remaining 1000 px.
    const int width = int(std::lround(area.width() / 3.5));
    QCOMPARE(training->frameGeometry(), QRect(area.left(), area.top(), width, area.height()));
    QVERIFY(!window.isMaximized());
    QCOMPARE(window.frameGeometry(), QRect(area.left() + width, area.top(), area.width() - width, area.height()));
    // The main window's controls were laid out for the new size.
    QCOMPARE(fixture_->Child<QWidget>(QStringLiteral("frameRiskDetails"))->geometry().right() + Px(80),
             window.centralWidget()->width() - 1);

    if (leaveBy == QStringLiteral("F1"))
        QTest::keyClick(&window, Qt::Key_F1);
    else if (leaveBy == QStringLiteral("button"))
        QTest::mouseClick(training->findChild<QPushButton*>(QStringLiteral("cmdExitTrainingMode")), Qt::LeftButton);
    else
        training->close();
    // Training() clears at once, and the window object itself may go later, so the QPointer is
    // waited on with QTRY.
    QVERIFY(!Training());
    QTRY_VERIFY(!training); // unloaded
    QVERIFY(!App().settings.TrainingMode);
    QVERIFY(!entry->isChecked());
    QCOMPARE(entry->text(), QStringLiteral("Enter &Training Mode..."));
    QVERIFY(ReadSettingsFile().contains(QStringLiteral("TrainingMode=False")));
    // Leaving by any of the three routes restores the maximized state held before training began.
    QVERIFY(window.isMaximized());
    // No message box appears on entering or leaving training mode.
    QVERIFY(fixture_->prompts.Messages.isEmpty());
}

void TestContextHelp::leavingTheProgramKeepsTheStoredMode()
{
    frmMain& window = Window();
    QTest::keyClick(&window, Qt::Key_F1);
    QVERIFY(Training());
    QVERIFY(ReadSettingsFile().contains(QStringLiteral("TrainingMode=True")));

    // The close-down as the running program has it: the main window closes, and as the program
    // quits, Qt closes every window still open.
    QVERIFY(window.close());
    // Closing the training window as part of shutdown must not count as leaving training mode, so
    // the stored mode stays True.
    QApplication::closeAllWindows();
    QVERIFY(App().settings.TrainingMode);
    QVERIFY(ReadSettingsFile().contains(QStringLiteral("TrainingMode=True")));
}

void TestContextHelp::leavingTrainingModeGivesTheFocusBack_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("byButton"); // else F1
    QTest::newRow("definition, F1") << QStringLiteral("txtNature") << false;
    QTest::newRow("weight, F1") << QStringLiteral("txtWeight") << false;
    QTest::newRow("definition, the training window's button") << QStringLiteral("txtNature") << true;
}

void TestContextHelp::leavingTrainingModeGivesTheFocusBack()
{
    QFETCH(QString, control);
    QFETCH(bool, byButton);
    frmMain& window = Window();
    // The focus checks below need the main window to be the active window.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    fixture_->Click(QStringLiteral("A1")); // a leaf: its weight can be typed
    auto* box = fixture_->Child<QWidget>(control);
    // MouseFocusReason gives the box focus as a click on it would.
    box->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), box);

    QTest::keyClick(box, Qt::Key_F1);
    QVERIFY(Training());
    // Opening the training window must not take the focus from the box that pressed F1.
    QTRY_COMPARE(QApplication::focusWidget(), box);
    // A window manager places the window again once its frame is known: a new size.
    window.resize(window.width() - 40, window.height() - 30);
    // The focus must survive the new size, as it would when a window manager places the window
    // again.
    QTRY_COMPARE(QApplication::focusWidget(), box);
    if (byButton)
        QTest::mouseClick(Training()->findChild<QPushButton*>(QStringLiteral("cmdExitTrainingMode")), Qt::LeftButton);
    else
        QTest::keyClick(box, Qt::Key_F1);
    QVERIFY(!Training());
    // After leaving, the main window is active again and the box regains the focus.
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    QTRY_COMPARE(QApplication::focusWidget(), box);
}

void TestContextHelp::trainingModeOpensOnTheFocusedControlsTopic()
{
    frmMain& window = Window();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    fixture_->Click(QStringLiteral("A1"));
    auto* box = fixture_->Child<QWidget>(QStringLiteral("txtWeight"));
    box->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), box);

    QTest::keyClick(box, Qt::Key_F1);
    QVERIFY(Training());
    // F1 from the weight box opens the training window on the weight box's topic.
    const QString shown = Training()->Text();
    QVERIFY(!shown.isEmpty());
    // The very topic the mouse brings.
    MoveMouseTo(fixture_->Tree()->viewport());
    // Moving over the tree changes the text, which proves the comparison below is not trivially
    // equal.
    QVERIFY(Training()->Text() != shown);
    MoveMouseTo(box);
    // The mouse over the box brings back exactly the text F1 showed.
    QCOMPARE(Training()->Text(), shown);
}

void TestContextHelp::mouseOverTheTreeWithTrainingOffChangesOnlyTheStatusBar()
{
    // With training off, hovering must not rewrite the settings file.
    const QString settingsBefore = ReadSettingsFile();
    MoveMouseTo(Window().Tree()->viewport());
    QCOMPARE(Status(), QStringLiteral("Hierarchy of risks"));
    QVERIFY(!Training());
    QCOMPARE(ReadSettingsFile(), settingsBefore);
    // The tree's own use of the mouse goes on: the position is kept for the autoselection.
    App().settings.AutoSelect = true;
    fixture_->Tree()->expandAll();
    MoveMouseTo(fixture_->Tree()->viewport(), fixture_->Tree()->visualRect(fixture_->IndexOf(QStringLiteral("B"))).center());
    // Hovering B selects it, so help under the mouse has not taken the tree's mouse events away.
    QCOMPARE(App().SelectedRisk, fixture_->Find(QStringLiteral("B")));
}

void TestContextHelp::beforeTheFirstProfileOnlyTheTrainingWindowChanges()
{
    App().settings.TrainingAtStartup = true;
    // Training mode starts before any profile has been opened.
    Window().Help().SetTrainingMode(true);
    QVERIFY(Training());
    MoveMouseTo(Window().Tree()->viewport());
    QCOMPARE(Training()->windowTitle(), QStringLiteral("Risk Hierarchy"));
    QVERIFY(Training()->Text().startsWith(QStringLiteral("Risk Hierarchy\n") + kRule + QStringLiteral("\n\nUse the")));
    // Before the first profile the status bar keeps its text, while the training window follows
    // the mouse.
    QCOMPARE(Status(), QStringLiteral("Welcome"));

    // Once the first profile is open the status bar follows too.
    fixture_->prompts.ExpectedMessages = {TrainingStartMessage()};
    fixture_->prompts.FileAnswers = {fixture_->folder.filePath(QStringLiteral("New.qrv"))};
    // An empty path makes the program ask for a file, and the queued answer creates New.qrv in the
    // test folder.
    QVERIFY(Window().Profiles().OpenOrCreateProfile(QString()));
    Window().Profiles().AnnounceTrainingMode();
    Window().Help().ShowHelpTopic(QStringLiteral("Weight"));
    QCOMPARE(Training()->windowTitle(), QStringLiteral("Weight"));
    // Once a profile is open, a help topic updates the status bar as well as the training window.
    QCOMPARE(Status(), QStringLiteral("Weight or importance - type new value and press Enter"));
}

void TestContextHelp::controlsShowTheirTopics_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("subrisksTab"); // the analysis tab to show first, or -1
    QTest::addColumn<QString>("status");  // empty: the status bar keeps "Welcome"
    QTest::addColumn<QString>("risk");    // the risk shown
    QTest::newRow("subrisk list") << "lvSubrisks" << 0 << "Subrisks which make up the selected risk" << "A";
    QTest::newRow("costs list") << "lvCosts" << 4 << "Budget and actual cost information" << "A";
    QTest::newRow("chart") << "chartRisks" << 2 << "Chart of subrisks' contributory risks" << "A";
    // A ":bar" suffix stands for the tab bar of the tab widget named before the colon.
    QTest::newRow("subrisk tab strip") << "tabSubrisks:bar" << -1 << "Details and views of subrisks" << "A";
    QTest::newRow("details tab strip shows nothing") << "tabRiskDetails:bar" << -1 << "" << "A";
    QTest::newRow("label without help") << "lblWeightPercent" << -1 << "" << "A";
    QTest::newRow("weight box") << "txtWeight" << -1 << "Weight or importance - type new value and press Enter" << "A";
    QTest::newRow("spinner's arrows") << "updownTolerable" << -1
                                       << "Tolerable or acceptable risk level - type new value and press Enter" << "A";
    QTest::newRow("value bar") << "lblRiskValue" << -1 << "Risk Value" << "A";
    // The object name is misspelt in the program itself and is used as it stands.
    QTest::newRow("misspelt bar label") << "lblTolerbleRisk" << -1 << "Tolerable or acceptable risk level" << "A";
    QTest::newRow("definition") << "txtNature" << -1 << "Definition of the risk" << "A";
    QTest::newRow("notes label") << "Label2" << -1 << "Notes on how the risk is to be managed" << "A";
    QTest::newRow("managers frame") << "frameManagers" << -1 << "Primary and secondary managers" << "A";
    // Object names with an index in parentheses name one control of a set.
    QTest::newRow("manager list has none") << "cboManager(1)" << -1 << "" << "A";
    QTest::newRow("edit button") << "cmdEditRiskProperties" << -1 << "Edit Risk Properties" << "A";
    QTest::newRow("references button") << "cmdEditReferences" << -1 << "Goto References" << "A";
    // This control is looked at with A1 selected rather than A.
    QTest::newRow("eliminate button") << "optIs100PerCentRisk(1)" << -1 << "Buttons to set the risk value" << "A1";
}

void TestContextHelp::controlsShowTheirTopics()
{
    QFETCH(QString, control);
    QFETCH(int, subrisksTab);
    QFETCH(QString, status);
    QFETCH(QString, risk);
    fixture_->Tree()->expandAll();
    fixture_->Click(risk);
    // The status is reset after the click, so a control without a topic leaves "Welcome" in place.
    Window().ShowStatusMessage(QStringLiteral("Welcome"));
    // Shows the tab that holds the control, so the control is visible and can be hovered.
    if (subrisksTab >= 0)
        fixture_->Child<QTabWidget>(QStringLiteral("tabSubrisks"))->setCurrentIndex(subrisksTab);
    QWidget* widget = nullptr;
    if (control.endsWith(QStringLiteral(":bar")))
        widget = fixture_->Child<QTabWidget>(control.section(u':', 0, 0))->tabBar();
    else
        widget = fixture_->Child<QWidget>(control);
    QVERIFY2(widget && widget->isVisible(), qPrintable(control));

    // A tab bar is hovered over its last tab; anything else 3 px inside its right edge, where a
    // spin box's arrows lie, halfway down.
    if (auto* bar = qobject_cast<QTabBar*>(widget))
        MoveMouseTo(bar, bar->tabRect(bar->count() - 1).center());
    else
        MoveMouseTo(widget, QPoint(widget->width() - 3, widget->height() / 2));
    QCOMPARE(Status(), status.isEmpty() ? QStringLiteral("Welcome") : status);
}

void TestContextHelp::trainingWindowShowsItsOwnTopic()
{
    Window().Help().SetTrainingMode(true);
    frmTraining* training = Training();
    // Hovering the training window's own button shows the training window's own topic.
    MoveMouseTo(training->findChild<QPushButton*>(QStringLiteral("cmdExitTrainingMode")));
    QCOMPARE(training->windowTitle(), QStringLiteral("Help"));
    QVERIFY(training->Text().startsWith(QStringLiteral("Training Mode Window\n")));
    QCOMPARE(Status(), QStringLiteral("Help and Training Information"));
    // An unknown topic shows its name, with a blank caption.
    Window().Help().ShowHelpTopic(QStringLiteral("NoSuchTopic"));
    // An unknown topic sets the caption to a single space, not an empty string.
    QCOMPARE(training->windowTitle(), QStringLiteral(" "));
    QCOMPARE(training->Text(), QStringLiteral("NoSuchTopic"));
    QCOMPARE(Status(), QStringLiteral("NoSuchTopic"));
}

void TestContextHelp::menusShowTheirTopics()
{
    Window().Help().SetTrainingMode(true);
    const QList<std::pair<QString, QString>> menus = {{QStringLiteral("mnuFile"), QStringLiteral("File menu")},
                                                      {QStringLiteral("mnuEdit"), QStringLiteral("Edit menu")},
                                                      {QStringLiteral("mnuRisk"), QStringLiteral("Risk menu")},
                                                      {QStringLiteral("mnuOrder"), QStringLiteral("Order menu")},
                                                      {QStringLiteral("mnuTools"), QStringLiteral("Tools menu")},
                                                      {QStringLiteral("mnuHelp"), QStringLiteral("Help menu")}};
    for (const auto& [name, status] : menus) {
        auto* menu = fixture_->Child<QMenu>(name);
        // Opening a menu shows its topic in the status bar at once.
        menu->popup(Window().mapToGlobal(QPoint(10, 10)));
        QCOMPARE(Status(), status);
        menu->hide();
    }
    // Help is the last menu opened, so the training window ends on the Help menu's topic.
    QCOMPARE(Training()->windowTitle(), QStringLiteral("The Help Menu"));
    QVERIFY(Training()->Text().startsWith(QStringLiteral("Use 'Exit Training Mode' to de-activate")));
}

void TestContextHelp::commandTopicComesBeforeItsWindow_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("status");
    QTest::newRow("options") << "mnuToolsOptions" << "Options window";
    QTest::newRow("staff file") << "mnuToolsStaff" << "Employees window";
}

// Runs `act` in the modal window that `open` brings up, then closes it if `act` did not.
template <typename Act>
static void InModalWindow(const std::function<void()>& open, Act act)
{
    // Guards act so it runs only once, on the first modal dialog seen.
    bool acted = false;
    // The timer fires inside the modal event loop that open() enters and does not leave until the
    // dialog closes.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Nothing happens until a modal dialog is active, and nothing more once act has run.
        if (!dialog || acted)
            return;
        acted = true;
        act(dialog);
        // Rejecting a dialog still open ends its loop, so open() returns; a dialog that act closed
        // is left alone.
        if (dialog->isVisible())
            dialog->reject();
    });
    poll.start();
    open();
    // Fails if no modal dialog appeared while open() ran.
    QVERIFY(acted);
}

void TestContextHelp::commandTopicComesBeforeItsWindow()
{
    QFETCH(QString, command);
    QFETCH(QString, status);
    QString statusWhenOpen;
    InModalWindow([&] { fixture_->Action(qPrintable(command))->trigger(); },
                  [&](QWidget*) { statusWhenOpen = Status(); });
    QCOMPARE(statusWhenOpen, status);
}

void TestContextHelp::focusShowsTheTopicAsTheMouseDoes_data()
{
    QTest::addColumn<QString>("command"); // opens the window; empty: the main window in training mode
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("topic");      // false: the control has none, nothing changes
    QTest::newRow("main: weight") << "" << "txtWeight" << true;
    QTest::newRow("main: definition") << "" << "txtNature" << true;
    QTest::newRow("main: tree") << "" << "tvRisks" << true;
    QTest::newRow("main: manager list has none") << "" << "cboManager(1)" << false;
    QTest::newRow("edit risk: weight") << "mnuRiskEdit" << "txtWeight" << true;
    QTest::newRow("edit risk: page button") << "mnuRiskEdit" << "optProperties(0)" << true;
    QTest::newRow("options: confirmation") << "mnuToolsOptions" << "chkConfirmOnDeleteRisk" << true;
    QTest::newRow("options: spinner") << "mnuToolsOptions" << "updownAutosave" << true;
    QTest::newRow("report: file name") << "mnuRiskReport" << "txtFilename" << true;
    QTest::newRow("report: property") << "mnuRiskReport" << "chkProperty(3)" << true;
    QTest::newRow("report: close has none") << "mnuRiskReport" << "cmdClose" << false;
}

void TestContextHelp::focusShowsTheTopicAsTheMouseDoes()
{
    QFETCH(QString, command);
    QFETCH(QString, control);
    QFETCH(bool, topic);
    fixture_->Tree()->expandAll();
    fixture_->Click(QStringLiteral("A1"));
    // Runs the same checks on the main window in training mode or on a dialog with its own help
    // box.
    auto check = [&](QWidget* window) {
        auto* target = window->findChild<QWidget*>(control);
        QVERIFY2(target && target->isVisible(), qPrintable(control));
        // The main window shows its topics in the training window and the status bar.
        auto* info = command.isEmpty() ? nullptr : window->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"));
        // The dialog's help box carries the accessible name "Help".
        if (info)
            QCOMPARE(info->accessibleName(), QStringLiteral("Help"));
        // Joins the training text and the status with '|', so a change to either one counts as a
        // change.
        const auto shown = [&] { return info ? info->toPlainText() : Training()->Text() + u'|' + Status(); };
        // Writes "-" into every help display, so any later change is visible and no text lingers
        // from before.
        const auto clear = [&] {
            if (info) {
                info->setPlainText(QStringLiteral("-"));
            } else {
                Window().Help().ShowTrainingText(QString(), QStringLiteral("-"));
                Window().ShowStatusMessage(QStringLiteral("-"));
            }
        };
        // The stop before the control, from which Tab reaches it.
        QWidget* before = target;
        // Walks the focus chain backwards and skips widgets in other windows, hidden or disabled
        // ones, ones Tab cannot reach, and the target's own children. If none qualifies, the loop
        // stops back at the target.
        do
            before = before->previousInFocusChain();
        while (before != target && (before->window() != window || !before->isVisible() || !before->isEnabled() ||
                                    !(before->focusPolicy() & Qt::TabFocus) || target->isAncestorOf(before)));
        before->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(before->hasFocus());
        // The mouse moves to the window's corner first, so reaching the target is a fresh entry.
        MoveMouseTo(window, QPoint(1, 1)); // the mouse comes from outside the control
        clear();
        const QString untouched = shown();
        MoveMouseTo(target);
        const QString byMouse = shown();
        // A control with a topic changes the display; one without leaves it untouched.
        QCOMPARE(byMouse != untouched, topic);
        clear();
        QTest::keyClick(before, Qt::Key_Tab);
        // The focus may land on a child of the target, such as the editor inside a spin box.
        QVERIFY2(target->hasFocus() || target->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(QApplication::focusWidget()->objectName()));
        // Tab into the control shows the same help the mouse did.
        QCOMPARE(shown(), byMouse);
        // The program's own moves of the focus leave the help as it is.
        clear();
        before->setFocus(Qt::OtherFocusReason);
        target->setFocus(Qt::OtherFocusReason);
        // Focus moved by the program with OtherFocusReason must leave the help displays as they
        // are.
        QCOMPARE(shown(), untouched);
    };
    if (command.isEmpty()) {
        Window().Help().SetTrainingMode(true);
        // The main window must be active for Tab to move the focus there.
        QApplication::setActiveWindow(&Window());
        QVERIFY(QTest::qWaitForWindowActive(&Window()));
        check(&Window());
        // The training window's help box carries the same accessible name as a dialog's.
        QCOMPARE(Training()->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"))->accessibleName(),
                 QStringLiteral("Help"));
    } else {
        InModalWindow([&] { fixture_->Action(qPrintable(command))->trigger(); }, [&](QWidget* dialog) { check(dialog); });
    }
}

void TestContextHelp::editRiskHelpBoxWorksWithTrainingOff()
{
    fixture_->Click(QStringLiteral("A1"));
    Window().ShowStatusMessage(QStringLiteral("Welcome"));
    InModalWindow([this] { fixture_->Action("mnuRiskEdit")->trigger(); }, [&](QWidget* dialog) {
        auto* info = dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"));
        MoveMouseTo(dialog->findChild<QWidget*>(QStringLiteral("txtWeight")));
        // The box shows the body with CRLF turned into "\n", as QPlainTextEdit returns line
        // breaks.
        QCOMPARE(info->toPlainText(), EditRiskHelpBody(QStringLiteral("Weight"))->replace(QStringLiteral("\r\n"),
                                                                                          QStringLiteral("\n")));
        // Hovering a page button shows that page's topic, here the managers text.
        MoveMouseTo(dialog->findChild<QWidget*>(QStringLiteral("optProperties(2)")));
        QVERIFY(info->toPlainText().startsWith(QStringLiteral("Use this feature to allocate primary and secondary "
                                                              "responsibility between staff members.\n\n")));
        // The main window's help is not touched.
        QCOMPARE(Status(), QStringLiteral("Welcome"));
        QVERIFY(!Training());
        // Cancel closes the dialog itself, so InModalWindow has nothing to reject.
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    });
}

void TestContextHelp::editRiskHelpBoxFollowsPagesChangedByKeys()
{
    fixture_->Click(QStringLiteral("A1"));
    InModalWindow([this] { fixture_->Action("mnuRiskEdit")->trigger(); }, [&](QWidget* dialog) {
        // Key events go to the active window, so the dialog is made active before keys are sent.
        QApplication::setActiveWindow(dialog);
        auto* info = dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"));
        auto body = [](const char* topic) {
            return EditRiskHelpBody(QString::fromLatin1(topic))->replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        };
        auto* nature = dialog->findChild<QPushButton*>(QStringLiteral("optProperties(0)"));
        nature->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), nature);
        // Cleared so the text checked next can only have come from the key press.
        info->clear();
        // Right from the first page button moves to the next page, whose topic is
        // VirtualTabs_Cost.
        QTest::keyClick(nature, Qt::Key_Right);
        QCOMPARE(info->toPlainText(), body("VirtualTabs_Cost"));
        // The Alt mnemonics change the page, and the box follows; QTRY waits for the change to
        // arrive.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
        QTRY_COMPARE(info->toPlainText(), body("VirtualTabs_Managers"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
        QTRY_COMPARE(info->toPlainText(), body("VirtualTabs_References"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(info->toPlainText(), body("VirtualTabs_Cost"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    });
}

void TestContextHelp::optionsHelpBoxShowsItsTopics()
{
    InModalWindow([this] { fixture_->Action("mnuToolsOptions")->trigger(); }, [&](QWidget* dialog) {
        // The command's topic reaches the main status bar while the window is open.
        QCOMPARE(Status(), QStringLiteral("Options window"));
        auto* info = dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"));
        MoveMouseTo(dialog->findChild<QWidget*>(QStringLiteral("chkConfirmOnDeleteRisk")));
        QCOMPARE(info->toPlainText(), QStringLiteral("Use these options to ask for confirmation when performing "
                                                     "potentially dangerous actions.\n\nTo remove the confirmation, "
                                                     "uncheck the appropriate box"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    });
}

void TestContextHelp::reportHelpBoxShowsItsTopics()
{
    // A risk is selected before the report window is opened.
    fixture_->Click(QStringLiteral("A"));
    InModalWindow([this] { fixture_->Action("mnuRiskReport")->trigger(); }, [&](QWidget* dialog) {
        QCOMPARE(Status(), QStringLiteral("Report window"));
        auto* info = dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"));
        // The option button carries the Include topic, so the box shows its body with the closing
        // paragraph, line ends as "\n".
        MoveMouseTo(dialog->findChild<QWidget*>(QStringLiteral("optInclude(1)")));
        QCOMPARE(info->toPlainText(),
                 QStringLiteral("Use this option to select the risks to be considered in the report.\n\nNOTE: this "
                                "system has been designed to manage your risks in a hierarchy. This hierarchy is best "
                                "read with the Quorvane or as an HTML report.\n\n"));
        // A control without a topic leaves the box as it is.
        MoveMouseTo(dialog->findChild<QWidget*>(QStringLiteral("cmdClose")));
        QVERIFY(info->toPlainText().startsWith(QStringLiteral("Use this option to select the risks")));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdClose")), Qt::LeftButton);
    });
}

void TestContextHelp::trainingWindowKeepsAMinimumLayout()
{
    // A standalone training window, without the main window, tests only its own layout.
    frmTraining training;
    training.show();
    QVERIFY(QTest::qWaitForWindowExposed(&training));
    auto* info = training.findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"));
    auto* button = training.findChild<QPushButton*>(QStringLiteral("cmdExitTrainingMode"));
    // The button is 735 twips high, converted by Px.
    const int buttonHeight = Px(735);
    QCOMPARE(button->height(), buttonHeight);

    training.resize(300, 400);
    // Margins of 120 twips lie on each side and between box and button. At 300 x 400 px the box is
    // 300 − Px(240) wide and 400 − button − Px(360) high.
    QCOMPARE(info->geometry(), QRect(Px(120), Px(120), 300 - Px(240), 400 - buttonHeight - Px(360)));
    QCOMPARE(button->geometry(), QRect(Px(120), 400 - buttonHeight - Px(120), 300 - Px(240), buttonHeight));

    // Below 1000 x 1000 twips the controls stay laid out for that size; the box cannot shrink
    // below nothing.
    training.resize(20, 30);
    // Below the minimum the layout uses a 1000 twip square: 1000 − 240 gives the 760 twip width,
    // and the button ends 120 twips above 1000.
    QCOMPARE(button->geometry(), QRect(Px(120), Px(1000) - buttonHeight - Px(120), Px(760), buttonHeight));
    // The box height would be 1000 − 735 − 360 = −95 twips, and it is held at 0.
    QCOMPARE(info->geometry(), QRect(Px(120), Px(120), Px(760), 0));
}

void TestContextHelp::trainingWindowFollowsTheMainWindowDown()
{
    Window().Help().SetTrainingMode(true);
    Window().showMinimized();
    // The training window is minimized with the main window and restored with it; QTRY waits for
    // the window state to change.
    QTRY_VERIFY(Training()->isMinimized());
    Window().showNormal();
    QTRY_VERIFY(!Training()->isMinimized());
}

void TestContextHelp::busyDisablesTheTrainingWindow()
{
    Window().Help().SetTrainingMode(true);
    // While the program is busy, the training window is disabled.
    Window().Progress().SetBusy(true, QString());
    QVERIFY(!Training()->isEnabled());
    // Nothing switches training mode while the window is busy.
    Window().Progress().SetBusy(false, QString());
    QVERIFY(Training()->isEnabled());
}

void TestContextHelp::dialogHelpBoxShowsHelpWithTrainingOff()
{
    // A dialog built like the Edit Risk Properties dialog: its help box follows the mouse
    // whatever the training mode.
    QWidget dialog;
    auto* txtInfo = new QPlainTextEdit(&dialog);
    txtInfo->setObjectName(QStringLiteral("txtInfo"));
    // MakeHelpBox turns the plain text edit into a help box like the dialogs'.
    MakeHelpBox(txtInfo);
    txtInfo->setGeometry(300, 0, 200, 300);
    auto* weight = new QLineEdit(&dialog);
    weight->setObjectName(QStringLiteral("txtWeight"));
    weight->setGeometry(0, 0, 100, 25);
    auto* other = new QLineEdit(&dialog);
    other->setObjectName(QStringLiteral("txtSomethingElse"));
    other->setGeometry(0, 50, 100, 25);
    // The Edit Risk control-to-topic table drives the mouse help, and each topic goes to this box
    // only, not to the main window.
    AttachMouseHelp(&dialog, EditRiskHelpControls(),
                    [txtInfo](const QString& topic) { ShowEditRiskHelp(txtInfo, topic); });
    dialog.resize(500, 300);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    MoveMouseTo(weight);
    QVERIFY(txtInfo->toPlainText().startsWith(QStringLiteral("Use this option to set the weight of a particular "
                                                             "risk.\n\nThe weight describes")));
    // Training is off and the main window's status bar is untouched.
    QCOMPARE(Status(), QStringLiteral("Welcome"));
    MoveMouseTo(other); // no topic: nothing changes
    QVERIFY(txtInfo->toPlainText().startsWith(QStringLiteral("Use this option to set the weight")));
    // For an unknown topic the Edit Risk help box is emptied, unlike the Report box below.
    ShowEditRiskHelp(txtInfo, QStringLiteral("NotATopic"));
    QVERIFY(txtInfo->toPlainText().isEmpty());

    // The Report help box keeps its text for a topic it does not know.
    ShowReportHelp(txtInfo, QStringLiteral("Include"));
    ShowReportHelp(txtInfo, QStringLiteral("NotATopic"));
    QVERIFY(txtInfo->toPlainText().startsWith(QStringLiteral("Use this option to select the risks")));
}

// QTEST_MAIN supplies the main function that creates the application and runs the test slots.
QTEST_MAIN(TestContextHelp)
#include "TestContextHelp.moc"
