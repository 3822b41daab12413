// Renders the main window and its small windows to PNG files under build/screenshots, so
// anyone can look at them. Fails only when a window cannot be rendered.
#include "help/ContextHelp.h"
#include "help/frmTraining.h"
#include <QPainter>
#include <QPushButton>
#include "FontGuard.h"
#include "MainWindowFixture.h"
#include "ui/dialogs/frmAbout.h"
#include "ui/dialogs/frmEditRisk.h"
#include "ui/dialogs/frmEmployees.h"
#include "ui/dialogs/frmOptions.h"
#include "ui/dialogs/frmProperties.h"
#include "ui/dialogs/frmEditText.h"
#include "ui/dialogs/frmOpen.h"
#include "ui/dialogs/frmPassword.h"
#include "ui/dialogs/frmProfileHealth.h"
#include "ui/dialogs/frmWhereToAct.h"
#include "ui/dialogs/frmRiskMap.h"
#include "ui/dialogs/frmStartup.h"
#include "ui/main/FindBar.h"
#include "ui/main/ProfileCommands.h"
#include "ui/dialogs/frmExit.h"
#include "ui/dialogs/InfoPanel.h"
#include "ui/dialogs/frmOverview.h"
#include "ui/dialogs/frmProgress.h"
#include "ui/main/RiskDetailsPanel.h"
#include "util/InputStringForm.h"
#include "util/PrintWindow.h"
#include "util/Colours.h"
#include "report/HtmlReport.h"
#include "report/ReportSelection.h"
#include "ui/dialogs/frmExport.h"
#include "ui/dialogs/frmImport.h"
#include "ui/dialogs/frmReport.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTextBrowser>

#include <QDir>
#include <QFontInfo>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QtTest>

#include <cmath>

using namespace qrv;

namespace {

// QRV_SCREENSHOT_MODE "dark" renders every window on a dark desktop palette into a folder of its
// own ("scale2" likewise, run with QT_SCALE_FACTOR=2), so each look can be compared.
QString Mode()
{
    // Empty when the variable is unset, which gives the default look and the top screenshot
    // folder.
    return qEnvironmentVariable("QRV_SCREENSHOT_MODE");
}

// With no mode the pictures go straight into QRV_SCREENSHOT_DIR, and with mode "dark" they go into
// that folder plus "/dark", so runs in different looks never overwrite each other's files.
QString Folder()
{
    const QString mode = Mode();
    return QStringLiteral(QRV_SCREENSHOT_DIR) + (mode.isEmpty() ? QString() : u'/' + mode);
}

// Only the roles listed here are set. The caption check reads its Window and WindowText colours
// back from a fresh copy, so its reference colours are exactly the ones initTestCase installs on
// the application.
QPalette DarkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 48));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::AlternateBase, QColor(55, 55, 58));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(60, 60, 64));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
    dark.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    return dark;
}

