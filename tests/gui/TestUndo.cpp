// Undo and redo through the Edit menu's keys: every kind of change is one step that restores the
// profile exactly (the writer's bytes, the keys, the tree's texts) and selects the risk it touched.
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "profile/ProfileWriter.h"
#include "ui/dialogs/frmEditRisk.h"
#include "ui/dialogs/frmEmployees.h"
#include "ui/dialogs/frmOptions.h"
#include "ui/main/ProfileCommands.h"
#include "history/ProfileHistory.h"
#include "ui/main/ProgressDisplay.h"
#include "ui/main/RiskDetailsPanel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUndoStack>
#include <QtTest>

using namespace qrv;

namespace {

// Each value names one kind of edit that Perform makes through the window as a user would. The
// data rows and the long sequence pick changes by these values.
enum class Change {
    Weight,
    Tolerable,
    Notes,
    Definition,
    BudgetValue,
    BudgetText,
    DueDate,
    Manager,
    Eliminate,
    Reinstate,
    Rename,
    EditOk,
    EditCancelKeepsEliminate,
    AddSubrisk,
    Delete,
    Cut,
    Paste,
    MoveUp,
    MoveDown,
    Import,
    StaffAdd,
    StaffEdit,
    StaffDelete,
};

// What the profile is, as far as anyone can tell: the file it saves to, the keys of its risks
// and the texts of the tree's rows (names with their values).
struct ProfileState {
    // The bytes the profile writer makes for the whole profile with a fixed date and time. Two
    // states therefore differ here only when the saved content would differ.
    QByteArray Written;
    // One entry per risk in pre-order: key, name, and "found" or "lost" depending on whether
    // looking the key up gives back this very risk. A step that restores the tree but leaves the
    // key index stale shows up as "lost".
    QStringList Keys;
    // The model's display text for each risk, in the same pre-order as Keys. A change the tree
    // failed to show would make this list differ.
    QStringList TreeTexts;
    // The defaulted comparison compares all three members, so QCOMPARE on two states fails if any
    // one of them differs.
    bool operator==(const ProfileState&) const = default;
};

} // namespace

// Registers the enum as a Qt metatype so QTest::addColumn<Change> and QFETCH can carry it in data
// rows.
Q_DECLARE_METATYPE(Change)

class TestUndo : public QObject {
    Q_OBJECT
private slots:
    void init();
    // Dropping the fixture after each test function means init builds a fresh window, profile and
    // undo history for the next one.
    void cleanup() { fixture_.reset(); }

    void eachChangeIsOneStepUndoneAndRedoneExactly_data();
    void eachChangeIsOneStepUndoneAndRedoneExactly();
    void longMixedSequenceUndoesToTheStartAndRedoesToTheEnd();
    void editMenuNamesTheStepAndIsDisabledWhenEmpty();
    void typingIntoOneBoxIsOneStepUntilTheFocusMoves();
    void typingAgainAfterLeavingTheBoxIsAnotherStep();
    void undoEntryQuotesANameOfUpTo40Characters_data();
    void undoEntryQuotesANameOfUpTo40Characters();
    void eachChoiceOfATolerableLevelIsOneStep_data();
    void eachChoiceOfATolerableLevelIsOneStep();
    void referenceAddedInEditRiskGoesWithOksStep();
    void modifiedFollowsTheSavedPoint();
    void aChangeThatChangesNothingIsNoChange_data();
    void aChangeThatChangesNothingIsNoChange();
    void newProfileClearsTheHistory();
    void topRiskKeepsTheNameOfItsFile();
    void undoLevelsDropTheOldestSteps();
    void oneUndoLevelSaysSoFromTheSecondChange();
    void optionsStoreTheUndoLevels_data();
    void optionsStoreTheUndoLevels();
    void deleteKeepsTheBranchItself();
    void renderEditMenuAndOptions();

private:
    AppContext& App() const { return *fixture_->app; }
    Risk* Find(const QString& name) const { return fixture_->Find(name); }
    // The window's undo history. count() includes undone steps that are still waiting to be
    // redone, not only the steps that can be undone.
    QUndoStack& Stack() const { return fixture_->window->History().Stack(); }
    // Expanding the whole tree first makes nested risks such as A1 and A2 visible, so they can be
    // clicked by name. The QCOMPARE then checks that the click really selected the risk.
    void Select(const QString& name)
    {
        fixture_->Tree()->expandAll();
        fixture_->Click(name);
        QCOMPARE(App().SelectedRisk, Find(name));
    }
    // Finds a child widget of the window by object name. The type defaults to QWidget.
    template <typename T = QWidget> T* Control(const QString& name) const { return fixture_->Child<T>(name); }
    // selectAll before typing makes the keys replace the box's old text instead of adding to it.
    // For example, "7" typed into a weight box leaves exactly "7".
    static void TypeOver(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z on the main window, as the user presses them.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        // The window is active again once a dialog has closed, as on a desktop.
        fixture_->window->activateWindow();
        // Fails the test if the window never becomes active, since shortcuts would then not reach
        // it.
        QVERIFY(QTest::qWaitForWindowActive(fixture_->window.get()));
        QWidget* focused = fixture_->window->focusWidget();
        // Sends the key to the focused control when there is one, so shortcuts resolve the way
        // they do for a real keypress. Otherwise the key goes to the window itself.
        QTest::keyClick(focused ? focused : fixture_->window.get(), key, modifiers);
    }
    void Undo() { Press(Qt::Key_Z); }
    void Redo() { Press(Qt::Key_Y); }
    ProfileState State() const;
    // Makes the change through the window; returns the name of the risk the step touches.
    QString Perform(Change change);
    // Opens the Edit Risk dialog through the named menu action and runs act inside it. acted
    // proves the handler ran by the time trigger returned, and no modal widget may still be open
    // afterwards.
    void InEditRisk(const char* menu, const std::function<void(frmEditRisk*)>& act);
    // Opens the staff file window from the Tools menu, runs act inside it and then closes it with
    // its Close button.
    void InStaffFile(const std::function<void(frmEmployees*)>& act);
    static void InEditEmployee(frmEmployees* window, const char* button, const std::function<void(frmEditEmployee*)>& act);
    QString BranchFile();

