/*
 * Carries out the risk tree's editing commands on the selected risk: adding and editing through
 * the edit window, and renaming, deleting, cutting, copying, pasting and moving. Changes to the
 * tree's shape are pushed onto the main window's ProfileHistory as BranchCommand or
 * MoveRiskCommand steps. Afterwards the command reselects a risk, marks the profile modified and
 * logs the change. The copied branch is kept in the shared context's ClipboardRisk, and Copy and
 * ClearClipboard switch the Paste action on and off to match. Most commands start from
 * app_.SelectedRisk and stop, sometimes with a message, when it is null.
 */
#include "HierarchyCommands.h"

#include "state/AppContext.h"
#include "frmMain.h"
#include "history/ProfileHistory.h"
#include "ProgressDisplay.h"
#include "history/UndoCommands.h"
#include "RiskDetailsPanel.h"
#include "state/RiskTreeModel.h"
#include "ui/dialogs/frmEditRisk.h"
#include "util/TextRoutines.h"
#include "util/WindowPlacement.h"
#include "util/UserPrompts.h"

#include <QAction>
#include <QApplication>
#include <QTreeView>

namespace qrv {

namespace {

const QString NoRiskSelected = QStringLiteral("No risk is selected");

QString Quoted(const QString& name)
{
    return QStringLiteral("Risk '") + name + u'\'';
}

// Deeper trees make saves and reports grow with the square of the depth.
QString TooDeepMessage()
{
    return QStringLiteral("Risks can be nested at most %1 levels deep. The risk profile is unchanged.")
        .arg(MaximumNestingLevels);
}

} // namespace

// The main window is the QObject parent, so this object is deleted with it.
HierarchyCommands::HierarchyCommands(frmMain& window, AppContext& app) : QObject(&window), window_(window), app_(app) {}

void HierarchyCommands::ShowEditRiskDialog(bool adding, bool showReferences)
{
    Risk* selected = app_.SelectedRisk;
    if (!selected)
        return;
    // The new subrisk would be one level below the selected risk, so adding stops once the
    // selected risk is already at the limit.
    if (adding && selected->Level() >= MaximumNestingLevels) {
        app_.prompts.ShowMessage(TooDeepMessage());
        return;
    }
    // A warning only: with eight subrisks already, the ninth triggers it, and the edit window
    // still opens afterwards.
    if (adding && selected->SubriskCount() > 7) {
        app_.prompts.ShowMessage(QStringLiteral("Warning:") + LineBreak + LineBreak +
                                 QStringLiteral("Adding more than eight subrisks will cause difficulties in graph "
                                                "displays.") +
                                 LineBreak + LineBreak +
                                 QStringLiteral("Consider sub-analysing the hierarchy to create smaller groups of "
                                                "risks."));
    }
    // A null EditedRisk marks an add and the selected risk marks an edit. It is reset to null once
    // the dialog has been destroyed.
    app_.EditedRisk = adding ? nullptr : selected;
    EditRiskActions actions;
    // These callbacks let the edit window add and refresh risks through this class and the main
    // window.
    actions.AddNewSubrisk = [this](const Risk& filled) { return AddNewSubrisk(filled); };
    actions.SelectRiskNode = [this](Risk& risk) {
        window_.Model().RefreshRiskText(risk);
        window_.SelectRiskNode(&risk, true);
    };
    actions.RefreshRiskPath = [this](const Risk& risk) { window_.RefreshRiskPath(risk); };
    {
        // The dialog sits in its own block so it is destroyed before EditedRisk is cleared.
        frmEditRisk dialog(app_, std::move(actions), &window_);
        PositionForm(&dialog, 5);
        dialog.Initialise(showReferences);
        dialog.exec();
    }
    app_.EditedRisk = nullptr;
}

Risk* HierarchyCommands::AddNewSubrisk(const Risk& filled)
{
    Risk* parent = app_.SelectedRisk;
    if (!parent)
        return nullptr;
    // The values are in place before the view first shows the new row.
    auto created = std::make_unique<Risk>(app_.profile.MakeNewKey(), filled.Name());
    filled.CopyBasicPropertiesTo(*created);
    ProfileHistory& history = window_.History();
    // Position SubriskCount() puts the new risk after the parent's last subrisk. The step takes
    // the new branch; the added risk is read back through Branch() before the step is pushed.
    auto* step = new BranchCommand(history, *parent, parent->SubriskCount(), std::move(created),
                                   QStringLiteral("Add Subrisk ") + ProfileHistory::QuotedName(filled.Name()));
    Risk& added = step->Branch();
    history.Push(step);
    // The parent is expanded so the new row can be selected and seen.
    window_.Tree()->expand(window_.Model().IndexOf(parent));
    window_.SelectRiskNode(&added, true);
    app_.profile.SetModified();
    // Lets pending events, such as the tree's repaint, run before logging and returning.
    QApplication::processEvents();
    app_.LogActivity(QStringLiteral("New risk '") + added.Name() + QStringLiteral("' created as a subrisk of '") +
                     parent->Name() + u'\'');
    // The caller brings the values up to the top once the new risk is in place.
    return &added;
}

void HierarchyCommands::RenameSelectedRisk()
{
    Risk* risk = app_.SelectedRisk;
    if (!risk)
        return;
    const QString oldName = risk->Name();
    // An empty answer leaves the name unchanged.
    const QString name = app_.prompts.InputString(QStringLiteral("Please enter the risk's new name"), oldName);
    if (name.isEmpty())
        return;
    // The rename goes through the details panel's property update.
    window_.Panel().UpdateRiskProperty(QStringLiteral("Name"), name);
    app_.LogActivity(Quoted(oldName) + QStringLiteral(" renamed to '") + name + u'\'');
}

bool HierarchyCommands::DeleteSelectedRisk(bool silent)
{
    Risk* risk = app_.SelectedRisk;
    // The root risk is never deleted; cutting it therefore copies only.
    if (!risk || risk == &app_.profile.RootRisk())
        return false;
    // `silent` skips the confirmation; Cut uses it. The question is also skipped when the setting
    // turns confirmation off.
    if (!silent && app_.settings.ConfirmOnDeleteRisk &&
        !app_.prompts.AskYesNo(QStringLiteral("Are you sure that you want to delete risk '") + risk->Name() +
                               QStringLiteral("' and all of its subrisks?")))
        return false;
    Risk* parent = risk->Parent();
    if (!parent)
        return false;
    app_.LogActivity(QStringLiteral("Starting risk-deletion transaction"));
    // Each removed risk is logged, deepest first; the branch itself stays with the step.
    ForEachPostOrder(*risk, [this](const Risk& each) {
        app_.LogActivity(QStringLiteral("Deleted risk '") + each.Name() + u'\'');
    });
    app_.SelectedRisk = nullptr; // the risk leaves the tree with the next line
    // The step's label says Cut or Delete depending on `silent`.
    window_.History().Push(new BranchCommand(window_.History(), *risk,
                                             (silent ? QStringLiteral("Cut Risk ") : QStringLiteral("Delete Risk ")) +
                                                 ProfileHistory::QuotedName(risk->Name())));
    // The parent takes the selection, since the deleted risk has left the tree.
    window_.SelectRiskNode(parent, true);
    app_.LogActivity(QStringLiteral("Finished risk-deletion transaction"));
    app_.profile.SetModified();
    // The path from the parent upwards is refreshed after the removal.
    window_.RefreshRiskPath(*parent);
    return true;
}

void HierarchyCommands::CopySelectedRisk()
{
    const Risk* risk = app_.SelectedRisk;
    if (!risk) {
        app_.prompts.ShowMessage(NoRiskSelected);
        return;
    }
    // Drops any earlier copy and disables Paste first; Paste is enabled again once the new copy is
    // stored.
    ClearClipboard();
    // The clipboard keeps whatever Clone returns, made against the profile's keys.
    app_.ClipboardRisk = risk->Clone(app_.profile.Keys());
    window_.Action("mnuRiskPaste")->setEnabled(true);
    window_.ShowStatusMessage(Quoted(risk->Name()) + QStringLiteral(" has been copied to the QRV Clipboard"));
}

void HierarchyCommands::CutSelectedRisk()
{
    if (!app_.SelectedRisk) {
        app_.prompts.ShowMessage(NoRiskSelected);
        return;
    }
    // The name is kept first because the risk may be gone after the delete.
    const QString name = app_.SelectedRisk->Name();
    CopySelectedRisk();
    // The top risk is copied but stays; the copy message then still holds.
    if (DeleteSelectedRisk(true))
        window_.ShowStatusMessage(Quoted(name) + QStringLiteral(" has been cut to the QRV Clipboard"));
}

void HierarchyCommands::PasteClipboardRisk(bool asLastChild, Risk* sibling, bool before)
{
    Risk* target = app_.SelectedRisk;
    if (!target) {
        app_.prompts.ShowMessage(NoRiskSelected);
        return;
    }
    if (!app_.ClipboardRisk)
        return;
    // The copied branch's levels are added to the target's level, and the paste is refused if the
    // sum passes the limit.
    if (target->Level() + app_.ClipboardRisk->SubtreeLevels() > MaximumNestingLevels) {
        app_.prompts.ShowMessage(TooDeepMessage());
        return;
    }
    // By default the copy goes after the target's last subrisk.
    int position = target->SubriskCount();
    if (!asLastChild) {
        // The sibling must be a subrisk of the target; otherwise the copy goes last.
        const int siblingPosition = sibling ? target->PositionOfSubrisk(sibling->Key()) : -1;
        if (siblingPosition >= 0)
            position = before ? siblingPosition : siblingPosition + 1;
    }

    ProgressDisplay& progress = window_.Progress();
    progress.ShowProgressWindow(true, QStringLiteral("Preparing..."), QStringLiteral("Pasting Risk..."));
    // One progress line, counted as done, then a risk count running from 0 up to the size of the
    // copied tree.
    progress.ProgressLineTotal = 1;
    progress.UpdateProgress(1, true);
    progress.ProgressRiskCount = 0;
    progress.ProgressRiskTotal = qint64(app_.ClipboardRisk->CountSubriskTree());
    progress.UpdateProgress(0, false);

    // The clipboard keeps its own branch, so it can be pasted again.
    ProfileHistory& history = window_.History();
    auto* step = new BranchCommand(history, *target, position, app_.ClipboardRisk->Clone(app_.profile.Keys()),
                                   QStringLiteral("Paste Risk ") + ProfileHistory::QuotedName(app_.ClipboardRisk->Name()));
    Risk& pasted = step->Branch();
    history.Push(step);
    // Builds the tree nodes for the whole pasted branch, then refreshes, selects and opens it.
    progress.BuildSubriskNodes(pasted);
    window_.RefreshRiskPath(pasted);
    window_.SelectRiskNode(&pasted, true);
    window_.ShowChildren(&pasted);
    app_.profile.SetModified();
    // Closes the progress window once the paste has finished.
    progress.ShowProgressWindow(false, QStringLiteral(" "), QStringLiteral(" "));
}

void HierarchyCommands::MoveSelectedRisk(bool down)
{
    Risk* risk = app_.SelectedRisk;
    if (!risk)
        return;
    int siblings = 0;
    // GetIndex is 1-based and fills `siblings` with the sibling count, so index 1 is first and
    // index == siblings is last. -1 means the risk has no position under a parent.
    const int index = risk->GetIndex(siblings);
    Risk* parent = risk->Parent();
    if (index == -1 || !parent) {
        app_.prompts.ShowMessage(QStringLiteral("The seletced risk has no parent"));
        return;
    }
    if (down && index == siblings) {
        app_.prompts.ShowMessage(QStringLiteral("Can't move down - already at end"));
        return;
    }
    if (!down && index == 1) {
        app_.prompts.ShowMessage(QStringLiteral("Can't move up - already at top"));
        return;
    }
    // Moved in place: the user's clipboard and the branch's keys stay as they are.
    const int from = index - 1;
    window_.History().Push(new MoveRiskCommand(window_.History(), *parent, from, down ? from + 1 : from - 1,
                                               QStringLiteral("Move Risk ") + ProfileHistory::QuotedName(risk->Name()) +
                                                   (down ? QStringLiteral(" Down") : QStringLiteral(" Up"))));
    app_.profile.SetModified();
    app_.LogActivity(QStringLiteral("Risk '") + risk->Name() +
                     (down ? QStringLiteral("' moved down") : QStringLiteral("' moved up")) +
                     QStringLiteral(" among the subrisks of '") + parent->Name() + u'\'');
    window_.SelectRiskNode(risk, true);
    // The moved risk is collapsed after being reselected.
    window_.Tree()->collapse(window_.Model().IndexOf(risk));
    QApplication::processEvents();
}

void HierarchyCommands::ClearClipboard()
{
    // Drops the stored branch and disables Paste to match.
    app_.ClipboardRisk.reset();
    window_.Action("mnuRiskPaste")->setEnabled(false);
}

} // namespace qrv
