/*
 * Drives the main window's risk details panel through a MainWindowFixture, using a new fixture for
 * every test function and every data row. Each test builds the fixture's risk tree and selects a
 * risk by clicking it. It then works the panel's widgets with simulated keys, clicks, wheel events
 * and menu actions. The checks cover the Risk object's stored values, the panel's own boxes and
 * labels, and the tree text and change log. Prompts and message boxes are answered through
 * fixture_->prompts, whose answers and expected messages are queued before the action that raises
 * them. Popups and modal windows are handled by single-shot timers that fire inside their own
 * event loops.
 */
#include "CommandPairChecks.h"
#include "MainWindowFixture.h"
#include "ui/main/RiskDetailsPanel.h"
#include "util/Twips.h"
#include "util/Accessibility.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QWheelEvent>
#include <QtTest>

using namespace qrv;

// QtTest runs each private slot as a test; the helpers in the private section below are not slots
// and are never run as tests.
class TestDetailsPanel : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init before every test function and before every data row, so each case starts
    // from a newly built window and profile. cleanup destroys it so that no state carries over
    // between rows.
    void init() { fixture_ = std::make_unique<MainWindowFixture>(); }
    void cleanup() { fixture_.reset(); }

    // A slot ending in _data fills the table of rows that QtTest feeds, one row at a time, to the
    // slot of the same name without that suffix.
    void everyControlHasItsCaption();
    void budgetTypingStoresEachKeystroke();
    void branchShowsReadOnlyTotals();
    void dueDateLabelFollowsTyping_data();
    void dueDateLabelFollowsTyping();
    void enterInTolerable_data();
    void enterInTolerable();
    void enterInWeight_data();
    void enterInWeight();
    void spinnersStepWithinRange_data();
    void spinnersStepWithinRange();
    void weightPromptAsksAgainUntilValid();
    void eliminatingAppendsNotesAndUpdatesTree();
    void cancellingNotesPromptLeavesRiskPresent();
    void eliminateAndReinstateAreCommands();
    void topRiskAloneShowsTolerableControlsAndValuePopup();
    void statusPictureFollowsValueAndDueDate_data();
    void statusPictureFollowsValueAndDueDate();
    void doubleQuoteCannotBeTyped_data();
    void doubleQuoteCannotBeTyped();
    void editTextWindowWritesBackWithoutQuotes();
    void editTextWindowOpensFromTheKeyboard_data();
    void editTextWindowOpensFromTheKeyboard();
    void managerChoiceStoresName();
    void unknownManagerIsKeptUntilItsListIsChosen();
    void wheelChangesManagerOnlyWithFocus();
    void clickInNotesPlacesTheCaret();
    void tolerableMenuEntrySetsValueAndLogs();
    void changesWithoutSelectionOrKnownNameAreRefused();

private:
    // Clicks a risk in the tree by name and expects the application to report that same Risk as
    // selected. The tree is expanded first so that risks lying below a branch, such as A1, are on
    // screen to be clicked.
    void Select(const QString& name)
    {
        fixture_->Tree()->expandAll();
        fixture_->Click(name);
        QCOMPARE(fixture_->app->SelectedRisk, fixture_->Find(name));
    }
    // Looks up a child of the window by object name and type T. On a miss it logs the name as a
    // warning and returns null; tests that only check for presence pass the result to QVERIFY2.
    template <typename T = QWidget> T* Control(const QString& name) const
    {
        T* control = fixture_->Child<T>(name);
        if (!control)
            qWarning("no control %s", qPrintable(name));
        return control;
    }
    // Types over the whole text, as after the box took the focus.
    static void TypeOver(QLineEdit* box, const QString& text)
    {
        // Selecting everything first makes the typed keys replace the old text instead of adding
        // to it.
        box->selectAll();
        // With nothing to type, one Backspace deletes the selection, so an empty row still reaches
        // the box as a user edit that empties it.
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }
    // Gives the display text of a risk's tree row, for example "A1, Risk 0%" once A1 is
    // eliminated. The tests read it to see the tree follow edits made in the panel.
    QString TreeText(const QString& name) const { return fixture_->IndexOf(name).data().toString(); }

    // Replaced for each test by init. Every helper above reaches the window, the application and
    // the prompts through it.
    std::unique_ptr<MainWindowFixture> fixture_;
};

