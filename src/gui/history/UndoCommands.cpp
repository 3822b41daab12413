/*
 * Undo commands for the profile's history: each keeps the ProfileHistory and the risks it touches,
 * changes the tree through the history's model, then asks the view to show what changed. Property,
 * subrisk-replacement and staff commands are pushed after their change is made, so a done_ flag
 * makes the push's first redo do nothing. Branch and move commands make their change in that first
 * redo. BranchCommand and ReplaceSubrisksCommand trade ownership of risks between the tree and
 * held storage, so undo and redo put back the very same objects.
 */
#include "UndoCommands.h"

#include "HistoryView.h"
#include "ProfileHistory.h"
#include "model/Profile.h"
#include "state/AppContext.h"
#include "state/RiskTreeModel.h"

namespace qrv {

// ---------------------------------------------------------------- properties

RiskFields RiskFields::Of(const Risk& risk)
{
    // A snapshot that ApplyTo writes back field for field, so Of followed by ApplyTo leaves a risk
    // as it was.
    RiskFields fields;
    fields.Name = risk.Name();
    fields.Nature = risk.Nature();
    fields.RiskManagementNotes = risk.RiskManagementNotes();
    fields.BudgetText = risk.BudgetText();
    fields.ActualText = risk.ActualText();
    fields.DueDate = risk.GetDueDate();
    fields.Manager1 = risk.Manager(1);
    fields.Manager2 = risk.Manager(2);
    fields.References = risk.References();
    fields.BudgetValue = risk.BudgetValue;
    fields.ActualValue = risk.ActualValue;
    fields.Weight = risk.Weight();
    fields.TolerableRisk = risk.TolerableRisk();
    fields.Is100PerCentRisk = risk.Is100PerCentRisk();
    return fields;
}

void RiskFields::ApplyTo(Risk& risk) const
{
    risk.Name() = Name;
    risk.Nature() = Nature;
    risk.RiskManagementNotes() = RiskManagementNotes;
    risk.BudgetText() = BudgetText;
    risk.ActualText() = ActualText;
    // The due date goes back as the text it was read as.
    risk.RestoreDueDateText(DueDate);
    risk.SetManager(1, Manager1);
    risk.SetManager(2, Manager2);
    risk.References() = References;
    risk.BudgetValue = BudgetValue;
    risk.ActualValue = ActualValue;
    // Through the setters: the tree's kept values hear of the change.
    if (risk.Weight() != Weight)
        risk.SetWeight(Weight);
    // The tolerable risk is set each time, changed or not.
    risk.SetTolerableRisk(TolerableRisk);
    if (risk.Is100PerCentRisk() != Is100PerCentRisk)
        risk.SetIs100PerCentRisk(Is100PerCentRisk);
}

ChangeRiskCommand::ChangeRiskCommand(ProfileHistory& history, Risk& risk, RiskFields before, const QString& text,
                                     const QString& property)
    : history_(history), risk_(risk), before_(std::move(before)), after_(RiskFields::Of(risk)), property_(property),
      run_(history.EditRun())
{
    setText(text);
}

void ChangeRiskCommand::redo()
{
    // The first redo finds the change made already, and the panel showing it while typing goes on.
    if (done_) {
        done_ = false;
        return;
    }
    Apply(after_);
}

void ChangeRiskCommand::Apply(const RiskFields& fields)
{
    // The top risk is named after the profile's file, which a Save As may have changed since.
    if (!risk_.Parent() && fields.Name != risk_.Name()) {
        // Only the name is held back: for a top risk stored as "Old" and now named "New", every
        // other field is applied and "New" stays.
        RiskFields kept = fields;
        kept.Name = risk_.Name();
        kept.ApplyTo(risk_);
    } else {
        fields.ApplyTo(risk_);
    }
    // The tree's text for the risk is refreshed before the view shows it.
    history_.Model().RefreshRiskText(risk_);
    history_.ShowTouchedRisk(risk_);
}

bool ChangeRiskCommand::mergeWith(const QUndoCommand* other)
{
    // QUndoStack calls mergeWith only when both commands return the same id, and in this file only
    // this class returns 1.
    const auto* next = static_cast<const ChangeRiskCommand*>(other);
    // run_ is the history's EditRun at construction: typing into Name twice in run 7 merges, but
    // after the focus moves the run is 8 and a new step starts.
    if (&next->risk_ != &risk_ || next->property_ != property_ || next->run_ != run_)
        return false;
    // The merged step keeps the first command's before_ and takes the newest after_.
    after_ = next->after_;
    // Typed back to what it was: no step is left.
    setObsolete(after_ == before_);
    return true;
}

// ---------------------------------------------------------------- branches

BranchCommand::BranchCommand(ProfileHistory& history, Risk& parent, int position, std::unique_ptr<Risk> branch,
                             const QString& text)
    : history_(history), parent_(parent), position_(position), risk_(*branch), held_(std::move(branch))
{
    setText(text);
}

BranchCommand::BranchCommand(ProfileHistory& history, Risk& risk, const QString& text)
    : history_(history), parent_(*risk.Parent()), risk_(risk)
{
    int siblings = 0;
    // GetIndex's count less one is the position InsertRisk takes when an undo puts the risk back;
    // the sibling count it fills is not used.
    position_ = risk.GetIndex(siblings) - 1;
    setText(text);
}

void BranchCommand::Swap()
{
    RiskTreeModel& model = history_.Model();
    AppContext& app = history_.App();
    // A held branch goes back into the tree and held_ is left empty, so the next Swap takes it out
    // again.
    if (held_) {
        Risk& added = model.InsertRisk(parent_, position_, std::move(held_));
        history_.View().ShowChildren(&added); // its subrisks shown and deeper levels closed, as a paste shows it
        history_.ShowTouchedRisk(added);
        return;
    }
    // Nothing may point into the branch once it is out of the tree.
    for (const Risk* each = app.SelectedRisk; each; each = each->Parent()) {
        // Walks from the selection up through its ancestors: the selection is cleared if it is the
        // branch or lies inside it.
        if (each == &risk_) {
            app.SelectedRisk = nullptr;
            break;
        }
    }
    // The model hands back ownership, and held_ keeps the same object for the next insertion at
    // position_.
    held_ = model.TakeRisk(risk_);
    // The parent is shown, as the removed risk is no longer in the tree.
    history_.ShowTouchedRisk(parent_);
}

MoveRiskCommand::MoveRiskCommand(ProfileHistory& history, Risk& parent, int from, int to, const QString& text)
    : history_(history), parent_(parent), from_(from), to_(to)
{
    setText(text);
}

void MoveRiskCommand::Move(int from, int to)
{
    RiskTreeModel& model = history_.Model();
    // Read before the move, since afterwards position from holds a different sibling.
    Risk* moved = parent_.SubriskAt(from);
    model.MoveRisk(parent_, from, to);
    model.RefreshRiskPath(parent_);
    history_.ShowTouchedRisk(*moved);
    // The moved risk is shown with its branch closed.
    history_.View().CollapseRisk(*moved);
}

ReplaceSubrisksCommand::ReplaceSubrisksCommand(ProfileHistory& history, Risk& target, SubriskList replaced,
                                               const QString& text)
    : history_(history), target_(target), held_(std::move(replaced))
{
    setText(text);
}

void ReplaceSubrisksCommand::redo()
{
    // Same first-redo rule as ChangeRiskCommand::redo: the import already made the change.
    if (done_) {
        done_ = false;
        return;
    }
    Swap();
}

void ReplaceSubrisksCommand::Swap()
{
    RiskTreeModel& model = history_.Model();
    AppContext& app = history_.App();
    // Clears a selection lying anywhere below the target, as the target's current subrisks leave
    // the tree; the target itself stays selected.
    for (const Risk* each = app.SelectedRisk; each; each = each->Parent()) {
        if (each->Parent() == &target_) {
            app.SelectedRisk = nullptr; // inside the branch that is replaced
            break;
        }
    }
    // The subrisks change directly on the risk rather than through the model's insert and take, so
    // the model is told of a rebuild around the exchange.
    model.BeginBranchRebuild(target_, QString());
    // One exchange serves both undo and redo: the current subrisks become the held ones and the
    // held ones go in.
    SubriskList outgoing = target_.TakeAllSubrisks();
    for (auto& subrisk : held_)
        target_.AddSubrisk(std::move(subrisk));
    held_ = std::move(outgoing);
    model.EndBranchRebuild();
    history_.ShowTouchedRisk(target_);
    history_.View().ShowChildren(&target_);
}

// ---------------------------------------------------------------- staff

StaffCommand::StaffCommand(ProfileHistory& history, std::vector<Employee> before, std::vector<ManagerSlot> managers,
                           const QString& text)
    : history_(history), before_(std::move(before)), after_(history.App().profile.StaffSnapshot()),
      managers_(std::move(managers))
{
    // A step is kept only if the staff list or at least one manager name differs; otherwise it is
    // marked obsolete and Push deletes it.
    bool changed = before_ != after_;
    for (ManagerSlot& slot : managers_) {
        // The change is already made, so each slot's current manager is its after value.
        slot.after = slot.risk->Manager(slot.index);
        changed = changed || slot.after != slot.before;
    }
    setText(text);
    // OK without a change: no step.
    setObsolete(!changed);
}

std::vector<StaffCommand::ManagerSlot> StaffCommand::ManagersNamed(Risk& root, const QString& name)
{
    std::vector<ManagerSlot> found;
    ForEachPreOrderMutable(root, [&](Risk& risk) {
        // Each matching slot is its own entry, so a risk naming the employee as both managers
        // gives two.
        for (int i = 1; i <= 2; ++i) {
            // after is left empty here; the StaffCommand constructor fills it.
            if (risk.Manager(i).compare(name, Qt::CaseInsensitive) == 0)
                found.push_back({&risk, i, risk.Manager(i), QString()});
        }
    });
    return found;
}

void StaffCommand::redo()
{
    if (done_) {
        done_ = false;
        return;
    }
    Apply(after_, true);
}

void StaffCommand::Apply(const std::vector<Employee>& staff, bool after)
{
    AppContext& app = history_.App();
    // Restores the staff list first, then sets every slot from its before or after value, then has
    // the view show the staff change.
    app.profile.RestoreStaff(staff);
    for (const ManagerSlot& slot : managers_)
        slot.risk->SetManager(slot.index, after ? slot.after : slot.before);
    history_.View().ShowStaffChange();
}

} // namespace qrv
