// Every window's access keys ("&" in the captions of its visible controls) are its own: a key
// used twice only moves the focus between the two controls instead of doing what it says. Every
// control a user can reach has a name a screen reader speaks, and Tab reaches every one of them.
#include "FontGuard.h"
#include "MainWindowFixture.h"
#include "help/ContextHelp.h"
#include "help/frmTraining.h"
#include "ui/dialogs/frmAbout.h"
#include "ui/dialogs/frmEditRisk.h"
#include "ui/dialogs/frmEditText.h"
#include "ui/dialogs/frmEmployees.h"
#include "ui/dialogs/frmExit.h"
#include "ui/dialogs/frmExport.h"
#include "ui/dialogs/frmImport.h"
#include "ui/dialogs/frmOpen.h"
#include "ui/dialogs/frmOptions.h"
#include "ui/dialogs/frmOverview.h"
#include "ui/dialogs/frmPassword.h"
#include "ui/dialogs/frmProfileHealth.h"
#include "ui/dialogs/frmProgress.h"
#include "ui/dialogs/frmProperties.h"
#include "ui/dialogs/frmReport.h"
#include "ui/dialogs/frmStartup.h"
#include "ui/dialogs/frmWhereToAct.h"
#include "ui/main/FindBar.h"
#include "ui/main/ProfileCommands.h"
#include "util/InputStringForm.h"
#include "util/Accessibility.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

using namespace qrv;

namespace {

// The access key of a caption: the character after a single "&" ("&&" is an ampersand).
QChar AccessKey(const QString& caption)
{
    // The loop stops one short of the end because a trailing "&" has nothing after it to mark.
    // Tracing "Fish && &chips": at i=5 the next character is "&", so i moves to 6 and the loop
    // moves it to 7; at i=8 the "&" is followed by "c", giving 'C'.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        // Upper-cased so that "&cost" and "&Cost" count as the same key.
        return caption[i + 1].toUpper();
    }
    // A null QChar means no key: a caption without a single "&", or one ending in "&".
    return {};
}

// Fails when two captions of the list share an access key.
void ExpectOwnKeys(const QString& where, const QStringList& captions)
{
    // Maps each key to the first caption that used it, so a clash can name both captions.
    QMap<QChar, QString> seen;
    for (const QString& caption : captions) {
        const QChar key = AccessKey(caption);
        // Captions without a key are skipped, so any number of them pass.
        if (key.isNull())
            continue;
        // QVERIFY2 records the failure and returns from this function, so only the first clash in
        // a list is reported.
        QVERIFY2(!seen.contains(key), qPrintable(where + QStringLiteral(": \"") + seen.value(key) +
                                                 QStringLiteral("\" and \"") + caption +
                                                 QStringLiteral("\" share the key ") + key));
        seen.insert(key, caption);
    }
}

// The captions that give `window` its access keys as it stands: buttons, check boxes, option
// buttons, labels with a buddy, frames, tabs and the menu bar's menus of its visible controls.
QStringList AccessKeyCaptions(QWidget* window)
{
    QStringList captions;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Children that are windows of their own, such as menus, belong to another window and are
        // left out. isVisibleTo counts controls that would be shown, even while the window itself
        // is hidden.
        if (widget->window() != window || !widget->isVisibleTo(window))
            continue;
        // Check boxes and option buttons are QAbstractButtons, so they are taken here. A label
        // counts only with a buddy; frames and tabs count whether or not they carry a key.
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            captions << button->text();
        else if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy())
            captions << label->text();
        else if (auto* frame = qobject_cast<QGroupBox*>(widget))
            captions << frame->title();
        else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                captions << tabs->tabText(i);
        } else if (auto* menus = qobject_cast<QMenuBar*>(widget)) {
            // Only the menu bar's top-level titles are taken; the items inside each menu are
            // checked as separate lists by the main window test.
            for (QAction* action : menus->actions())
                captions << action->text();
        }
    }
    // Captions come in findChildren order, which the self-test below relies on.
    return captions;
}

// The controls of `window` that Tab must reach: shown, enabled, taking the focus by Tab. A set
// of option buttons is one stop (any one of them); the arrows move between them.
struct TabStopSets {
    // Every control in stops must be reached by Tab; for each list in optionSets, reaching any one
    // member is enough.
    QList<QWidget*> stops;
    QList<QList<QWidget*>> optionSets;
};

