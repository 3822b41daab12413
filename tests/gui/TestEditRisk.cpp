/*
 * Drives the risk-properties dialog from the main window and checks both its widgets and the risk
 * data left behind afterwards. A fresh main-window fixture is built for each test, and the
 * fixture's scripted prompts supply every input, file, yes/no and message answer. Most tests go
 * through Run or Edit. These select a risk, arm a modal handler, open the dialog, act inside it,
 * and then check that no modal window is left. The file-scope helpers find controls by object
 * name, so each test depends on the dialog keeping those names, including the "name(index)" form
 * used for control arrays.
 */
#include "CommandPairChecks.h"
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "ui/dialogs/frmEditRisk.h"
#include "ui/dialogs/frmEditText.h"
#include "ui/main/HierarchyCommands.h"
#include "util/WebBrowser.h"
#include "util/Accessibility.h"
#include "util/ControlBuilders.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <cerrno>
#include <cstring>

using namespace qrv;

namespace {

// Reads a box by object name, trying a single-line edit first and then a plain-text area. It
// returns an empty string when neither exists, so a misnamed box shows up as a failed comparison
// rather than a crash.
QString Text(QWidget* window, const char* name)
{
    if (auto* line = window->findChild<QLineEdit*>(QString::fromLatin1(name)))
        return line->text();
    if (auto* area = window->findChild<QPlainTextEdit*>(QString::fromLatin1(name)))
        return area->toPlainText();
    return {};
}

// Writes a box by object name, using the same lookup order as Text. QFAIL records the failure and
// returns from this helper only, so the test that called it carries on after the failure is
// logged.
void SetText(QWidget* window, const char* name, const QString& text)
{
    if (auto* line = window->findChild<QLineEdit*>(QString::fromLatin1(name)))
        line->setText(text);
    else if (auto* area = window->findChild<QPlainTextEdit*>(QString::fromLatin1(name)))
        area->setPlainText(text);
    else
        QFAIL(name);
}

// Clicks a button only if it exists, is enabled and is visible within the window. A button on a
// hidden page therefore fails here, which is why tests first click the page button that shows it.
void Click(QWidget* window, const QString& name)
{
    auto* button = window->findChild<QPushButton*>(name);
    QVERIFY2(button, qPrintable(name));
    // isVisibleTo is relative to the window, so this passes even while the dialog itself is still
    // being shown modally.
    QVERIFY2(button->isEnabled() && button->isVisibleTo(window), qPrintable(name));
    button->click();
}

// Returns the index of the single visible properties frame out of the four. It returns -1 when
// none is visible and -2 when more than one is. For example, if frames 0 and 2 are both visible,
// i=0 sets shown to 0 and i=2 turns it into -2.
int VisiblePage(QWidget* window)
{
    int shown = -1;
    for (int i = 0; i < 4; ++i) {
        // Each of the four frames must exist; a missing one would dereference a null pointer here.
        if (window->findChild<QGroupBox*>(ControlArrayName("frameProperties", i))->isVisibleTo(window))
            shown = shown == -1 ? i : -2;
    }
    return shown;
}

// Succeeds only if the file opens for writing and every byte is written. An empty array writes
// zero bytes, which still equals its size, so it counts as success.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// QtTest runs each private slot as a test, calling init before it and cleanup after it, so every
// test starts from a newly built main window.
class TestEditRisk : public QObject {
    Q_OBJECT
private slots:
    // Builds the window and profile afresh, so no test sees another test's edits or its
    // ProfileModified flag.
    void init()
    {
        fixture_ = std::make_unique<MainWindowFixture>();
        fixture_->Build();
        // Fixes the currency symbol so that cost labels such as "Left To Spend" and "Over budget
        // by" can be compared as exact strings.
        fixture_->app->settings.CurrencySymbol = QStringLiteral("£");
    }
    // Destroying the fixture tears down the window and whatever the test left in it.
    void cleanup() { fixture_.reset(); }

    void cancelAfterEliminateKeepsItAndShowsIt();
    void arrowKeysMoveAmongThePageButtonsOnly();
    void eliminateAndReinstateAreCommands();
    void cancelAfterTypedNotesKeepsThemAndShowsThem();
    void addModeCopiesEveryProperty();
    void refusalsLandOnTheirPage_data();
    void refusalsLandOnTheirPage();
    void numbersAreRoundedHalfToEven_data();
    void numbersAreRoundedHalfToEven();
    void riskWithSubrisksShowsTotalsAndLocksTheValues();
    void topRiskKeepsItsName();
    void unknownManagerIsKeptUnlessItsListIsChosen_data();
    void unknownManagerIsKeptUnlessItsListIsChosen();
    void everyEntryOpensTheDialog_data();
    void everyEntryOpensTheDialog();
    void referencesAreEditedOnACopy();
    void directionControlsInReferencesAreShown();
    void removingSelectsTheNeighbour();
    void listsSortIgnoringCapitalsAndSelectTheVeryEntry();
    void openingReferences();
    void referencesAreLookedAtBeforeOpening_data();
    void referencesAreLookedAtBeforeOpening();
    void browserNeverGetsAnOption_data();
    void browserNeverGetsAnOption();
    void helpBoxShowsTheTopicUnderTheMouse();
    void doubleClickOpensTheLongTextEditor_data();
    void doubleClickOpensTheLongTextEditor();
    void tabRunsDownThePageToOKAndCancel_data();
    void tabRunsDownThePageToOKAndCancel();
    void referenceButtonsSayWhichListTheyServe();
    void openingLeavesTheHiddenListsQuiet();
    void dueDateBoxKeepsItsName();

private:
    // Selects the risk, opens the dialog with `open`, runs `act` in it.
    void Run(const QString& risk, const std::function<void()>& open, const std::function<void(frmEditRisk*)>& act)
    {
        // Clicking the risk in the tree must make it the application's selected risk, because the
        // dialog edits the selected risk.
        fixture_->Click(risk);
        QCOMPARE(fixture_->app->SelectedRisk, fixture_->Find(risk));
        bool acted = false;
        // The handler is armed before open() so that it is ready when the dialog appears while
        // open() runs. It runs act and then rejects the dialog if act left it open, which ends the
        // modal loop either way.
        WhenModal<frmEditRisk>([&](frmEditRisk* dialog) {
            act(dialog);
            acted = true;
            // Tests that press OK or Cancel themselves leave the dialog hidden, so only
            // still-visible dialogs are rejected here.
            if (dialog->isVisible())
                dialog->reject();
        });
        // open() returns only after the dialog has closed, so the checks below see the final
        // state.
        open();
        QVERIFY(acted);
        // Guards against a message box or nested editor being left open by act.
        QVERIFY(!QApplication::activeModalWidget());
    }
    // Opens the dialog through the Risk menu's edit action, which the entry tests show lands on
    // the first page.
    void Edit(const QString& risk, const std::function<void(frmEditRisk*)>& act)
    {
        Run(risk, [this] { fixture_->Action("mnuRiskEdit")->trigger(); }, act);
    }