// Checks by object name that each panel control exists and that the labelled ones carry their
// exact caption. It then checks that the tab widget has its two tabs and that both popup menus
// list their entries in order.
void TestDetailsPanel::everyControlHasItsCaption()
{
    fixture_->Build();
    const std::pair<const char*, const char*> captions[] = {
        {"lblRiskCaption", "Value:"},
        {"lblTolerableRiskCaption", "Tolerable:"},
        {"lblNature", "Definition"},
        {"lblWeight", "Weight"},
        {"optIs100PerCentRisk(1)", "Eliminate Risk"},
        {"optIs100PerCentRisk(2)", "Reinstate Risk"},
        {"lblTolerable", "Tolerable Risk"},
        {"frameManagers", "Managers"},
        {"Label6", "Primary:"},
        {"Label1", "Secondary:"},
        {"Label2", "Risk Management Notes"},
        {"lblDueDate", "Due Date:"},
        {"cmdEditReferences", "Go to References..."},
        {"cmdEditRiskProperties", "Edit Risk Properties (Ctrl+E) ..."},
        {"lblBudget", "Budget Notes and Value"},
        {"lblCostsAreTotals(0)", "Total from risks below:"},
        {"lblActual", "Actual Spent Notes and Value"},
        {"lblCostsAreTotals(1)", "Total from risks below:"},
    };
    for (const auto& [name, caption] : captions) {
        QWidget* control = Control(QString::fromLatin1(name));
        QVERIFY2(control, name);
        // The caption is read according to the control's kind: a label's text, a button's text
        // (which covers the option buttons and push buttons) or a group box's title. Any other
        // kind leaves text empty, so the compare fails.
        QString text;
        if (auto* label = qobject_cast<QLabel*>(control))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            text = button->text();
        else if (auto* frame = qobject_cast<QGroupBox*>(control))
            text = frame->title();
        QCOMPARE(text, QString::fromLatin1(caption));
    }
    // These controls show values rather than fixed captions, so only their presence is checked.
    for (const char* name : {"shapeRiskBack",
                             "shapeRisk",
                             "lblRiskInset",
                             "lblRiskValue",
                             "shapeTolerableRiskBack",
                             "shapeTolerabelRisk",
                             "lblTolerableRiskInset",
                             "lblTolerbleRisk",
                             "txtNature",
                             "txtWeight",
                             "updownWeight",
                             "lblWeightPercent",
                             "txtTolerable",
                             "updownTolerable",
                             "imgRisk(0)",
                             "imgRisk(1)",
                             "imgRisk(2)",
                             "cboManager(1)",
                             "cboManager(2)",
                             "txtNotes",
                             "txtDueDate",
                             "txtBudgetText",
                             "txtBudgetValue",
                             "txtActualText",
                             "txtActualValue",
                             "lblLeftToSpend"})
        QVERIFY2(Control(QString::fromLatin1(name)), name);
    auto* tabs = Control<QTabWidget>(QStringLiteral("tabRiskDetails"));
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Risk Details"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Costs"));

    QStringList tolerableEntries;
    // Each separator is written as "-", so the whole menu, separators included, can be compared as
    // one string. The expected tolerable menu is eleven steps of ten from 0% to 100%, then a
    // separator, then Cancel.
    for (QAction* action : Control<QMenu>(QStringLiteral("mnuTolerableRisk"))->actions())
        tolerableEntries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(tolerableEntries.join(u' '), QStringLiteral("0% 10% 20% 30% 40% 50% 60% 70% 80% 90% 100% - &Cancel"));
    QStringList valueEntries;
    for (QAction* action : Control<QMenu>(QStringLiteral("mnuRiskValue"))->actions())
        valueEntries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(valueEntries, (QStringList{QStringLiteral("&Eliminate Risk"), QStringLiteral("&Reinstate Risk"),
                                        QStringLiteral("-"), QStringLiteral("&Cancel")}));
    // The menu entries are also reachable as named actions. Later tests show by their enabled
    // states that mnuRiskValue_Set(1) is Eliminate and Set(2) is Reinstate, and that
    // mnuTolerableRisk_Set(30) sets 30.
    QVERIFY(fixture_->Action("mnuRiskValue_Set(2)"));
    QVERIFY(fixture_->Action("mnuTolerableRisk_Set(30)"));
}

// Each keystroke in the budget box is stored on the risk at once, with no Enter needed, and the
// remaining-money label is rewritten after every key. Typing '1', '5' and '0' stores 1, then 15,
// then 150.
void TestDetailsPanel::budgetTypingStoresEachKeystroke()
{
    fixture_->Build();
    Select(QStringLiteral("C"));
    Risk* risk = fixture_->Find(QStringLiteral("C"));
    auto* budget = Control<QLineEdit>(QStringLiteral("txtBudgetValue"));
    auto* left = Control<QLabel>(QStringLiteral("lblLeftToSpend"));
    // While budget and actual spend are equal, the label uses words instead of an amount.
    QCOMPARE(left->text(), QStringLiteral("Exactly on budget"));
    // The text is only selected, not typed over, so the first key replaces it and each later key
    // is added to the end.
    budget->selectAll();
    const std::pair<char, double> keys[] = {{'1', 1}, {'5', 15}, {'0', 150}};
    for (const auto& [key, stored] : keys) {
        QTest::keyClick(budget, key);
        QCOMPARE(risk->BudgetValue, stored);
        QCOMPARE(left->text(), QStringLiteral("£") + QString::number(stored) + QStringLiteral(" Left To Spend"));
    }
    // Spending 200 against a budget of 150 leaves -50, which the label shows as an overrun in red.
    TypeOver(Control<QLineEdit>(QStringLiteral("txtActualValue")), QStringLiteral("200"));
    QCOMPARE(risk->ActualValue, 200.0);
    QCOMPARE(left->text(), QStringLiteral("Over budget by £50"));
    QCOMPARE(left->palette().color(QPalette::WindowText), QColor(Qt::red));

    // The modified flag is cleared first, so the next checks can prove that a non-numeric entry
    // changes nothing.
    fixture_->app->profile.ClearModified();
    // "x" is not a number, so the stored budget stays at 150 and the label still shows the overrun
    // of 50.
    TypeOver(budget, QStringLiteral("x"));
    QCOMPARE(risk->BudgetValue, 150.0);
    QVERIFY(!fixture_->app->profile.ProfileModified); // no number: nothing changed
    QCOMPARE(left->text(), QStringLiteral("Over budget by £50"));
}

