/*
 * Tests the commands that change the risk hierarchy (delete, cut, copy, paste, move, rename, add
 * subrisk), the nesting limit, loading a file into the window, hiding a branch while it is
 * rebuilt, and the progress window. Each test starts from a fresh MainWindowFixture whose profile,
 * as these tests read it, holds the top risk "Entity Risks" over A (with A1 and A2), B and C: six
 * risks in all. The test queues answers and expected messages in fixture_->prompts before
 * triggering a command, then checks the recorded Questions and Messages. Results are checked both
 * in the profile (Names) and in the tree view's model (RowTexts, Text), so that the two cannot
 * drift apart.
 */
#include "FontGuard.h"
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "ui/dialogs/frmEditRisk.h"
#include "profile/ProfileWriter.h"
#include "ui/dialogs/frmProgress.h"
#include "ui/main/HierarchyCommands.h"
#include "ui/main/ProgressDisplay.h"
#include "util/Twips.h"
#include "util/WindowPlacement.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

using namespace qrv;

// Each test builds its own fixture in init and drops it in cleanup, so no test sees another's
// changes.
class TestHierarchyCommands : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        fixture_ = std::make_unique<MainWindowFixture>();
        fixture_->Build();
    }
    void cleanup()
    {
        fixture_.reset();
    }

    void deleteAsksUnlessSilentOrUnconfirmed_data();
    void deleteAsksUnlessSilentOrUnconfirmed();
    void topRiskIsNeverDeleted_data();
    void topRiskIsNeverDeleted();
    void pastesAreIndependentCopiesOfTheCopiedBranch();
    void cutDeletesWithoutAskingAndTopRiskStays();
    void clipboardDecidesThePasteEntry();
    void commandsWithoutSelectionSayNoRiskIsSelected_data();
    void commandsWithoutSelectionSayNoRiskIsSelected();
    void moveKeepsClipboardKeysAndSelection_data();
    void moveKeepsClipboardKeysAndSelection();
    void moveRefusedAtTheEnds_data();
    void moveRefusedAtTheEnds();
    void rename_data();
    void rename();
    void addSubriskWarnsFromTheEighth_data();
    void addSubriskWarnsFromTheEighth();
    void addSubriskCancelledAddsNothing();
    void nestingLimit_data();
    void nestingLimit();
    void loadShowsTheFileAndSelectsTheTarget_data();
    void loadShowsTheFileAndSelectsTheTarget();
    void brokenFileShowsTheLoadersMessage();
    void treeHidesABranchWhileItIsReplaced();
    void progressBarsMoveInSteps_data();
    void progressBarsMoveInSteps();
    void progressWindowShowsEveryTextUnclipped();

private:
    Risk* Find(const QString& name) const { return fixture_->Find(name); }
    Risk& Root() const { return fixture_->app->profile.RootRisk(); }
    HierarchyCommands& Commands() const { return fixture_->window->Commands(); }
    void Select(const QString& name) { fixture_->window->SelectRiskNode(Find(name), true); }
    // The texts of a risk's rows as the tree view's model gives them.
    QStringList RowTexts(const Risk& parent) const
    {
        const QAbstractItemModel* model = fixture_->Tree()->model();
        const QModelIndex index = fixture_->window->Model().IndexOf(&parent);
        QStringList texts;
        // Reads column 0 of each row under the parent, giving texts such as "A1, Risk 100%".
        for (int row = 0; row < model->rowCount(index); ++row)
            texts.append(model->index(row, 0, index).data().toString());
        return texts;
    }
    // Reads subrisk names straight from the profile, independent of what the view shows.
    QStringList Names(const Risk& parent) const
    {
        QStringList names;
        for (const auto& risk : parent.Subrisks())
            names.append(risk->Name());
        return names;
    }
    QString Status() const { return fixture_->Child<QLabel>(QStringLiteral("sbMainText"))->text(); }
    // The row text shows a risk's name followed by ", Risk N%", so it reflects recomputed
    // percentages.
    QString Text(const Risk& risk) const { return fixture_->window->Model().IndexOf(&risk).data().toString(); }

    std::unique_ptr<MainWindowFixture> fixture_;
};

// Deletion asks only when confirmation is on; with it off, it deletes without a question, whatever
// answer might have been queued.
void TestHierarchyCommands::deleteAsksUnlessSilentOrUnconfirmed_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("confirmed") << true << true << true;
    QTest::newRow("refused") << true << false << false;
    QTest::newRow("confirmation off") << false << false << true;
}