    // Owned per test; it is created in init and released in cleanup.
    std::unique_ptr<MainWindowFixture> fixture_;
};

// Checks that eliminating a risk is applied at once, together with the note it prompts for, and
// that Cancel does not undo either.
void TestEditRisk::cancelAfterEliminateKeepsItAndShowsIt()
{
    Risk* b = fixture_->Find(QStringLiteral("B"));
    b->RiskManagementNotes() = QStringLiteral("Watch it");
    const QModelIndex root = fixture_->IndexOf(QStringLiteral("Entity Risks"));
    QCOMPARE(root.data().toString(), QStringLiteral("Entity Risks, Risk 87%"));
    // "<default>" tells the scripted input prompt to accept the default text offered. That text is
    // then appended to the existing notes after "; ".
    fixture_->prompts.InputAnswers = {QStringLiteral("<default>")};
    Edit(QStringLiteral("B"), [&](frmEditRisk* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit Risk Properties"));
        // optIs100PerCentRisk(1) is the eliminate button. Clicking it prompts for a note before
        // the dialog is closed.
        Click(dialog, QStringLiteral("optIs100PerCentRisk(1)"));
        QCOMPARE(fixture_->prompts.LastInputDefault, QStringLiteral("Risk eliminated on 01/06/1999"));
        QCOMPARE(Text(dialog, "txtNotes"), QStringLiteral("Watch it; Risk eliminated on 01/06/1999"));
        Click(dialog, QStringLiteral("cmdCancel"));
    });
    // Is100PerCentRisk is false after the click even though Cancel was pressed, so the elimination
    // was written to the risk straight away.
    QVERIFY(!b->Is100PerCentRisk());
    QCOMPARE(b->RiskManagementNotes(), QStringLiteral("Watch it; Risk eliminated on 01/06/1999"));
    QVERIFY(fixture_->app->profile.ProfileModified);
    // The root's row text changes while the dialog is cancelled, so the tree is refreshed along
    // with the risk itself.
    QCOMPARE(root.data().toString(), QStringLiteral("Entity Risks, Risk 37%"));
    QCOMPARE(fixture_->IndexOf(QStringLiteral("B")).data().toString(), QStringLiteral("B, Risk 0%"));
    // The panel shows the risk as it now is.
    QCOMPARE(fixture_->Child<QPlainTextEdit>(QStringLiteral("txtNotes"))->toPlainText(), b->RiskManagementNotes());
}

// Checks that notes typed in the dialog reach the risk even on Cancel, while other fields keep
// their stored values.
void TestEditRisk::cancelAfterTypedNotesKeepsThemAndShowsThem()
{
    Risk* b = fixture_->Find(QStringLiteral("B"));
    b->RiskManagementNotes() = QStringLiteral("Watch it");
    Edit(QStringLiteral("B"), [&](frmEditRisk* dialog) {
        auto* notes = dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtNotes"));
        notes->setFocus();
        notes->moveCursor(QTextCursor::End);
        QTest::keyClicks(notes, QStringLiteral(" closely"));
        SetText(dialog, "txtWeight", QStringLiteral("7")); // not applied: only the notes reach the risk
        Click(dialog, QStringLiteral("cmdCancel"));
    });
    // Typed keys append to the end because the cursor was moved there first; the weight stays at
    // its earlier value of 2.
    QCOMPARE(b->RiskManagementNotes(), QStringLiteral("Watch it closely"));
    QCOMPARE(int(b->Weight()), 2);
    QVERIFY(fixture_->app->profile.ProfileModified);
    QCOMPARE(fixture_->Child<QPlainTextEdit>(QStringLiteral("txtNotes"))->toPlainText(), QStringLiteral("Watch it closely"));
}

// Checks arrow-key handling among the four page buttons, and that moving between pages never
// changes the risk's eliminated state.
void TestEditRisk::arrowKeysMoveAmongThePageButtonsOnly()
{
    Risk* c = fixture_->Find(QStringLiteral("C"));
    // Looks up page button i by its control-array name, e.g. optProperties(2) for the managers
    // page.
    auto pageButton = [](QWidget* dialog, int page) {
        return dialog->findChild<QPushButton*>(ControlArrayName("optProperties", page));
    };
    // True only if exactly the given page's button is checked and every other page button is not.
    auto onlyPressed = [&](QWidget* dialog, int page) {
        for (int i = 0; i < 4; ++i) {
            if (pageButton(dialog, i)->isChecked() != (i == page))
                return false;
        }
        return true;
    };
    // The dialog is made the active window so that key clicks and focus changes are delivered to
    // it.
    Edit(QStringLiteral("C"), [&](frmEditRisk* dialog) {
        QApplication::setActiveWindow(dialog);
        auto* reinstate = dialog->findChild<QPushButton*>(QStringLiteral("optIs100PerCentRisk(2)"));
        QVERIFY(reinstate->isChecked()); // C is present
        // Up and Down on a page button lead nowhere: no eliminate button below it is reached.
        for (int page : {0, 1}) {
            QPushButton* button = pageButton(dialog, page);
            QTest::mouseClick(button, Qt::LeftButton);
            button->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), button);
            for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Down}) {
                QTest::keyClick(button, key);
                QCOMPARE(QApplication::focusWidget(), button);
                QCOMPARE(VisiblePage(dialog), page);
            }
        }
        // C stays present after all those Up and Down presses, so no eliminate button was ever
        // activated by them.
        QVERIFY(c->Is100PerCentRisk());
        QVERIFY(reinstate->isChecked());
        // Right and Left move among the page buttons and show their pages.
        QTest::keyClick(pageButton(dialog, 1), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), pageButton(dialog, 2));
        QCOMPARE(VisiblePage(dialog), 2);
        QTest::keyClick(pageButton(dialog, 2), Qt::Key_Left);
        QCOMPARE(VisiblePage(dialog), 1);
        // After every page has been visited only the current one's button looks pressed.
        for (int page : {3, 2, 0, 1}) {
            QTest::mouseClick(pageButton(dialog, page), Qt::LeftButton);
            QVERIFY(onlyPressed(dialog, page));
        }
        QVERIFY(reinstate->isChecked());
    });
    // Moving between pages alone must not mark the profile as modified.
    QVERIFY(!fixture_->app->profile.ProfileModified);
    // Opening through the references button must show page 3 with only its own button pressed.
    Run(QStringLiteral("C"), [this] { fixture_->Child<QPushButton>(QStringLiteral("cmdEditReferences"))->click(); },
        [&](frmEditRisk* dialog) { QVERIFY(onlyPressed(dialog, 3)); });
}

// CheckCommandPair is handed the dialog, the scripted prompts and a check of C's present state, so
// it can verify the eliminate/reinstate pair against the risk itself.
void TestEditRisk::eliminateAndReinstateAreCommands()
{
    const Risk* c = fixture_->Find(QStringLiteral("C"));
    Edit(QStringLiteral("C"), [&](frmEditRisk* dialog) {
        CheckCommandPair(dialog, fixture_->prompts, [c] { return c->Is100PerCentRisk(); });
    });
}

// Adds a subrisk under A through the add action and checks that every field set on every page is
// stored on the new risk.
void TestEditRisk::addModeCopiesEveryProperty()
{
    Profile& profile = fixture_->app->profile;
    profile.CreateEmployee(QStringLiteral("Smith"));
    profile.CreateEmployee(QStringLiteral("jones"));
    // Input answers are taken in order: the first is the elimination note, the second the new URL.
    // The single file answer serves Add File.
    fixture_->prompts.InputAnswers = {QStringLiteral("Gone"), QStringLiteral("http://example.org/a b")};
    fixture_->prompts.FileAnswers = {QStringLiteral("/tmp/some plan.txt")};
    // Add mode titles the dialog "Add Subrisk", offers a default name and opens on the first page.
    Run(QStringLiteral("A"), [this] { fixture_->Action("mnuRiskAdd")->trigger(); }, [&](frmEditRisk* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Add Subrisk"));
        QCOMPARE(Text(dialog, "txtRiskName"), QStringLiteral("New Risk"));
        QCOMPARE(VisiblePage(dialog), 0);
        SetText(dialog, "txtRiskName", QStringLiteral("Floods"));
        // The newline typed here is stored as a CR LF pair, as the Nature comparison below shows.
        SetText(dialog, "txtNature", QStringLiteral("Water\nin the cellar"));
        SetText(dialog, "txtWeight", QStringLiteral("3"));
        SetText(dialog, "txtTolerable", QStringLiteral("40"));
        SetText(dialog, "txtDueDate", QStringLiteral("31/12/1999"));
        // Eliminating in add mode leaves the new risk not present, and the note answer becomes its
        // whole notes text.
        Click(dialog, QStringLiteral("optIs100PerCentRisk(1)"));
        Click(dialog, QStringLiteral("optProperties(1)"));
        SetText(dialog, "txtBudgetText", QStringLiteral("Pumps"));
        // Left to spend is budget minus actual: 100 − 40.5 = 59.5.
        SetText(dialog, "txtBudgetValue", QStringLiteral("100"));
        SetText(dialog, "txtActualText", QStringLiteral("One pump"));
        SetText(dialog, "txtActualValue", QStringLiteral("40.5"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("lblLeftToSpend"))->text(),
                 QStringLiteral("£59.5 Left To Spend"));
        Click(dialog, QStringLiteral("optProperties(2)"));
        // The managers list holds "(not set)" and then the employees sorted ignoring case: "(not
        // set)", "jones", "Smith". So index 2 picks Smith and index 1 picks jones.
        auto* primary = dialog->findChild<QComboBox*>(QStringLiteral("cboManager(1)"));
        QCOMPARE(primary->count(), 3);
        QCOMPARE(primary->itemText(0), QStringLiteral("(not set)"));
        QCOMPARE(primary->itemText(1), QStringLiteral("jones")); // sorted ignoring capitals
        primary->setCurrentIndex(2);
        dialog->findChild<QComboBox*>(QStringLiteral("cboManager(2)"))->setCurrentIndex(1);
        Click(dialog, QStringLiteral("optProperties(3)"));
        Click(dialog, QStringLiteral("cmdAddURL"));
        Click(dialog, QStringLiteral("cmdAddFile"));
        Click(dialog, QStringLiteral("cmdOK"));
        // OK with valid values closes the dialog.
        QVERIFY(!dialog->isVisible());
    });
    Risk* a = fixture_->Find(QStringLiteral("A"));
    // A had two subrisks, so the new one is appended third, at index 2, and becomes the selected
    // risk.
    QCOMPARE(a->SubriskCount(), 3);
    Risk* added = a->SubriskAt(2);
    QCOMPARE(added->Name(), QStringLiteral("Floods"));
    QCOMPARE(added->Nature(), QStringLiteral("Water\r\nin the cellar"));
    QCOMPARE(int(added->Weight()), 3);
    QCOMPARE(int(added->TolerableRisk()), 40);
    QCOMPARE(added->GetDueDate(), QStringLiteral("31/12/1999"));
    QVERIFY(!added->Is100PerCentRisk());
    QCOMPARE(added->RiskManagementNotes(), QStringLiteral("Gone"));
    QCOMPARE(added->BudgetText(), QStringLiteral("Pumps"));
    QCOMPARE(added->BudgetValue, 100.0);
    QCOMPARE(added->ActualText(), QStringLiteral("One pump"));
    QCOMPARE(added->ActualValue, 40.5);
    QCOMPARE(added->Manager(1), QStringLiteral("Smith"));
    QCOMPARE(added->Manager(2), QStringLiteral("jones"));
    // References are stored in the order they were added: first the URL, flagged true, then the
    // file, flagged false.
    QCOMPARE(added->References(), (QList<Reference>{{QStringLiteral("http://example.org/a b"), true},
                                                  {QStringLiteral("/tmp/some plan.txt"), false}}));
    QCOMPARE(fixture_->app->SelectedRisk, added);
    QVERIFY(fixture_->app->profile.ProfileModified);
    // A = (A1 100 x 1 + A2 0 x 1 + Floods 0 x 3) / 5; every ancestor shows its new value at once.
    QCOMPARE(fixture_->IndexOf(QStringLiteral("A")).data().toString(), QStringLiteral("A, Risk 20%"));
    // The root's row text is refreshed as well, showing that the change is passed up through every
    // ancestor.
    QCOMPARE(fixture_->IndexOf(QStringLiteral("Entity Risks")).data().toString(),
             QStringLiteral("Entity Risks, Risk 80%"));
    QVERIFY(fixture_->LogText().contains(QStringLiteral("New risk 'Floods' created as a subrisk of 'A'")));
}

