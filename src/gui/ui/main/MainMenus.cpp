// The main window's menus: entries, shortcuts and their rule, Undo/Redo and the find entries.
#include "frmMain.h"

#include "BranchCommands.h"
#include "FindBar.h"
#include "HierarchyCommands.h"
#include "ProfileCommands.h"
#include "RiskDetailsPanel.h"
#include "help/ContextHelp.h"
#include "help/HelpTopics.h"
#include "history/ProfileHistory.h"
#include "state/AppContext.h"
#include "state/RiskTreeModel.h"
#include "ui/dialogs/frmAbout.h"
#include "ui/dialogs/frmCompare.h"
#include "ui/dialogs/frmEmployees.h"
#include "ui/dialogs/frmHistory.h"
#include "ui/dialogs/frmOptions.h"
#include "ui/dialogs/frmOverview.h"
#include "ui/dialogs/frmPassword.h"
#include "ui/dialogs/frmProfileHealth.h"
#include "ui/dialogs/frmProperties.h"
#include "ui/dialogs/frmRiskMap.h"
#include "ui/dialogs/frmWhereToAct.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTreeView>
#include <QUndoStack>

namespace qrv {

namespace {

// A command that opens a window of its own shows that window's help topic first: connected
// here, before the command itself.
void ConnectCommandTopic(QMenu* menu, QAction* action)
{
    // Each entry whose menu name equals the action's object name adds one connection. It is made
    // before the caller connects the command, and Qt calls slots in the order they were connected,
    // so the help topic shows before the command's own window opens.
    for (const MenuTopic& entry : MenuCommandTopics()) {
        if (action->objectName() != QLatin1String(entry.menu))
            continue;
        const QString topic = QString::fromLatin1(entry.topic);
        // The menu is the context object, so the connection ends with the menu. The function has
        // no window pointer, so the handler walks up the menu's parents to the first frmMain. If
        // there is none, nothing is shown.
        QObject::connect(action, &QAction::triggered, menu, [menu, topic] {
            for (QWidget* each = menu; each; each = each->parentWidget()) {
                if (auto* window = qobject_cast<frmMain*>(each)) {
                    window->Help().ShowHelpTopic(topic);
                    return;
                }
            }
        });
    }
}

// The object name is set before ConnectCommandTopic because the topic lookup matches on it.
// Setting it afterwards would leave every command without its help topic. The default empty
// shortcut leaves the action without one.
QAction* AddAction(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut = {})
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    ConnectCommandTopic(menu, action);
    return action;
}

// Lets the main window's menu shortcuts take the keys that its text boxes would claim.
bool IsTextBox(const QWidget* widget)
{
    // A combo box counts only when it is editable, because only then does it hold typed text. The
    // static_cast runs only after qobject_cast has confirmed the type.
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           (qobject_cast<const QComboBox*>(widget) && static_cast<const QComboBox*>(widget)->isEditable());
}

// This filter is installed on the whole application. For a ShortcutOverride aimed at a widget of
// the main window, it checks whether an enabled action there holds the pressed key. If one does,
// it ignores the event, which tells Qt the focused widget does not want the key, so the shortcut
// fires instead. Returning true keeps the event from the widget.
class MenuShortcutsFirst : public QObject {
public:
    // Parented to the window, so the filter is destroyed with it.
    explicit MenuShortcutsFirst(QMainWindow* window) : QObject(window), window_(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Dialogs and other top-level windows keep their own keys: only widgets whose window is
        // the main window are considered.
        if (!widget || widget->window() != window_)
            return false;
        // Ctrl+A selects a text box's text, as in every program (Add Subrisk keeps it elsewhere).
        // The other menu keys are none a text box uses, but Undo and Redo, which stay the
        // profile's: a run of typing is one of its steps.
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll) && IsTextBox(widget))
            return false;
        // The key as a one-key sequence. It is compared with every shortcut of each action, so
        // Ctrl+Shift+Z matches Redo's second shortcut as well as its first.
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        // findChildren searches recursively, so actions inside the menus are found. The check
        // skips disabled actions, so a greyed-out entry never takes a key from a text box.
        for (QAction* action : window_->findChildren<QAction*>()) {
            if (action->isEnabled() && action->shortcuts().contains(pressed)) {
                event->ignore(); // not claimed by the widget: the shortcut runs
                return true;
            }
        }
        // No enabled action holds this key, so the widget keeps it.
        return false;
    }