void TestHierarchyCommands::deleteAsksUnlessSilentOrUnconfirmed()
{
    QFETCH(bool, confirm);
    QFETCH(bool, answer);
    QFETCH(bool, deleted);
    fixture_->app->settings.ConfirmOnDeleteRisk = confirm;
    // An answer is queued only when a question is expected.
    if (confirm)
        fixture_->prompts.YesNoAnswers.push_back(answer);
    fixture_->Click(QStringLiteral("A"));
    // Kept to show that deleting A changes the top risk's percentage.
    const QString rootTextBefore = Text(Root());

    fixture_->Action("mnuRiskDelete")->trigger();

    QCOMPARE(fixture_->prompts.Questions,
             confirm
                 ? QStringList{QStringLiteral("Are you sure that you want to delete risk 'A' and all of its subrisks?")}
                 : QStringList());
    QCOMPARE(Names(Root()), deleted ? QStringList({QStringLiteral("B"), QStringLiteral("C")})
                                    : QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    // The view must drop the deleted row, so it shows as many rows as the profile has subrisks.
    QCOMPARE(RowTexts(Root()).size(), Root().SubriskCount());
    QCOMPARE(fixture_->app->profile.ProfileModified, deleted);
    // After a delete, the deleted risk's parent becomes the selection; a refusal leaves A
    // selected.
    QCOMPARE(fixture_->app->SelectedRisk, deleted ? &Root() : Find(QStringLiteral("A")));
    if (!deleted)
        return;
    QCOMPARE(fixture_->Tree()->currentIndex(), fixture_->window->Model().IndexOf(&Root()));
    // B at 100 with weight 2 and C at 100 with weight 1 give 300 / 3 = 100; before the delete, A
    // at 50 with weight 1 made it 350 / 4, rounded down to 87.
    QCOMPARE(Text(Root()), QStringLiteral("Entity Risks, Risk 100%"));
    QVERIFY(Text(Root()) != rootTextBefore);
    const QString log = fixture_->LogText();
    const QStringList expected = {QStringLiteral("Starting risk-deletion transaction"),
                                  QStringLiteral("Deleted risk 'A1'"), QStringLiteral("Deleted risk 'A2'"),
                                  QStringLiteral("Deleted risk 'A'"),
                                  QStringLiteral("Finished risk-deletion transaction")};
    // Each search starts where the previous line was found, so the lines must appear in this
    // order: the subrisks are logged before A, inside the transaction.
    qsizetype at = 0;
    for (const QString& line : expected) {
        at = log.indexOf(line, at);
        QVERIFY2(at >= 0, qPrintable(line));
    }
}

void TestHierarchyCommands::topRiskIsNeverDeleted_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("Delete key released in the tree") << 0;
    QTest::newRow("Ctrl+D") << 1;
    QTest::newRow("command called directly") << 2;
}

// The top risk survives all three ways of deleting, with no question asked and no deletion
// transaction logged.
void TestHierarchyCommands::topRiskIsNeverDeleted()
{
    QFETCH(int, how);
    fixture_->app->settings.ConfirmOnDeleteRisk = false;
    fixture_->Click(QStringLiteral("Entity Risks"));
    if (how == 0) {
        fixture_->Tree()->setFocus();
        // Only the key release is sent, the case this row names.
        QTest::keyRelease(fixture_->Tree(), Qt::Key_Delete);
    } else if (how == 1) {
        QTest::keyClick(fixture_->window.get(), Qt::Key_D, Qt::ControlModifier);
    } else {
        QVERIFY(!Commands().DeleteSelectedRisk(false));
    }
    QCOMPARE(Root().SubriskCount(), 3);
    QCOMPARE(fixture_->app->SelectedRisk, &Root());
    QVERIFY(fixture_->prompts.Questions.isEmpty());
    QVERIFY(!fixture_->LogText().contains(QStringLiteral("risk-deletion")));
}