// Each row sets one bad value and names the message and page expected. The optional later box adds
// a second bad value from a check that runs afterwards.
void TestEditRisk::refusalsLandOnTheirPage_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("page");
    // A second wrong box, checked after the first: the first alone is reported.
    QTest::addColumn<QString>("laterBox");
    QTest::addColumn<QString>("laterText");
    // The weight rows fit a range check on the rounded value: 0.5 rounds to 0 and 9999.6 to 10000,
    // both outside 1 to 9999.
    const QString weight = QStringLiteral("Please enter a weight between 1 and 9999");
    const QString tolerable = QStringLiteral("Please enter a tolerable risk between 0 and 100");
    const QString date = QStringLiteral("The due date is invalid");
    // An empty name is refused on the first page.
    QTest::newRow("empty name") << "txtRiskName" << QString() << QStringLiteral("Please enter a name") << 0 << QString() << QString();
    QTest::newRow("weight 0.5") << "txtWeight" << QStringLiteral("0.5") << weight << 0 << QString() << QString();
    QTest::newRow("weight 9999.6") << "txtWeight" << QStringLiteral("9999.6") << weight << 0 << QString() << QString();
    QTest::newRow("weight 10000") << "txtWeight" << QStringLiteral("10000") << weight << 0 << QString() << QString();
    QTest::newRow("weight of letters") << "txtWeight" << QStringLiteral("heavy") << weight << 0 << QString() << QString();
    QTest::newRow("tolerable -1") << "txtTolerable" << QStringLiteral("-1") << tolerable << 0 << QString() << QString();
    QTest::newRow("tolerable 101") << "txtTolerable" << QStringLiteral("101") << tolerable << 0 << QString() << QString();
    // Day 32 and month 13 are both refused, so dates are read as day/month/year; a two-digit year
    // is refused too.
    QTest::newRow("day 32") << "txtDueDate" << QStringLiteral("32/01/1999") << date << 0 << QString() << QString();
    QTest::newRow("month 13") << "txtDueDate" << QStringLiteral("01/13/1999") << date << 0 << QString() << QString();
    QTest::newRow("two-digit year") << "txtDueDate" << QStringLiteral("01/01/99") << date << 0 << QString() << QString();
    // Budget and actual values live on the costs page, index 1, so their refusals must switch back
    // to that page.
    QTest::newRow("budget of letters") << "txtBudgetValue" << QStringLiteral("lots")
                                       << QStringLiteral("Please enter a budget value") << 1 << QString() << QString();
    QTest::newRow("actual of letters") << "txtActualValue" << QStringLiteral("some")
                                       << QStringLiteral("Please enter an actual value") << 1 << QString() << QString();
    // These rows fix the order of the checks: weight before tolerable, tolerable before due date,
    // name before budget, and budget before actual.
    QTest::newRow("weight 0 before tolerable 101") << "txtWeight" << QStringLiteral("0") << weight << 0
                                                   << "txtTolerable" << QStringLiteral("101");
    QTest::newRow("tolerable before due date") << "txtTolerable" << QStringLiteral("-1") << tolerable << 0
                                               << "txtDueDate" << QStringLiteral("32/01/1999");
    QTest::newRow("name before budget") << "txtRiskName" << QString() << QStringLiteral("Please enter a name") << 0
                                        << "txtBudgetValue" << QStringLiteral("lots");
    QTest::newRow("budget before actual") << "txtBudgetValue" << QStringLiteral("lots")
                                          << QStringLiteral("Please enter a budget value") << 1 << "txtActualValue"
                                          << QStringLiteral("some");
}

// Checks that a refused value keeps the dialog open, shows the page holding the bad box, focuses
// that box with its text selected, and changes nothing.
void TestEditRisk::refusalsLandOnTheirPage()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(int, page);
    QFETCH(QString, laterBox);
    QFETCH(QString, laterText);
    Risk* b = fixture_->Find(QStringLiteral("B"));
    // Exactly one message is expected, so a second refusal from the later box would not match the
    // script.
    fixture_->prompts.ExpectedMessages = {message};
    Edit(QStringLiteral("B"), [&](frmEditRisk* dialog) {
        // Start on another page than the failing box's.
        SetText(dialog, "txtRiskName", QStringLiteral("Renamed"));
        // The later box is filled first; in the name rows, the failing box then overwrites
        // "Renamed" with an empty name.
        if (!laterBox.isEmpty())
            SetText(dialog, laterBox.toLatin1().constData(), laterText);
        SetText(dialog, box.toLatin1().constData(), text);
        // Page 0 failures start from the managers page and others from the first page, so a
        // correct result means the dialog really switched pages.
        Click(dialog, page == 0 ? QStringLiteral("optProperties(2)") : QStringLiteral("optProperties(0)"));
        Click(dialog, QStringLiteral("cmdOK"));
        // Refusal must leave the dialog open rather than closing it.
        QVERIFY(dialog->isVisible());
        QCOMPARE(VisiblePage(dialog), page);
        auto* failing = dialog->findChild<QLineEdit*>(box);
        QCOMPARE(dialog->focusWidget(), failing);
        // The whole typed text is selected, so retyping replaces it; for the empty name the
        // selection is empty too.
        QCOMPARE(failing->selectedText(), text);
        Click(dialog, QStringLiteral("cmdCancel"));
    });
    // The "Renamed" edit never reached the risk, so a refused OK applies nothing.
    QCOMPARE(b->Name(), QStringLiteral("B"));
    QVERIFY(!fixture_->app->profile.ProfileModified);
}

// Rounding is half to even: 1.5→2, 2.5→2, 3.5→4, 12.5→12, 13.5→14, while 9999.4 rounds down to
// 9999.
void TestEditRisk::numbersAreRoundedHalfToEven_data()
{
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("tolerable");
    QTest::addColumn<int>("storedWeight");
    QTest::addColumn<int>("storedTolerable");
    // 1.5 rounds up to the even 2, and tolerable 100 is the top of its range.
    QTest::newRow("1.5 and 100") << QStringLiteral("1.5") << QStringLiteral("100") << 2 << 100;
    QTest::newRow("2.5 and 0") << QStringLiteral("2.5") << QStringLiteral("0") << 2 << 0;
    QTest::newRow("9999.4 and 12.5") << QStringLiteral("9999.4") << QStringLiteral("12.5") << 9999 << 12;
    QTest::newRow("3.5 and 13.5") << QStringLiteral("3.5") << QStringLiteral("13.5") << 4 << 14;
}