// For a branch, the cost boxes show totals summed from the risks below it and cannot be edited.
// Here the budget is 100 + 25.5 = 125.5, and with 20 spent the label shows 105.5 left.
void TestDetailsPanel::branchShowsReadOnlyTotals()
{
    fixture_->Build();
    fixture_->Find(QStringLiteral("A1"))->BudgetValue = 100;
    fixture_->Find(QStringLiteral("A2"))->BudgetValue = 25.5;
    fixture_->Find(QStringLiteral("A"))->BudgetValue = 7000; // a branch never counts its own
    fixture_->Find(QStringLiteral("A2"))->ActualValue = 20;
    Select(QStringLiteral("A"));
    auto* tabs = Control<QTabWidget>(QStringLiteral("tabRiskDetails"));
    // Switches to the second tab, Costs, by clicking inside its tab rectangle, so the change goes
    // through the tab bar as a user's click would.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    QVERIFY(!Control(QStringLiteral("lblLeftToSpend"))->isHidden());
    QVERIFY(Control(QStringLiteral("frameManagers"))->isHidden());

    // A read-only box is expected to take the button face colour as its base, while an editable
    // box keeps the normal base colour. Both colours come from the application palette.
    const QColor face = QApplication::palette().color(QPalette::Button);
    const QColor window = QApplication::palette().color(QPalette::Base);
    QCOMPARE(Control<QLineEdit>(QStringLiteral("txtBudgetValue"))->text(), QStringLiteral("125.5"));
    QCOMPARE(Control<QLineEdit>(QStringLiteral("txtActualValue"))->text(), QStringLiteral("20"));
    QCOMPARE(Control<QLabel>(QStringLiteral("lblLeftToSpend"))->text(), QStringLiteral("£105.5 Left To Spend"));
    for (const char* name : {"txtBudgetValue", "txtActualValue"}) {
        auto* box = Control<QLineEdit>(QString::fromLatin1(name));
        QVERIFY(box->isReadOnly());
        QCOMPARE(box->palette().color(QPalette::Base), face);
    }
    // The "Total from risks below" captions show only while a branch is selected. isVisible also
    // needs the Costs tab to be current, which the earlier click made it.
    for (const char* name : {"lblCostsAreTotals(0)", "lblCostsAreTotals(1)"})
        QVERIFY(Control(QString::fromLatin1(name))->isVisible());

    // Selecting the leaf A1 afterwards must undo all of this: the box becomes editable again, its
    // base colour comes back and the totals caption is hidden.
    Select(QStringLiteral("A1"));
    auto* budget = Control<QLineEdit>(QStringLiteral("txtBudgetValue"));
    QVERIFY(!budget->isReadOnly());
    QCOMPARE(budget->palette().color(QPalette::Base), window);
    QVERIFY(Control(QStringLiteral("lblCostsAreTotals(0)"))->isHidden());
}

// Columns: the text typed over the box, the expected caption and colour of the label, the date
// stored on the risk, and the box's accessible description. The rows treat the fixture's current
// day as today.
void TestDetailsPanel::dueDateLabelFollowsTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("description"); // the box's, for a screen reader
    const QColor normal = QApplication::palette().color(QPalette::ButtonText);
    // A day that does not exist and a two-digit year are both refused. The label turns red and the
    // risk keeps the date it had before.
    QTest::newRow("no such day") << "31/02/2000"
                                 << "Invalid Date:" << QColor(Qt::red) << "01/01/2000" << "";
    QTest::newRow("two-digit year") << "1/1/99"
                                    << "Invalid Date:" << QColor(Qt::red) << "01/01/2000" << "";
    // A valid earlier date is stored with its day and month padded to two digits, and the label
    // turns blue.
    QTest::newRow("passed") << "31/5/1999"
                            << "Date has passed:" << QColor(Qt::blue) << "31/05/1999" << "Date has passed";
    QTest::newRow("today") << "01/06/1999"
                           << "Due Date:" << normal << "01/06/1999" << "";
    // Clearing the box clears the stored date and brings back the normal caption.
    QTest::newRow("emptied") << ""
                             << "Due Date:" << normal << "" << "";
}

void TestDetailsPanel::dueDateLabelFollowsTyping()
{
    QFETCH(QString, typed);
    QFETCH(QString, caption);
    QFETCH(QColor, colour);
    QFETCH(QString, stored);
    fixture_->Build();
    Risk* risk = fixture_->Find(QStringLiteral("C"));
    // Starting from a known date lets the invalid rows show that a refused entry leaves the stored
    // date as it was.
    risk->SetDueDate(QStringLiteral("01/01/2000"));
    Select(QStringLiteral("C"));
    TypeOver(Control<QLineEdit>(QStringLiteral("txtDueDate")), typed);
    auto* label = Control<QLabel>(QStringLiteral("lblDueDate"));
    QCOMPARE(label->text(), caption);
    QCOMPARE(label->palette().color(QPalette::WindowText), colour);
    QCOMPARE(risk->GetDueDate(), stored);
    // The box keeps its name whatever the label says; a passed date is in its description.
    QFETCH(QString, description);
    // NameControlsAfterLabels is called again here, so the name is checked after the caption has
    // changed and not only after the first labelling.
    NameControlsAfterLabels(fixture_->window.get()); // as when the window is shown again
    auto* box = Control<QLineEdit>(QStringLiteral("txtDueDate"));
    QCOMPARE(box->accessibleName(), QStringLiteral("Due Date"));
    QCOMPARE(box->accessibleDescription(), description);
}

// Pressing Enter in the tolerable box clamps the value to 0..100 and drops any fraction: 150%
// gives 100, -5 gives 0 and 55.9% gives 55. Only a non-number is refused with a message, and then
// the starting value of 40 stays.
void TestDetailsPanel::enterInTolerable_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("tolerable");
    QTest::addColumn<QString>("message");
    QTest::newRow("above 100") << "150%" << 100 << "";
    QTest::newRow("negative") << "-5" << 0 << "";
    QTest::newRow("fraction") << "55.9%" << 55 << "";
    QTest::newRow("letter") << "x" << 40 << "Please enter a number between 0 and 100";
}

void TestDetailsPanel::enterInTolerable()
{
    QFETCH(QString, typed);
    QFETCH(int, tolerable);
    QFETCH(QString, message);
    fixture_->Build();
    Risk* risk = fixture_->Find(QStringLiteral("A"));
    risk->SetTolerableRisk(40);
    Select(QStringLiteral("A"));
    auto* box = Control<QLineEdit>(QStringLiteral("txtTolerable"));
    QVERIFY(box->isVisible());
    // An expected message is queued before the action that shows it. Messages then records what
    // was actually shown, and the check below compares the two.
    if (!message.isEmpty())
        fixture_->prompts.ExpectedMessages.push_back(message);
    TypeOver(box, typed);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(risk->TolerableRisk(), tolerable);
    QCOMPARE(fixture_->prompts.Messages, message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty()) {
        QCOMPARE(box->selectedText(), box->text()); // selected for the next try
    } else {
        // On success the box, the value label and the spinner all show the stored, clamped number,
        // for example 100% after typing 150%.
        QCOMPARE(box->text(), QString::number(tolerable) + u'%');
        QCOMPARE(Control<QLabel>(QStringLiteral("lblTolerbleRisk"))->text(), QString::number(tolerable) + u'%');
        QCOMPARE(Control<QSpinBox>(QStringLiteral("updownTolerable"))->value(), tolerable);
    }
}