TabStopSets TabStops(QWidget* window)
{
    TabStopSets found;
    // Maps the object that binds a set of option buttons to that set's index in optionSets.
    QHash<QObject*, int> setOf;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // A control with a focus proxy passes its focus on, so only the proxy can count as a stop.
        if (widget->window() != window || !widget->isVisibleTo(window) || !widget->isEnabled() ||
            (widget->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || widget->focusProxy())
            continue;
        const QWidget* parent = widget->parentWidget();
        // The inner editors of spin boxes, combo boxes and item views are parts of their owner,
        // which is checked as a stop itself.
        if (qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent) ||
            qobject_cast<const QAbstractItemView*>(parent))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // An exclusive button group binds its buttons first; otherwise auto-exclusive buttons
            // (option buttons by default) are bound by their parent. Other buttons, such as check
            // boxes, get nullptr and become plain stops. For example, three option buttons in one
            // frame make one set of three.
            QObject* set = button->group() && button->group()->exclusive() ? static_cast<QObject*>(button->group())
                           : button->autoExclusive()                       ? button->parentWidget()
                                                                           : nullptr;
            if (set) {
                // The first button of a set creates its list and records where that list sits.
                if (!setOf.contains(set)) {
                    setOf.insert(set, int(found.optionSets.size()));
                    found.optionSets.append(QList<QWidget*>());
                }
                found.optionSets[setOf.value(set)] << widget;
                continue;
            }
        }
        found.stops << widget;
    }
    return found;
}

QString Describe(const QWidget* widget)
{
    // Used in messages, as the class name, a space, then the object name.
    return QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName();
}

// Every stop has a name to speak; Tab, pressed over and over from the first stop, reaches all.
void ExpectNamedAndReachable(QWidget* window, const QString& name)
{
    const TabStopSets found = TabStops(window);
    QList<QWidget*> all = found.stops;
    for (const QList<QWidget*>& set : found.optionSets)
        all << set;
    // Each option button needs a name too, not just one button per set.
    for (QWidget* stop : all) {
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(stop);
        QVERIFY2(spoken && !spoken->text(QAccessible::Name).trimmed().isEmpty(),
                 qPrintable(name + QStringLiteral(": no name for ") + Describe(stop)));
        // A list is named by its label, not by the entry chosen in it.
        if (auto* list = qobject_cast<QComboBox*>(stop); list && !list->currentText().isEmpty())
            QVERIFY2(spoken->text(QAccessible::Name) != list->currentText(),
                     qPrintable(name + QStringLiteral(": named by its entry: ") + Describe(stop)));
    }
    // A window with no stops has nothing to tab through.
    if (all.isEmpty())
        return;
    // Key presses move the focus only in an active window, so the window is activated first.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    all.first()->setFocus(Qt::TabFocusReason);
    QSet<QWidget*> reached;
    // Twice the number of stops plus eight presses is enough to go round the chain twice; with 5
    // stops that makes 18 presses.
    for (int i = 0; i < 2 * all.size() + 8; ++i) {
        // A focus that leaves the window, or is lost, fails at once and names where it went.
        QWidget* focus = window->focusWidget(); // the window's own, active or not
        QVERIFY2(focus && focus->window() == window, qPrintable(name + QStringLiteral(": Tab %1 left the window for ").arg(i) +
                                                                   (focus ? Describe(focus) : QStringLiteral("nothing"))));
        reached.insert(focus);
        // The Tab key is sent to whichever control holds the focus, as a user's key press would
        // be.
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    // Plain stops must each be reached; for option sets, any one member is enough.
    for (QWidget* stop : found.stops)
        QVERIFY2(reached.contains(stop), qPrintable(name + QStringLiteral(": Tab never reaches ") + Describe(stop)));
    for (const QList<QWidget*>& set : found.optionSets) {
        const bool one = std::any_of(set.begin(), set.end(), [&](QWidget* each) { return reached.contains(each); });
        QVERIFY2(one, qPrintable(name + QStringLiteral(": Tab never reaches ") + Describe(set.first())));
    }
}

void ExpectOwnKeys(QWidget* window, const QString& name)
{
    // The Tab walk needs a shown window that can become active; the caption scan alone would work
    // while it is hidden.
    if (!window->isVisible()) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    // Lets pending show and layout events run before the captions and names are read.
    QApplication::processEvents();
    // Shown again after a change of page or mode: the names follow the labels now shown.
    NameControlsAfterLabels(window);
    const QStringList captions = AccessKeyCaptions(window);
    // Every window tested here must offer at least one caption, so an empty scan (e.g. the wrong
    // window) fails.
    QVERIFY2(!captions.isEmpty(), qPrintable(name));
    ExpectOwnKeys(name, captions);
    ExpectNamedAndReachable(window, name);
}

} // namespace

class TestAccessKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        RequireDesignFont();
        // XDG_CONFIG_HOME is pointed at the temporary folder, so configuration read or written
        // during the tests lands there.
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
        NameControlsOfEveryWindow();
    }
    void theFinderSeesARepeatedKey();
    void mainWindowAndItsMenus();
    void editRiskOnEveryPage_data();
    void editRiskOnEveryPage();
    void otherDialogs();
    void startUpAndInformationWindows();
    void reportAndBranchWindows();
    void trainingWindow();
    void namingRules_data();
    void namingRules();

private:
    // Lives as long as the test object, so the folder outlives every test function.
    QTemporaryDir config_;
};

// Checks the helpers themselves: the hidden button and the label without a buddy give no caption,
// the frame counts without a key, and the nested check box's key is 'C', the same as "&Cost".
void TestAccessKeys::theFinderSeesARepeatedKey()
{
    QWidget window;
    auto* first = new QPushButton(QStringLiteral("&Cost"), &window);
    auto* frame = new QGroupBox(QStringLiteral("Frame"), &window);
    auto* nested = new QCheckBox(QStringLiteral("Fish && &chips"), frame);
    auto* hidden = new QPushButton(QStringLiteral("&Hidden"), &window);
    hidden->hide();
    auto* label = new QLabel(QStringLiteral("&Label"), &window);
    label->setBuddy(first);
    new QLabel(QStringLiteral("Plain &text"), &window); // no buddy: no key
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(AccessKey(nested->text()), QChar(u'C'));
    QCOMPARE(AccessKeyCaptions(&window),
             (QStringList{QStringLiteral("&Cost"), QStringLiteral("Frame"), QStringLiteral("Fish && &chips"),
                          QStringLiteral("&Label")}));
}

void TestAccessKeys::mainWindowAndItsMenus()
{
    MainWindowFixture fixture;
    fixture.Build();
    frmMain& window = *fixture.window;
    // With A1 chosen, the details tabs show a risk's controls, and each of the two tabs is checked
    // with its own page showing.
    fixture.Click(QStringLiteral("A1"));
    window.Finder().Open(); // the find bar's keys too
    for (int tab = 0; tab < 2; ++tab) {
        fixture.Child<QTabWidget>(QStringLiteral("tabRiskDetails"))->setCurrentIndex(tab);
        ExpectOwnKeys(&window, QStringLiteral("main window"));
    }
    // Each menu and popup menu is a window of its own while it is open.
    const QList<QMenu*> menus = window.findChildren<QMenu*>();
    // At least five menus must be found, so the loop below cannot pass by seeing none.
    QVERIFY(menus.size() >= 5);
    for (QMenu* menu : menus) {
        QStringList captions;
        for (QAction* action : menu->actions())
            captions << action->text();
        // Menus are checked as caption lists only; they are never shown, so no Tab walk is run for
        // them.
        ExpectOwnKeys(QStringLiteral("menu ") + menu->title() + menu->objectName(), captions);
    }
}

void TestAccessKeys::editRiskOnEveryPage_data()
{
    // The rows cover a leaf, a branch and a new subrisk, which may show different controls.
    QTest::addColumn<QString>("risk"); // empty: adding a subrisk
    QTest::newRow("leaf") << QStringLiteral("A1");
    QTest::newRow("branch") << QStringLiteral("A");
    QTest::newRow("adding") << QString();
}

void TestAccessKeys::editRiskOnEveryPage()
{
    QFETCH(QString, risk);
    MainWindowFixture fixture;
    fixture.Build();
    AppContext& app = *fixture.app;
    // EditedRisk is set only for Initialise and reset to nullptr right after it.
    app.EditedRisk = risk.isEmpty() ? nullptr : fixture.Find(risk);
    frmEditRisk dialog(app, EditRiskActions{});
    dialog.Initialise(false);
    app.EditedRisk = nullptr;
    // Each of the four pages, 0 to 3, is shown and checked in turn.
    for (int page = 0; page < 4; ++page) {
        dialog.ShowPage(page);
        ExpectOwnKeys(&dialog, QStringLiteral("Edit Risk page ") + QString::number(page));
        // Stops at the first page that fails, so one fault is not reported once per page.
        if (QTest::currentTestFailed())
            return;
    }
}