// Checks rounding of weight and tolerable, clearing of the due date, renaming, and Enter as OK.
void TestEditRisk::numbersAreRoundedHalfToEven()
{
    QFETCH(QString, weight);
    QFETCH(QString, tolerable);
    QFETCH(int, storedWeight);
    QFETCH(int, storedTolerable);
    Risk* c = fixture_->Find(QStringLiteral("C"));
    // A due date is set first, so clearing it below has an effect that can be seen.
    c->SetDueDate(QStringLiteral("01/01/2000"));
    Edit(QStringLiteral("C"), [&](frmEditRisk* dialog) {
        QCOMPARE(Text(dialog, "txtDueDate"), QStringLiteral("01/01/2000"));
        SetText(dialog, "txtWeight", weight);
        SetText(dialog, "txtTolerable", tolerable);
        SetText(dialog, "txtDueDate", QString()); // an empty date clears it
        SetText(dialog, "txtRiskName", QStringLiteral("C two"));
        // Enter in the name box does what OK does.
        QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("txtRiskName")), Qt::Key_Return);
        // Return in the name box closed the dialog just as OK does.
        QVERIFY(!dialog->isVisible());
    });
    QCOMPARE(int(c->Weight()), storedWeight);
    QCOMPARE(int(c->TolerableRisk()), storedTolerable);
    QCOMPARE(c->GetDueDate(), QString());
    QCOMPARE(c->Name(), QStringLiteral("C two"));
    // The tree row is refreshed under the new name.
    QCOMPARE(fixture_->IndexOf(QStringLiteral("C two")).data().toString(), QStringLiteral("C two, Risk 100%"));
    QVERIFY(fixture_->app->profile.ProfileModified);
}

// Checks that a risk with subrisks shows cost totals that cannot be edited and offers no eliminate
// or reinstate buttons.
void TestEditRisk::riskWithSubrisksShowsTotalsAndLocksTheValues()
{
    Risk* a = fixture_->Find(QStringLiteral("A"));
    a->SubriskAt(0)->BudgetValue = 250;
    a->SubriskAt(1)->ActualValue = 300;
    Edit(QStringLiteral("A"), [&](frmEditRisk* dialog) {
        // Both eliminate/reinstate buttons are hidden for a risk with subrisks.
        for (const char* name : {"optIs100PerCentRisk(1)", "optIs100PerCentRisk(2)"})
            QVERIFY(!dialog->findChild<QPushButton*>(QString::fromLatin1(name))->isVisibleTo(dialog));
        Click(dialog, QStringLiteral("optProperties(1)"));
        for (const char* name : {"txtBudgetValue", "txtActualValue"})
            QVERIFY(dialog->findChild<QLineEdit*>(QString::fromLatin1(name))->isReadOnly());
        for (const char* name : {"lblCostsAreTotals(0)", "lblCostsAreTotals(1)"})
            QVERIFY(dialog->findChild<QLabel*>(QString::fromLatin1(name))->isVisibleTo(dialog));
        // The boxes show the values placed on the two subrisks, 250 and 300.
        QCOMPARE(Text(dialog, "txtBudgetValue"), QStringLiteral("250"));
        QCOMPARE(Text(dialog, "txtActualValue"), QStringLiteral("300"));
        // Actual exceeds budget by 300 − 250 = 50, so the label switches to the over-budget
        // wording.
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("lblLeftToSpend"))->text(), QStringLiteral("Over budget by £50"));
        Click(dialog, QStringLiteral("cmdOK"));
        QVERIFY(!dialog->isVisible());
    });
    // OK keeps the total worked out from the subrisks, since the locked boxes cannot change it.
    QCOMPARE(a->CalculateBudget(), 250.0);
}

// The top risk's name box is disabled, but its other fields are still saved on OK.
void TestEditRisk::topRiskKeepsItsName()
{
    Edit(QStringLiteral("Entity Risks"), [&](frmEditRisk* dialog) {
        QVERIFY(!dialog->findChild<QLineEdit*>(QStringLiteral("txtRiskName"))->isEnabled());
        SetText(dialog, "txtNature", QStringLiteral("Everything"));
        Click(dialog, QStringLiteral("cmdOK"));
    });
    QCOMPARE(fixture_->app->profile.RootRisk().Nature(), QStringLiteral("Everything"));
    QCOMPARE(fixture_->app->profile.RootRisk().Name(), QStringLiteral("Entity Risks"));
}

// Each row stores a secondary manager, presses keys in that list, and names what should be stored
// after OK.
void TestEditRisk::unknownManagerIsKeptUnlessItsListIsChosen_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<int>>("keys"); // typed into the secondary manager's list
    QTest::addColumn<QString>("kept");
    QTest::newRow("list untouched") << QStringLiteral("Gone") << QList<int>{} << QStringLiteral("Gone");
    // Down then Up goes to Smith and back to "(not set)", which clears the manager.
    QTest::newRow("(not set) chosen") << QStringLiteral("Gone") << QList<int>{Qt::Key_Down, Qt::Key_Up} << QString();
    QTest::newRow("a name chosen") << QStringLiteral("Gone") << QList<int>{Qt::Key_Down} << QStringLiteral("Smith");
    // A stored name that differs only in capitals matches Smith and is saved with the list's
    // spelling even when the list is untouched.
    QTest::newRow("other capitals") << QStringLiteral("SMITH") << QList<int>{} << QStringLiteral("Smith");
}

// Checks that a manager not in the employee list survives OK unless the user picks something in
// that list.
void TestEditRisk::unknownManagerIsKeptUnlessItsListIsChosen()
{
    QFETCH(QString, stored);
    QFETCH(QList<int>, keys);
    QFETCH(QString, kept);
    fixture_->app->profile.CreateEmployee(QStringLiteral("Smith"));
    Risk* c = fixture_->Find(QStringLiteral("C"));
    // The primary manager is unknown and never touched, so it must stay "Nobody" while the list
    // shows "(not set)".
    c->SetManager(1, QStringLiteral("Nobody"));
    c->SetManager(2, stored);
    Edit(QStringLiteral("C"), [&](frmEditRisk* dialog) {
        auto* primary = dialog->findChild<QComboBox*>(QStringLiteral("cboManager(1)"));
        auto* secondary = dialog->findChild<QComboBox*>(QStringLiteral("cboManager(2)"));
        // An unknown name is shown as "(not set)" because no employee matches it.
        QCOMPARE(primary->currentText(), QStringLiteral("(not set)"));
        Click(dialog, QStringLiteral("optProperties(2)"));
        for (int key : keys)
            QTest::keyClick(secondary, Qt::Key(key));
        Click(dialog, QStringLiteral("cmdOK"));
    });
    // The untouched primary list keeps its unknown name.
    QCOMPARE(c->Manager(1), QStringLiteral("Nobody"));
    QCOMPARE(c->Manager(2), kept);
}

// Entries 0 to 2 open on the first page; the references button opens straight on page 3.
void TestEditRisk::everyEntryOpensTheDialog_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("page");
    QTest::newRow("Edit Risk Properties menu") << 0 << 0;
    QTest::newRow("Ctrl+E") << 1 << 0;
    QTest::newRow("Edit Risk Properties button") << 2 << 0;
    QTest::newRow("Go to References button") << 3 << 3;
}

// Opens the dialog by each entry point, records the page it shows, and closes it through Run's
// reject.
void TestEditRisk::everyEntryOpensTheDialog()
{
    QFETCH(int, entry);
    QFETCH(int, page);
    int shownPage = -1;
    // Entry selects how the dialog is opened: 0 the menu action, 1 Ctrl+E on the main window, 2
    // the properties button, anything else the references button.
    Run(QStringLiteral("C"), [&] {
        switch (entry) {
        case 0:
            fixture_->Action("mnuRiskEdit")->trigger();
            break;
        case 1:
            QTest::keyClick(fixture_->window.get(), Qt::Key_E, Qt::ControlModifier);
            break;
        case 2:
            fixture_->Child<QPushButton>(QStringLiteral("cmdEditRiskProperties"))->click();
            break;
        default:
            fixture_->Child<QPushButton>(QStringLiteral("cmdEditReferences"))->click();
            break;
        }
    }, [&](frmEditRisk* dialog) { shownPage = VisiblePage(dialog); });
    QCOMPARE(shownPage, page);
    // Opening and rejecting the dialog must not mark the profile as modified.
    QVERIFY(!fixture_->app->profile.ProfileModified);
}