    std::unique_ptr<MainWindowFixture> fixture_;
    QString branchFile_;
    Risk* pasted_ = nullptr; // the copy the last paste made
};

// Builds the window and then seeds the profile directly, not through the window, so none of this
// setup becomes an undo step.
void TestUndo::init()
{
    fixture_ = std::make_unique<MainWindowFixture>();
    fixture_->Build();
    // Smith manages C and A1; the staff file knows Smith and Jones.
    Profile& profile = App().profile;
    profile.CreateEmployee(QStringLiteral("Smith")).Title = QStringLiteral("Head");
    profile.CreateEmployee(QStringLiteral("Jones"));
    Find(QStringLiteral("C"))->SetManager(1, QStringLiteral("Smith"));
    // A1's secondary manager is written in capitals, unlike the employee's name.
    Find(QStringLiteral("A1"))->SetManager(2, QStringLiteral("SMITH"));
    // A1 starts with a budget value of 100, so the budget value change has an old value to
    // restore.
    Find(QStringLiteral("A1"))->BudgetValue = 100;
    Find(QStringLiteral("B"))->References() = {Reference{QStringLiteral("https://example.com/b"), true}};
    // The employees were added to the profile directly, so the manager dropdowns are refilled to
    // offer them.
    fixture_->window->Panel().PopulateEmployeesDropdown();
    fixture_->window->ShowNewProfile();
    // Clearing the history makes every test start with no steps, so the counts the tests check
    // refer only to their own changes.
    fixture_->window->History().Clear();
    QVERIFY(!profile.ProfileModified);
    // Emptied so BranchFile writes the import file again inside this test's own fixture.
    branchFile_.clear();
}

