/*
 * Qt Test cases for the main window, each run on a fresh MainWindowFixture that init creates and
 * cleanup destroys, so no selection, setting or edit carries over. Build fills the window with a
 * profile whose tree, as the tests show, is Entity Risks over A, B and C, with A1 and A2 under A.
 * The tests act through the tree view, menu actions, keys and mouse. They then check AppContext's
 * SelectedRisk, which actions are enabled, widget geometry, status texts and what the
 * accessibility interfaces report. Modal windows opened along the way are answered by WhenModal
 * handlers, scripted prompt answers or timers.
 */
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "ui/dialogs/frmEditRisk.h"
#include "ui/main/RiskDetailsPanel.h"
#include "ui/main/SubriskTabs.h"
#include "util/Accessibility.h"
#include "util/Twips.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using namespace qrv;

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, so every test starts from a new window and profile.
    void init() { fixture_ = std::make_unique<MainWindowFixture>(); }
    // Destroys the window and profile after each test, including one that failed.
    void cleanup() { fixture_.reset(); }

    void menusHoldEveryEntry();
    void topRiskAloneDisablesStructureCommands();
    void moveEntriesFollowThePosition_data();
    void moveEntriesFollowThePosition();
    void clickSelectsAndKeyboardSelectsToo();
    void rightButtonSelectsWithoutRedisplay();
    void enterIsSwallowed();
    void showSubrisksClosesTheBranchBelow();
    void collapsingMovesSelectionToCollapsedNode();
    void layoutKeepsRightColumnAndSharesHeight();
    void viewSubrisksOffGivesTreeTheWholeHeight();
    void statusBarShowsWelcomeAndDate();
    void autoSelectFollowsTheMouse();
    void pressOnOneNodeReleaseOnAnotherShowsTheHighlightedRisk();
    void showSubrisksAlsoClosesHiddenOpenNodes();
    void deleteKeyDeletesTheSelectedRiskAfterConfirmation();
    void menuShortcutsWinOverTextBoxes();
    void ctrlASelectsTheTextOfABox_data();
    void ctrlASelectsTheTextOfABox();
    void onlyChildCannotMove();
    void clickRedisplaysButRightPressDoesNot();
    void windowKeepsItsMinimumSize();
    void treeValuesFollowEveryChange_data();
    void treeValuesFollowEveryChange();
    void screenReaderHearsLevelsAndBars();
    void layoutNeverMovesTheFocus();

private:
    std::unique_ptr<MainWindowFixture> fixture_;
};