// Checks duplicate rules for references and that all reference edits are made on a copy which
// Cancel throws away.
void TestEditRisk::referencesAreEditedOnACopy()
{
    Risk* c = fixture_->Find(QStringLiteral("C"));
    c->References() = {{QStringLiteral("http://b.org"), true}, {QStringLiteral("/docs/Plan.txt"), false}};
    const QString exists = QStringLiteral("A reference with this name already exists");
    // Input answers serve the URL prompts in order: the stored address in capitals, the default
    // for the edit, and a new address.
    fixture_->prompts.InputAnswers = {QStringLiteral("HTTP://B.ORG"), QStringLiteral("<default>"),
                                      QStringLiteral("http://a.org")};
    // File answers serve the two Add File clicks: the URL's text as a file, then the stored file
    // name with different capitals.
    fixture_->prompts.FileAnswers = {QStringLiteral("http://b.org"), QStringLiteral("/docs/plan.txt")};
    // Both duplicate refusals show the same message, once each.
    fixture_->prompts.ExpectedMessages = {exists, exists};
    Run(QStringLiteral("C"), [this] { fixture_->Child<QPushButton>(QStringLiteral("cmdEditReferences"))->click(); },
        [&](frmEditRisk* dialog) {
            auto* urls = dialog->findChild<QListWidget*>(QStringLiteral("lstURLs"));
            auto* files = dialog->findChild<QListWidget*>(QStringLiteral("lstFiles"));
            QCOMPARE(urls->currentItem()->text(), QStringLiteral("http://b.org"));
            Click(dialog, QStringLiteral("cmdAddURL"));  // another case of the same address: refused
            Click(dialog, QStringLiteral("cmdEditURL")); // the unchanged name: refused too
            Click(dialog, QStringLiteral("cmdAddFile")); // the same text as a file: another kind
            Click(dialog, QStringLiteral("cmdAddFile")); // file names differ by capitals
            Click(dialog, QStringLiteral("cmdAddURL"));
            QCOMPARE(urls->count(), 2);
            QCOMPARE(urls->item(0)->text(), QStringLiteral("http://a.org")); // the lists keep themselves sorted
            QCOMPARE(urls->currentItem()->text(), QStringLiteral("http://a.org"));
            QCOMPARE(files->count(), 3);
            // NewReferences holds both lists together: 2 URLs + 3 files = 5.
            QCOMPARE(dialog->NewReferences().size(), 5);
            Click(dialog, QStringLiteral("cmdCancel"));
        });
    // Cancel leaves the risk's own two references untouched.
    QCOMPARE(c->References().size(), 2); // Cancel drops the copy
    QVERIFY(!fixture_->app->profile.ProfileModified);
}

void TestEditRisk::directionControlsInReferencesAreShown()
{
    // An address with a right-to-left override would read "https:live"; its entry shows the control.
    Risk* c = fixture_->Find(QStringLiteral("C"));
    // The stored name keeps the real control character; only its list entry shows it escaped.
    const QString spoofed = QStringLiteral("https:\u202eevil");
    c->References() = {{spoofed, true}, {QStringLiteral("/docs/\u2067plan.txt"), false}};
    // The one yes answer confirms the removal below.
    fixture_->prompts.YesNoAnswers = {true};
    Run(QStringLiteral("C"), [this] { fixture_->Child<QPushButton>(QStringLiteral("cmdEditReferences"))->click(); },
        [&](frmEditRisk* dialog) {
            auto* urls = dialog->findChild<QListWidget*>(QStringLiteral("lstURLs"));
            auto* files = dialog->findChild<QListWidget*>(QStringLiteral("lstFiles"));
            // The list shows the direction control as the visible escape text.
            QCOMPARE(urls->item(0)->text(), QStringLiteral("https:\\u202eevil"));
            QCOMPARE(files->item(0)->text(), QStringLiteral("/docs/\\u2067plan.txt"));
            // Saves a picture of the dialog to the temporary folder so the escaped entries can be
            // seen.
            dialog->grab().save(QDir::temp().filePath(QStringLiteral("quorvane-references-direction-controls.png")));
            // The entry still stands for the reference itself.
            urls->setCurrentRow(0);
            Click(dialog, QStringLiteral("cmdRemoveURL"));
            // The removal question also uses the escaped form.
            QCOMPARE(fixture_->prompts.Questions.last(),
                     QStringLiteral("Are you sure that you want to remove reference 'https:\\u202eevil'?"));
            QCOMPARE(urls->count(), 0);
            Click(dialog, QStringLiteral("cmdOK"));
        });
    // OK stores the remaining file reference with its control character unchanged.
    QCOMPARE(c->References(), (QList<Reference>{{QStringLiteral("/docs/\u2067plan.txt"), false}}));
}

// Checks which entry is selected after a removal, that a No answer keeps the entry, and how the
// buttons are enabled once a list is empty.
void TestEditRisk::removingSelectsTheNeighbour()
{
    Risk* c = fixture_->Find(QStringLiteral("C"));
    // Stored unsorted, the URLs show sorted as a, b, c, so row 2 is c.
    c->References() = {{QStringLiteral("http://c.org"), true},
                     {QStringLiteral("http://a.org"), true},
                     {QStringLiteral("http://b.org"), true},
                     {QStringLiteral("/only.txt"), false}};
    // The answers are taken in order: yes removes c, no keeps b, yes then removes b, and yes
    // removes the file.
    fixture_->prompts.YesNoAnswers = {true, false, true, true};
    Run(QStringLiteral("C"), [this] { fixture_->Child<QPushButton>(QStringLiteral("cmdEditReferences"))->click(); },
        [&](frmEditRisk* dialog) {
            auto* urls = dialog->findChild<QListWidget*>(QStringLiteral("lstURLs"));
            // Removing the last row selects the new last entry.
            urls->setCurrentRow(2);
            Click(dialog, QStringLiteral("cmdRemoveURL"));
            QCOMPARE(fixture_->prompts.Questions.last(),
                     QStringLiteral("Are you sure that you want to remove reference 'http://c.org'?"));
            QCOMPARE(urls->currentItem()->text(), QStringLiteral("http://b.org")); // the new last entry
            Click(dialog, QStringLiteral("cmdRemoveURL"));                       // answered No
            QCOMPARE(urls->count(), 2);
            Click(dialog, QStringLiteral("cmdRemoveURL"));
            QCOMPARE(urls->currentItem()->text(), QStringLiteral("http://a.org"));
            // Removing the only file empties its list, so only Add stays enabled.
            Click(dialog, QStringLiteral("cmdRemoveFile"));
            for (const char* name : {"cmdOpenFile", "cmdEditFile", "cmdRemoveFile"})
                QVERIFY(!dialog->findChild<QPushButton*>(QString::fromLatin1(name))->isEnabled());
            QVERIFY(dialog->findChild<QPushButton*>(QStringLiteral("cmdAddFile"))->isEnabled());
            Click(dialog, QStringLiteral("cmdOK"));
        });
    // Only the address left in the dialog is stored.
    QCOMPARE(c->References(), (QList<Reference>{{QStringLiteral("http://a.org"), true}}));
}

// Checks that both lists sort ignoring case and that adds and edits select the entry they made,
// even when another entry matches it ignoring case.
void TestEditRisk::listsSortIgnoringCapitalsAndSelectTheVeryEntry()
{
    Risk* c = fixture_->Find(QStringLiteral("C"));
    c->References() = {{QStringLiteral("/d/Zeta.txt"), false},      {QStringLiteral("/d/alpha2.txt"), false},
                       {QStringLiteral("/d/Alpha.txt"), false},     {QStringLiteral("http://Zeta.org"), true},
                       {QStringLiteral("http://alpha2.org"), true}, {QStringLiteral("http://Alpha.org"), true}};
    // Collects a list's entries in the order they are shown.
    auto entries = [](QListWidget* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts.append(list->item(i)->text());
        return texts;
    };
    const QString added = QStringLiteral("/d/alpha.txt");
    // The same file name answers both the Add and the later Edit.
    fixture_->prompts.FileAnswers = {added, added};
    fixture_->prompts.YesNoAnswers = {true};
    Run(QStringLiteral("C"), [this] { fixture_->Child<QPushButton>(QStringLiteral("cmdEditReferences"))->click(); },
        [&](frmEditRisk* dialog) {
            auto* files = dialog->findChild<QListWidget*>(QStringLiteral("lstFiles"));
            auto* urls = dialog->findChild<QListWidget*>(QStringLiteral("lstURLs"));
            QCOMPARE(entries(files), (QStringList{QStringLiteral("/d/Alpha.txt"), QStringLiteral("/d/alpha2.txt"),
                                                  QStringLiteral("/d/Zeta.txt")}));
            QCOMPARE(entries(urls), (QStringList{QStringLiteral("http://Alpha.org"), QStringLiteral("http://alpha2.org"),
                                                 QStringLiteral("http://Zeta.org")}));
            // Beside "/d/Alpha.txt" in the same folder: the new entry itself is selected and removed.
            Click(dialog, QStringLiteral("cmdAddFile"));
            // The added name ties with "/d/Alpha.txt" ignoring case and is placed after it, ahead
            // of "/d/alpha2.txt".
            QCOMPARE(entries(files).mid(0, 3), (QStringList{QStringLiteral("/d/Alpha.txt"), added,
                                                            QStringLiteral("/d/alpha2.txt")}));
            QCOMPARE(files->currentItem()->text(), added);
            Click(dialog, QStringLiteral("cmdRemoveFile"));
            QCOMPARE(fixture_->prompts.Questions.last(),
                     QStringLiteral("Are you sure that you want to remove reference '/d/alpha.txt'?"));
            // An edit to that name selects the edited entry too.
            files->setCurrentRow(2);
            // After the removal the file list is Alpha, alpha2, Zeta again, so row 2 is Zeta.
            QCOMPARE(files->currentItem()->text(), QStringLiteral("/d/Zeta.txt"));
            // Editing Zeta into the added name selects the edited entry rather than its
            // look-alike.
            Click(dialog, QStringLiteral("cmdEditFile"));
            QCOMPARE(files->currentItem()->text(), added);
            Click(dialog, QStringLiteral("cmdOK"));
        });
    // Stored index 0 held Zeta, so the edit replaced it in place. "/d/Alpha.txt" is still at index
    // 2, and the count is back to six.
    QCOMPARE(c->References().size(), 6);
    QCOMPARE(c->References()[0].Name, added);
    QCOMPARE(c->References()[2].Name, QStringLiteral("/d/Alpha.txt"));
}