// Copy takes a snapshot of the branch; every paste is a separate deep copy with keys of its own,
// and the clipboard can be pasted under the very risk it was copied from.
void TestHierarchyCommands::pastesAreIndependentCopiesOfTheCopiedBranch()
{
    Risk* a = Find(QStringLiteral("A"));
    Select(QStringLiteral("A"));
    fixture_->Action("mnuRiskCopy")->trigger();
    QCOMPARE(Status(), QStringLiteral("Risk 'A' has been copied to the QRV Clipboard"));
    const Risk* clipboard = fixture_->app->ClipboardRisk.get();
    // The clipboard copy hangs under no parent and has a key different from the original's.
    QVERIFY(clipboard && !clipboard->Parent());
    QVERIFY(clipboard->Key() != a->Key());

    // Later changes of the original do not reach the clipboard.
    a->Name() = QStringLiteral("A changed");
    a->SubriskAt(0)->Name() = QStringLiteral("A1 changed");

    Select(QStringLiteral("C"));
    fixture_->Action("mnuRiskPaste")->trigger();
    // Selecting C again is needed because a paste selects the pasted risk.
    Select(QStringLiteral("C"));
    fixture_->Action("mnuRiskPaste")->trigger();

    Risk* c = Find(QStringLiteral("C"));
    QCOMPARE(Names(*c), QStringList({QStringLiteral("A"), QStringLiteral("A")}));
    Risk* first = c->SubriskAt(0);
    Risk* second = c->SubriskAt(1);
    QCOMPARE(Names(*first), QStringList({QStringLiteral("A1"), QStringLiteral("A2")}));
    QCOMPARE(Names(*second), QStringList({QStringLiteral("A1"), QStringLiteral("A2")}));
    // Each pasted A shows 50%: A1 at 100 and A2 at 0, each with weight 1.
    QCOMPARE(RowTexts(*c), QStringList({QStringLiteral("A, Risk 50%"), QStringLiteral("A, Risk 50%")}));
    // Collects the key of every risk in both pastes, the clipboard and the original branch; a set
    // of the same size proves that no key repeats.
    QStringList keys;
    for (const Risk* top : std::initializer_list<const Risk*>{first, second, clipboard, a})
        ForEachPreOrder(*top, [&keys](const Risk& risk, int) { keys.append(risk.Key()); });
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
    // Pasted risks are registered with the profile, so lookup by key finds them.
    QCOMPARE(fixture_->app->profile.GetRiskByKey(second->SubriskAt(1)->Key()), second->SubriskAt(1));

    // The last paste is selected and opened one level, the main window usable again.
    QCOMPARE(fixture_->app->SelectedRisk, second);
    QVERIFY(fixture_->Tree()->isExpanded(fixture_->window->Model().IndexOf(second)));
    QVERIFY(fixture_->window->isEnabled());
    QVERIFY(!fixture_->window->Progress().ProgressWindow());
    QCOMPARE(Status(), QStringLiteral(" "));
    QVERIFY(fixture_->app->profile.ProfileModified);

    // Changing a pasted copy changes neither the clipboard nor the other copy; pasting under the
    // copied risk itself inserts the branch as it was copied.
    first->SubriskAt(0)->SetWeight(7);
    QCOMPARE(clipboard->SubriskAt(0)->Weight(), 1);
    QCOMPARE(second->SubriskAt(0)->Weight(), 1);
    QCOMPARE(fixture_->app->ClipboardRisk.get(), clipboard);
    fixture_->window->SelectRiskNode(a, true);
    fixture_->Action("mnuRiskPaste")->trigger();
    // A now holds the renamed "A1 changed", A2 and the pasted copy, which still has the name "A"
    // from copy time.
    QCOMPARE(Names(*a), QStringList({QStringLiteral("A1 changed"), QStringLiteral("A2"), QStringLiteral("A")}));
    // 3 counts the pasted A and its two subrisks.
    QCOMPARE(a->SubriskAt(2)->CountSubriskTree(), 3.0);
}

void TestHierarchyCommands::cutDeletesWithoutAskingAndTopRiskStays()
{
    // Confirmation is on by default, yet a cut asks nothing.
    QVERIFY(fixture_->app->settings.ConfirmOnDeleteRisk);
    Select(QStringLiteral("A"));
    fixture_->Action("mnuRiskCut")->trigger();
    QVERIFY(fixture_->prompts.Questions.isEmpty());
    QCOMPARE(Names(Root()), QStringList({QStringLiteral("B"), QStringLiteral("C")}));
    QCOMPARE(fixture_->app->ClipboardRisk->Name(), QStringLiteral("A"));
    QCOMPARE(fixture_->app->ClipboardRisk->SubriskCount(), 2);
    QCOMPARE(fixture_->app->SelectedRisk, &Root());
    QCOMPARE(Status(), QStringLiteral("Risk 'A' has been cut to the QRV Clipboard"));
    // A cut removes the branch through the same path as a delete, so the deletion is logged.
    QVERIFY(fixture_->LogText().contains(QStringLiteral("Deleted risk 'A'")));
    QVERIFY(fixture_->Action("mnuRiskPaste")->isEnabled());

    // Cutting the top risk copies it instead: the top risk stays with its two remaining subrisks,
    // and the status says "copied".
    Commands().CutSelectedRisk();
    QCOMPARE(Root().SubriskCount(), 2);
    QCOMPARE(fixture_->app->ClipboardRisk->Name(), QStringLiteral("Entity Risks"));
    QCOMPARE(Status(), QStringLiteral("Risk 'Entity Risks' has been copied to the QRV Clipboard"));
}

// Paste is enabled exactly while the clipboard holds a risk, and pasting does not empty the
// clipboard.
void TestHierarchyCommands::clipboardDecidesThePasteEntry()
{
    QAction* paste = fixture_->Action("mnuRiskPaste");
    QVERIFY(!paste->isEnabled());
    Select(QStringLiteral("B"));
    fixture_->Action("mnuRiskCopy")->trigger();
    QVERIFY(paste->isEnabled());
    fixture_->Action("mnuRiskPaste")->trigger();
    QVERIFY(paste->isEnabled());
    Commands().ClearClipboard();
    QVERIFY(!paste->isEnabled());
    QVERIFY(!fixture_->app->ClipboardRisk);
    // Called anyway, an empty clipboard pastes nothing.
    const int before = fixture_->app->SelectedRisk->SubriskCount();
    // A call made directly with an empty clipboard adds nothing.
    Commands().PasteClipboardRisk(true, nullptr, false);
    QCOMPARE(fixture_->app->SelectedRisk->SubriskCount(), before);
}