void TestMainWindow::menusHoldEveryEntry()
{
    fixture_->Build();
    // Collects the top-level menu titles in menu-bar order, so the comparison also checks their
    // order.
    const QStringList menus = [&] {
        QStringList titles;
        for (QAction* action : fixture_->window->menuBar()->actions())
            titles.append(action->text());
        return titles;
    }();
    QCOMPARE(menus, (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&Risk"),
                                 QStringLiteral("&Order"), QStringLiteral("&Tools"), QStringLiteral("&Help")}));
    // One expected menu action: its object name, its caption with the & mnemonic, and its
    // shortcut; an empty sequence means the action must have none.
    struct Entry {
        const char* name;
        const char* caption;
        QKeySequence shortcut;
    };
    // Ctrl+A belongs to Add Subrisk here; ctrlASelectsTheTextOfABox checks that text boxes keep
    // that key all the same.
    const Entry entries[] = {
        {"mnuFileOpen", "&Open Risk Profile...", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"mnuFileNew", "&New Risk Profile", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"mnuFileSave", "&Save", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"mnuFileSaveAs", "Save &As...", {}},
        {"mnuFileExit", "E&xit", {}},
        {"mnuEditUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"mnuEditRedo", "&Redo", QKeySequence(Qt::CTRL | Qt::Key_Y)},
        {"mnuEditFind", "&Find Risk...", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"mnuEditFindNext", "Find &Next", QKeySequence(Qt::Key_F3)},
        {"mnuEditFindPrevious", "Find Pre&vious", QKeySequence(Qt::SHIFT | Qt::Key_F3)},
        {"mnuRiskEdit", "&Edit Risk Properties...", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"mnuRiskAdd", "&Add Subrisk...", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {"mnuRiskRename", "Rena&me...", QKeySequence(Qt::CTRL | Qt::Key_M)},
        {"mnuRiskCopy", "&Copy to Clipboard", {}},
        {"mnuRiskCut", "Cu&t to Clipboard", {}},
        {"mnuRiskPaste", "&Paste from Clipboard", {}},
        {"mnuRiskDelete", "&Delete", QKeySequence(Qt::CTRL | Qt::Key_D)},
        {"mnuRiskImport", "&Import Risk Profile...", {}},
        {"mnuRiskExport", "E&xport Risk Profile...", {}},
        {"mnuRiskShowSubrisks", "&Show Subrisks", {}},
        {"mnuRiskReport", "&Report...", {}},
        {"mnuRiskSummary", "S&ummary Information...", {}},
        {"mnuOrderUp", "Move Risk &Up", QKeySequence(Qt::Key_F5)},
        {"mnuOrderDown", "Move Risk &Down", QKeySequence(Qt::Key_F6)},
        {"mnuToolsPassword", "Set &Password...", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"mnuToolsStaff", "Edit Staff &File...", {}},
        {"mnuToolsOptions", "&Options...", {}},
        {"mnuHelpAbout", "&About...", {}},
        {"mnuHelpOverview", "&Overview...", {}},
        {"mnuHelpTrainingMode", "Enter &Training Mode...", QKeySequence(Qt::Key_F1)},
    };
    // Every entry must exist, so a renamed object stops the test with its name.
    for (const Entry& entry : entries) {
        QAction* action = fixture_->Action(entry.name);
        QVERIFY2(action, entry.name);
        QCOMPARE(action->text(), QString::fromLatin1(entry.caption));
        QCOMPARE(action->shortcut(), entry.shortcut);
    }
    QVERIFY(!fixture_->Action("mnuRiskPaste")->isEnabled()); // nothing on the clipboard yet
}

// With Build(false) the root is the selected risk. Commands that would rename, delete, cut, move
// or import into it are disabled, while editing, adding, copying and exporting stay on.
void TestMainWindow::topRiskAloneDisablesStructureCommands()
{
    fixture_->Build(false);
    QCOMPARE(fixture_->app->SelectedRisk, &fixture_->app->profile.RootRisk());
    for (const char* name : {"mnuRiskRename", "mnuRiskDelete", "mnuRiskImport", "mnuRiskCut", "mnuOrderUp",
                             "mnuOrderDown"})
        QVERIFY2(!fixture_->Action(name)->isEnabled(), name);
    for (const char* name : {"mnuRiskEdit", "mnuRiskAdd", "mnuRiskCopy", "mnuRiskExport"})
        QVERIFY2(fixture_->Action(name)->isEnabled(), name);
}

// Up and Down depend on the place among siblings: A is first of three, C last, and B between. The
// root has no siblings, so neither move applies, and it alone cannot be deleted.
void TestMainWindow::moveEntriesFollowThePosition_data()
{
    QTest::addColumn<QString>("risk");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("down");
    QTest::newRow("first") << "A" << false << true;
    QTest::newRow("middle") << "B" << true << true;
    QTest::newRow("last") << "C" << true << false;
    QTest::newRow("top") << "Entity Risks" << false << false;
}

void TestMainWindow::moveEntriesFollowThePosition()
{
    QFETCH(QString, risk);
    QFETCH(bool, up);
    QFETCH(bool, down);
    fixture_->Build();
    fixture_->Tree()->expandAll();
    fixture_->Click(risk);
    QCOMPARE(fixture_->app->SelectedRisk, fixture_->Find(risk));
    QCOMPARE(fixture_->Action("mnuOrderUp")->isEnabled(), up);
    QCOMPARE(fixture_->Action("mnuOrderDown")->isEnabled(), down);
    QCOMPARE(fixture_->Action("mnuRiskDelete")->isEnabled(), risk != u"Entity Risks");
}

// A click selects B; Down then moves to the next visible row, C, and the app's selection follows
// the keyboard as well as the view's current index.
void TestMainWindow::clickSelectsAndKeyboardSelectsToo()
{
    fixture_->Build();
    fixture_->Tree()->expandAll();
    fixture_->Click(QStringLiteral("B"));
    QCOMPARE(fixture_->app->SelectedRisk->Name(), QStringLiteral("B"));
    fixture_->Tree()->setFocus();
    QTest::keyClick(fixture_->Tree(), Qt::Key_Down);
    QCOMPARE(fixture_->app->SelectedRisk->Name(), QStringLiteral("C"));
    QCOMPARE(fixture_->Tree()->currentIndex(), fixture_->IndexOf(QStringLiteral("C")));
}

void TestMainWindow::rightButtonSelectsWithoutRedisplay()
{
    fixture_->Build();
    fixture_->Tree()->expandAll();
    // The popup menu would wait for the user; close it as soon as it opens.
    QTimer::singleShot(50, [this] { fixture_->window->RiskMenu()->close(); });
    fixture_->Click(QStringLiteral("C"), Qt::RightButton);
    QCOMPARE(fixture_->app->SelectedRisk->Name(), QStringLiteral("C"));
}

void TestMainWindow::enterIsSwallowed()
{
    fixture_->Build();
    fixture_->Tree()->setFocus();
    const QModelIndex top = fixture_->IndexOf(QStringLiteral("Entity Risks"));
    // The root is collapsed first, so that any expand caused by Return would show in isExpanded.
    fixture_->Tree()->collapse(top);
    // Return would activate the highlighted row (open it, on some styles): the tree never sees it.
    QSignalSpy activated(fixture_->Tree(), &QAbstractItemView::activated);
    // Both the main Return key and the keypad Enter are sent; neither may emit activated, expand
    // the root or change the selection.
    QTest::keyClick(fixture_->Tree(), Qt::Key_Return);
    QTest::keyClick(fixture_->Tree(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(activated.count(), 0);
    QVERIFY(!fixture_->Tree()->isExpanded(top));
    QCOMPARE(fixture_->app->SelectedRisk, &fixture_->app->profile.RootRisk());
}

// Show Subrisks on the root leaves it open but closes A, which expandAll had opened.
void TestMainWindow::showSubrisksClosesTheBranchBelow()
{
    fixture_->Build();
    fixture_->Tree()->expandAll();
    fixture_->Click(QStringLiteral("Entity Risks"));
    fixture_->Action("mnuRiskShowSubrisks")->trigger();
    QVERIFY(fixture_->Tree()->isExpanded(fixture_->IndexOf(QStringLiteral("Entity Risks"))));
    QVERIFY(!fixture_->Tree()->isExpanded(fixture_->IndexOf(QStringLiteral("A"))));
}

void TestMainWindow::collapsingMovesSelectionToCollapsedNode()
{
    fixture_->Build();
    fixture_->Tree()->expandAll();
    fixture_->Click(QStringLiteral("A2"));
    QCOMPARE(fixture_->app->SelectedRisk->Name(), QStringLiteral("A2"));
    // Collapsing A while its child A2 is selected moves the app's selection up to A, so it does
    // not rest on a hidden row.
    fixture_->Tree()->collapse(fixture_->IndexOf(QStringLiteral("A")));
    QCOMPARE(fixture_->app->SelectedRisk->Name(), QStringLiteral("A"));
}

void TestMainWindow::layoutKeepsRightColumnAndSharesHeight()
{
    fixture_->Build();
    frmMain& window = *fixture_->window;
    // A fixed size gives the geometry below a known width and height; processEvents lets the
    // layout run first.
    window.resize(900, 640);
    QApplication::processEvents();
    auto* details = fixture_->Child<QGroupBox>(QStringLiteral("frameRiskDetails"));
    auto* tabs = fixture_->Child<QTabWidget>(QStringLiteral("tabRiskDetails"));
    auto* frame = fixture_->Child<QGroupBox>(QStringLiteral("frameRisks"));
    auto* analysis = fixture_->Child<QTabWidget>(QStringLiteral("tabSubrisks"));
    // The details group keeps the width Px(3495) and ends Px(80) from the client area's right
    // edge. The details tabs line up with it, start Px(2400) down, and are no shorter than
    // Px(4400) less one pixel for rounding. The risk frame and the subrisk tabs share the
    // remaining height to within a pixel, and the frame stays left of the details group.
    QCOMPARE(details->width(), Px(3495));
    QCOMPARE(details->x() + details->width(), window.Client()->width() - Px(80));
    QCOMPARE(tabs->x(), details->x());
    QCOMPARE(tabs->y(), Px(2400));
    QVERIFY(tabs->height() >= Px(4400) - 1);
    QVERIFY(qAbs(frame->height() - analysis->height()) <= 1);
    QVERIFY(analysis->isVisible());
    QVERIFY(frame->x() + frame->width() < details->x());
}

void TestMainWindow::viewSubrisksOffGivesTreeTheWholeHeight()
{
    fixture_->Build();
    // Changed straight in the settings, so FireResize has to read it when it lays the window out.
    fixture_->app->settings.ViewSubrisks = false;
    fixture_->window->FireResize();
    auto* frame = fixture_->Child<QGroupBox>(QStringLiteral("frameRisks"));
    QVERIFY(!fixture_->Child<QTabWidget>(QStringLiteral("tabSubrisks"))->isVisible());
    // The frame height measured through Tw must equal the client height through Tw less 160, plus
    // 80, to within 15.
    const int available = Tw(fixture_->window->Client()->height()) - 160;
    QVERIFY(qAbs(Tw(frame->height()) - (available + 80)) <= 15);
}

void TestMainWindow::statusBarShowsWelcomeAndDate()
{
    {
        // Before any risk is shown (showing one clears the text).
        qrv::AppContext app(fixture_->prompts, fixture_->clock);
        // A separate window on the fixture's prompts and clock, initialised but never given a
        // risk, so the welcome text is still there.
        qrv::frmMain fresh(app);
        fresh.Initialise();
        QCOMPARE(fresh.findChild<QLabel*>(QStringLiteral("sbMainText"))->text(), QStringLiteral("Welcome"));
    }
    fixture_->Build();
    // After Build the date label reads 01/06/1999 from the fixture's clock, and ShowStatusMessage
    // then replaces the main text.
    QCOMPARE(fixture_->Child<QLabel>(QStringLiteral("sbMainDate"))->text(), QStringLiteral("01/06/1999"));
    fixture_->window->ShowStatusMessage(QStringLiteral("Risk 'A' has been copied to the QRV Clipboard"));
    QCOMPARE(fixture_->Child<QLabel>(QStringLiteral("sbMainText"))->text(),
             QStringLiteral("Risk 'A' has been copied to the QRV Clipboard"));
}

void TestMainWindow::autoSelectFollowsTheMouse()
{
    fixture_->Build();
    fixture_->Tree()->expandAll();
    QTest::mouseMove(fixture_->Tree()->viewport(), fixture_->Tree()->visualRect(fixture_->IndexOf(QStringLiteral("C"))).center());
    QCOMPARE(fixture_->app->SelectedRisk->Name(), QStringLiteral("Entity Risks")); // off: only a click selects

    // With AutoSelect on, just moving the mouse over B selects it; no click is sent.
    fixture_->app->settings.AutoSelect = true;
    QTest::mouseMove(fixture_->Tree()->viewport(), fixture_->Tree()->visualRect(fixture_->IndexOf(QStringLiteral("B"))).center());
    QCOMPARE(fixture_->app->SelectedRisk->Name(), QStringLiteral("B"));
}

void TestMainWindow::windowKeepsItsMinimumSize()
{
    fixture_->Build();
    // Asked for far less than allowed; the frame keeps at least Px(5800) by Px(2870).
    fixture_->window->resize(50, 40);
    QApplication::processEvents();
    QVERIFY(fixture_->window->frameGeometry().width() >= Px(5800));
    QVERIFY(fixture_->window->frameGeometry().height() >= Px(2870));
    // The details tabs keep their minimum height and run under the status bar.
    QVERIFY(fixture_->Child<QTabWidget>(QStringLiteral("tabRiskDetails"))->height() >= Px(4400) - 1);
}

// A drag from B to C: whichever row the view leaves current, the app must select that same risk,
// so the panel never shows one risk while another row is highlighted.
void TestMainWindow::pressOnOneNodeReleaseOnAnotherShowsTheHighlightedRisk()
{
    fixture_->Build();
    fixture_->Tree()->expandAll();
    QWidget* viewport = fixture_->Tree()->viewport();
    const QPoint from = fixture_->Tree()->visualRect(fixture_->IndexOf(QStringLiteral("B"))).center();
    const QPoint to = fixture_->Tree()->visualRect(fixture_->IndexOf(QStringLiteral("C"))).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    QApplication::processEvents();
    const qrv::Risk* highlighted = fixture_->window->Model().RiskAt(fixture_->Tree()->currentIndex());
    QCOMPARE(fixture_->app->SelectedRisk, highlighted);
}

void TestMainWindow::showSubrisksAlsoClosesHiddenOpenNodes()
{
    fixture_->Build();
    fixture_->Tree()->expandAll();
    fixture_->Tree()->collapse(fixture_->IndexOf(QStringLiteral("Entity Risks")));
    fixture_->Tree()->expand(fixture_->IndexOf(QStringLiteral("A"))); // open, but hidden under a closed node
    // ShowChildren on the root opens it and closes A, even though A was opened while out of sight.
    fixture_->window->ShowChildren(fixture_->Find(QStringLiteral("Entity Risks")));
    QVERIFY(fixture_->Tree()->isExpanded(fixture_->IndexOf(QStringLiteral("Entity Risks"))));
    QVERIFY(!fixture_->Tree()->isExpanded(fixture_->IndexOf(QStringLiteral("A"))));
}

void TestMainWindow::deleteKeyDeletesTheSelectedRiskAfterConfirmation()
{
    fixture_->Build();
    fixture_->Tree()->expandAll();
    fixture_->Click(QStringLiteral("C"));
    // One scripted Yes is queued for the confirmation; the recorded list shows the question was
    // asked exactly once, with C's name.
    fixture_->prompts.YesNoAnswers = {true};
    QTest::keyPress(fixture_->Tree(), Qt::Key_Delete);
    QTest::keyRelease(fixture_->Tree(), Qt::Key_Delete);
    QCOMPARE(fixture_->prompts.Questions,
             QStringList{QStringLiteral("Are you sure that you want to delete risk 'C' and all of its subrisks?")});
    QVERIFY(!fixture_->Find(QStringLiteral("C")));
    // Once C and its subrisks are gone, the selection falls back to the root, which is also C's
    // parent.
    QCOMPARE(fixture_->app->SelectedRisk, &fixture_->app->profile.RootRisk());
}

void TestMainWindow::menuShortcutsWinOverTextBoxes()
{
    fixture_->Build();
    auto* nature = fixture_->Child<QWidget>(QStringLiteral("txtNature"));
    nature->setFocus();
    bool opened = false;
    // The handler rejects the dialog so the edit changes nothing; opened records only that it
    // appeared.
    WhenModal<frmEditRisk>([&](frmEditRisk* dialog) {
        opened = true;
        dialog->reject();
    });
    QTest::keyClick(nature, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(opened); // Edit Risk ran: no text box claims Ctrl+E
}

void TestMainWindow::ctrlASelectsTheTextOfABox_data()
{
    // Each row names a box: three in the main window and the risk name box inside Edit Risk.
    QTest::addColumn<QString>("box");
    QTest::newRow("find box") << QStringLiteral("txtFind");
    QTest::newRow("definition") << QStringLiteral("txtNature");
    QTest::newRow("weight") << QStringLiteral("txtWeight");
    QTest::newRow("Edit Risk's name") << QStringLiteral("txtRiskName");
}

void TestMainWindow::ctrlASelectsTheTextOfABox()
{
    QFETCH(QString, box);
    fixture_->Build();
    fixture_->Tree()->expandAll();
    fixture_->Click(QStringLiteral("A1"));
    // Ctrl+A is also Add Subrisk's shortcut, so an unchanged risk count shows that the box kept
    // the key.
    const qsizetype risks = fixture_->app->profile.RiskCount();
    // Any window that opens is noted and closed, so a wrong one cannot hang the test.
    QStringList opened;
    QWidget* expected = nullptr;
    // Every 50 ms any modal window other than the expected one is recorded and rejected, so a
    // wrong window shows up in opened at the end instead of hanging the test.
    QTimer guard;
    connect(&guard, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != expected) {
            opened << modal->objectName();
            static_cast<QDialog*>(modal)->reject();
        }
    });
    guard.start(50);
    QString selected;
    QString text;
    auto selectAll = [&](QWidget* window) {
        auto* control = window->findChild<QWidget*>(box);
        QVERIFY2(control, qPrintable(box));
        // The window is made active and the test waits until the box really has focus, since a key
        // click to an unfocused box would test nothing.
        QApplication::setActiveWindow(window);
        control->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), control);
        if (auto* line = qobject_cast<QLineEdit*>(control)) {
            line->setText(QStringLiteral("typed 1"));
            // The cursor sits inside the text, so only a selection of the whole text matches it.
            line->setCursorPosition(2);
            QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
            selected = line->selectedText();
            text = line->text();
        } else {
            auto* area = qobject_cast<QPlainTextEdit*>(control);
            area->setPlainText(QStringLiteral("some\ntext"));
            QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
            // Qt returns the selected text with a paragraph separator between lines; turning it
            // back into a newline lets it match toPlainText.
            selected = area->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
            text = area->toPlainText();
        }
    };
    // The name box exists only in the Edit Risk dialog, so that dialog is opened through its
    // action and marked expected, which makes the guard leave it alone.
    if (box == u"txtRiskName") {
        WhenModal<frmEditRisk>([&](frmEditRisk* dialog) {
            expected = dialog;
            selectAll(dialog);
            dialog->reject();
        });
        fixture_->Action("mnuRiskEdit")->trigger();
    } else {
        // The find box is opened first through Find Risk.
        if (box == u"txtFind")
            fixture_->Action("mnuEditFind")->trigger();
        selectAll(fixture_->window.get());
    }
    guard.stop();
    // Without this check an empty selection would match an empty text.
    QVERIFY(!text.isEmpty());
    QCOMPARE(selected, text);
    QCOMPARE(opened, QStringList());
    QCOMPARE(fixture_->app->profile.RiskCount(), risks);
}