// Checks that opening a URL starts the browser with the address and opening a file opens the
// document. It also checks that a double click on a URL entry opens it once and reports a browser
// that fails to start.
void TestEditRisk::openingReferences()
{
    Risk* c = fixture_->Find(QStringLiteral("C"));
    // A folder and file name with spaces, made in the fixture's folder so the file really exists.
    QVERIFY(QDir(fixture_->folder.path()).mkpath(QStringLiteral("my docs")));
    const QString plan = fixture_->folder.filePath(QStringLiteral("my docs/plan one.txt"));
    QVERIFY(WriteFile(plan, "The plan"));
    // The URL holds spaces and quotes; the started program is recorded as the browser path, a
    // blank, then the address as given.
    c->References() = {{QStringLiteral("http://x.org/a \"b\" c"), true}, {plan, false}};
    fixture_->app->settings.WebBrowserPath = QStringLiteral("/opt/browser");
    Run(QStringLiteral("C"), [this] { fixture_->Child<QPushButton>(QStringLiteral("cmdEditReferences"))->click(); },
        [&](frmEditRisk* dialog) {
            Click(dialog, QStringLiteral("cmdOpenURL"));
            Click(dialog, QStringLiteral("cmdOpenFile"));
            // One program start and one document open, so the two buttons do not affect each
            // other.
            QCOMPARE(fixture_->prompts.StartedPrograms,
                     QStringList{QStringLiteral("/opt/browser http://x.org/a \"b\" c")});
            QCOMPARE(fixture_->prompts.OpenedDocuments, QStringList{plan});
            // From here the browser fails to start, which must produce exactly the scripted
            // message.
            fixture_->prompts.StartProgramResult = false;
            fixture_->prompts.ExpectedMessages = {QStringLiteral("Your Web Browser ('/opt/browser') could not be found."
                                                                 "\r\rPlease enter the path in the Tools/Options "
                                                                 "window and try again.")};
            auto* urls = dialog->findChild<QListWidget*>(QStringLiteral("lstURLs"));
            // The centre of the first URL entry, in viewport coordinates.
            const QPoint entry = urls->visualItemRect(urls->item(0)).center();
            // A double click is a press and release followed by a second press that doubles.
            QTest::mouseClick(urls->viewport(), Qt::LeftButton, {}, entry);
            QTest::mouseDClick(urls->viewport(), Qt::LeftButton, {}, entry);
            // One message means the double click tried to open the URL exactly once.
            QCOMPARE(fixture_->prompts.Messages.size(), 1);
        });
}

// The outcome column says what must happen: opened as a document, started in the browser, refused
// with a message, or asked about first.
void TestEditRisk::referencesAreLookedAtBeforeOpening_data()
{
    // "%1" stands for a folder holding the files below; "started" is what reached the browser.
    QTest::addColumn<bool>("isURL");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("outcome"); // opened, started, message, asked
    QTest::addColumn<bool>("answer");     // to the question
    QTest::addColumn<QString>("expected"); // the document, the browser's argument or the message
    // %2 is filled with the reference itself, after its %1 has been replaced by the folder.
    const QString notFound = QStringLiteral("Error 53: Could not open file '%2'.\rFile not found");
    // Appended after "The URL '" plus the address to make the refusal message.
    const QString refused = QStringLiteral("' was not opened.\r\rOnly addresses that begin with http:, https:, ftp: or "
                                           "mailto: are opened in the Web Browser.");
    QTest::newRow("document") << false << "%1/notes.txt" << "opened" << false << "%1/notes.txt";
    QTest::newRow("folder") << false << "%1/folder" << "opened" << false << "%1/folder";
    QTest::newRow("missing file") << false << "%1/gone.doc" << "message" << false << notFound;
    QTest::newRow("dangling link") << false << "%1/dangling.txt" << "message" << false << notFound;
    // A path that does not exist on this system gets the same not-found message.
    QTest::newRow("windows path") << false << "C:\\Y2K\\plan.doc" << "message" << false << notFound;
    QTest::newRow("shell script") << false << "%1/run.sh" << "asked" << false << "%1/run.sh";
    // A text-named file that starts with a script header is still asked about, so the check goes
    // by the file's content.
    QTest::newRow("script with a text name") << false << "%1/readme.txt" << "asked" << false << "%1/readme.txt";
    QTest::newRow("python") << false << "%1/tool.py" << "asked" << false << "%1/tool.py";
    QTest::newRow("desktop entry") << false << "%1/launch.desktop" << "asked" << false << "%1/launch.desktop";
    QTest::newRow("execute bit") << false << "%1/tool" << "asked" << false << "%1/tool";
    // This file holds the first bytes of a system program, so it is asked about despite its
    // document name.
    QTest::newRow("program named as a document") << false << "%1/report.pdf" << "asked" << false << "%1/report.pdf";
    // The question names the link's target, run.sh, not the link itself.
    QTest::newRow("link to a script") << false << "%1/link.txt" << "asked" << false << "%1/run.sh";
    QTest::newRow("script, answered yes") << false << "%1/run.sh" << "asked" << true << "%1/run.sh";
    QTest::newRow("http") << true << "http://x.org/a b" << "started" << false << "http://x.org/a b";
    // Surrounding blanks are trimmed before starting, and the scheme test ignores capitals.
    QTest::newRow("blanks around") << true << " \thttps://x.org/ " << "started" << false << "https://x.org/";
    QTest::newRow("capitals") << true << "MAILTO:risk@x.org" << "started" << false << "MAILTO:risk@x.org";
    QTest::newRow("ftp") << true << "ftp://x.org/f" << "started" << false << "ftp://x.org/f";
    QTest::newRow("javascript") << true << "javascript:alert(1)" << "message" << false
                                << QStringLiteral("The URL 'javascript:alert(1)") + refused;
    QTest::newRow("file url") << true << "file:///tmp/run.sh" << "message" << false
                              << QStringLiteral("The URL 'file:///tmp/run.sh") + refused;
    // A leading blank does not let an option through; it is refused like any address without an
    // allowed scheme.
    QTest::newRow("browser option") << true << " --remote-debugging-port=9222" << "message" << false
                                    << QStringLiteral("The URL ' --remote-debugging-port=9222") + refused;
    QTest::newRow("no scheme") << true << "www.x.org" << "message" << false << QStringLiteral("The URL 'www.x.org") + refused;
}