// With no risk selected, copy, cut and paste report "No risk is selected", while the others do
// nothing and say nothing.
void TestHierarchyCommands::commandsWithoutSelectionSayNoRiskIsSelected_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("message");
    QTest::newRow("copy") << QStringLiteral("mnuRiskCopy") << true;
    QTest::newRow("cut") << QStringLiteral("mnuRiskCut") << true;
    QTest::newRow("paste") << QStringLiteral("mnuRiskPaste") << true;
    QTest::newRow("rename") << QStringLiteral("mnuRiskRename") << false;
    QTest::newRow("add") << QStringLiteral("mnuRiskAdd") << false;
    QTest::newRow("delete") << QStringLiteral("mnuRiskDelete") << false;
    QTest::newRow("move up") << QStringLiteral("mnuOrderUp") << false;
}

void TestHierarchyCommands::commandsWithoutSelectionSayNoRiskIsSelected()
{
    QFETCH(QString, action);
    QFETCH(bool, message);
    // The clipboard is filled before the selection is cleared, so the paste row has something to
    // paste and the last check can see that it was kept.
    Select(QStringLiteral("B"));
    Commands().CopySelectedRisk();
    // Cleared directly, without going through the tree.
    fixture_->app->SelectedRisk = nullptr;
    QAction* entry = fixture_->Action(action.toLatin1().constData());
    // QAction::trigger does nothing on a disabled action, so the entry is enabled by hand to make
    // the command run.
    entry->setEnabled(true);
    if (message)
        fixture_->prompts.ExpectedMessages.push_back(QStringLiteral("No risk is selected"));
    entry->trigger();
    QCOMPARE(fixture_->prompts.Messages, message ? QStringList{QStringLiteral("No risk is selected")} : QStringList());
    // Six risks remain and the clipboard still holds B, so no command changed anything.
    QCOMPARE(fixture_->app->profile.RiskCount(), 6);
    QCOMPARE(fixture_->app->ClipboardRisk->Name(), QStringLiteral("B"));
}

// The order lists the moved risk's siblings after the move; upEnabled and downEnabled give the
// menu state at its new place, for example B moved up becomes first, so Up is disabled.
void TestHierarchyCommands::moveKeepsClipboardKeysAndSelection_data()
{
    QTest::addColumn<QString>("moved");
    QTest::addColumn<bool>("down");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<bool>("upEnabled");
    QTest::addColumn<bool>("downEnabled");
    QTest::newRow("B up") << QStringLiteral("B") << false
                          << QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")} << false
                          << true;
    QTest::newRow("B down") << QStringLiteral("B") << true
                            << QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B")} << true
                            << false;
    QTest::newRow("A down") << QStringLiteral("A") << true
                            << QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")} << true
                            << true;
    QTest::newRow("A2 up") << QStringLiteral("A2") << false << QStringList{QStringLiteral("A2"), QStringLiteral("A1")}
                           << false << true;
}

void TestHierarchyCommands::moveKeepsClipboardKeysAndSelection()
{
    QFETCH(QString, moved);
    QFETCH(bool, down);
    QFETCH(QStringList, order);
    QFETCH(bool, upEnabled);
    QFETCH(bool, downEnabled);
    // C is copied first to show that a move leaves the clipboard object and the paste entry
    // untouched.
    Select(QStringLiteral("C"));
    Commands().CopySelectedRisk();
    const Risk* clipboard = fixture_->app->ClipboardRisk.get();
    Risk* risk = Find(moved);
    const QString key = risk->Key();
    // The parent and the moved risk are expanded, so the check below can show that the moved row
    // ends up collapsed.
    fixture_->window->ShowChildren(&Root());
    fixture_->Tree()->expand(fixture_->window->Model().IndexOf(risk->Parent()));
    fixture_->Tree()->expand(fixture_->window->Model().IndexOf(risk));
    fixture_->Click(moved);

    fixture_->Action(down ? "mnuOrderDown" : "mnuOrderUp")->trigger();

    QVERIFY(fixture_->LogText().contains(QStringLiteral("Risk '") + moved +
                                         (down ? QStringLiteral("' moved down") : QStringLiteral("' moved up")) +
                                         QStringLiteral(" among the subrisks of '") + risk->Parent()->Name() + u'\''));
    QCOMPARE(Names(*risk->Parent()), order);
    QStringList shown;
    for (const QString& text : RowTexts(*risk->Parent()))
        shown.append(text.section(u',', 0, 0));
    QCOMPARE(shown, order);
    QCOMPARE(fixture_->app->SelectedRisk, risk);
    QCOMPARE(risk->Key(), key);
    QCOMPARE(fixture_->Tree()->currentIndex(), fixture_->window->Model().IndexOf(risk));
    QVERIFY(!fixture_->Tree()->isExpanded(fixture_->window->Model().IndexOf(risk)));
    QCOMPARE(fixture_->app->ClipboardRisk.get(), clipboard);
    QVERIFY(fixture_->Action("mnuRiskPaste")->isEnabled());
    QCOMPARE(fixture_->Action("mnuOrderUp")->isEnabled(), upEnabled);
    QCOMPARE(fixture_->Action("mnuOrderDown")->isEnabled(), downEnabled);
    QVERIFY(fixture_->app->profile.ProfileModified);
    QVERIFY(fixture_->prompts.Messages.isEmpty());
}