void TestAccessKeys::otherDialogs()
{
    MainWindowFixture fixture;
    fixture.Build();
    AppContext& app = *fixture.app;
    // An employee is added so the staff list has an entry.
    app.profile.CreateEmployee(QStringLiteral("Jane Doe"));
    fixture.Click(QStringLiteral("A1"));

    frmEmployees staff(app, {});
    staff.Initialise();
    ExpectOwnKeys(&staff, QStringLiteral("Staff File"));
    frmEditEmployee employee(app, staff);
    employee.Initialise(false);
    ExpectOwnKeys(&employee, QStringLiteral("Edit Employee"));

    app.settings.AutosaveMinutes = 5;
    frmOptions options(app, {});
    options.FillOptionsDialog();
    ExpectOwnKeys(&options, QStringLiteral("Options"));

    frmProperties summary(app);
    summary.Initialise(*fixture.Find(QStringLiteral("A1")));
    ExpectOwnKeys(&summary, QStringLiteral("Summary"));
    // A box alone in its frame is named by the frame's title; boxes that share a frame are not.
    NameControlsAfterLabels(&summary);
    const std::pair<const char*, const char*> alone[] = {
        {"txtName", "Path"}, {"txtNature", "Definition"}, {"txtNotes", "Risk Management Notes"}};
    // Each of these three boxes sits alone in its frame, so it takes that frame's title as its
    // name.
    for (const auto& [box, title] : alone)
        QCOMPARE(summary.findChild<QWidget*>(QString::fromLatin1(box))->accessibleName(), QString::fromLatin1(title));
    NameControlsAfterLabels(&options);
    // Every child of the General frame must have a name other than the frame's title, since that
    // frame holds more than one box.
    for (QWidget* each : options.findChildren<QGroupBox*>(QStringLiteral("frameGeneral")).value(0)->findChildren<QWidget*>())
        QVERIFY2(each->accessibleName() != QStringLiteral("General"), qPrintable(each->objectName()));

    QPlainTextEdit box;
    frmEditText editText(&box, QStringLiteral("Edit Risk Management Notes"));
    ExpectOwnKeys(&editText, QStringLiteral("Edit Text"));
    InputStringForm prompt(QStringLiteral("Please enter the new weight"), QStringLiteral("3"), fixture.prompts);
    ExpectOwnKeys(&prompt, QStringLiteral("Input"));

    // The selection callback does nothing; only the window's layout is checked.
    auto select = [](Risk*) {};
    frmWhereToAct whereToAct(app, select, fixture.window.get());
    ExpectOwnKeys(&whereToAct, QStringLiteral("Where to Act"));
    frmProfileHealth health(app, select, fixture.window.get());
    ExpectOwnKeys(&health, QStringLiteral("Profile Health"));
}

void TestAccessKeys::startUpAndInformationWindows()
{
    MainWindowFixture fixture;
    fixture.Build();
    AppContext& app = *fixture.app;
    // A new dialog is built for each mode, so neither check sees the other's state.
    for (bool startup : {true, false}) {
        frmOpen open(app, OpenWindowCommands{});
        open.Initialise(startup);
        ExpectOwnKeys(&open, QStringLiteral("Select Risk Profile"));
    }
    frmStartup logOn(app);
    logOn.Initialise();
    ExpectOwnKeys(&logOn, QStringLiteral("Log On"));
    for (bool firstTime : {true, false}) {
        frmPassword password(app);
        password.Initialise(firstTime);
        ExpectOwnKeys(&password, QStringLiteral("Password"));
    }
    frmAbout about(app);
    ExpectOwnKeys(&about, QStringLiteral("About"));
    frmOverview overview(app);
    overview.Initialise(true);
    // Screens 1 to 4 are each shown and checked.
    for (int screen = 1; screen <= 4; ++screen) {
        overview.ShowScreen(screen);
        ExpectOwnKeys(&overview, QStringLiteral("Overview screen ") + QString::number(screen));
        // A headline's shadow copy is not spoken a second time.
        QHash<QString, int> spoken;
        // Counts each visible, non-empty label by its spoken name; labels marked invisible to
        // accessibility are not counted. Two labels with the same text that are both spoken give a
        // count of 2 and fail.
        for (QLabel* label : overview.findChildren<QLabel*>()) {
            QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(label);
            if (label->isVisibleTo(&overview) && !label->text().isEmpty() && !heard->state().invisible)
                ++spoken[heard->text(QAccessible::Name)];
        }
        for (auto it = spoken.cbegin(); it != spoken.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(QStringLiteral("spoken %1 times: ").arg(it.value()) + it.key()));
    }
    frmExit exitWindow(app);
    exitWindow.Initialise();
    ExpectOwnKeys(&exitWindow, QStringLiteral("Exit"));
}