// Builds a folder of sample files, stores one reference on C, presses its open button, and checks
// the documents opened, programs started and questions asked.
void TestEditRisk::referencesAreLookedAtBeforeOpening()
{
    QFETCH(bool, isURL);
    QFETCH(QString, reference);
    QFETCH(QString, outcome);
    QFETCH(bool, answer);
    QFETCH(QString, expected);
    // A fresh folder in the fixture's folder, so the files exist only for this test.
    const QString folder = fixture_->folder.filePath(QStringLiteral("references"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/folder")));
    QVERIFY(WriteFile(folder + QStringLiteral("/notes.txt"), "Notes"));
    QVERIFY(WriteFile(folder + QStringLiteral("/run.sh"), "#!/bin/sh\necho run\n"));
    QVERIFY(WriteFile(folder + QStringLiteral("/readme.txt"), "#!/bin/sh\necho run\n"));
    QVERIFY(WriteFile(folder + QStringLiteral("/tool.py"), "print('run')\n"));
    QVERIFY(WriteFile(folder + QStringLiteral("/launch.desktop"), "[Desktop Entry]\nType=Application\nExec=sh\n"));
    QVERIFY(WriteFile(folder + QStringLiteral("/tool"), "run"));
    // Read and execute rights for the owner only, so the file counts as a program through its
    // execute bit.
    QVERIFY(QFile::setPermissions(folder + QStringLiteral("/tool"), QFile::ReadOwner | QFile::ExeOwner));
    QFile program(QStringLiteral("/bin/true"));
    QVERIFY(program.open(QIODevice::ReadOnly));
    // Copies up to 4096 bytes of a real program so the file content looks like one.
    QVERIFY(WriteFile(folder + QStringLiteral("/report.pdf"), program.read(4096)));
    // QFile::link(target, link): link.txt points at run.sh.
    QVERIFY(QFile::link(folder + QStringLiteral("/run.sh"), folder + QStringLiteral("/link.txt")));
    // This link points at a file that is never written, so opening it finds nothing.
    QVERIFY(QFile::link(folder + QStringLiteral("/gone.txt"), folder + QStringLiteral("/dangling.txt")));
    // Fills the folder into the reference before it is used in the expected text.
    reference.replace(QStringLiteral("%1"), folder);
    // %2 is replaced first, so a folder path holding "%1" cannot be filled twice.
    expected.replace(QStringLiteral("%2"), reference).replace(QStringLiteral("%1"), folder);

    fixture_->Find(QStringLiteral("C"))->References() = {{reference, isURL}};
    fixture_->app->settings.WebBrowserPath = QStringLiteral("/opt/browser");
    ScriptedPrompts& prompts = fixture_->prompts;
    // A message is scripted only when one is expected; a yes/no answer only when a question is
    // expected.
    if (outcome == QStringLiteral("message"))
        prompts.ExpectedMessages = {expected};
    if (outcome == QStringLiteral("asked"))
        prompts.YesNoAnswers = {answer};
    Run(QStringLiteral("C"), [this] { fixture_->Child<QPushButton>(QStringLiteral("cmdEditReferences"))->click(); },
        [&](frmEditRisk* dialog) { Click(dialog, isURL ? QStringLiteral("cmdOpenURL") : QStringLiteral("cmdOpenFile")); });
    // A document is opened either directly or after a yes to the question.
    const bool opened = outcome == QStringLiteral("opened") || (outcome == QStringLiteral("asked") && answer);
    QCOMPARE(prompts.OpenedDocuments, opened ? QStringList{reference} : QStringList{});
    QCOMPARE(prompts.StartedPrograms, outcome == QStringLiteral("started")
                                          ? QStringList{QStringLiteral("/opt/browser ") + expected}
                                          : QStringList{});
    if (outcome == QStringLiteral("asked")) {
        // Exactly one question, naming the expected file, which for the link is its target.
        QCOMPARE(prompts.Questions, QStringList{QStringLiteral("The reference '") + expected +
                                                QStringLiteral("' is a program, a script or a desktop entry, which "
                                                               "may run when opened.\r\rAre you sure that you want "
                                                               "to open it?")});
        // The question's default answer is No.
        QVERIFY(!prompts.LastYesNoDefault);
    } else {
        QVERIFY(prompts.Questions.isEmpty());
    }
}

// Arguments that begin with a dash, or with a blank or tab before one.
void TestEditRisk::browserNeverGetsAnOption_data()
{
    QTest::addColumn<QString>("argument");
    QTest::newRow("dash") << QStringLiteral("--remote-debugging-port=9222");
    QTest::newRow("blank first") << QStringLiteral(" --remote-debugging-port=9222");
    QTest::newRow("tab first") << QStringLiteral("\t-x");
}

// Calls OpenInWebBrowser directly with an argument that looks like an option; it must return false
// without starting anything, after showing the not-found message.
void TestEditRisk::browserNeverGetsAnOption()
{
    QFETCH(QString, argument);
    fixture_->prompts.ExpectedMessages = {QStringLiteral("Your Web Browser ('/opt/browser') could not be found.\r\r"
                                                         "Please enter the path in the Tools/Options window and try "
                                                         "again.")};
    // Returns false and starts nothing.
    QVERIFY(!OpenInWebBrowser(fixture_->prompts, QStringLiteral("/opt/browser"), argument));
    QVERIFY(fixture_->prompts.StartedPrograms.isEmpty());
}

// Checks that moving the mouse onto a control shows its help topic in the read-only info box.
void TestEditRisk::helpBoxShowsTheTopicUnderTheMouse()
{
    // Replaces the help text source so the shown text names the topic, e.g. "About Weight".
    fixture_->app->HelpTopicBody = [](const QString& topic) { return QStringLiteral("About ") + topic; };
    Edit(QStringLiteral("C"), [](frmEditRisk* dialog) {
        auto* info = dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"));
        QVERIFY(info->isReadOnly());
        // One box, one page button and one label, each with the topic it must show.
        for (const auto& [control, topic] : {std::pair{"txtWeight", "Weight"}, std::pair{"optProperties(3)", "VirtualTabs_References"},
                                            std::pair{"lblLeftToSpend", "Costing"}}) {
            // A bare Enter event stands for the mouse arriving over the control.
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(dialog->findChild<QWidget*>(QString::fromLatin1(control)), &enter);
            QCOMPARE(info->toPlainText(), QStringLiteral("About ") + QString::fromLatin1(topic));
        }
    });
}

// Each row gives the box, its page, the editor caption expected, and the way the larger editor is
// opened.
void TestEditRisk::doubleClickOpensTheLongTextEditor_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("way"); // double-click, keys (Shift+F2) or the context menu's first entry
    QTest::newRow("definition") << QStringLiteral("txtNature") << 0 << QStringLiteral("Edit Risk Definition") << "double-click";
    QTest::newRow("notes") << QStringLiteral("txtNotes") << 0 << QStringLiteral("Edit Risk Management Notes") << "double-click";
    QTest::newRow("budget notes") << QStringLiteral("txtBudgetText") << 1 << QStringLiteral("Edit Costing Notes") << "double-click";
    QTest::newRow("actual notes") << QStringLiteral("txtActualText") << 1 << QStringLiteral("Edit Costing Notes") << "double-click";
    QTest::newRow("definition by keys") << QStringLiteral("txtNature") << 0 << QStringLiteral("Edit Risk Definition") << "keys";
    QTest::newRow("notes by menu") << QStringLiteral("txtNotes") << 0 << QStringLiteral("Edit Risk Management Notes") << "menu";
    QTest::newRow("budget notes by menu") << QStringLiteral("txtBudgetText") << 1 << QStringLiteral("Edit Costing Notes") << "menu";
    QTest::newRow("actual notes by keys") << QStringLiteral("txtActualText") << 1 << QStringLiteral("Edit Costing Notes") << "keys";
}

// Opens the larger text editor from a box in one of three ways, answers it, and checks that its
// text returns to the box and that the dialog stays open.
void TestEditRisk::doubleClickOpensTheLongTextEditor()
{
    QFETCH(QString, box);
    QFETCH(int, page);
    QFETCH(QString, caption);
    QFETCH(QString, way);
    Edit(QStringLiteral("C"), [&](frmEditRisk* dialog) {
        // The box must be on the visible page so it can take clicks and focus.
        dialog->ShowPage(page);
        auto* edited = dialog->findChild<QPlainTextEdit*>(box);
        QString shownCaption;
        // Arms the editor handler: it records the caption, puts two lines in the editor and
        // presses its OK. It is called just before each action that opens the editor.
        auto answerEditor = [&] {
            WhenModal<frmEditText>([&](frmEditText* editor) {
                shownCaption = editor->windowTitle();
                editor->findChild<QPlainTextEdit*>(QStringLiteral("txtText"))->setPlainText(QStringLiteral("Long\ntext"));
                editor->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            });
        };
        // A double click inside the box's viewport opens the editor.
        if (way == u"double-click") {
            answerEditor();
            QTest::mouseDClick(edited->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        } else if (way == u"keys") {
            QApplication::setActiveWindow(dialog);
            edited->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), edited);
            answerEditor();
            QTest::keyClick(edited, Qt::Key_F2, Qt::ShiftModifier);
        } else {
            // The context-menu key: the menu's first entry, chosen with Enter.
            QString entry;
            // The zero timer runs while the menu is open, because the check after sendEvent
            // expects entry to be filled; the menu is read and answered from there.
            QTimer::singleShot(0, dialog, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QVERIFY(menu);
                QAction* first = menu->actions().value(0);
                entry = first->text() + u'|' + first->shortcut().toString();
                answerEditor();
                menu->setActiveAction(first);
                QTest::keyClick(menu, Qt::Key_Return);
            });
            // A keyboard context-menu event, as the menu key sends, placed inside the box.
            QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5), edited->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(edited, &menuKey);
            // The first menu entry is the larger-window command, and it shows the same Shift+F2
            // shortcut.
            QCOMPARE(entry, QStringLiteral("Edit in &Larger Window...|Shift+F2"));
        }
        // Each box opens the editor with its own caption.
        QCOMPARE(shownCaption, caption);
        QCOMPARE(edited->toPlainText(), QStringLiteral("Long\ntext"));
        QVERIFY(dialog->isVisible());
    });
}