ProfileState TestUndo::State() const
{
    ProfileState state;
    const Profile& profile = App().profile;
    // One clock reading for every state: the header's date and time never differ.
    state.Written = MakeProfileBytes(profile, profile.RootRisk(), true, AllPropertyFlags(true),
                                     QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    const RiskTreeModel& model = fixture_->window->Model();
    // The int passed to the visitor is not needed here. Keys and TreeTexts get one entry each per
    // risk, in the same order.
    ForEachPreOrder(profile.RootRisk(), [&](const Risk& risk, int) {
        state.Keys.append(risk.Key() + u' ' + risk.Name() + u' ' +
                          (profile.GetRiskByKey(risk.Key()) == &risk ? QStringLiteral("found") : QStringLiteral("lost")));
        state.TreeTexts.append(model.IndexOf(&risk).data().toString());
    });
    return state;
}

// Writes the import file on first use and returns the same path for the rest of the test function.
QString TestUndo::BranchFile()
{
    if (branchFile_.isEmpty()) {
        // A branch of two risks to import, written from a scratch profile.
        Profile scratch;
        Risk& top = scratch.RootRisk();
        // The first imported risk gets weight 3 and the second keeps its default, so the two rows
        // differ in the tree and in the bytes.
        scratch.CreateRisk(QStringLiteral("Imported one"), top).SetWeight(3);
        scratch.CreateRisk(QStringLiteral("Imported two"), top);
        branchFile_ = fixture_->folder.filePath(QStringLiteral("branch.qrv"));
        FixedClock clock{QDate(2000, 1, 1)};
        const QString error = WriteProfileFile(branchFile_, scratch, top, false, AllPropertyFlags(true), clock, nullptr);
        // A failed write is only logged. The import that follows would then be what fails the
        // test.
        if (!error.isEmpty())
            qWarning("%s", qPrintable(error));
    }
    return branchFile_;
}

void TestUndo::InEditRisk(const char* menu, const std::function<void(frmEditRisk*)>& act)
{
    bool acted = false;
    WhenModal<frmEditRisk>([&](frmEditRisk* dialog) {
        act(dialog);
        acted = true;
    });
    fixture_->Action(menu)->trigger();
    QVERIFY(acted);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestUndo::InStaffFile(const std::function<void(frmEmployees*)>& act)
{
    // Set by the handler. Checking it after the trigger proves the staff window actually opened.
    bool acted = false;
    WhenModal<frmEmployees>([&](frmEmployees* window) {
        act(window);
        acted = true;
        // The window is closed inside the handler, after act, so the trigger returns.
        window->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
    });
    fixture_->Action("mnuToolsStaff")->trigger();
    QVERIFY(acted);
}

// Prepares the handler for the employee dialog and then clicks the named button, which opens that
// dialog.
void TestUndo::InEditEmployee(frmEmployees* window, const char* button, const std::function<void(frmEditEmployee*)>& act)
{
    WhenModal<frmEditEmployee>([act](frmEditEmployee* dialog) { act(dialog); });
    window->findChild<QPushButton*>(QString::fromLatin1(button))->click();
}

// Returns the name of the risk that should be selected after the step is redone. Where a change
// renames or adds a risk, that is the new name, for example "Sea" after renaming C.
QString TestUndo::Perform(Change change)
{
    ScriptedPrompts& prompts = fixture_->prompts;
    // Selects the staff row whose first column equals the name exactly. With no match nothing is
    // selected, and with several matches the last one wins.
    const auto selectEmployee = [](frmEmployees* window, const QString& name) {
        auto* list = window->findChild<QTreeWidget*>(QStringLiteral("lvEmployees"));
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (list->topLevelItem(i)->text(0) == name)
                list->setCurrentItem(list->topLevelItem(i));
        }
    };
    switch (change) {
    case Change::Weight:
        Select(QStringLiteral("B"));
        TypeOver(Control<QLineEdit>(QStringLiteral("txtWeight")), QStringLiteral("7"));
        // Return commits the typed weight. The tolerable case below does the same.
        QTest::keyClick(Control<QLineEdit>(QStringLiteral("txtWeight")), Qt::Key_Return);
        return QStringLiteral("B");
    case Change::Tolerable:
        Select(QStringLiteral("B"));
        TypeOver(Control<QLineEdit>(QStringLiteral("txtTolerable")), QStringLiteral("40"));
        QTest::keyClick(Control<QLineEdit>(QStringLiteral("txtTolerable")), Qt::Key_Return);
        return QStringLiteral("B");
    case Change::Notes:
    case Change::Definition: {
        Select(QStringLiteral("C"));
        auto* box = Control<QPlainTextEdit>(change == Change::Notes ? QStringLiteral("txtNotes") : QStringLiteral("txtNature"));
        box->setFocus();
        // Typing alone, without leaving the box, must already make the step. The test expects one
        // step as soon as Perform returns.
        QTest::keyClicks(box, QStringLiteral("typed"));
        return QStringLiteral("C");
    }
    case Change::BudgetValue:
    case Change::BudgetText:
        Select(QStringLiteral("A1"));
        // The budget boxes are on the panel's second tab, index 1, so that tab is shown before
        // typing into them.
        fixture_->window->Panel().TabWidget()->setCurrentIndex(1);
        if (change == Change::BudgetValue) {
            // No Return follows the typed budget value. Typing alone must make the step.
            TypeOver(Control<QLineEdit>(QStringLiteral("txtBudgetValue")), QStringLiteral("2500"));
        } else {
            auto* box = Control<QPlainTextEdit>(QStringLiteral("txtBudgetText"));
            box->setFocus();
            QTest::keyClicks(box, QStringLiteral("costly"));
        }
        return QStringLiteral("A1");
    case Change::DueDate:
        Select(QStringLiteral("C"));
        // The date is typed day first, then month, then year.
        TypeOver(Control<QLineEdit>(QStringLiteral("txtDueDate")), QStringLiteral("31/12/1999"));
        return QStringLiteral("C");
    case Change::Manager:
        Select(QStringLiteral("C"));
        // Down moves the secondary manager box to its next entry, which changes C's second
        // manager.
        QTest::keyClick(Control<QComboBox>(QStringLiteral("cboManager(2)")), Qt::Key_Down);
        return QStringLiteral("C");
    case Change::Eliminate:
        Select(QStringLiteral("A1"));
        // The answer for the prompt that the eliminate button opens, queued before the click so it
        // is there when the prompt asks.
        prompts.InputAnswers.push_back(QStringLiteral("Gone"));
        QTest::mouseClick(Control<QPushButton>(QStringLiteral("optIs100PerCentRisk(1)")), Qt::LeftButton);
        return QStringLiteral("A1");
    case Change::Reinstate:
        Select(QStringLiteral("A2"));
        prompts.InputAnswers.push_back(QStringLiteral("Back"));
        QTest::mouseClick(Control<QPushButton>(QStringLiteral("optIs100PerCentRisk(2)")), Qt::LeftButton);
        return QStringLiteral("A2");
    case Change::Rename:
        Select(QStringLiteral("C"));
        prompts.InputAnswers.push_back(QStringLiteral("Sea"));
        fixture_->Action("mnuRiskRename")->trigger();
        // After the redo the risk is called Sea, and Find looks risks up by name.
        return QStringLiteral("Sea");
    case Change::EditOk:
        Select(QStringLiteral("B"));
        InEditRisk("mnuRiskEdit", [](frmEditRisk* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("txtRiskName"))->setText(QStringLiteral("Bee"));
            dialog->findChild<QLineEdit*>(QStringLiteral("txtWeight"))->setText(QStringLiteral("5"));
            dialog->EditedRisk(); // the risk itself changes only on OK
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        return QStringLiteral("Bee");
    case Change::EditCancelKeepsEliminate:
        Select(QStringLiteral("A1"));
        // Consumed by the eliminate button inside the dialog. The row expects the elimination to
        // remain one step even though the dialog is then cancelled.
        prompts.InputAnswers.push_back(QStringLiteral("Out"));
        InEditRisk("mnuRiskEdit", [](frmEditRisk* dialog) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("optIs100PerCentRisk(1)")), Qt::LeftButton);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
        });
        return QStringLiteral("A1");
    case Change::AddSubrisk:
        Select(QStringLiteral("C"));
        InEditRisk("mnuRiskAdd", [](frmEditRisk* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("txtRiskName"))->setText(QStringLiteral("Fresh"));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        return QStringLiteral("Fresh");
    case Change::Delete:
        Select(QStringLiteral("A"));
        // Answers yes to the delete confirmation.
        prompts.YesNoAnswers.push_back(true);
        fixture_->Action("mnuRiskDelete")->trigger();
        // After deleting or cutting A, the risk expected to be selected is the top risk, "Entity
        // Risks".
        return QStringLiteral("Entity Risks");
    case Change::Cut:
        Select(QStringLiteral("A"));
        fixture_->Action("mnuRiskCut")->trigger();
        return QStringLiteral("Entity Risks");
    case Change::Paste:
        Select(QStringLiteral("A"));
        fixture_->Action("mnuRiskCopy")->trigger();
        Select(QStringLiteral("C"));
        fixture_->Action("mnuRiskPaste")->trigger();
        // The copy carries the same name as A, so Find by name cannot tell them apart. The pointer
        // to the copy is kept instead for the check after the redo.
        pasted_ = App().SelectedRisk;
        return QStringLiteral("A");
    case Change::MoveUp:
        Select(QStringLiteral("B"));
        // F5 and F6 with no modifier move the selected risk up and down. They go through Press so
        // the window is active first.
        Press(Qt::Key_F5, Qt::NoModifier);
        return QStringLiteral("B");
    case Change::MoveDown:
        Select(QStringLiteral("B"));
        Press(Qt::Key_F6, Qt::NoModifier);
        return QStringLiteral("B");
    case Change::Import: {
        const QString file = BranchFile();
        Select(QStringLiteral("A"));
        // Loads the branch file beneath A directly through the progress display, with no file
        // dialog involved.
        fixture_->window->Progress().LoadProfileIntoWindow(file, App().SelectedRisk);
        return QStringLiteral("A");
    }
    case Change::StaffAdd:
        // Staff changes touch no risk. B is selected first so the selection after the undo and the
        // redo is known.
        Select(QStringLiteral("B"));
        InStaffFile([&](frmEmployees* window) {
            InEditEmployee(window, "cmdAdd", [](frmEditEmployee* dialog) {
                dialog->findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("Baker"));
                dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            });
        });
        return QStringLiteral("B");
    case Change::StaffEdit:
        Select(QStringLiteral("B"));
        InStaffFile([&](frmEmployees* window) {
            selectEmployee(window, QStringLiteral("Smith"));
            InEditEmployee(window, "cmdEdit", [](frmEditEmployee* dialog) {
                dialog->findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("Smythe"));
                dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            });
        });
        return QStringLiteral("B");
    case Change::StaffDelete:
        Select(QStringLiteral("B"));
        // Answers yes to the staff window's delete confirmation.
        prompts.YesNoAnswers.push_back(true);
        InStaffFile([&](frmEmployees* window) {
            selectEmployee(window, QStringLiteral("Smith"));
            window->findChild<QPushButton*>(QStringLiteral("cmdDelete"))->click();
        });
        return QStringLiteral("B");
    }
    // Reached only for a value that no case handles. It returns an empty name.
    return {};
}