void TestMainWindow::onlyChildCannotMove()
{
    fixture_->Build();
    // With A2 removed, A1 is A's only child, so it has nowhere to move either way.
    fixture_->window->Model().RemoveRisk(*fixture_->Find(QStringLiteral("A2")), nullptr);
    fixture_->Tree()->expandAll();
    fixture_->Click(QStringLiteral("A1"));
    QVERIFY(!fixture_->Action("mnuOrderUp")->isEnabled());
    QVERIFY(!fixture_->Action("mnuOrderDown")->isEnabled());
}

void TestMainWindow::clickRedisplaysButRightPressDoesNot()
{
    fixture_->Build();
    fixture_->Tree()->expandAll();
    fixture_->Click(QStringLiteral("B"));
    auto* nature = fixture_->Child<QPlainTextEdit>(QStringLiteral("txtNature"));
    // Changed on the risk directly, so only a fresh display of B can put this text into the box.
    fixture_->Find(QStringLiteral("B"))->Nature() = QStringLiteral("Changed behind the panel");

    QTimer::singleShot(50, [this] { fixture_->window->RiskMenu()->close(); });
    fixture_->Click(QStringLiteral("B"), Qt::RightButton); // already shown: only the popup
    // B is already shown, so the right press only opens the popup and the box keeps its old, empty
    // text.
    QVERIFY(nature->toPlainText().isEmpty());

    fixture_->Click(QStringLiteral("B")); // a click always shows the risk again
    QCOMPARE(nature->toPlainText(), QStringLiteral("Changed behind the panel"));
}