// On a dark desktop, a caption (label, check box, option button) that takes the desktop's light
// text colour must not sit on a fixed light colour of the window's design, and a caption in a
// colour of the design (a red warning, a blue note) on the desktop's own surface must still
// stand out. Captions in colours of their own on fixed colours (shadows, captions over pictures)
// are the design's and are left alone.
void CheckCaptionsReadable(QWidget* window, const QString& name)
{
    // The reference colours below come from DarkPalette, so the check runs only in the run where
    // initTestCase has installed that palette.
    if (Mode() != u"dark")
        return;
    const QColor desktopText = DarkPalette().color(QPalette::WindowText);
    const QColor desktopWindow = DarkPalette().color(QPalette::Window);
    // Every descendant, however deeply nested, is collected here, and the filters below keep only
    // visible captions.
    const QList<QWidget*> captions = window->findChildren<QWidget*>();
    for (QWidget* widget : captions) {
        // Widgets hidden inside the window, such as the pages of tabs not shown, are not in the
        // picture and are skipped.
        if (!widget->isVisibleTo(window))
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            // A label with no visible text has nothing to read. A label that fills its own
            // background is its own surface, so it is left out.
            if (label->text().trimmed().isEmpty() || label->autoFillBackground())
                continue;
        } else if (!qobject_cast<QCheckBox*>(widget) && !qobject_cast<QRadioButton*>(widget)) {
            continue;
        }
        // Check boxes and option buttons draw their caption in the window's text colour.
        const QPalette::ColorRole role = qobject_cast<QLabel*>(widget) ? widget->foregroundRole() : QPalette::WindowText;
        const QColor text = widget->palette().color(QPalette::Active, role);
        // The surface under it: the nearest ancestor that paints its own background.
        QWidget* surface = widget->parentWidget();
        // Walks up the parents until one paints its own background or the window is reached. The
        // window itself counts as the surface even when it does not fill its background.
        while (surface && surface != window && !surface->autoFillBackground())
            surface = surface->parentWidget();
        // This is a fallback for a parent chain that ends without meeting the window.
        if (!surface)
            surface = window;
        const QColor ground = surface->palette().color(QPalette::Active, surface->backgroundRole());
        // A caption is checked only when its text is the desktop's text colour or its ground is
        // the desktop's window colour. A pair of two design colours is skipped here.
        if (text != desktopText && ground != desktopWindow)
            continue;
        // The caption fails below a ratio of 3.0. The message names the window, the widget and its
        // class, both colours as #rrggbb, and the ratio to one decimal place. The first failure is
        // recorded for the running test and ends this helper.
        const double contrast = ContrastRatio(text, ground);
        QVERIFY2(contrast >= 3.0, qPrintable(QStringLiteral("%1: '%2' (%3) is %4 on %5, contrast %6")
                                                 .arg(name, widget->objectName(), QString::fromLatin1(widget->metaObject()->className()),
                                                      text.name(), ground.name())
                                                 .arg(contrast, 0, 'f', 1)));
    }
}

void Save(QWidget* widget, const QString& name)
{
    // Pending layout and paint events are handled first, so a tab just switched or text just typed
    // is drawn in the grab.
    QApplication::processEvents();
    // grab() renders the widget into a pixmap. A null pixmap means the window could not be
    // rendered.
    const QPixmap picture = widget->grab();
    QVERIFY(!picture.isNull());
    // The file is the given name plus .png inside Folder(), which initTestCase creates. A failed
    // write fails the test.
    QVERIFY(picture.save(Folder() + u'/' + name + QStringLiteral(".png")));
    // This runs after the file is written, so a contrast failure still leaves the picture on disk
    // to look at.
    CheckCaptionsReadable(widget, name);
}

} // namespace

// QtTest runs initTestCase first and then each slot in the order declared. Each slot builds its
// own windows and writes its own PNG names, so a failure in one does not stop the others.
class TestScreenshots : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void mainWindow();
    void smallWindows();
    void infoWindows();
    void startUpWindows();
    void sampleProfile();
    void analysisWindows();
    void riskMap();
    void trainingMode();
    void riskAndStaffDialogs();
    void reportAndBranchWindows();
};

namespace {

// The main window, its settings in a folder of their own, ready to open a copy of the Corporate
// sample profile.
struct CorporateSample {
    // Built in the constructor. Declared first, so it is destroyed after both temporary folders.
    MainWindowFixture fixture;
    // Receives any settings written while the test runs, through XDG_CONFIG_HOME.
    QTemporaryDir config;
    // Holds the copy of the sample, so the test opens and may save a copy rather than the file
    // under QRV_SAMPLES_DIR.
    QTemporaryDir folder;

    CorporateSample()
    {
        fixture.Build(false);
        // Points the settings location at this object's temporary folder for the rest of the
        // process, until another test sets it again.
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    }
    bool Open()
    {
        // QFile::copy refuses to overwrite an existing file, so Open succeeds once per object. A
        // failed copy short-circuits the opening and returns false.
        const QString path = folder.filePath(QStringLiteral("Corporate.qrv"));
        return QFile::copy(QStringLiteral(QRV_SAMPLES_DIR "/Corporate.qrv"), path) &&
               fixture.window->Profiles().OpenOrCreateProfile(path);
    }
};

} // namespace