// Accepted weights run from 1 to 9999 with any fraction dropped, so 12.9 and 012.9 both give 12.
// Entries of 0, 10000 or a letter are refused with one message, and B keeps its weight of 2. The
// percent matches B's share of the sibling weights, w/(w+2) rounded down: 12/14 gives 85%, and 1/3
// gives 33%.
void TestDetailsPanel::enterInWeight_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("weight");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("topValue"); // A (50%) weighs 1, C (100%) weighs 1
    QTest::newRow("zero") << "0" << 2 << "50%" << true << "";
    QTest::newRow("fraction") << "12.9" << 12 << "85%" << false << "96%";
    QTest::newRow("leading zero") << "012.9" << 12 << "85%" << false << "96%";
    QTest::newRow("maximum") << "9999" << 9999 << "99%" << false << "99%";
    QTest::newRow("minimum") << "1" << 1 << "33%" << false << "83%";
    QTest::newRow("above maximum") << "10000" << 2 << "50%" << true << "";
    QTest::newRow("letter") << "w" << 2 << "50%" << true << "";
}

void TestDetailsPanel::enterInWeight()
{
    QFETCH(QString, typed);
    QFETCH(int, weight);
    QFETCH(QString, percent);
    QFETCH(bool, refused);
    QFETCH(QString, topValue);
    fixture_->Build();
    Select(QStringLiteral("B"));
    auto* box = Control<QLineEdit>(QStringLiteral("txtWeight"));
    if (refused)
        fixture_->prompts.ExpectedMessages.push_back(QStringLiteral("Please enter a number between 1 and 9999"));
    TypeOver(box, typed);
    // Weight is committed with the keypad Enter key, while the tolerable test uses Return.
    QTest::keyClick(box, Qt::Key_Enter);
    Risk* risk = fixture_->Find(QStringLiteral("B"));
    QCOMPARE(int(risk->Weight()), weight);
    QCOMPARE(Control<QLabel>(QStringLiteral("lblWeightPercent"))->text(), percent);
    QCOMPARE(fixture_->prompts.Messages,
             refused ? QStringList{QStringLiteral("Please enter a number between 1 and 9999")} : QStringList());
    if (!refused) {
        QCOMPARE(Control<QSpinBox>(QStringLiteral("updownWeight"))->value(), weight);
        QCOMPARE(box->text(), QString::number(weight)); // what was stored, not what was typed
        // The top risk's text follows at once.
        QCOMPARE(TreeText(QStringLiteral("Entity Risks")), QStringLiteral("Entity Risks, Risk ") + topValue);
    }
}

// Clicking the upper or lower part of a spinner steps its value. Tolerable moves by 10 and stops
// at 0 and 100, so 95 up gives 100 and 0 down stays 0. Weight moves by 1 and stops at 1.
void TestDetailsPanel::spinnersStepWithinRange_data()
{
    QTest::addColumn<QString>("spinner");
    QTest::addColumn<QString>("risk");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("boxText");
    QTest::newRow("tolerable 95 up") << "updownTolerable"
                                     << "A" << 95 << true << 100 << "100%";
    QTest::newRow("tolerable 30 down") << "updownTolerable"
                                       << "A" << 30 << false << 20 << "20%";
    QTest::newRow("tolerable 0 down") << "updownTolerable"
                                      << "A" << 0 << false << 0 << "0%";
    QTest::newRow("weight 2 up") << "updownWeight"
                                 << "B" << 2 << true << 3 << "3";
    QTest::newRow("weight 1 down") << "updownWeight"
                                   << "C" << 1 << false << 1 << "1";
}

void TestDetailsPanel::spinnersStepWithinRange()
{
    QFETCH(QString, spinner);
    QFETCH(QString, risk);
    QFETCH(int, start);
    QFETCH(bool, up);
    QFETCH(int, expected);
    QFETCH(QString, boxText);
    fixture_->Build();
    Risk* shown = fixture_->Find(risk);
    // The starting value is set through the setter that matches the spinner; the weight setter
    // takes a 16-bit value.
    const bool tolerable = spinner == u"updownTolerable";
    if (tolerable)
        shown->SetTolerableRisk(start);
    else
        shown->SetWeight(std::int16_t(start));
    Select(risk);
    auto* arrows = Control<QSpinBox>(spinner);
    QVERIFY(arrows->isVisible());
    // The up arrow of a QSpinBox sits in its top half and the down arrow in its bottom half, so
    // these points choose one arrow or the other.
    const QPoint where(arrows->width() / 2, up ? arrows->height() / 4 : arrows->height() * 3 / 4);
    QTest::mouseClick(arrows, Qt::LeftButton, {}, where);
    QCOMPARE(arrows->value(), expected);
    // The step must reach the model and the text box, not only the spinner. For example, tolerable
    // 30 stepped down stores 20, and the box reads 20%.
    QCOMPARE(tolerable ? int(shown->TolerableRisk()) : int(shown->Weight()), expected);
    QCOMPARE(Control<QLineEdit>(tolerable ? QStringLiteral("txtTolerable") : QStringLiteral("txtWeight"))->text(),
             boxText);
}

// Double-clicking the weight box asks for a new weight and keeps asking until an answer is valid.
// The answers 0 and "abc" each bring the range message, and 7.8 is stored as 7 after three
// questions.
void TestDetailsPanel::weightPromptAsksAgainUntilValid()
{
    fixture_->Build();
    Select(QStringLiteral("C"));
    // Answers are used in order, one for each question. The two expected messages match the two
    // refused answers.
    fixture_->prompts.InputAnswers = {QStringLiteral("0"), QStringLiteral("abc"), QStringLiteral("7.8")};
    fixture_->prompts.ExpectedMessages = {QStringLiteral("Please enter a number between 1 and 9999"),
                                          QStringLiteral("Please enter a number between 1 and 9999")};
    QTest::mouseDClick(Control(QStringLiteral("txtWeight")), Qt::LeftButton);
    QCOMPARE(fixture_->Find(QStringLiteral("C"))->Weight(), 7);
    QCOMPARE(fixture_->prompts.Questions.size(), 3);
    QCOMPARE(fixture_->prompts.Questions.first(), QStringLiteral("Please enter the new weight"));
    QCOMPARE(fixture_->prompts.LastInputDefault, QStringLiteral("abc")); // the refused answer comes back
    QCOMPARE(fixture_->prompts.Messages.size(), 2);
    QCOMPARE(Control<QLineEdit>(QStringLiteral("txtWeight"))->text(), QStringLiteral("7"));
}