void TestMainWindow::treeValuesFollowEveryChange_data()
{
    // Worked example for weight 6: (50 × 1 + 100 × 6 + 100 × 1) / 8 = 93.75, shown as 93. The
    // other rows match B, C or A falling to 0: (50 + 0 + 100) / 4 = 37.5, (50 + 200 + 0) / 4 =
    // 62.5 and (0 + 200 + 100) / 4 = 75, each shown rounded down.
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("rootText");
    // Entity Risks = (A 50 x 1 + B 100 x 2 + C 100 x 1) / 4 = 87 before each change.
    QTest::newRow("B eliminated without any refresh") << 0 << QStringLiteral("Entity Risks, Risk 37%");
    QTest::newRow("weight of B set to 6") << 1 << QStringLiteral("Entity Risks, Risk 93%");
    QTest::newRow("an eliminated subrisk added under C") << 2 << QStringLiteral("Entity Risks, Risk 62%");
    QTest::newRow("A1 two levels down eliminated") << 3 << QStringLiteral("Entity Risks, Risk 75%");
}

void TestMainWindow::treeValuesFollowEveryChange()
{
    QFETCH(int, change);
    QFETCH(QString, rootText);
    fixture_->Build();
    RiskTreeModel& model = fixture_->window->Model();
    const QModelIndex root = fixture_->IndexOf(QStringLiteral("Entity Risks"));
    QCOMPARE(model.data(root).toString(), QStringLiteral("Entity Risks, Risk 87%")); // the values are now kept
    // Started after the first read, so only notices caused by the change are counted; the later
    // QTRY_VERIFY waits for one whose first index is the root, because it may arrive through the
    // event loop.
    QSignalSpy repaints(&model, &QAbstractItemModel::dataChanged);
    // Each change is made straight on the model's risks, as a dialog or command could, with no
    // call to any refresh routine.
    switch (change) {
    case 0:
        fixture_->Find(QStringLiteral("B"))->SetIs100PerCentRisk(false);
        break;
    case 1:
        fixture_->Find(QStringLiteral("B"))->SetWeight(6);
        break;
    case 2:
        fixture_->app->profile.CreateRisk(QStringLiteral("C1"), *fixture_->Find(QStringLiteral("C")))
            .SetIs100PerCentRisk(false);
        break;
    default:
        fixture_->Find(QStringLiteral("A1"))->SetIs100PerCentRisk(false);
        break;
    }
    // Read again straight after the change, with no refresh call in between.
    QCOMPARE(model.data(root).toString(), rootText);
    // The view hears of it too, so the tree on screen shows the new text.
    QTRY_VERIFY(std::any_of(repaints.cbegin(), repaints.cend(),
                            [&](const QList<QVariant>& signal) { return signal.at(0).toModelIndex() == root; }));
}