void TestScreenshots::initTestCase()
{
    // mkpath creates any missing parent folders and also succeeds when the folder already exists.
    QVERIFY(QDir().mkpath(Folder()));
    // The palette is installed once for the whole run, before any window is built, so every window
    // the slots create takes the dark colours.
    if (Mode() == u"dark")
        QApplication::setPalette(DarkPalette());
    // Without fonts every glyph is a box and nothing else warns.
    RequireDesignFont();
}

void TestScreenshots::mainWindow()
{
    MainWindowFixture fixture;
    fixture.Build();
    AppContext& app = *fixture.app;
    Risk& root = app.profile.RootRisk();
    // These fields put readable text into the tree, the details panel and the costs tab. The
    // fixture's risks A, A1, A2, B and C are renamed, and A (a branch) and A1 (a leaf) get the
    // detail fields.
    root.Nature() = QStringLiteral("All year-2000 risks of the organisation");
    Employee& jane = app.profile.CreateEmployee(QStringLiteral("Jane Doe"));
    jane.Title = QStringLiteral("IT Manager");
    Risk* a = fixture.Find(QStringLiteral("A"));
    a->Name() = QStringLiteral("Suppliers");
    a->SetTolerableRisk(20);
    a->SetDueDate(QStringLiteral("01/03/1999"));
    a->RiskManagementNotes() = QStringLiteral("Letters sent to every supplier");
    a->SetManager(1, QStringLiteral("Jane Doe"));
    Risk* a1 = fixture.Find(QStringLiteral("A1"));
    a1->Name() = QStringLiteral("Power");
    a1->BudgetText() = QStringLiteral("Standby generator");
    a1->BudgetValue = 2500;
    a1->ActualValue = 1234.5;
    fixture.Find(QStringLiteral("A2"))->Name() = QStringLiteral("Water");
    fixture.Find(QStringLiteral("B"))->Name() = QStringLiteral("Payroll system");
    fixture.Find(QStringLiteral("C"))->Name() = QStringLiteral("Building controls");
    frmMain& window = *fixture.window;
    window.resize(1024, 720);
    // The employee was created after the window was built, so the manager lists are refilled
    // before the window is shown.
    window.Panel().PopulateEmployeesDropdown();
    window.ShowNewProfile();
    window.Tree()->expandAll();

    auto* analysis = fixture.Child<QTabWidget>(QStringLiteral("tabSubrisks"));
    auto* details = fixture.Child<QTabWidget>(QStringLiteral("tabRiskDetails"));
    const QStringList tabs = {QStringLiteral("subrisks"), QStringLiteral("weight"), QStringLiteral("contributory"),
                              QStringLiteral("risk-value"), QStringLiteral("cost")};
    // Tab index i is saved under tabs[i], so the list must follow the tab order: index 0 becomes
    // main-parent-subrisks and index 4 becomes main-parent-cost.
    for (int i = 0; i < tabs.size(); ++i) {
        analysis->setCurrentIndex(i);
        Save(&window, QStringLiteral("main-parent-") + tabs[i]);
    }
    // Back to the first analysis tab, then the second details tab, which the picture names costs.
    analysis->setCurrentIndex(0);
    details->setCurrentIndex(1);
    Save(&window, QStringLiteral("main-parent-costs"));

    // Clicking a tree node by its shown text selects it, so the next pictures show the branch and
    // then the leaf.
    fixture.Click(QStringLiteral("Suppliers"));
    details->setCurrentIndex(0);
    Save(&window, QStringLiteral("main-branch-details"));
    fixture.Click(QStringLiteral("Power"));
    Save(&window, QStringLiteral("main-leaf-details"));
    details->setCurrentIndex(1);
    Save(&window, QStringLiteral("main-leaf-costs"));

    // Edit > Find Risk, at the window's first size and at its narrowest.
    details->setCurrentIndex(0);
    window.Finder().Open();
    // Types into whichever widget has the focus after Open, which is meant to be the find bar's
    // box.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("wat"));
    Save(&window, QStringLiteral("main-find-bar"));
    // minimumSize() is the smallest size the layout allows, so this picture shows the find bar at
    // its most squeezed.
    window.resize(window.minimumSize());
    Save(&window, QStringLiteral("main-find-bar-narrow"));
}