void TestUndo::eachChangeIsOneStepUndoneAndRedoneExactly_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("step");
    // This can differ from the risk selected after a redo. For example, undoing an added subrisk
    // selects its parent C, and undoing a delete selects A again.
    QTest::addColumn<QString>("touchedByUndo"); // the risk selected after the undo

    QTest::newRow("weight") << Change::Weight << "Weight of 'B'" << "B";
    QTest::newRow("tolerable risk") << Change::Tolerable << "Tolerable Risk of 'B'" << "B";
    QTest::newRow("notes typed") << Change::Notes << "Risk Management Notes of 'C'" << "C";
    QTest::newRow("definition typed") << Change::Definition << "Definition of 'C'" << "C";
    QTest::newRow("budget value") << Change::BudgetValue << "Budget Value of 'A1'" << "A1";
    QTest::newRow("budget text") << Change::BudgetText << "Budget Text of 'A1'" << "A1";
    QTest::newRow("due date") << Change::DueDate << "Due Date of 'C'" << "C";
    QTest::newRow("manager") << Change::Manager << "Secondary Manager of 'C'" << "C";
    QTest::newRow("eliminate") << Change::Eliminate << "Eliminate Risk 'A1'" << "A1";
    QTest::newRow("reinstate") << Change::Reinstate << "Reinstate Risk 'A2'" << "A2";
    QTest::newRow("rename") << Change::Rename << "Rename Risk 'C'" << "C";
    QTest::newRow("edit risk OK") << Change::EditOk << "Edit Risk Properties of 'B'" << "B";
    QTest::newRow("edit risk cancel keeps eliminate")
        << Change::EditCancelKeepsEliminate << "Edit Risk Properties of 'A1'" << "A1";
    QTest::newRow("add subrisk") << Change::AddSubrisk << "Add Subrisk 'Fresh'" << "C";
    QTest::newRow("delete") << Change::Delete << "Delete Risk 'A'" << "A";
    QTest::newRow("cut") << Change::Cut << "Cut Risk 'A'" << "A";
    // A paste is undone with C, the target, selected. The redo selects the copy under C.
    QTest::newRow("paste") << Change::Paste << "Paste Risk 'A'" << "C";
    QTest::newRow("move up") << Change::MoveUp << "Move Risk 'B' Up" << "B";
    QTest::newRow("move down") << Change::MoveDown << "Move Risk 'B' Down" << "B";
    QTest::newRow("import") << Change::Import << "Import into 'A'" << "A";
    QTest::newRow("staff add") << Change::StaffAdd << "Add Employee 'Baker'" << "B";
    QTest::newRow("staff edit renames managers") << Change::StaffEdit << "Edit Employee 'Smith'" << "B";
    QTest::newRow("staff delete clears managers") << Change::StaffDelete << "Delete Employee 'Smith'" << "B";
}

// One change, then undo, redo, undo again and redo with Ctrl+Shift+Z. Each time, the whole state
// must equal the state before or after the change.
void TestUndo::eachChangeIsOneStepUndoneAndRedoneExactly()
{
    QFETCH(Change, change);
    QFETCH(QString, step);
    QFETCH(QString, touchedByUndo);

    const ProfileState before = State();
    const QString touched = Perform(change);
    const ProfileState after = State();
    // A change that left the state unchanged would make every check below pass without testing
    // anything.
    QVERIFY(after != before);
    QCOMPARE(Stack().count(), 1);
    QCOMPARE(Stack().undoText(), step);
    QCOMPARE(fixture_->Action("mnuEditUndo")->text(), QStringLiteral("&Undo ") + step);
    QVERIFY(App().profile.ProfileModified);

    Undo();
    QCOMPARE(State(), before);
    QCOMPARE(App().SelectedRisk, Find(touchedByUndo));
    // The history began unmodified in init, so undoing its only step returns to the saved point.
    QVERIFY(!App().profile.ProfileModified); // back where the history began
    QCOMPARE(fixture_->Action("mnuEditRedo")->text(), QStringLiteral("&Redo ") + step);
    QVERIFY(!fixture_->Action("mnuEditUndo")->isEnabled());

    Redo();
    QCOMPARE(State(), after);
    // A paste is followed by the pointer Perform kept. Every other change is followed by the name
    // Perform returned.
    QCOMPARE(App().SelectedRisk, change == Change::Paste ? pasted_ : Find(touched));
    QVERIFY(App().profile.ProfileModified);
    // The selected risk is shown in the tree.
    QCOMPARE(fixture_->Tree()->currentIndex(), fixture_->window->Model().IndexOf(App().SelectedRisk));

    Undo();
    // Ctrl+Shift+Z is the second redo shortcut and must act like Ctrl+Y.
    Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(State(), after);
    const QString log = fixture_->LogText();
    // On failure, the message shows the last 400 characters of the log.
    QVERIFY2(log.contains(QStringLiteral("Undo ") + step), qPrintable(log.right(400)));
    QVERIFY(log.contains(QStringLiteral("Redo ") + step));
}