void TestAccessKeys::reportAndBranchWindows()
{
    MainWindowFixture fixture;
    fixture.Build();
    AppContext& app = *fixture.app;
    fixture.window->SelectRiskNode(fixture.Find(QStringLiteral("A")), true);
    frmReport report(app);
    report.Initialise();
    ExpectOwnKeys(&report, QStringLiteral("Report"));
    // The second criteria option shows more controls, so the window is checked again in that mode.
    report.findChild<QRadioButton*>(QStringLiteral("optCriteria(1)"))->click();
    ExpectOwnKeys(&report, QStringLiteral("Report with criteria"));
    const QString path = fixture.folder.filePath(QStringLiteral("export.qrv"));
    frmImport import(app, path);
    import.Initialise();
    ExpectOwnKeys(&import, QStringLiteral("Import"));
    frmExport exportWindow(app, path);
    exportWindow.Initialise();
    ExpectOwnKeys(&exportWindow, QStringLiteral("Export"));
}

void TestAccessKeys::trainingWindow()
{
    MainWindowFixture fixture;
    fixture.Build();
    fixture.app->settings.TrainingAtStartup = false;
    // Training mode opens the training window and changes the main window, so both are checked
    // before the mode is switched off.
    fixture.window->Help().SetTrainingMode(true);
    frmTraining* training = fixture.window->Help().TrainingWindow();
    QVERIFY(training);
    ExpectOwnKeys(training, QStringLiteral("Training"));
    ExpectOwnKeys(fixture.window.get(), QStringLiteral("main window in training mode"));
    fixture.window->Help().SetTrainingMode(false);
}

void TestAccessKeys::namingRules_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("changedTo");
    QTest::addColumn<QString>("expected");
    QTest::newRow("access mark left out") << "label" << "&Undo levels:" << "" << "Undo levels";
    QTest::newRow("doubled ampersand said once") << "label" << "Profit && loss:" << "" << "Profit & loss";
    QTest::newRow("box alone in a frame") << "frame" << "Notes" << "" << "Notes";
    // With two boxes in a frame neither takes its title, so both names stay empty.
    QTest::newRow("two boxes share a frame") << "frame of two" << "General" << "" << "";
    QTest::newRow("name follows a changed label") << "label" << "Budget:" << "Actual spent:" << "Actual spent";
}

// A box is named by the label beside it, else by its frame's title when it is the frame's one
// box; the label's access mark is not spoken; a new label text gives a new name.
void TestAccessKeys::namingRules()
{
    QFETCH(QString, layout);
    QFETCH(QString, caption);
    QFETCH(QString, changedTo);
    QFETCH(QString, expected);
    QWidget window;
    window.resize(400, 200);
    QLabel* label = nullptr;
    QLineEdit* box = nullptr;
    QLineEdit* other = nullptr;
    // No buddy is set: the label only stands 10 pixels left of the box, on the same row.
    if (layout == QStringLiteral("label")) {
        label = new QLabel(caption, &window);
        label->setGeometry(10, 10, 100, 20);
        box = new QLineEdit(&window);
        box->setGeometry(120, 10, 100, 20);
    } else {
        auto* frame = new QGroupBox(caption, &window);
        frame->setGeometry(10, 10, 300, 150);
        box = new QLineEdit(frame);
        box->setGeometry(10, 30, 100, 20);
        if (layout == QStringLiteral("frame of two")) {
            other = new QLineEdit(frame);
            other->setGeometry(10, 70, 100, 20);
        }
    }
    NameControlsAfterLabels(&window);
    // Only the "label" layout has a changedTo text, so label is never null here.
    if (!changedTo.isEmpty()) {
        label->setText(changedTo);
        NameControlsAfterLabels(&window); // as when the window is shown again
    }
    QCOMPARE(box->accessibleName(), expected);
    // The second box, where there is one, must have the same name, which here is empty.
    if (other)
        QCOMPARE(other->accessibleName(), expected);
}

QTEST_MAIN(TestAccessKeys)
#include "TestAccessKeys.moc"