void TestScreenshots::smallWindows()
{
    ScriptedPrompts prompts;
    // The text box whose contents the edit window is opened on.
    QPlainTextEdit box;
    box.setPlainText(QStringLiteral("Replace the payroll system before the deadline.\nSupplier upgrade ordered."));
    frmEditText editText(&box, QStringLiteral("Edit Risk Management Notes"));
    editText.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editText));
    Save(&editText, QStringLiteral("edit-text"));

    InputStringForm prompt(QStringLiteral("Please enter the new weight"), QStringLiteral("3"), prompts);
    prompt.show();
    QVERIFY(QTest::qWaitForWindowExposed(&prompt));
    Save(&prompt, QStringLiteral("input-string"));

    frmProgress progress;
    // A fixed clock makes any date the windows show the same on every run.
    FixedClock clock(QDate(1999, 6, 1));
    AppContext app(prompts, clock);
    FillInfoPanel(&progress, app);
    progress.Initialise(QStringLiteral("Loading Risk Data..."), QStringLiteral("Updating Risk Profiles..."));
    progress.SetBar(0, 45, 100);
    progress.SetBar(1, 10, 100);
    progress.show();
    QVERIFY(QTest::qWaitForWindowExposed(&progress));
    Save(&progress, QStringLiteral("please-wait"));
}

void TestScreenshots::infoWindows()
{
    ScriptedPrompts prompts;
    FixedClock clock(QDate(1999, 6, 1));
    AppContext app(prompts, clock);
    // Settings written by these windows go to a temporary folder that is removed when this test
    // ends.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());

    frmAbout about(app);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    Save(&about, QStringLiteral("about"));

    frmOverview overview(app);
    overview.Initialise(true);
    overview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&overview));
    // Screens 1 to 4 of the same window are saved in turn as overview-1 to overview-4.
    for (int screen = 1; screen <= 4; ++screen) {
        overview.ShowScreen(screen);
        Save(&overview, QStringLiteral("overview-%1").arg(screen));
    }

    frmExit exitWindow(app);
    exitWindow.Initialise();
    exitWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&exitWindow));
    Save(&exitWindow, QStringLiteral("exit"));
}

void TestScreenshots::startUpWindows()
{
    MainWindowFixture fixture;
    fixture.Build();
    AppContext& app = *fixture.app;
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // A fixed program folder makes the paths in the recent-files list the same in every picture,
    // whatever machine runs the test.
    app.paths.AppPath = app.paths.DataPath = QStringLiteral("/opt/quorvane");
    app.settings.RecentFilesList.SetStartupDirectory(app.paths.DataPath);
    // Three profiles inside the profiles folder and one outside it, so the list shows both kinds
    // of path.
    for (const QString& name : {QStringLiteral("Corporate"), QStringLiteral("Suppliers"), QStringLiteral("Healthcare")})
        app.settings.RecentFilesList.AddFile(app.paths.ProfilesFolder() + u'/' + name + QStringLiteral(".qrv"));
    app.settings.RecentFilesList.AddFile(QStringLiteral("/home/jo/Profiles/Head Office.qrv"));

    // Built with an empty set of commands, because only its look is wanted.
    frmOpen open(app, OpenWindowCommands{});
    open.Initialise(true);
    open.show();
    QVERIFY(QTest::qWaitForWindowExposed(&open));
    Save(&open, QStringLiteral("select-risk-profile"));

    frmStartup logOn(app);
    logOn.Initialise();
    logOn.show();
    QVERIFY(QTest::qWaitForWindowExposed(&logOn));
    Save(&logOn, QStringLiteral("log-on"));

    frmPassword password(app);
    password.Initialise(true);
    password.show();
    QVERIFY(QTest::qWaitForWindowExposed(&password));
    Save(&password, QStringLiteral("set-password-first-time"));
}

void TestScreenshots::sampleProfile()
{
    CorporateSample sample;
    MainWindowFixture& fixture = sample.fixture;
    frmMain& window = *fixture.window;
    window.resize(1100, 760);
    QVERIFY(sample.Open());
    Risk& root = fixture.app->profile.RootRisk();
    // The front() call below needs at least one subrisk. This check fails the test first if the
    // sample has none.
    QVERIFY(root.HasSubrisks());
    Risk* branch = root.Subrisks().front().get();
    window.ShowChildren(&root);
    // Only the first branch is expanded, so the tree shows the root's children with one branch
    // opened.
    window.Tree()->expand(window.Model().IndexOf(branch));
    window.SelectRiskNode(branch, true);
    // The third analysis tab, the one mainWindow saves as main-parent-contributory.
    fixture.Child<QTabWidget>(QStringLiteral("tabSubrisks"))->setCurrentIndex(2);
    Save(&window, QStringLiteral("main-window-sample"));
}