// Clicking Eliminate Risk asks for notes to add. The text "; Risk eliminated on " followed by the
// current date is placed after the existing notes, the risk drops to 0% and the change is logged.
void TestDetailsPanel::eliminatingAppendsNotesAndUpdatesTree()
{
    fixture_->Build();
    Risk* risk = fixture_->Find(QStringLiteral("A1"));
    risk->RiskManagementNotes() = QStringLiteral("A");
    Select(QStringLiteral("A1"));
    // The top shows 87% before the change; afterwards A falls to 0% along with A1, and the top
    // falls to 75%. These fit weights of A 1, B 2 and C 1 with B and C at 100%: (50+200+100)/4 =
    // 87.5, and (0+200+100)/4 = 75.
    QCOMPARE(TreeText(QStringLiteral("Entity Risks")), QStringLiteral("Entity Risks, Risk 87%"));
    fixture_->prompts.InputAnswers = {QStringLiteral("<default>")};
    QTest::mouseClick(Control(QStringLiteral("optIs100PerCentRisk(1)")), Qt::LeftButton);

    QCOMPARE(fixture_->prompts.Questions,
             QStringList{QStringLiteral("Please enter the risk management notes to be appended")});
    QCOMPARE(risk->RiskManagementNotes(), QStringLiteral("A; Risk eliminated on 01/06/1999"));
    // Is100PerCentRisk being false means eliminated. The risk bar shrinks to zero width, Eliminate
    // stays checked, its menu action is disabled and Reinstate is enabled.
    QVERIFY(!risk->Is100PerCentRisk());
    QCOMPARE(Control<QPlainTextEdit>(QStringLiteral("txtNotes"))->toPlainText(), risk->RiskManagementNotes());
    QCOMPARE(Control<QLabel>(QStringLiteral("lblRiskValue"))->text(), QStringLiteral("0%"));
    QCOMPARE(Control(QStringLiteral("shapeRisk"))->width(), 0);
    QCOMPARE(TreeText(QStringLiteral("A1")), QStringLiteral("A1, Risk 0%"));
    QCOMPARE(TreeText(QStringLiteral("A")), QStringLiteral("A, Risk 0%"));
    QCOMPARE(TreeText(QStringLiteral("Entity Risks")), QStringLiteral("Entity Risks, Risk 75%"));
    QVERIFY(Control<QAbstractButton>(QStringLiteral("optIs100PerCentRisk(1)"))->isChecked());
    QVERIFY(!fixture_->Action("mnuRiskValue_Set(1)")->isEnabled());
    QVERIFY(fixture_->Action("mnuRiskValue_Set(2)")->isEnabled());
    QVERIFY(fixture_->LogText().contains(QStringLiteral("Risk 'A1' property 'Is100PerCentRisk' updated to 'False'")));
}

// A null answer cancels the notes prompt. The risk then stays at 100% with empty notes, and the
// option buttons go back to Reinstate.
void TestDetailsPanel::cancellingNotesPromptLeavesRiskPresent()
{
    fixture_->Build();
    Select(QStringLiteral("C"));
    fixture_->prompts.InputAnswers = {QString()};
    QTest::mouseClick(Control(QStringLiteral("optIs100PerCentRisk(1)")), Qt::LeftButton);
    Risk* risk = fixture_->Find(QStringLiteral("C"));
    QVERIFY(risk->Is100PerCentRisk());
    QVERIFY(risk->RiskManagementNotes().isEmpty());
    QVERIFY(Control<QAbstractButton>(QStringLiteral("optIs100PerCentRisk(2)"))->isChecked());
    QVERIFY(!Control<QAbstractButton>(QStringLiteral("optIs100PerCentRisk(1)"))->isChecked());
    QCOMPARE(TreeText(QStringLiteral("C")), QStringLiteral("C, Risk 100%"));
}

void TestDetailsPanel::eliminateAndReinstateAreCommands()
{
    fixture_->Build();
    Select(QStringLiteral("C"));
    const Risk* c = fixture_->Find(QStringLiteral("C"));
    // CheckCommandPair is given the window, the prompts and a function that reads C's
    // Is100PerCentRisk, so it can see the state each command leaves behind.
    CheckCommandPair(fixture_->window.get(), fixture_->prompts, [c] { return c->Is100PerCentRisk(); });
}

void TestDetailsPanel::topRiskAloneShowsTolerableControlsAndValuePopup()
{
    // With Build(false), the checks below expect the tolerable controls to be shown and the
    // eliminate, reinstate and weight controls to be hidden.
    fixture_->Build(false);
    for (const char* name : {"lblTolerable", "txtTolerable", "updownTolerable"})
        QVERIFY2(Control(QString::fromLatin1(name))->isVisible(), name);
    for (const char* name : {"optIs100PerCentRisk(1)", "optIs100PerCentRisk(2)", "lblWeight", "txtWeight",
                             "updownWeight", "lblWeightPercent"})
        QVERIFY2(Control(QString::fromLatin1(name))->isHidden(), name);

    auto* menu = Control<QMenu>(QStringLiteral("mnuRiskValue"));
    bool shown = false;
    bool enabled = false;
    // The press below does not return while the popup runs its own event loop. So the checks are
    // made from a timer that fires inside that loop, and the timer then closes the menu so that
    // the press can finish.
    QTimer::singleShot(50, menu, [&] {
        shown = QApplication::activePopupWidget() == menu;
        // For this risk the value menu must offer Eliminate and not Reinstate.
        enabled = menu->isEnabled() && fixture_->Action("mnuRiskValue_Set(1)")->isEnabled() &&
                  !fixture_->Action("mnuRiskValue_Set(2)")->isEnabled();
        menu->close();
    });
    QTest::mousePress(Control(QStringLiteral("lblRiskInset")), Qt::RightButton);
    QVERIFY(shown);
    QVERIFY(enabled);
}