// Moving the first risk up, the last risk down or the top risk is refused with a message, and the
// order stays A, B, C.
void TestHierarchyCommands::moveRefusedAtTheEnds_data()
{
    QTest::addColumn<QString>("risk");
    QTest::addColumn<bool>("down");
    QTest::addColumn<QString>("message");
    QTest::newRow("first up") << QStringLiteral("A") << false << QStringLiteral("Can't move up - already at top");
    QTest::newRow("last down") << QStringLiteral("C") << true << QStringLiteral("Can't move down - already at end");
    QTest::newRow("top risk") << QStringLiteral("Entity Risks") << true
                              << QStringLiteral("The seletced risk has no parent");
}

void TestHierarchyCommands::moveRefusedAtTheEnds()
{
    QFETCH(QString, risk);
    QFETCH(bool, down);
    QFETCH(QString, message);
    Select(risk);
    fixture_->prompts.ExpectedMessages.push_back(message);
    // Called directly, so the refusal comes from the command itself and not from a disabled menu
    // entry.
    Commands().MoveSelectedRisk(down);
    QCOMPARE(fixture_->prompts.Messages, QStringList{message});
    QCOMPARE(Names(Root()), QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    // A refused move leaves the profile unmodified.
    QVERIFY(!fixture_->app->profile.ProfileModified);
}

// An empty answer stands for a cancelled prompt; renaming to another risk's name is accepted.
void TestHierarchyCommands::rename_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("name");
    QTest::newRow("cancelled") << QString() << QStringLiteral("B");
    QTest::newRow("new name") << QStringLiteral("Suppliers") << QStringLiteral("Suppliers");
    QTest::newRow("name of another risk") << QStringLiteral("C") << QStringLiteral("C");
}

void TestHierarchyCommands::rename()
{
    QFETCH(QString, answer);
    QFETCH(QString, name);
    Risk* b = Find(QStringLiteral("B"));
    fixture_->Click(QStringLiteral("B"));
    fixture_->prompts.InputAnswers.push_back(answer);
    // Ctrl+M asks for the new name, offering the current one as the default.
    QTest::keyClick(fixture_->window.get(), Qt::Key_M, Qt::ControlModifier);

    QCOMPARE(fixture_->prompts.Questions, QStringList{QStringLiteral("Please enter the risk's new name")});
    QCOMPARE(fixture_->prompts.LastInputDefault, QStringLiteral("B"));
    QCOMPARE(b->Name(), name);
    QCOMPARE(Text(*b), name + QStringLiteral(", Risk 100%"));
    QCOMPARE(fixture_->app->SelectedRisk, b);
    // The rename is logged, and the profile marked modified, only when a name was given.
    QCOMPARE(fixture_->LogText().contains(QStringLiteral("Risk 'B' renamed to '") + answer + u'\''), !answer.isEmpty());
    QCOMPARE(fixture_->app->profile.ProfileModified, !answer.isEmpty());
}

// A parent that already holds eight subrisks gets the warning before a ninth is added; one with
// seven does not.
void TestHierarchyCommands::addSubriskWarnsFromTheEighth_data()
{
    QTest::addColumn<int>("existing");
    QTest::addColumn<bool>("warned");
    QTest::newRow("7 subrisks") << 7 << false;
    QTest::newRow("8 subrisks") << 8 << true;
}

void TestHierarchyCommands::addSubriskWarnsFromTheEighth()
{
    QFETCH(int, existing);
    QFETCH(bool, warned);
    Risk* a = Find(QStringLiteral("A"));
    // Fillers are created straight in the profile, so the model is reset afterwards to show them.
    while (a->SubriskCount() < existing)
        fixture_->app->profile.CreateRisk(QStringLiteral("filler"), *a);
    fixture_->window->Model().ResetProfile();
    Select(QStringLiteral("A"));
    const QString warning = QStringLiteral("Warning:\r\rAdding more than eight subrisks will cause difficulties in "
                                           "graph displays.\r\rConsider sub-analysing the hierarchy to create "
                                           "smaller groups of risks.");
    if (warned)
        fixture_->prompts.ExpectedMessages = {warning};
    QString caption;
    QString suggested;
    // Registered before Ctrl+A because the dialog is modal; the handler reads the suggested name,
    // types a new one and presses OK while the dialog is open.
    WhenModal<frmEditRisk>([&](frmEditRisk* dialog) {
        caption = dialog->windowTitle();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("txtRiskName"));
        suggested = name->text();
        name->setText(QStringLiteral("New one"));
        dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });

    QTest::keyClick(fixture_->window.get(), Qt::Key_A, Qt::ControlModifier);

    QCOMPARE(fixture_->prompts.Messages, warned ? QStringList{warning} : QStringList());
    QCOMPARE(caption, QStringLiteral("Add Subrisk"));
    QCOMPARE(suggested, QStringLiteral("New Risk"));
    QCOMPARE(a->SubriskCount(), existing + 1);
    Risk* added = a->SubriskAt(existing);
    QCOMPARE(added->Name(), QStringLiteral("New one"));
    QCOMPARE(fixture_->app->profile.GetRiskByKey(added->Key()), added);
    QCOMPARE(fixture_->app->SelectedRisk, added);
    QCOMPARE(fixture_->Tree()->currentIndex(), fixture_->window->Model().IndexOf(added));
    QCOMPARE(RowTexts(*a).last(), QStringLiteral("New one, Risk 100%"));
    // A1 and every filler count 100, A2 0: (existing - 1) * 100 + 100 over existing + 1, rounded down.
    QCOMPARE(Text(*a), QStringLiteral("A, Risk ") + QString::number(existing * 100 / (existing + 1)) + u'%');
    QVERIFY(fixture_->app->profile.ProfileModified);
    QVERIFY(fixture_->LogText().contains(QStringLiteral("New risk 'New one' created as a subrisk of 'A'")));
}