void TestScreenshots::trainingMode()
{
    CorporateSample sample;
    MainWindowFixture& fixture = sample.fixture;
    frmMain& window = *fixture.window;
    fixture.app->settings.TrainingAtStartup = false;
    QVERIFY(sample.Open());
    // Turning training mode on makes the training window, and the next lines require that it
    // exists.
    window.Help().SetTrainingMode(true);
    frmTraining* training = window.Help().TrainingWindow();
    QVERIFY(training);
    Risk& root = fixture.app->profile.RootRisk();
    window.ShowChildren(&root);
    window.SelectRiskNode(root.Subrisks().front().get(), true);
    window.Help().ShowHelpTopic(QStringLiteral("RiskHeirarchy"));
    // However small the screen (the offscreen one at twice the scale is 400 x 300), the button
    // that leaves training mode shows its whole caption.
    const auto* exitButton = training->findChild<QPushButton*>(QStringLiteral("cmdExitTrainingMode"));
    QVERIFY(exitButton);
    // On failure, the message gives the button's actual width and the width its caption needs.
    QVERIFY2(exitButton->width() >= exitButton->sizeHint().width(),
             qPrintable(QStringLiteral("%1 < %2").arg(exitButton->width()).arg(exitButton->sizeHint().width())));

    // The two windows as training mode places them on a 1280 x 800 desktop (the offscreen
    // screen is smaller), drawn side by side into one picture.
    const QSize desktop(1280, 800);
    // The training window takes 1280 / 3.5 = 365.7, rounded to 366 pixels. The main window gets
    // the other 914.
    const int trainingWidth = int(std::lround(desktop.width() / 3.5));
    training->resize(trainingWidth, desktop.height());
    window.resize(desktop.width() - trainingWidth, desktop.height());
    QApplication::processEvents();
    // The image is sized in physical pixels (2560 x 1600 at a scale of 2) and told that ratio, so
    // the painter below works in the desktop's 1280 x 800 units.
    QImage picture(desktop * training->devicePixelRatioF(), QImage::Format_RGB32);
    picture.setDevicePixelRatio(training->devicePixelRatioF());
    // Any area that neither window covers stays dark grey.
    picture.fill(Qt::darkGray);
    {
        // The painter lives in its own block, so it has finished drawing before the image is
        // saved.
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, training->grab());
        // The main window starts where the training window ends.
        painter.drawPixmap(trainingWidth, 0, window.grab());
    }
    // Written directly rather than through Save(), so no caption check runs on this combined
    // picture.
    QVERIFY(picture.save(Folder() + QStringLiteral("/training-mode.png")));
}

void TestScreenshots::analysisWindows()
{
    CorporateSample sample;
    MainWindowFixture& fixture = sample.fixture;
    frmMain& window = *fixture.window;
    QVERIFY(sample.Open());
    // Both analysis windows get this callback. It hands a risk to the main window's
    // SelectRiskNode.
    auto select = [&window](Risk* risk) { window.SelectRiskNode(risk, true); };

    frmWhereToAct whereToAct(*fixture.app, select, &window);
    whereToAct.show();
    QVERIFY(QTest::qWaitForWindowExposed(&whereToAct));
    Save(&whereToAct, QStringLiteral("where-to-act"));

    frmProfileHealth health(*fixture.app, select, &window);
    health.show();
    QVERIFY(QTest::qWaitForWindowExposed(&health));
    Save(&health, QStringLiteral("profile-health"));
}