void TestUndo::longMixedSequenceUndoesToTheStartAndRedoesToTheEnd()
{
    const ProfileState start = State();
    // states[i] holds the state after the first i changes of the sequence, and states[0] is the
    // start.
    QList<ProfileState> states{start};
    // Every kind that the others leave possible, one after another on the changed profile.
    const Change sequence[] = {Change::Weight,     Change::Notes,       Change::StaffEdit, Change::Paste,
                               Change::MoveDown,   Change::Eliminate,   Change::Definition, Change::Import,
                               Change::AddSubrisk, Change::Manager,     Change::Reinstate, Change::DueDate,
                               Change::BudgetValue, Change::StaffAdd,   Change::MoveUp,    Change::Tolerable,
                               Change::Cut,        Change::StaffDelete, Change::EditOk,    Change::Rename};
    for (Change change : sequence) {
        Perform(change);
        states.append(State());
        // Each change must add exactly one step. The failure message gives the change's number in
        // the enum.
        QVERIFY2(Stack().count() == states.size() - 1, qPrintable(QString::number(int(change))));
    }
    const int steps = Stack().count();
    QCOMPARE(steps, int(std::size(sequence)));
    const ProfileState end = State();
    // Undoing from the last step back to the first, each state must match the one recorded at that
    // point going forward.
    for (int i = steps; i > 0; --i) {
        Undo();
        QCOMPARE(State(), states[i - 1]);
    }
    QVERIFY(!fixture_->Action("mnuEditUndo")->isEnabled());
    QCOMPARE(State().Written, start.Written); // byte for byte
    QVERIFY(!App().profile.ProfileModified);
    for (int i = 0; i < steps; ++i)
        Redo();
    QCOMPARE(State(), end);
    // After redoing every step, there is nothing left to redo.
    QVERIFY(!fixture_->Action("mnuEditRedo")->isEnabled());
}