// For each page, the order of tab stops from its page button round to OK and Cancel.
void TestEditRisk::tabRunsDownThePageToOKAndCancel_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("stops"); // from the page's button round to it again
    // Appends OK and Cancel, the last two stops on every page.
    const auto stops = [](std::initializer_list<const char*> names) {
        QStringList list;
        for (const char* name : names)
            list << QString::fromLatin1(name);
        return list << QStringLiteral("cmdOK") << QStringLiteral("cmdCancel");
    };
    // The first page runs through every box and both eliminate/reinstate buttons before the notes.
    QTest::newRow("nature") << 0
                            << stops({"optProperties(0)", "txtRiskName", "txtNature", "txtWeight", "txtTolerable",
                                      "txtDueDate", "optIs100PerCentRisk(1)", "optIs100PerCentRisk(2)", "txtNotes"});
    QTest::newRow("cost") << 1
                          << stops({"optProperties(1)", "txtBudgetText", "txtBudgetValue", "txtActualText",
                                    "txtActualValue"});
    QTest::newRow("managers") << 2 << stops({"optProperties(2)", "cboManager(1)", "cboManager(2)"});
    QTest::newRow("references") << 3
                                << stops({"optProperties(3)", "lstFiles", "cmdOpenFile", "cmdEditFile", "cmdAddFile",
                                          "cmdRemoveFile", "lstURLs", "cmdOpenURL", "cmdEditURL", "cmdAddURL",
                                          "cmdRemoveURL"});
}

// Shows a page, puts focus on its button, and presses Tab until focus returns to the button,
// recording each stop.
void TestEditRisk::tabRunsDownThePageToOKAndCancel()
{
    QFETCH(int, page);
    QFETCH(QStringList, stops);
    fixture_->Find(QStringLiteral("C"))->References() = {{QStringLiteral("http://x.org/"), true},
                                                        {QStringLiteral("/d/plan.txt"), false}};
    Edit(QStringLiteral("C"), [&](frmEditRisk* dialog) {
        QApplication::setActiveWindow(dialog);
        // The page button whose tab order is checked.
        auto* button = dialog->findChild<QPushButton*>(ControlArrayName("optProperties", page));
        QTest::mouseClick(button, Qt::LeftButton);
        // Tab focus reason, so focus arrives as if reached by Tab.
        button->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), button);
        QStringList reached = {button->objectName()};
        // The bound of stops.size() + 3 is spare room: a wrong tab order ends in a failed
        // comparison rather than an endless loop.
        for (int i = 0; i < stops.size() + 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Stops when focus wraps back to the page button, which closes the round.
            if (QApplication::focusWidget() == button)
                break;
            reached << QApplication::focusWidget()->objectName();
        }
        // The recorded stops must match exactly, so no hidden page's control is reached.
        QCOMPARE(reached, stops);
        QCOMPARE(VisiblePage(dialog), page);
    });
}

// Checks the accessible names and descriptions of the references buttons, and that each list's
// caption sits above its list.
void TestEditRisk::referenceButtonsSayWhichListTheyServe()
{
    Edit(QStringLiteral("C"), [&](frmEditRisk* dialog) {
        dialog->ShowPage(3);
        // Sets accessible names from the labels, as is done when the window is shown.
        NameControlsAfterLabels(dialog);
        QStringList descriptions;
        for (const char* list : {"File", "URL"}) {
            // Heard as "Open file", "Add URL": the two sets of buttons do not share their names.
            const QString whose = QString::fromLatin1(list) == QStringLiteral("URL") ? QStringLiteral(" URL")
                                                                                      : QStringLiteral(" file");
            for (const auto& [button, caption] : {std::pair{"cmdOpen", "Open"}, std::pair{"cmdEdit", "Edit"},
                                                  std::pair{"cmdAdd", "Add"}, std::pair{"cmdRemove", "Remove"}}) {
                // Buttons are named cmdOpen, cmdEdit, cmdAdd or cmdRemove plus File or URL.
                auto* made = dialog->findChild<QPushButton*>(QString::fromLatin1(button) + QString::fromLatin1(list));
                QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(made);
                QCOMPARE(spoken->text(QAccessible::Name), QString::fromLatin1(caption) + whose);
                const QString description = spoken->text(QAccessible::Description);
                QVERIFY2(description.contains(QString::fromLatin1(list), Qt::CaseInsensitive), qPrintable(description));
                descriptions << description;
            }
        }
        // All eight descriptions are different, so none is shared between the lists.
        QCOMPARE(QSet<QString>(descriptions.begin(), descriptions.end()).size(), descriptions.size());
        // Each list's caption stands clear above it.
        for (const auto& [label, list] : {std::pair{"Label4", "lstFiles"}, std::pair{"lblURL", "lstURLs"}}) {
            // The caption's bottom edge must lie above the list's top edge.
            const QRect caption = dialog->findChild<QLabel*>(QString::fromLatin1(label))->geometry();
            const QRect box = dialog->findChild<QListWidget*>(QString::fromLatin1(list))->geometry();
            QVERIFY2(caption.bottom() < box.top(), label);
        }
    });
}

// Builds the dialog by hand so the current-item signals of both lists can be watched during setup.
void TestEditRisk::openingLeavesTheHiddenListsQuiet()
{
    // A list view tells a screen reader of a change of its current entry as of the focus: the
    // lists of the References page, hidden on opening, must not claim it before the first box.
    Risk* c = fixture_->Find(QStringLiteral("C"));
    c->References() = {{QStringLiteral("http://x.org/"), true}, {QStringLiteral("/d/plan.txt"), false}};
    // The dialog edits the application's EditedRisk; it is set only for construction and setup.
    fixture_->app->EditedRisk = c;
    // A default set of actions is enough, since nothing here triggers one.
    frmEditRisk dialog(*fixture_->app, EditRiskActions{});
    auto* files = dialog.findChild<QListWidget*>(QStringLiteral("lstFiles"));
    auto* urls = dialog.findChild<QListWidget*>(QStringLiteral("lstURLs"));
    // The spies attach before Initialise so that any current-item change made during setup is
    // counted.
    QSignalSpy filesCurrent(files->selectionModel(), &QItemSelectionModel::currentChanged);
    QSignalSpy urlsCurrent(urls->selectionModel(), &QItemSelectionModel::currentChanged);
    // Setup must fill both lists without moving their current entry while their page is hidden.
    dialog.Initialise(false);
    // Cleared once the dialog is set up, so nothing else sees it.
    fixture_->app->EditedRisk = nullptr;
    QCOMPARE(VisiblePage(&dialog), 0);
    // No current-item change at all from either list.
    QCOMPARE(filesCurrent.size() + urlsCurrent.size(), 0);
    // The lists are ready for their page all the same.
    dialog.ShowPage(3);
    QCOMPARE(files->currentRow(), 0);
    QVERIFY(files->item(0)->isSelected());
    QCOMPARE(urls->currentRow(), 0);
    QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("cmdOpenURL"))->isEnabled());
    QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("cmdRemoveFile"))->isEnabled());
}

// Checks that the due-date box keeps its accessible name while its description follows whether the
// typed date has passed.
void TestEditRisk::dueDateBoxKeepsItsName()
{
    Edit(QStringLiteral("C"), [&](frmEditRisk* dialog) {
        auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("txtDueDate"));
        // A passed date, a later one, the passed date again and an empty box. The repeat shows the
        // description returns after being cleared, and an empty box has no description.
        for (const auto& [typed, description] : {std::pair{"31/5/1999", "Date has passed"}, std::pair{"2/6/1999", ""},
                                                 std::pair{"31/5/1999", "Date has passed"}, std::pair{"", ""}}) {
            box->setText(QString::fromLatin1(typed));
            // Naming is redone after each edit, so it must not change the box's name.
            NameControlsAfterLabels(dialog); // as when the window is shown again
            QCOMPARE(box->accessibleName(), QStringLiteral("Due Date"));
            QCOMPARE(box->accessibleDescription(), QString::fromLatin1(description));
        }
    });
}

// Makes main for this test class; the moc include is needed because a Q_OBJECT class is declared
// in this source file.
QTEST_MAIN(TestEditRisk)
#include "TestEditRisk.moc"