void TestScreenshots::riskMap()
{
    // The README's picture: the whole Corporate sample as a map.
    CorporateSample sample;
    MainWindowFixture& fixture = sample.fixture;
    frmMain& window = *fixture.window;
    QVERIFY(sample.Open());
    // The map is opened with the root selected.
    window.SelectRiskNode(&fixture.app->profile.RootRisk(), true);
    window.Action("mnuRiskMap")->trigger();
    // The menu action makes the map as a child of the main window, found here by its object name.
    // The test fails if none was made.
    auto* map = window.findChild<frmRiskMap*>(QStringLiteral("frmRiskMap"));
    QVERIFY(map);
    map->resize(960, 680);
    QVERIFY(QTest::qWaitForWindowExposed(map));
    Save(map, QStringLiteral("risk-map"));
    map->close();
}

void TestScreenshots::riskAndStaffDialogs()
{
    MainWindowFixture fixture;
    fixture.Build();
    AppContext& app = *fixture.app;
    Employee& jane = app.profile.CreateEmployee(QStringLiteral("Jane Doe"));
    jane.Title = QStringLiteral("IT Manager");
    jane.Telephone = QStringLiteral("x4410");
    jane.Department = QStringLiteral("Information Technology");
    jane.Notes = QStringLiteral("Leads the year-2000 project\r\nBack in March");
    // A second employee, so the staff list has more than one row.
    app.profile.CreateEmployee(QStringLiteral("Bob Smith")).Title = QStringLiteral("Facilities");
    Risk* power = fixture.Find(QStringLiteral("A1"));
    power->Name() = QStringLiteral("Standby power");
    power->Nature() = QStringLiteral("The generator's control unit reads the date");
    power->SetTolerableRisk(20);
    power->SetDueDate(QStringLiteral("01/03/1999"));
    power->RiskManagementNotes() = QStringLiteral("Supplier asked for a statement of compliance");
    power->BudgetText() = QStringLiteral("Replacement control unit");
    power->BudgetValue = 2500;
    power->ActualValue = 1234.5;
    power->SetManager(1, QStringLiteral("Jane Doe"));
    power->References() = {{QStringLiteral("/home/jane/Y2K/Generator manual.pdf"), false},
                         {QStringLiteral("http://www.example.com/generators/y2k"), true}};
    fixture.Click(QStringLiteral("Standby power"));

    // Opens the risk editor with app.EditedRisk set first, because the dialog reads it when it is
    // built. Each page listed is saved as the name plus its number, for example
    // frmEditRisk-edit-page0. A null risk gives the form the third call names add. EditedRisk is
    // cleared afterwards so later dialogs do not see it.
    auto edit = [&](Risk* risk, bool references, const QString& name, const std::vector<int>& pages) {
        app.EditedRisk = risk;
        frmEditRisk dialog(app, EditRiskActions{});
        dialog.Initialise(references);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (int page : pages) {
            dialog.ShowPage(page);
            Save(&dialog, name + QString::number(page));
        }
        dialog.close();
        app.EditedRisk = nullptr;
    };
    edit(power, false, QStringLiteral("frmEditRisk-edit-page"), {0, 1, 2, 3});
    // A risk with subrisks is saved on pages 0 and 1 only.
    edit(fixture.Find(QStringLiteral("A")), false, QStringLiteral("frmEditRisk-with-subrisks-page"), {0, 1});
    edit(nullptr, false, QStringLiteral("frmEditRisk-add-page"), {0, 1, 2, 3});

    {
        // Each dialog lives in its own block, so it is destroyed before the next one is built.
        frmEmployees staff(app, {});
        staff.Initialise();
        staff.show();
        QVERIFY(QTest::qWaitForWindowExposed(&staff));
        Save(&staff, QStringLiteral("frmEmployees"));
        frmEditEmployee employee(app, staff);
        employee.Initialise(false);
        employee.show();
        QVERIFY(QTest::qWaitForWindowExposed(&employee));
        Save(&employee, QStringLiteral("frmEditEmployee"));
    }
    {
        frmOptions options(app, {});
        options.FillOptionsDialog();
        options.SetInfo(QStringLiteral("WebBrowser"));
        options.show();
        QVERIFY(QTest::qWaitForWindowExposed(&options));
        Save(&options, QStringLiteral("frmOptions"));
        // The autosave spinner with the keyboard's focus.
        QApplication::setActiveWindow(&options);
        auto* autosave = options.findChild<QWidget*>(QStringLiteral("chkAutosave"));
        autosave->setFocus();
        // Tab moves the focus from the check box to the next control in the tab order, which the
        // comment above names as the autosave spinner.
        QTest::keyClick(autosave, Qt::Key_Tab);
        Save(&options, QStringLiteral("frmOptions-spinner-focus"));
    }
    {
        frmProperties summary(app);
        summary.Initialise(*power);
        summary.show();
        QVERIFY(QTest::qWaitForWindowExposed(&summary));
        Save(&summary, QStringLiteral("frmProperties"));
        // The printed page, as a PDF file beside the pictures.
        QVERIFY(PrintWidgetToPdf(summary, Folder() + QStringLiteral("/frmProperties-printed.pdf")).isEmpty());
    }
}