// Shows which of the three pictures appears. Picture 0 shows when the value is at or below the
// tolerable level, whatever the due date. Above that level, picture 1 shows for a passed due date
// and picture 2 for today. A is at 50% and C at 100%.
void TestDetailsPanel::statusPictureFollowsValueAndDueDate_data()
{
    QTest::addColumn<QString>("risk");
    QTest::addColumn<int>("tolerable");
    QTest::addColumn<QString>("dueDate");
    QTest::addColumn<int>("picture");
    QTest::newRow("value equals tolerable") << "A" << 50 << "" << 0;
    QTest::newRow("above tolerable, overdue") << "C" << 90 << "31/05/1999" << 1;
    QTest::newRow("above tolerable, due today") << "C" << 90 << "01/06/1999" << 2;
    QTest::newRow("below tolerable, overdue date") << "A2" << 10 << "01/01/1999" << 0;
}

void TestDetailsPanel::statusPictureFollowsValueAndDueDate()
{
    QFETCH(QString, risk);
    QFETCH(int, tolerable);
    QFETCH(QString, dueDate);
    QFETCH(int, picture);
    fixture_->Build();
    fixture_->Find(risk)->SetTolerableRisk(tolerable);
    Select(risk);
    // The due date is typed, so the picture follows the box.
    TypeOver(Control<QLineEdit>(QStringLiteral("txtDueDate")), dueDate);
    // Exactly one picture is visible, and it is the expected one.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(Control(QStringLiteral("imgRisk(%1)").arg(i))->isVisible(), i == picture);
}

// Each multi-line text box, with the tab it sits on; the budget notes and actual notes are on the
// Costs tab.
void TestDetailsPanel::doubleQuoteCannotBeTyped_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("tab");
    QTest::newRow("definition") << "txtNature" << 0;
    QTest::newRow("notes") << "txtNotes" << 0;
    QTest::newRow("budget notes") << "txtBudgetText" << 1;
    QTest::newRow("actual notes") << "txtActualText" << 1;
}

void TestDetailsPanel::doubleQuoteCannotBeTyped()
{
    QFETCH(QString, box);
    QFETCH(int, tab);
    fixture_->Build();
    Select(QStringLiteral("C"));
    Control<QTabWidget>(QStringLiteral("tabRiskDetails"))->setCurrentIndex(tab);
    auto* text = Control<QPlainTextEdit>(box);
    // The quote characters are dropped as they are typed, while Return adds a line break.
    QTest::keyClicks(text, QStringLiteral("say \"no\""));
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClick(text, 'x');
    QCOMPARE(text->toPlainText(), QStringLiteral("say no\nx"));
    const Risk* risk = fixture_->Find(QStringLiteral("C"));
    // Picks the Risk field that lies behind the box under test.
    const QString stored = box == u"txtNature"       ? risk->Nature()
                           : box == u"txtNotes"      ? risk->RiskManagementNotes()
                           : box == u"txtBudgetText" ? risk->BudgetText()
                                                     : risk->ActualText();
    QCOMPARE(stored, QStringLiteral("say no\r\nx")); // profile files keep CR LF
}