// Cancelling the dialog discards the typed name: still six risks, and the profile is not modified.
void TestHierarchyCommands::addSubriskCancelledAddsNothing()
{
    Select(QStringLiteral("B"));
    WhenModal<frmEditRisk>([](frmEditRisk* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("txtRiskName"))->setText(QStringLiteral("Not added"));
        dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    });
    fixture_->Action("mnuRiskAdd")->trigger();
    QCOMPARE(fixture_->app->profile.RiskCount(), 6);
    QVERIFY(!fixture_->app->profile.ProfileModified);
}

void TestHierarchyCommands::nestingLimit_data()
{
    // Below A1 a chain of risks down to `level`; the command acts on its last risk. The
    // clipboard holds A with A1 and A2 (two levels).
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("refused");
    // Adding one level under a risk at level 1000 is refused.
    QTest::newRow("add at the limit") << QStringLiteral("mnuRiskAdd") << 1000 << true;
    // Pasting the two-level copy under level 999 would reach 1001, so it is refused; under level
    // 998 it reaches exactly 1000 and is allowed.
    QTest::newRow("paste past the limit") << QStringLiteral("mnuRiskPaste") << 999 << true;
    QTest::newRow("paste up to the limit") << QStringLiteral("mnuRiskPaste") << 998 << false;
}

void TestHierarchyCommands::nestingLimit()
{
    QFETCH(QString, action);
    QFETCH(int, level);
    QFETCH(bool, refused);
    Select(QStringLiteral("A"));
    fixture_->Action("mnuRiskCopy")->trigger();
    Risk* deepest = Find(QStringLiteral("A1"));
    // Grows a chain of single subrisks under A1 until the deepest one reaches the row's level.
    while (deepest->Level() < level)
        deepest = &fixture_->app->profile.CreateRisk(QStringLiteral("L%1").arg(deepest->Level() + 1), *deepest);
    // The chain was built in the profile, so the model is reset before the command runs.
    fixture_->window->Model().ResetProfile();
    fixture_->app->SelectedRisk = deepest; // selected without opening a thousand levels on screen
    const qsizetype risks = fixture_->app->profile.RiskCount();
    const QString message = QStringLiteral("Risks can be nested at most 1000 levels deep. The risk profile is unchanged.");
    if (refused)
        fixture_->prompts.ExpectedMessages = {message};
    fixture_->Action(action.toLatin1().constData())->trigger();
    QCOMPARE(fixture_->prompts.Messages, refused ? QStringList{message} : QStringList());
    // An accepted paste adds three risks: A, A1 and A2.
    QCOMPARE(fixture_->app->profile.RiskCount(), refused ? risks : risks + 3);
    // When refused, the deepest level stays the row's level; when accepted, the paste fills the
    // tree exactly to the limit.
    QCOMPARE(fixture_->app->profile.RootRisk().SubtreeLevels(), refused ? level : MaximumNestingLevels);
    QCOMPARE(fixture_->app->profile.ProfileModified, !refused);
}

void TestHierarchyCommands::loadShowsTheFileAndSelectsTheTarget_data()
{
    QTest::addColumn<bool>("import");
    QTest::newRow("open") << false;
    QTest::newRow("import into the selected risk") << true;
}