private:
    QMainWindow* window_;
};

// Menu texts take "&" as the mark of an access key.
QString MenuText(const QString& text)
{
    // For example, "Save & Close" becomes "Save && Close", which the menu shows as "Save & Close"
    // with no underlined letter.
    QString escaped = text;
    return escaped.replace(u'&', QStringLiteral("&&"));
}

// "&Undo" and "&Redo" at the top of the menu, with the step's text.
void AddUndoActions(QMenu* menu, ProfileHistory& history)
{
    QUndoStack* stack = &history.Stack();
    QAction* undo = menu->addAction(QStringLiteral("&Undo"));
    undo->setObjectName(QStringLiteral("mnuEditUndo"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* redo = menu->addAction(QStringLiteral("&Redo"));
    redo->setObjectName(QStringLiteral("mnuEditRedo"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // Rebuilds both captions and their enabled state from the stack. For example, an undo text of
    // "Rename R&D" gives "&Undo Rename R&&D". An empty text gives the plain caption.
    const auto update = [stack, undo, redo] {
        const QString undoText = stack->undoText();
        const QString redoText = stack->redoText();
        undo->setText(undoText.isEmpty() ? QStringLiteral("&Undo") : QStringLiteral("&Undo ") + MenuText(undoText));
        redo->setText(redoText.isEmpty() ? QStringLiteral("&Redo") : QStringLiteral("&Redo ") + MenuText(redoText));
        undo->setEnabled(stack->canUndo());
        redo->setEnabled(stack->canRedo());
    };
    // The history is the context object, so these connections end with it. Any one of the three
    // signals can change what the entries must show.
    QObject::connect(stack, &QUndoStack::indexChanged, &history, update);
    QObject::connect(stack, &QUndoStack::undoTextChanged, &history, update);
    QObject::connect(stack, &QUndoStack::redoTextChanged, &history, update);
    // Triggers go through ProfileHistory::Undo and Redo rather than the stack directly. Those
    // refuse while a step is under way, end the current typing run on both sides of the step, and
    // log it.
    QObject::connect(undo, &QAction::triggered, &history, &ProfileHistory::Undo);
    QObject::connect(redo, &QAction::triggered, &history, &ProfileHistory::Redo);
    // This first call gives the entries their state on an empty stack: plain captions, both
    // disabled.
    update();
}

} // namespace

// history_ and tvRisks_ are used at once, so they must exist before this runs. profiles_,
// commands_ and findBar_ are copied into local pointers that the lambdas capture now, so they must
// be set first too. Later changes to those members would not reach the lambdas.
void frmMain::CreateMenus()
{
    // What each window that points at a risk does with it: select it in the tree.
    const auto selectRisk = [this](Risk* risk) { SelectRiskNode(risk, true); };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    ProfileCommands* profiles = profiles_;
    connect(AddAction(file, "mnuFileOpen", QStringLiteral("&Open Risk Profile..."), QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, [profiles] { profiles->ShowOpenProfileDialog(false); });
    connect(AddAction(file, "mnuFileNew", QStringLiteral("&New Risk Profile"), QKeySequence(Qt::CTRL | Qt::Key_N)),
            &QAction::triggered, this, [profiles] { profiles->OpenOrCreateProfile(QString()); });
    file->addSeparator();
    connect(AddAction(file, "mnuFileSave", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, [this, profiles] {
                // With an untitled profile the current file is empty, and SaveProfile then asks
                // for a file as Save As does.
                profiles->SaveProfile(app_.profile.CurrentProfileFile, QStringLiteral("Saving - Please Wait"));
            });
    connect(AddAction(file, "mnuFileSaveAs", QStringLiteral("Save &As...")), &QAction::triggered, this,
            [profiles] { profiles->SaveProfile(QString(), QStringLiteral("Saving - Please Wait")); });
    file->addSeparator();
    connect(AddAction(file, "mnuFileCompare", QStringLiteral("&Compare With...")), &QAction::triggered, this,
            [this, profiles, selectRisk] { ShowCompareWith(app_, profiles->DefaultProfilePath(), selectRisk, this); });
    AddHistoryMenuEntry(file, app_, tvRisks_->selectionModel(), selectRisk, this);
    file->addSeparator();
    QAction* exit = AddAction(file, "mnuFileExit", QStringLiteral("E&xit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    // Undo and Redo head the Edit menu, above the find entries.
    AddUndoActions(edit, *history_);
    edit->addSeparator();
    FindBar* finder = findBar_;
    connect(AddAction(edit, "mnuEditFind", QStringLiteral("&Find Risk..."), QKeySequence(Qt::CTRL | Qt::Key_F)),
            &QAction::triggered, this, [finder] { finder->Open(); });
    connect(AddAction(edit, "mnuEditFindNext", QStringLiteral("Find &Next"), QKeySequence(Qt::Key_F3)),
            &QAction::triggered, this, [finder] { finder->FindNext(true); });
    connect(AddAction(edit, "mnuEditFindPrevious", QStringLiteral("Find Pre&vious"),
                      QKeySequence(Qt::SHIFT | Qt::Key_F3)),
            &QAction::triggered, this, [finder] { finder->FindNext(false); });

    mnuRisk_ = menuBar()->addMenu(QStringLiteral("&Risk"));
    mnuRisk_->setObjectName(QStringLiteral("mnuRisk"));
    HierarchyCommands* commands = commands_;
    connect(AddAction(mnuRisk_, "mnuRiskEdit", QStringLiteral("&Edit Risk Properties..."),
                      QKeySequence(Qt::CTRL | Qt::Key_E)),
            &QAction::triggered, this, [commands] { commands->ShowEditRiskDialog(false, false); });
    // Ctrl+A adds a subrisk everywhere except in a text box, where MenuShortcutsFirst leaves it to
    // select all.
    connect(AddAction(mnuRisk_, "mnuRiskAdd", QStringLiteral("&Add Subrisk..."), QKeySequence(Qt::CTRL | Qt::Key_A)),
            &QAction::triggered, this, [commands] { commands->ShowEditRiskDialog(true, false); });
    connect(AddAction(mnuRisk_, "mnuRiskRename", QStringLiteral("Rena&me..."), QKeySequence(Qt::CTRL | Qt::Key_M)),
            &QAction::triggered, this, [commands] { commands->RenameSelectedRisk(); });
    mnuRisk_->addSeparator();
    connect(AddAction(mnuRisk_, "mnuRiskCopy", QStringLiteral("&Copy to Clipboard")), &QAction::triggered, this,
            [commands] { commands->CopySelectedRisk(); });
    connect(AddAction(mnuRisk_, "mnuRiskCut", QStringLiteral("Cu&t to Clipboard")), &QAction::triggered, this,
            [commands] { commands->CutSelectedRisk(); });
    QAction* paste = AddAction(mnuRisk_, "mnuRiskPaste", QStringLiteral("&Paste from Clipboard"));
    // Starts disabled. Pasting inserts the clipboard branch as the last subrisk of the selected
    // risk, with no sibling.
    paste->setEnabled(false);
    connect(paste, &QAction::triggered, this, [commands] { commands->PasteClipboardRisk(true, nullptr, false); });
    connect(AddAction(mnuRisk_, "mnuRiskDelete", QStringLiteral("&Delete"), QKeySequence(Qt::CTRL | Qt::Key_D)),
            &QAction::triggered, this, [commands] { commands->DeleteSelectedRisk(false); });
    mnuRisk_->addSeparator();
    connect(AddAction(mnuRisk_, "mnuRiskImport", QStringLiteral("&Import Risk Profile...")), &QAction::triggered,
            this, [this] { ShowImportDialog(*this); });
    connect(AddAction(mnuRisk_, "mnuRiskExport", QStringLiteral("E&xport Risk Profile...")), &QAction::triggered,
            this, [this] { ShowExportDialog(*this); });
    mnuRisk_->addSeparator();
    connect(AddAction(mnuRisk_, "mnuRiskShowSubrisks", QStringLiteral("&Show Subrisks")), &QAction::triggered, this,
            &frmMain::ShowSubrisksOfSelected);
    connect(AddAction(mnuRisk_, "mnuRiskReport", QStringLiteral("&Report...")), &QAction::triggered, this,
            [this] { ShowReportDialog(*this); });
    connect(AddAction(mnuRisk_, "mnuRiskSummary", QStringLiteral("S&ummary Information...")), &QAction::triggered,
            this, [this] { ShowSummaryWindow(app_, this); });
    connect(AddAction(mnuRisk_, "mnuRiskMap", QStringLiteral("Ris&k Map...")), &QAction::triggered, this,
            [this, selectRisk] { ShowRiskMap(app_, {selectRisk, model_, &history_->Stack()}, this); });

    QMenu* order = menuBar()->addMenu(QStringLiteral("&Order"));
    order->setObjectName(QStringLiteral("mnuOrder"));
    // MoveSelectedRisk takes "down": Up passes false, Down passes true.
    connect(AddAction(order, "mnuOrderUp", QStringLiteral("Move Risk &Up"), QKeySequence(Qt::Key_F5)),
            &QAction::triggered, this, [commands] { commands->MoveSelectedRisk(false); });
    connect(AddAction(order, "mnuOrderDown", QStringLiteral("Move Risk &Down"), QKeySequence(Qt::Key_F6)),
            &QAction::triggered, this, [commands] { commands->MoveSelectedRisk(true); });

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("mnuTools"));
    connect(AddAction(tools, "mnuToolsPassword", QStringLiteral("Set &Password..."),
                      QKeySequence(Qt::CTRL | Qt::Key_P)),
            &QAction::triggered, this, [this] { ShowPasswordDialog(app_, false); });
    connect(AddAction(tools, "mnuToolsStaff", QStringLiteral("Edit Staff &File...")), &QAction::triggered, this,
            [this] { ShowStaffFile(app_, [this] { panel_->PopulateEmployeesDropdown(); }, this); });
    tools->addSeparator();
    connect(AddAction(tools, "mnuToolsWhereToAct", QStringLiteral("Where to &Act...")), &QAction::triggered, this,
            [this, selectRisk] { ShowWhereToAct(app_, selectRisk, this); });
    connect(AddAction(tools, "mnuToolsProfileHealth", QStringLiteral("Profile &Health...")), &QAction::triggered,
            this, [this, selectRisk] { ShowProfileHealth(app_, selectRisk, this); });
    tools->addSeparator();
    connect(AddAction(tools, "mnuToolsOptions", QStringLiteral("&Options...")), &QAction::triggered, this, [this] {
        OptionsActions actions;
        actions.FireResize = [this] { FireResize(); };
        // Redisplays only when a risk is selected, so a null is never passed to SelectRiskNode.
        actions.RedisplaySelectedRisk = [this] {
            if (app_.SelectedRisk)
                SelectRiskNode(app_.SelectedRisk, true);
        };
        // ApplyUndoLevels sets the new limit at once only while the stack is empty. Otherwise it
        // shows a status message and the limit waits for the next Clear.
        actions.UndoLevelsChanged = [this] { history_->ApplyUndoLevels(); };
        ShowOptionsDialog(app_, std::move(actions), this);
    });

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    connect(AddAction(help, "mnuHelpAbout", QStringLiteral("&About...")), &QAction::triggered, this,
            [this] { ShowAboutWindow(app_); });
    connect(AddAction(help, "mnuHelpOverview", QStringLiteral("&Overview...")), &QAction::triggered, this,
            [this] { ShowOverviewWindow(app_, false); });
    help->addSeparator();
    QAction* training = AddAction(help, "mnuHelpTrainingMode", QStringLiteral("Enter &Training Mode..."),
                                  QKeySequence(Qt::Key_F1));
    training->setCheckable(true);
    connect(training, &QAction::triggered, this, [this, training](bool checked) {
        // The entry has ticked itself already; the mode decides about the tick.
        training->setChecked(!checked);
        // The state the user asked for goes to the help, and the tick is left to it.
        help_->SetTrainingMode(checked);
    });

    // This must run after all the menus above exist, since findChild looks each one up by the
    // object name given there. Each listed menu shows its help topic whenever it opens.
    for (const MenuTopic& entry : MenuOpeningTopics()) {
        const QString topic = QString::fromLatin1(entry.topic);
        connect(findChild<QMenu*>(QString::fromLatin1(entry.menu)), &QMenu::aboutToShow, this,
                [this, topic] { help_->ShowHelpTopic(topic); });
    }
}

// On the application, the filter sees every widget's ShortcutOverride before that widget does.
void frmMain::GiveMenuShortcutsPriority()
{
    // The menus' shortcuts win over the text boxes' own (Ctrl+A, Ctrl+E, ...), as the
    // program's messages promise them.
    QApplication::instance()->installEventFilter(new MenuShortcutsFirst(this));
}

} // namespace qrv