// Double-clicking a notes box opens the modal frmEditText window, which shows the box's text with
// its line breaks as plain newlines. OK writes the edited text back with double quotes removed,
// and Escape cancels without changing anything.
void TestDetailsPanel::editTextWindowWritesBackWithoutQuotes()
{
    fixture_->Build();
    Risk* risk = fixture_->Find(QStringLiteral("C"));
    risk->RiskManagementNotes() = QStringLiteral("one\r\ntwo");
    Select(QStringLiteral("C"));
    QString title;
    QString shownText;
    // The timer fires inside the dialog's modal loop. That loop is started by the double-click
    // below, which returns only after the dialog closes.
    QTimer::singleShot(50, fixture_->window.get(), [&] {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(window);
        QCOMPARE(window->objectName(), QStringLiteral("frmEditText"));
        title = window->windowTitle();
        auto* text = window->findChild<QPlainTextEdit*>(QStringLiteral("txtText"));
        shownText = text->toPlainText();
        text->moveCursor(QTextCursor::End);
        // Adds a space and a quoted 3 at the end. The quotes are removed on the way back, giving
        // "two 3".
        QTest::keyClicks(text, QStringLiteral(" \"3\""));
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    auto* notes = Control<QPlainTextEdit>(QStringLiteral("txtNotes"));
    QTest::mouseDClick(notes->viewport(), Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("Edit Risk Management Notes"));
    QCOMPARE(shownText, QStringLiteral("one\ntwo"));
    QCOMPARE(notes->toPlainText(), QStringLiteral("one\ntwo 3"));
    // The stored text uses CR LF again, as for text typed into the boxes.
    QCOMPARE(risk->RiskManagementNotes(), QStringLiteral("one\r\ntwo 3"));

    // Cancel leaves the box as it was.
    bool cancelled = false;
    QTimer::singleShot(50, fixture_->window.get(), [&cancelled] {
        auto* window = QApplication::activeModalWidget();
        QVERIFY(window);
        QCOMPARE(window->objectName(), QStringLiteral("frmEditText"));
        QTest::keyClicks(window->findChild<QPlainTextEdit*>(QStringLiteral("txtText")), QStringLiteral("zzz"));
        QTest::keyClick(window, Qt::Key_Escape);
        cancelled = true;
    });
    QTest::mouseDClick(Control<QPlainTextEdit>(QStringLiteral("txtNature"))->viewport(), Qt::LeftButton);
    QVERIFY(cancelled); // the window did open
    QVERIFY(risk->Nature().isEmpty());
    QVERIFY(Control<QPlainTextEdit>(QStringLiteral("txtNature"))->toPlainText().isEmpty());
}

void TestDetailsPanel::editTextWindowOpensFromTheKeyboard_data()
{
    QTest::addColumn<QString>("way"); // Shift+F2, or the context menu's first entry
    QTest::addColumn<QString>("box");
    // Each row names how the editor window is opened and which box it edits. The budget notes row
    // needs a tab switch before its box can be used.
    QTest::newRow("keys in the notes") << "keys" << "txtNotes";
    QTest::newRow("menu of the definition") << "menu" << "txtNature";
    QTest::newRow("keys in the budget notes") << "keys" << "txtBudgetText";
}

void TestDetailsPanel::editTextWindowOpensFromTheKeyboard()
{
    QFETCH(QString, way);
    QFETCH(QString, box);
    fixture_->Build();
    Select(QStringLiteral("C"));
    auto* edited = Control<QPlainTextEdit>(box);
    if (!edited->isVisible()) { // the budget notes are on the Cost tab
        auto* tabs = Control<QTabWidget>(QStringLiteral("tabRiskDetails"));
        // Stops at the first tab that makes the box visible.
        for (int i = 0; i < tabs->count() && !edited->isVisible(); ++i)
            tabs->setCurrentIndex(i);
    }
    QVERIFY(edited->isVisible());
    const QString before = edited->toPlainText();
    bool answered = false;
    // Sets a timer that fills the editor with "Long" and presses OK. The timer is set just before
    // the action that opens the modal window, so it fires inside that window's loop.
    auto answerEditor = [&] {
        QTimer::singleShot(50, fixture_->window.get(), [&] {
            auto* window = QApplication::activeModalWidget();
            QVERIFY(window);
            QCOMPARE(window->objectName(), QStringLiteral("frmEditText"));
            window->findChild<QPlainTextEdit*>(QStringLiteral("txtText"))->setPlainText(QStringLiteral("Long"));
            QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
            answered = true;
        });
    };
    if (way == u"keys") {
        // The window is activated and the test waits until the box really holds focus, so the keys
        // arrive as they would from a user.
        QApplication::setActiveWindow(fixture_->window.get());
        edited->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), edited);
        answerEditor();
        QTest::keyClick(edited, Qt::Key_F2, Qt::ShiftModifier);
    } else {
        // Sending the keyboard context-menu event below runs the menu's own loop. This zero-delay
        // timer runs inside that loop: it checks the first entry's caption, sets the editor timer,
        // then chooses the entry with Return.
        QTimer::singleShot(0, fixture_->window.get(), [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QCOMPARE(menu->actions().value(0)->text(), QStringLiteral("Edit in &Larger Window..."));
            answerEditor();
            menu->setActiveAction(menu->actions().value(0));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // The event carries the keyboard reason, as from the menu key, not a mouse right-click.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5), edited->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(edited, &menuKey);
    }
    QVERIFY(answered);
    QCOMPARE(edited->toPlainText(), QStringLiteral("Long"));
    // Stored as one step to take back, as after a double-click.
    Risk* risk = fixture_->Find(QStringLiteral("C"));
    const QString stored = box == u"txtNature" ? risk->Nature() : box == u"txtNotes" ? risk->RiskManagementNotes()
                                                                                      : risk->BudgetText();
    QCOMPARE(stored, QStringLiteral("Long"));
    // A single Undo must bring back the exact text from before the window opened.
    fixture_->Action("mnuEditUndo")->trigger();
    QCOMPARE(edited->toPlainText(), before);
}

// A manager list starts with "(not set)", followed by the employees in order without regard to
// case, so adams comes before Smith. A stored name is matched to an entry ignoring case, and
// choosing an entry stores the name as it is listed.
void TestDetailsPanel::managerChoiceStoresName()
{
    fixture_->Build();
    fixture_->app->profile.CreateEmployee(QStringLiteral("Smith"));
    fixture_->app->profile.CreateEmployee(QStringLiteral("adams"));
    Risk* risk = fixture_->Find(QStringLiteral("C"));
    risk->SetManager(2, QStringLiteral("SMITH"));
    // Called after the employees are created, so both names are in the lists before C is shown.
    fixture_->window->Panel().PopulateEmployeesDropdown();
    Select(QStringLiteral("C"));
    auto* primary = Control<QComboBox>(QStringLiteral("cboManager(1)"));
    auto* secondary = Control<QComboBox>(QStringLiteral("cboManager(2)"));
    QStringList entries;
    for (int i = 0; i < primary->count(); ++i)
        entries.append(primary->itemText(i));
    QCOMPARE(entries, (QStringList{QStringLiteral("(not set)"), QStringLiteral("adams"), QStringLiteral("Smith")}));
    QCOMPARE(primary->currentText(), QStringLiteral("(not set)"));
    QCOMPARE(secondary->currentText(), QStringLiteral("Smith")); // found ignoring capitals

    // Down from "(not set)" moves to the first name, adams. Home goes back to "(not set)", which
    // stores an empty name and logs it as ''.
    QTest::keyClick(primary, Qt::Key_Down);
    QCOMPARE(risk->Manager(1), QStringLiteral("adams"));
    QTest::keyClick(secondary, Qt::Key_Home);
    QCOMPARE(risk->Manager(2), QString());
    QVERIFY(fixture_->LogText().contains(QStringLiteral("Risk 'C' property 'Manager2' updated to ''")));
}

// A stored manager who is not among the employees shows as "(not set)". The name stays stored
// through other edits, a refilled list and selecting the risk again. It is replaced once its own
// list is changed.
void TestDetailsPanel::unknownManagerIsKeptUntilItsListIsChosen()
{
    fixture_->Build();
    fixture_->app->profile.CreateEmployee(QStringLiteral("Smith"));
    Risk* risk = fixture_->Find(QStringLiteral("C"));
    risk->SetManager(1, QStringLiteral("Nobody"));
    fixture_->window->Panel().PopulateEmployeesDropdown();
    Select(QStringLiteral("C"));
    auto* primary = Control<QComboBox>(QStringLiteral("cboManager(1)"));
    QCOMPARE(primary->currentText(), QStringLiteral("(not set)"));
    // Changing the secondary list must leave the unknown primary name alone.
    QTest::keyClick(Control<QComboBox>(QStringLiteral("cboManager(2)")), Qt::Key_Down);
    QCOMPARE(risk->Manager(2), QStringLiteral("Smith"));
    // Editing the weight of the same risk must not rewrite the managers either.
    TypeOver(Control<QLineEdit>(QStringLiteral("txtWeight")), QStringLiteral("3"));
    QTest::keyClick(Control<QLineEdit>(QStringLiteral("txtWeight")), Qt::Key_Enter);
    fixture_->app->profile.CreateEmployee(QStringLiteral("Jones")); // the staff file changes
    fixture_->window->Panel().PopulateEmployeesDropdown();
    // Selecting B and then C again reloads the panel from the risk using the refilled list.
    Select(QStringLiteral("B"));
    Select(QStringLiteral("C"));
    QCOMPARE(risk->Manager(1), QStringLiteral("Nobody"));
    // With Jones added, the list reads "(not set)", Jones, Smith, so one step down picks Jones.
    QTest::keyClick(primary, Qt::Key_Down);
    QCOMPARE(risk->Manager(1), QStringLiteral("Jones"));
}

// Turning the wheel over a closed manager list changes it only while the list has focus. Scrolling
// past it leaves the risk as it was and does not mark the profile modified.
void TestDetailsPanel::wheelChangesManagerOnlyWithFocus()
{
    fixture_->Build();
    fixture_->app->profile.CreateEmployee(QStringLiteral("Smith"));
    fixture_->window->Panel().PopulateEmployeesDropdown();
    Select(QStringLiteral("C"));
    fixture_->app->profile.ClearModified();
    auto* primary = Control<QComboBox>(QStringLiteral("cboManager(1)"));
    fixture_->Tree()->setFocus();
    auto wheel = [primary] {
        const QPointF where = primary->rect().center();
        // A value of -120 on the vertical axis is one wheel step downward, which moves a focused
        // combo box to its next entry.
        QWheelEvent event(where, primary->mapToGlobal(where), {}, QPoint(0, -120), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(primary, &event);
    };

    wheel(); // scrolling past the closed list
    QVERIFY(!primary->hasFocus());
    QCOMPARE(primary->currentText(), QStringLiteral("(not set)"));
    QVERIFY(fixture_->Find(QStringLiteral("C"))->Manager(1).isEmpty());
    QVERIFY(!fixture_->app->profile.ProfileModified);

    primary->setFocus();
    wheel();
    QCOMPARE(fixture_->Find(QStringLiteral("C"))->Manager(1), QStringLiteral("Smith"));
}

// A mouse click in the definition box places the caret with nothing selected. Taking focus by Tab
// instead selects the whole text.
void TestDetailsPanel::clickInNotesPlacesTheCaret()
{
    fixture_->Build();
    fixture_->Find(QStringLiteral("C"))->Nature() = QStringLiteral("A long definition\r\nover two lines");
    Select(QStringLiteral("C"));
    auto* definition = Control<QPlainTextEdit>(QStringLiteral("txtNature"));
    QVERIFY(definition->isVisible());
    QTest::mouseClick(definition->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // Lets queued focus events arrive before focus and selection are checked.
    QCoreApplication::processEvents();
    QVERIFY(definition->hasFocus());
    QVERIFY(!definition->textCursor().hasSelection());

    fixture_->Tree()->setFocus();
    definition->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    // selectedText writes each line break as one separator character, just as toPlainText writes
    // it as one newline. So the lengths are equal only when all the text is selected.
    QCOMPARE(definition->textCursor().selectedText().size(), definition->toPlainText().size());
}

// Triggering the menu action sets A's tolerable level to 30, marks the profile modified, updates
// the box and the bar, and logs the change.
void TestDetailsPanel::tolerableMenuEntrySetsValueAndLogs()
{
    fixture_->Build();
    Select(QStringLiteral("A"));
    fixture_->app->profile.ClearModified();
    fixture_->Action("mnuTolerableRisk_Set(30)")->trigger();
    Risk* risk = fixture_->Find(QStringLiteral("A"));
    QCOMPARE(risk->TolerableRisk(), 30);
    QVERIFY(fixture_->app->profile.ProfileModified);
    QCOMPARE(Control<QLineEdit>(QStringLiteral("txtTolerable"))->text(), QStringLiteral("30%"));
    // The bar width scales with the percentage: 30 × 1920 / 100 = 576, passed through Px before
    // the compare.
    QCOMPARE(Control(QStringLiteral("shapeTolerabelRisk"))->width(), Px(30 * 1920 / 100));
    QVERIFY(fixture_->LogText().contains(QStringLiteral("Risk 'A' property 'TolerableRisk' updated to '30'")));
}

// Calls UpdateRiskProperty directly. An unknown property name brings an error message and changes
// nothing. With no risk selected, it reports that and leaves C's definition empty.
void TestDetailsPanel::changesWithoutSelectionOrKnownNameAreRefused()
{
    fixture_->Build();
    Select(QStringLiteral("C"));
    RiskDetailsPanel& panel = fixture_->window->Panel();
    fixture_->app->profile.ClearModified();
    fixture_->prompts.ExpectedMessages = {QStringLiteral("Error: Risk property 'Colour' is not recognised"),
                                          QStringLiteral("No risk is selected")};
    panel.UpdateRiskProperty(QStringLiteral("Colour"), QStringLiteral("red"));
    QVERIFY(!fixture_->app->profile.ProfileModified); // nothing changed
    // Clearing the selection on the application makes the second call find no risk.
    fixture_->app->SelectedRisk = nullptr;
    panel.UpdateRiskProperty(QStringLiteral("Nature"), QStringLiteral("x"));
    QCOMPARE(fixture_->prompts.Messages, (QStringList{QStringLiteral("Error: Risk property 'Colour' is not recognised"),
                                                      QStringLiteral("No risk is selected")}));
    QVERIFY(fixture_->Find(QStringLiteral("C"))->Nature().isEmpty());
}

// Creates the application object and runs every test slot above. The moc include supplies the
// Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(TestDetailsPanel)
#include "TestDetailsPanel.moc"