// Writes a small profile to a file, then either opens it in place of the current profile or
// imports it under A, and checks what the tree shows afterwards.
void TestHierarchyCommands::loadShowsTheFileAndSelectsTheTarget()
{
    QFETCH(bool, import);
    // The source holds X with X1, which is not a 100% risk, and Y, so X shows 0% and Y 100%.
    Profile source;
    Risk& x = source.CreateRisk(QStringLiteral("X"), source.RootRisk());
    source.CreateRisk(QStringLiteral("X1"), x).SetIs100PerCentRisk(false);
    source.CreateRisk(QStringLiteral("Y"), source.RootRisk());
    const QString path = fixture_->folder.filePath(QStringLiteral("Small.qrv"));
    // The writer returns an empty string when it succeeds.
    QCOMPARE(WriteProfileFile(path, source, source.RootRisk(), true, AllPropertyFlags(false), fixture_->clock, nullptr),
             QString());

    // Opening starts from a reset, empty profile shown in the window.
    if (!import) {
        fixture_->app->profile.Reset();
        fixture_->window->ShowNewProfile();
    }
    Risk* target = import ? Find(QStringLiteral("A")) : &Root();
    fixture_->window->SelectRiskNode(target, true);

    // Import passes the target risk; open passes null.
    QVERIFY(fixture_->window->Progress().LoadProfileIntoWindow(path, import ? target : nullptr));

    // After opening, the top risk is named "Small", like the file; an import keeps A's name.
    QCOMPARE(target->Name(), import ? QStringLiteral("A") : QStringLiteral("Small"));
    QCOMPARE(RowTexts(*target), QStringList({QStringLiteral("X, Risk 0%"), QStringLiteral("Y, Risk 100%")}));
    QCOMPARE(RowTexts(*Find(QStringLiteral("X"))), QStringList{QStringLiteral("X1, Risk 0%")});
    // X at 0 and Y at 100 give the target 50%.
    QCOMPARE(Text(*target), target->Name() + QStringLiteral(", Risk 50%"));
    QCOMPARE(fixture_->app->SelectedRisk, target);
    QCOMPARE(fixture_->Tree()->currentIndex(), fixture_->window->Model().IndexOf(target));
    // The target is expanded one level, while X stays closed.
    QVERIFY(fixture_->Tree()->isExpanded(fixture_->window->Model().IndexOf(target)));
    QVERIFY(!fixture_->Tree()->isExpanded(fixture_->window->Model().IndexOf(Find(QStringLiteral("X")))));
    QCOMPARE(fixture_->app->profile.ProfileModified, import);
    QVERIFY(fixture_->window->isEnabled());
    QVERIFY(!fixture_->window->Progress().ProgressWindow());
    QVERIFY(fixture_->prompts.Messages.isEmpty());
    if (import) {
        // Import replaced A's old subrisks, so their deletion is logged.
        QVERIFY(fixture_->LogText().contains(QStringLiteral("Deleted risk 'A1'")));
        // A at 50 (weight 1), B at 100 (weight 2), C at 100 (weight 1): 350 / 4, rounded down.
        QCOMPARE(Text(Root()), QStringLiteral("Entity Risks, Risk 87%"));
    }
}