void TestUndo::editMenuNamesTheStepAndIsDisabledWhenEmpty()
{
    auto* edit = fixture_->window->menuBar()->findChild<QMenu*>(QStringLiteral("mnuEdit"));
    QVERIFY(edit);
    QCOMPARE(edit->title(), QStringLiteral("&Edit"));
    const QList<QAction*> entries = edit->actions();
    QVERIFY(entries.size() >= 2);
    QCOMPARE(entries[0], fixture_->Action("mnuEditUndo"));
    QCOMPARE(entries[1], fixture_->Action("mnuEditRedo"));
    QCOMPARE(entries[0]->text(), QStringLiteral("&Undo"));
    QCOMPARE(entries[1]->text(), QStringLiteral("&Redo"));
    QVERIFY(!entries[0]->isEnabled());
    QVERIFY(!entries[1]->isEnabled());
    QCOMPARE(entries[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Redo has two shortcuts, Ctrl+Y and Ctrl+Shift+Z, in that order.
    QCOMPARE(entries[1]->shortcuts(),
             (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
    // A name with "&" is shown as written, not as an access key.
    Select(QStringLiteral("C"));
    fixture_->prompts.InputAnswers.push_back(QStringLiteral("R&D"));
    // The first rename turns C into R&D. The second turns R&D into Research, and its undo entry
    // quotes the old name, R&D.
    fixture_->Action("mnuRiskRename")->trigger();
    fixture_->prompts.InputAnswers.push_back(QStringLiteral("Research"));
    fixture_->Action("mnuRiskRename")->trigger();
    // The ampersand is doubled in the menu text, "R&&D", so the menu shows one literal & instead
    // of making an access key.
    QCOMPARE(entries[0]->text(), QStringLiteral("&Undo Rename Risk 'R&&D'"));
    QVERIFY(entries[0]->isEnabled());
    // A long name is cut short in the menu.
    const QString longName(200, u'x');
    fixture_->prompts.InputAnswers.push_back(longName);
    fixture_->Action("mnuRiskRename")->trigger();
    fixture_->prompts.InputAnswers.push_back(QStringLiteral("Short"));
    fixture_->Action("mnuRiskRename")->trigger();
    // The stack's own text quotes 40 x's followed by "...", the 200-character old name cut short.
    QCOMPARE(Stack().undoText(), QStringLiteral("Rename Risk '") + QString(40, u'x') + QStringLiteral("...'"));
}

// Three steps come from typing "one", moving to the definition box, typing "def", and coming back
// to type " two". Keys typed without the focus moving add to the step already open.
void TestUndo::typingIntoOneBoxIsOneStepUntilTheFocusMoves()
{
    Select(QStringLiteral("C"));
    auto* notes = Control<QPlainTextEdit>(QStringLiteral("txtNotes"));
    auto* definition = Control<QPlainTextEdit>(QStringLiteral("txtNature"));
    notes->setFocus();
    QTest::keyClicks(notes, QStringLiteral("one"));
    QCOMPARE(Stack().count(), 1);
    definition->setFocus();
    QTest::keyClicks(definition, QStringLiteral("def"));
    notes->setFocus();
    QTest::keyClicks(notes, QStringLiteral(" two"));
    QCOMPARE(Stack().count(), 3);
    Risk* c = Find(QStringLiteral("C"));
    // Both typings went into the same box, so the notes read "one two".
    QCOMPARE(c->RiskManagementNotes(), QStringLiteral("one two"));
    Undo();
    QCOMPARE(c->RiskManagementNotes(), QStringLiteral("one"));
    // The box on screen follows the undo as well as the risk.
    QCOMPARE(notes->toPlainText(), QStringLiteral("one"));
    Undo();
    QCOMPARE(c->Nature(), QString());
    // Typing back to what the box held leaves no step.
    Undo();
    notes->setFocus();
    QTest::keyClicks(notes, QStringLiteral("x"));
    QTest::keyClick(notes, Qt::Key_Backspace);
    // Typing x is a change, so it throws away the three undone steps. The backspace then brings
    // the box back to its old text, and that step goes too, leaving zero.
    QCOMPARE(Stack().count(), 0);
}

void TestUndo::typingAgainAfterLeavingTheBoxIsAnotherStep()
{
    Select(QStringLiteral("C"));
    auto* notes = Control<QPlainTextEdit>(QStringLiteral("txtNotes"));
    notes->setFocus();
    QTest::keyClicks(notes, QStringLiteral("one"));
    // Moving the focus to the tree closes the open step even though nothing changed, so " two"
    // becomes a second step.
    fixture_->Tree()->setFocus(); // away and back, changing nothing on the way
    notes->setFocus();
    QTest::keyClicks(notes, QStringLiteral(" two"));
    QCOMPARE(Stack().count(), 2);
    Undo();
    QCOMPARE(Find(QStringLiteral("C"))->RiskManagementNotes(), QStringLiteral("one"));
}

void TestUndo::undoEntryQuotesANameOfUpTo40Characters_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("quoted");
    const QString forty(40, u'n');
    // Exactly 40 characters are quoted whole.
    QTest::newRow("40 characters: whole") << 40 << u'\'' + forty + u'\'';
    // 41 characters are cut to the first 40 followed by "...".
    QTest::newRow("41 characters: cut") << 41 << u'\'' + forty + QStringLiteral("...'");
}

void TestUndo::undoEntryQuotesANameOfUpTo40Characters()
{
    QFETCH(int, length);
    QFETCH(QString, quoted);
    Select(QStringLiteral("C"));
    // Renaming C to the long name and then to "Short" makes the undo entry quote the long name as
    // the old one.
    fixture_->prompts.InputAnswers.push_back(QString(length, u'n'));
    fixture_->Action("mnuRiskRename")->trigger();
    fixture_->prompts.InputAnswers.push_back(QStringLiteral("Short"));
    fixture_->Action("mnuRiskRename")->trigger();
    QCOMPARE(fixture_->Action("mnuEditUndo")->text(), QStringLiteral("&Undo Rename Risk ") + quoted);
}

void TestUndo::eachChoiceOfATolerableLevelIsOneStep_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("tolerable level from the popup") << QStringLiteral("popup");
    QTest::newRow("tolerable spinner clicks") << QStringLiteral("tolerable spinner");
    QTest::newRow("weight spinner clicks") << QStringLiteral("weight spinner");
}

void TestUndo::eachChoiceOfATolerableLevelIsOneStep()
{
    QFETCH(QString, control);
    Risk* b = Find(QStringLiteral("B"));
    // B's starting values are set directly, so they make no step.
    b->SetTolerableRisk(20);
    b->SetWeight(2);
    Select(QStringLiteral("B"));
    // Reads the property that this row changes: the weight for the weight spinner, and the
    // tolerable level otherwise.
    const auto value = [&] { return control == u"weight spinner" ? int(b->Weight()) : int(b->TolerableRisk()); };
    const auto choose = [&](int level) {
        if (control == u"popup") {
            // The popup has one action per level, named by that level, so choose(40) triggers the
            // action for level 40.
            auto* entry = fixture_->window->findChild<QAction*>(QStringLiteral("mnuTolerableRisk_Set(%1)").arg(level));
            QVERIFY(entry);
            entry->trigger();
        } else {
            Control<QSpinBox>(control == u"weight spinner" ? QStringLiteral("updownWeight")
                                                            : QStringLiteral("updownTolerable"))
                ->stepBy(1);
        }
    };
    const int start = value();
    choose(40);
    const int first = value();
    choose(60);
    const int second = value();
    QVERIFY(start != first && first != second);
    // Two choices make two steps, not merged the way keys typed into one box are.
    QCOMPARE(Stack().count(), 2);
    Undo();
    QCOMPARE(value(), first);
    Undo();
    QCOMPARE(value(), start);
}

void TestUndo::referenceAddedInEditRiskGoesWithOksStep()
{
    Select(QStringLiteral("B"));
    Risk* b = Find(QStringLiteral("B"));
    const QList<Reference> before = b->References();
    const Reference added{QStringLiteral("https://example.com/added"), true};
    // The answer that the add-reference button's prompt takes as the new reference.
    fixture_->prompts.InputAnswers.push_back(added.Name);
    InEditRisk("mnuRiskEdit", [](frmEditRisk* dialog) {
        dialog->findChild<QPushButton*>(QStringLiteral("cmdAddURL"))->click();
        dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    const QList<Reference> after = b->References();
    QVERIFY(after.contains(added));
    QCOMPARE(after.size(), before.size() + 1);
    // Adding the reference inside the dialog and pressing OK make a single step together.
    QCOMPARE(Stack().count(), 1);
    Undo();
    QCOMPARE(b->References(), before);
    Redo();
    QCOMPARE(b->References(), after);
}

void TestUndo::modifiedFollowsTheSavedPoint()
{
    const QString file = fixture_->folder.filePath(QStringLiteral("saved.qrv"));
    Select(QStringLiteral("C"));
    auto* notes = Control<QPlainTextEdit>(QStringLiteral("txtNotes"));
    notes->setFocus();
    QTest::keyClicks(notes, QStringLiteral("ab"));
    // Saving marks the current step as the saved point.
    fixture_->window->Profiles().SaveProfile(file, QStringLiteral("Saving"));
    QVERIFY(!App().profile.ProfileModified);
    // Typing on in the same box after the save is a step of its own.
    QTest::keyClicks(notes, QStringLiteral("c"));
    QVERIFY(App().profile.ProfileModified);
    QCOMPARE(Stack().count(), 2);
    Undo();
    QVERIFY(!App().profile.ProfileModified);
    QCOMPARE(Find(QStringLiteral("C"))->RiskManagementNotes(), QStringLiteral("ab"));
    Undo();
    // Undoing past the saved point makes the profile modified again.
    QVERIFY(App().profile.ProfileModified); // before the save
    Redo();
    QVERIFY(!App().profile.ProfileModified);
    // Unmodified: autosave writes nothing.
    QFile::remove(file);
    App().settings.AutosaveMinutes = 1;
    // With the profile back at its saved point, the tick must not create the file.
    fixture_->window->Profiles().AutosaveTick();
    QVERIFY(!QFile::exists(file));
}

void TestUndo::aChangeThatChangesNothingIsNoChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("the same manager chosen again") << QStringLiteral("manager");
    QTest::newRow("OK in Edit Risk with nothing changed") << QStringLiteral("edit risk");
    QTest::newRow("OK in Edit Employee with nothing changed") << QStringLiteral("staff");
}

void TestUndo::aChangeThatChangesNothingIsNoChange()
{
    QFETCH(QString, change);
    // A step undone waits to be redone: no change may throw it away.
    Perform(Change::MoveDown);
    Undo();
    QVERIFY(Stack().canRedo());
    Select(QStringLiteral("C")); // Smith manages it
    QVERIFY(!App().profile.ProfileModified);
    if (change == u"staff") {
        InStaffFile([](frmEmployees* window) {
            auto* list = window->findChild<QTreeWidget*>(QStringLiteral("lvEmployees"));
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                if (list->topLevelItem(i)->text(0) == u"Smith")
                    list->setCurrentItem(list->topLevelItem(i));
            }
            InEditEmployee(window, "cmdEdit", [](frmEditEmployee* dialog) {
                dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            });
        });
    } else if (change == u"manager") {
        auto* managers = Control<QComboBox>(QStringLiteral("cboManager(1)"));
        const int index = managers->findText(QStringLiteral("Smith"));
        // Smith must be found in C's primary manager box, and not as its first entry.
        QVERIFY(index > 0);
        managers->setCurrentIndex(index);
        // Setting the index in code does not emit activated, which Qt emits only for user choices,
        // so the signal is emitted by hand as a user's choice would.
        emit managers->activated(index);
    } else {
        InEditRisk("mnuRiskEdit", [](frmEditRisk* dialog) {
            dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        });
    }
    // Still only the one undone step, with its redo kept.
    QCOMPARE(Stack().count(), 1);
    QVERIFY(Stack().canRedo());
    QVERIFY(!App().profile.ProfileModified);
    // The window's modified mark must stay off as well as the profile's flag.
    QVERIFY(!fixture_->window->isWindowModified());
}

void TestUndo::newProfileClearsTheHistory()
{
    Perform(Change::Delete);
    QCOMPARE(Stack().count(), 1);
    App().profile.ClearModified(); // no question about saving
    // A fresh profile starts with no steps, so nothing of the old profile can be undone into it.
    fixture_->window->Profiles().StartFreshProfile();
    QCOMPARE(Stack().count(), 0);
    QVERIFY(!fixture_->Action("mnuEditUndo")->isEnabled());
    QVERIFY(!App().profile.ProfileModified);
}

void TestUndo::topRiskKeepsTheNameOfItsFile()
{
    // Selects the top risk.
    Select(QStringLiteral("Entity Risks"));
    auto* notes = Control<QPlainTextEdit>(QStringLiteral("txtNotes"));
    notes->setFocus();
    QTest::keyClicks(notes, QStringLiteral("top"));
    // Saving under Renamed.qrv gives the top risk its name from the file.
    fixture_->window->Profiles().SaveProfile(fixture_->folder.filePath(QStringLiteral("Renamed.qrv")),
                                             QStringLiteral("Saving"));
    Risk& root = App().profile.RootRisk();
    QCOMPARE(root.Name(), QStringLiteral("Renamed"));
    Undo();
    QCOMPARE(root.RiskManagementNotes(), QString());
    // Undoing the notes does not bring back the top risk's name from before the save.
    QCOMPARE(root.Name(), QStringLiteral("Renamed"));
    Redo();
    QCOMPARE(root.RiskManagementNotes(), QStringLiteral("top"));
    QCOMPARE(root.Name(), QStringLiteral("Renamed"));
}

void TestUndo::undoLevelsDropTheOldestSteps()
{
    App().settings.UndoLevels = 3;
    // With the history empty, the new limit of 3 takes effect at once.
    fixture_->window->History().ApplyUndoLevels();
    QCOMPARE(Stack().undoLimit(), 3);
    for (const Change change : {Change::Weight, Change::Manager, Change::Rename, Change::Eliminate}) {
        Perform(change);
        // Empties the status line after each change.
        fixture_->window->ShowStatusMessage(QString());
    }
    // Four changes with a limit of 3 keep only the newest three.
    QCOMPARE(Stack().count(), 3);
    Perform(Change::MoveUp);
    QCOMPARE(Stack().count(), 3);
    // The message may come later through the event loop, so QTRY_COMPARE waits for it.
    QTRY_COMPARE(Control<QLabel>(QStringLiteral("sbMainText"))->text(),
                 QStringLiteral("The oldest step can no longer be undone (undo levels: 3)"));
    // With steps kept, new levels wait for the next profile.
    App().settings.UndoLevels = 5;
    fixture_->window->History().ApplyUndoLevels();
    // Steps are kept, so the limit stays at 3 for now and the status line explains why.
    QCOMPARE(Stack().undoLimit(), 3);
    QCOMPARE(Control<QLabel>(QStringLiteral("sbMainText"))->text(),
             QStringLiteral("The new undo levels apply from the next risk profile opened or started"));
    fixture_->window->History().Clear();
    // Clearing the history applies the waiting limit of 5.
    QCOMPARE(Stack().undoLimit(), 5);
}

void TestUndo::oneUndoLevelSaysSoFromTheSecondChange()
{
    App().settings.UndoLevels = 1;
    fixture_->window->History().ApplyUndoLevels();
    QCOMPARE(Stack().undoLimit(), 1);
    auto* status = Control<QLabel>(QStringLiteral("sbMainText"));
    const QString dropped = QStringLiteral("The oldest step can no longer be undone (undo levels: 1)");
    Perform(Change::Weight);
    QTest::qWait(0); // the message would come from a zero timer
    // The first change fills the single level without dropping anything, so no message must
    // appear.
    QCOMPARE(Stack().count(), 1);
    QVERIFY(status->text() != dropped);
    Perform(Change::Manager);
    // The second change pushes the first one out, so the message appears.
    QCOMPARE(Stack().count(), 1);
    QTRY_COMPARE(status->text(), dropped);
}

void TestUndo::optionsStoreTheUndoLevels_data()
{
    QTest::addColumn<QString>("typed");
    // A refused entry leaves the stored levels at their default of 1000.
    QTest::addColumn<int>("stored"); // 0: refused with the message

    QTest::newRow("default shown and kept") << "" << 1000;
    QTest::newRow("fewer") << "25" << 25;
    // 25.9 is stored as 25, rounded down rather than to the nearest whole number.
    QTest::newRow("fraction rounded down") << "25.9" << 25;
    QTest::newRow("zero refused") << "0" << 0;
    QTest::newRow("too many refused") << "30001" << 0;
    QTest::newRow("not a number refused") << "many" << 0;
}

void TestUndo::optionsStoreTheUndoLevels()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QTemporaryDir config;
    // QSettings on Unix looks under XDG_CONFIG_HOME, so the settings file is written into this
    // test's temporary folder instead of the user's own.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (stored == 0) {
        fixture_->prompts.ExpectedMessages.push_back(QStringLiteral("Please enter a number of undo levels between 1 and 30000"));
    }
    bool acted = false;
    WhenModal<frmOptions>([&](frmOptions* window) {
        auto* box = window->findChild<QLineEdit*>(QStringLiteral("txtUndoLevels"));
        // The box always opens showing the default of 1000.
        QCOMPARE(box->text(), QStringLiteral("1000"));
        if (!typed.isEmpty())
            box->setText(typed);
        window->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        // The dialog stays open only when the entry is refused. It is then closed with reject so
        // the trigger returns.
        QCOMPARE(window->isVisible(), stored == 0);
        if (window->isVisible())
            window->reject();
        acted = true;
    });
    fixture_->Action("mnuToolsOptions")->trigger();
    QVERIFY(acted);
    // A refused entry keeps 1000, and an accepted one stores the typed value.
    QCOMPARE(App().settings.UndoLevels, stored == 0 ? 1000 : stored);
    if (stored != 0) {
        QFile ini(config.filePath(QStringLiteral("quorvane.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // The accepted value must also have been written to the settings file.
        QVERIFY(ini.readAll().contains("UndoLevels=" + QByteArray::number(stored)));
        QCOMPARE(Stack().undoLimit(), stored); // the history is empty: at once
    }
}

void TestUndo::deleteKeepsTheBranchItself()
{
    // Pointers taken before the delete, to compare with what the undo brings back.
    Risk* a = Find(QStringLiteral("A"));
    Risk* a1 = Find(QStringLiteral("A1"));
    Perform(Change::Delete);
    QVERIFY(!Find(QStringLiteral("A")));
    Undo();
    // The very same risks come back: what pointed at them before still does.
    QCOMPARE(Find(QStringLiteral("A")), a);
    QCOMPARE(Find(QStringLiteral("A1")), a1);
    // The key index maps A1's key back to the same object.
    QCOMPARE(App().profile.GetRiskByKey(a1->Key()), a1);
}

void TestUndo::renderEditMenuAndOptions()
{
    Perform(Change::Delete);
    auto* edit = fixture_->window->menuBar()->findChild<QMenu*>(QStringLiteral("mnuEdit"));
    // Opens the Edit menu near the window's top left, with the Delete step making its Undo entry
    // long.
    edit->popup(fixture_->window->mapToGlobal(QPoint(40, 20)));
    QVERIFY(QTest::qWaitForWindowExposed(edit));
    // The screenshot folder comes from a build-time definition and is created if missing.
    const QString folder = QStringLiteral(QRV_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    QVERIFY(edit->grab().save(folder + QStringLiteral("/edit-menu.png")));
    // Every entry's text fits the menu.
    for (QAction* action : edit->actions()) {
        if (!action->isSeparator())
            QVERIFY(edit->actionGeometry(action).width() >= edit->fontMetrics().horizontalAdvance(action->text()));
    }
    edit->close();
    bool acted = false;
    WhenModal<frmOptions>([&](frmOptions* window) {
        QVERIFY(window->grab().save(folder + QStringLiteral("/options-undo-levels.png")));
        auto* label = window->findChild<QLabel*>(QStringLiteral("lblUndoLevels"));
        // The undo levels label must be at least as wide as it asks to be, so its text shows
        // whole.
        QVERIFY(label->width() >= label->sizeHint().width());
        window->reject();
        acted = true;
    });
    fixture_->Action("mnuToolsOptions")->trigger();
    QVERIFY(acted);
}

QTEST_MAIN(TestUndo)
#include "TestUndo.moc"