void TestMainWindow::screenReaderHearsLevelsAndBars()
{
    NameControlsOfEveryWindow(); // what a screen reader hears, as in the program
    fixture_->Build();
    fixture_->Tree()->expandAll();
    // Each row as the accessibility bridge reads it: its text and what is said besides it.
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(fixture_->Tree());
    QVERIFY(tree && tree->tableInterface());
    QMap<QString, QString> said;
    // Rows are keyed by the name up to its first comma, since the name also carries the risk
    // figure.
    for (int row = 0; row < tree->tableInterface()->rowCount(); ++row) {
        QAccessibleInterface* cell = tree->tableInterface()->cellAt(row, 0);
        QVERIFY(cell);
        said.insert(cell->text(QAccessible::Name).section(QLatin1Char(','), 0, 0), cell->text(QAccessible::Description));
    }
    QCOMPARE(said.value(QStringLiteral("Entity Risks")), QStringLiteral("Level 1, 1 of 1, 3 subrisks"));
    QCOMPARE(said.value(QStringLiteral("A")), QStringLiteral("Level 2, 1 of 3, 2 subrisks"));
    QCOMPARE(said.value(QStringLiteral("A1")), QStringLiteral("Level 3, 1 of 2, no subrisks"));
    QCOMPARE(said.value(QStringLiteral("C")), QStringLiteral("Level 2, 3 of 3, no subrisks"));
    // Six rows: the root, A, A1, A2, B and C, all visible after expandAll.
    QCOMPARE(said.size(), 6);
    // Adding C1 shows that the description updates at once and uses the singular for one subrisk.
    fixture_->app->profile.CreateRisk(QStringLiteral("C1"), *fixture_->Find(QStringLiteral("C")));
    QCOMPARE(fixture_->window->Model().data(fixture_->IndexOf(QStringLiteral("C")), Qt::AccessibleDescriptionRole)
                 .toString(),
             QStringLiteral("Level 2, 3 of 3, 1 subrisk"));

    // The bars are pictures: their description follows the risk shown.
    const auto* bar = fixture_->Child<QLabel>(QStringLiteral("lblRiskInset"));
    const auto* tolerableBar = fixture_->Child<QLabel>(QStringLiteral("lblTolerableRiskInset"));
    QVERIFY(bar && tolerableBar);
    QStringList heard;
    // A, the eliminated A2 and B are shown in turn, and both bars must read out the risk value and
    // tolerable figures printed beside them.
    for (const char* name : {"A", "A2", "B"}) {
        fixture_->Click(QString::fromLatin1(name));
        const QString expected = QStringLiteral("Risk value %1, tolerable %2")
                                     .arg(fixture_->Child<QLabel>(QStringLiteral("lblRiskValue"))->text(),
                                          fixture_->Child<QLabel>(QStringLiteral("lblTolerbleRisk"))->text());
        QCOMPARE(bar->accessibleName(), QStringLiteral("Risk value bar"));
        QCOMPARE(bar->accessibleDescription(), expected);
        QCOMPARE(tolerableBar->accessibleDescription(), expected);
        heard << expected;
    }
    // The eliminated A2 and the others do not all read alike.
    heard.removeDuplicates();
    QVERIFY2(heard.size() > 1, qPrintable(heard.join(QStringLiteral(" | "))));

    // B weighs 2 of 4: the weight box tells its share, which stands beside it without a label.
    QCOMPARE(fixture_->Child<QWidget>(QStringLiteral("txtWeight"))->accessibleDescription(),
             QStringLiteral("50% of the weight among its siblings"));
    // The bars' drawn shapes are passed over; the arrows and the two tab sets have names of their own.
    for (const char* shape : {"shapeRisk", "shapeRiskBack", "shapeTolerabelRisk", "shapeTolerableRiskBack"})
        QVERIFY2(QAccessible::queryAccessibleInterface(fixture_->Child<QWidget>(QString::fromLatin1(shape)))
                     ->state()
                     .invisible,
                 shape);
    // Each of these controls must carry exactly the accessible name listed with it.
    for (const auto& [control, name] : {std::pair{"updownWeight", "Weight up or down"},
                                        std::pair{"updownTolerable", "Tolerable risk up or down"},
                                        std::pair{"tabRiskDetails", "Risk details"},
                                        std::pair{"tabSubrisks", "Subrisk analysis"}})
        QCOMPARE(QAccessible::queryAccessibleInterface(fixture_->Child<QWidget>(QString::fromLatin1(control)))
                     ->text(QAccessible::Name),
                 QString::fromLatin1(name));
}