// A file with an unmatched closing brace makes the load fail; A's branch stays as it was and the
// window is usable again.
void TestHierarchyCommands::brokenFileShowsTheLoadersMessage()
{
    const QString path = fixture_->folder.filePath(QStringLiteral("Broken.qrv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("}\n");
    file.close();
    Risk* a = Find(QStringLiteral("A"));
    fixture_->window->ShowChildren(&Root());
    fixture_->window->SelectRiskNode(a, true);

    // The loader's message is expected before the load is started.
    fixture_->prompts.ExpectedMessages.push_back(QStringLiteral("Error: Error: Too many closing braces in file"));
    QVERIFY(!fixture_->window->Progress().LoadProfileIntoWindow(path, a));

    QCOMPARE(fixture_->prompts.Messages, QStringList{QStringLiteral("Error: Error: Too many closing braces in file")});
    QCOMPARE(RowTexts(*a), QStringList({QStringLiteral("A1, Risk 100%"), QStringLiteral("A2, Risk 0%")}));
    QCOMPARE(Text(*a), QStringLiteral("A, Risk 50%"));
    QVERIFY(fixture_->window->isEnabled());
    QVERIFY(!fixture_->window->Progress().ProgressWindow());
}

// While a branch is rebuilt, its row shows the given caption and no subrisks, so a view painting
// in the meantime reaches none of the children being replaced.
void TestHierarchyCommands::treeHidesABranchWhileItIsReplaced()
{
    Risk* a = Find(QStringLiteral("A"));
    fixture_->window->ShowChildren(&Root());
    fixture_->Tree()->expand(fixture_->window->Model().IndexOf(a));
    RiskTreeModel& model = fixture_->window->Model();

    model.BeginBranchRebuild(*a, QStringLiteral("Creating Subrisks..."));
    QCOMPARE(Text(*a), QStringLiteral("Creating Subrisks..."));
    QVERIFY(RowTexts(*a).isEmpty());
    // The view may paint while the branch is replaced behind its back.
    a->TakeAllSubrisks();
    // The new subrisk is not a 100% risk, so A shows 0% once the rebuild ends.
    fixture_->app->profile.CreateRisk(QStringLiteral("N"), *a).SetIs100PerCentRisk(false);
    fixture_->Tree()->viewport()->repaint();
    QVERIFY(RowTexts(*a).isEmpty());
    model.EndBranchRebuild();

    QCOMPARE(RowTexts(*a), QStringList{QStringLiteral("N, Risk 0%")});
    QCOMPARE(Text(*a), QStringLiteral("A, Risk 0%"));
    // A at 0 with weight 1, B at 100 with weight 2, C at 100 with weight 1: 300 / 4 = 75.
    QCOMPARE(Text(Root()), QStringLiteral("Entity Risks, Risk 75%"));
}

// The bar is 3135 twips wide when full; totals are 1001 lines and 30 risks. Positions 450 and 25
// leave the bar at 0%, while 400, 20 and the totals move it, for example 20 of 30 risks gives 66%
// and 3135 × 20 / 30 = 2090 twips.
void TestHierarchyCommands::progressBarsMoveInSteps_data()
{
    QTest::addColumn<bool>("firstBar");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("filled"); // twips
    QTest::newRow("lines between steps") << true << 450 << QStringLiteral("0%") << 0;
    // 400 × 100 / 1001 = 39.96, shown as 39%; the fill is 3135 × 400 / 1001 = 1252 twips.
    QTest::newRow("lines on a step") << true << 400 << QStringLiteral("39%") << 3135 * 400 / 1001;
    QTest::newRow("lines at the total") << true << 1001 << QStringLiteral("100%") << 3135;
    QTest::newRow("risks between steps") << false << 25 << QStringLiteral("0%") << 0;
    QTest::newRow("risks on a step") << false << 20 << QStringLiteral("66%") << 2090;
    QTest::newRow("risks at the total") << false << 30 << QStringLiteral("100%") << 3135;
}

void TestHierarchyCommands::progressBarsMoveInSteps()
{
    QFETCH(bool, firstBar);
    QFETCH(int, position);
    QFETCH(QString, caption);
    QFETCH(int, filled);
    ProgressDisplay& progress = fixture_->window->Progress();
    // Showing the progress window disables the main window, puts the first text in the status bar
    // and sets a wait cursor on the tree.
    progress.ShowProgressWindow(true, QStringLiteral("Loading Risk Data..."),
                                QStringLiteral("Updating Risk Profiles..."));
    QVERIFY(!fixture_->window->isEnabled());
    QCOMPARE(Status(), QStringLiteral("Loading Risk Data..."));
    QCOMPARE(fixture_->Tree()->cursor().shape(), Qt::WaitCursor);
    frmProgress* window = progress.ProgressWindow();
    QVERIFY(window && window->isVisible() && window->isEnabled());
    const int bar = firstBar ? 0 : 1;
    auto* percentage = window->findChild<QLabel*>(QStringLiteral("lblProgressPercentage(%1)").arg(bar));
    auto* shape = window->findChild<QWidget*>(QStringLiteral("shapeProgressBar(%1)").arg(bar));

    // Totals are set before the update, since both the percentage and the width are derived from
    // them.
    progress.ProgressLineTotal = 1001;
    progress.ProgressRiskTotal = 30;
    progress.UpdateProgress(position, firstBar);
    QCOMPARE(percentage->text(), caption);
    // Px converts the expected twips to pixels for comparison with the widget width.
    QCOMPARE(shape->width(), Px(filled));

    // Hiding the window removes it and restores the main window, the cursor and the status text.
    progress.ShowProgressWindow(false, QStringLiteral(" "), QStringLiteral(" "));
    QVERIFY(!progress.ProgressWindow());
    QVERIFY(fixture_->window->isEnabled());
    QCOMPARE(fixture_->Tree()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(Status(), QStringLiteral(" "));
}

void TestHierarchyCommands::progressWindowShowsEveryTextUnclipped()
{
    // The size and text-fit checks below depend on the font.
    RequireDesignFont();
    frmProgress window;
    window.Initialise(QStringLiteral("Loading Risk Data..."), QStringLiteral("Updating Risk Profiles..."));
    // Bar 0 is set to its total, so it fills the full 3135 twips; bar 1 is set to 45 of 100 and
    // shows "45%".
    window.SetBar(0, 1, 1);
    window.SetBar(1, 45, 100);
    PositionForm(&window, 5);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.windowTitle(), QStringLiteral("Please Wait"));
    QCOMPARE(window.size(), QSize(Px(9615), Px(5880)));
    QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblLoadingInfo(0)"))->text(),
             QStringLiteral("Loading Risk Data..."));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblProgressPercentage(1)"))->text(), QStringLiteral("45%"));
    QCOMPARE(window.findChild<QWidget*>(QStringLiteral("shapeProgressBar(0)"))->width(), Px(3135));
    // Every label with text must fit that text inside its contents rect at the label's own
    // alignment.
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        const QRect needed =
            label->fontMetrics().boundingRect(label->contentsRect(), int(label->alignment()), label->text());
        QVERIFY2(label->contentsRect().contains(needed), qPrintable(label->objectName()));
    }
    // The bar is drawn: its track's colour under the filled part differs from the window's.
    const QImage picture = window.grab().toImage();
    const QWidget* bar = window.findChild<QWidget*>(QStringLiteral("shapeProgressBar(0)"));
    // A point a quarter along the bar and halfway down, scaled by the grabbed image's device pixel
    // ratio, since the image is in device pixels.
    const QPoint inBar = bar->mapTo(&window, QPoint(bar->width() / 4, bar->height() / 2)) * picture.devicePixelRatio();
    QVERIFY(picture.pixelColor(inBar) != window.palette().color(QPalette::Window));
}

// Creates the application and runs the slots with init and cleanup around each test and each data
// row.
QTEST_MAIN(TestHierarchyCommands)
#include "TestHierarchyCommands.moc"