void TestScreenshots::reportAndBranchWindows()
{
    MainWindowFixture fixture;
    fixture.Build();
    AppContext& app = *fixture.app;
    // Fixed paths make the folders shown in the report windows the same on every run.
    app.paths.AppPath = app.paths.DataPath = QStringLiteral("/opt/quorvane");
    app.profile.CreateEmployee(QStringLiteral("Jane Doe"));
    // Branch A is selected before the report window is built.
    fixture.window->SelectRiskNode(fixture.Find(QStringLiteral("A")), true);

    frmReport report(app);
    report.Initialise();
    report.show();
    QVERIFY(QTest::qWaitForWindowExposed(&report));
    Save(&report, QStringLiteral("report"));
    // Its help box showing a topic, as the mouse over "Include" brings it.
    ShowReportHelp(report.findChild<QWidget*>(QStringLiteral("txtInfo")), QStringLiteral("Include"));
    Save(&report, QStringLiteral("report-help-box"));
    report.findChild<QRadioButton*>(QStringLiteral("optCriteria(1)"))->click();
    auto* comparison = report.findChild<QComboBox*>(QStringLiteral("cboComparison"));
    // setCurrentIndex does not emit activated, which Qt emits only for a user's choice, so the
    // signal is sent by hand to run the window's reaction to the change.
    comparison->setCurrentIndex(6);
    emit comparison->activated(6);
    report.findChild<QComboBox*>(QStringLiteral("cboManager(1)"))->setCurrentIndex(1);
    Save(&report, QStringLiteral("report-criteria"));
    comparison->setCurrentIndex(4);
    emit comparison->activated(4);
    Save(&report, QStringLiteral("report-due-date"));

    // Two recent import files, for the import window's list.
    app.RecentImportList = {QStringLiteral("/home/jo/Profiles/Suppliers branch.qrv"),
                            QStringLiteral("/opt/quorvane/Risk Profiles/export.qrv")};
    frmImport import(app, QStringLiteral("/opt/quorvane/Risk Profiles/export.qrv"));
    import.Initialise();
    import.show();
    QVERIFY(QTest::qWaitForWindowExposed(&import));
    Save(&import, QStringLiteral("import"));

    frmExport exportWindow(app, QStringLiteral("/opt/quorvane/Risk Profiles/export.qrv"));
    exportWindow.Initialise();
    exportWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&exportWindow));
    Save(&exportWindow, QStringLiteral("export"));

    // The page as Qt's own HTML viewer draws it (the browser test saves Chromium's picture). Qt
    // does not know the semicolon-less "&nbsp " that browsers read as a blank.
    MarkRisksInScope(app.profile.RootRisk(), -1, 0);
    HtmlReportOptions options;
    options.Title = QStringLiteral("Risk 'Entity Risks'");
    options.CurrencySymbol = QStringLiteral("£");
    // The report's time comes from the fixed clock, so the page reads the same on every run.
    options.GeneratedAt = QDateTime(app.clock.Today(), QTime(9, 30, 0));
    QTextBrowser page;
    page.setHtml(MakeHtmlReport(app.profile.RootRisk(), QStringLiteral("/opt/quorvane/Reports/19990601.html"), options)
                     .replace(QStringLiteral("&nbsp "), QStringLiteral("&nbsp; ")));
    page.resize(1000, 900);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    Save(&page, QStringLiteral("report-page"));
}

QTEST_MAIN(TestScreenshots)
#include "TestScreenshots.moc"