void TestMainWindow::layoutNeverMovesTheFocus()
{
    fixture_->Build();
    // The window is made active and focus is put on the tree, so any move during the steps below
    // is a real change.
    QApplication::setActiveWindow(fixture_->window.get());
    fixture_->Tree()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), fixture_->Tree());
    // Every control the focus passes through is spoken by a screen reader.
    QStringList passed;
    // Each focus change is recorded by the object name of the widget that gains focus, or (none).
    const QMetaObject::Connection listening =
        connect(qApp, &QApplication::focusChanged, fixture_->window.get(),
                [&passed](QWidget*, QWidget* now) { passed << (now ? now->objectName() : QStringLiteral("(none)")); });
    // Disconnects even when a QCOMPARE returns early, so the lambda never runs after passed has
    // gone out of scope.
    const auto stopListening = qScopeGuard([&listening] { QObject::disconnect(listening); });
    // Resizing and the extra FireResize must not move the focus at all.
    fixture_->window->resize(900, 650);
    fixture_->window->FireResize();
    QCOMPARE(passed, QStringList());
    // The find bar opens and closes with one move of the focus each way.
    QTest::keyClick(fixture_->Tree(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(passed, QStringList{QStringLiteral("txtFind")});
    // Escape in the find box returns focus straight to the tree, tvRisks, with no stop in between.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(passed, (QStringList{QStringLiteral("txtFind"), QStringLiteral("tvRisks")}));
}

// Creates the application object the widgets need and runs every private slot, with init and
// cleanup around each.
QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
