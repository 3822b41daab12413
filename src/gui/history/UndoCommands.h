#pragma once

#include "model/Employee.h"
#include "model/Reference.h"
#include "model/Risk.h"

#include <QList>
#include <QString>
#include <QUndoCommand>

#include <cstdint>
#include <memory>
#include <vector>

namespace qrv {

class ProfileHistory;

// Every stored property of one risk but its key, its subrisks and the report selection: what
// an edit of the risk can change.
struct RiskFields {
    QString Name;
    QString Nature;
    QString RiskManagementNotes;
    QString BudgetText;
    QString ActualText;
    QString DueDate;
    QString Manager1;
    QString Manager2;
    QList<Reference> References;
    double BudgetValue = 0;
    double ActualValue = 0;
    std::int16_t Weight = 1;
    std::int16_t TolerableRisk = 0;
    bool Is100PerCentRisk = true;

    static RiskFields Of(const Risk& risk);
    void ApplyTo(Risk& risk) const;
    bool operator==(const RiskFields&) const = default;
};

// A change of one risk's properties: redo and undo put one of the two sets of values in place.
// Changes of the same property of the same risk within one run of typing merge into one step.
class ChangeRiskCommand : public QUndoCommand {
public:
    // `property` names the merging kind (empty: never merges). The change is already made.
    ChangeRiskCommand(ProfileHistory& history, Risk& risk, RiskFields before, const QString& text,
                      const QString& property);
    void undo() override { Apply(before_); }
    void redo() override;
    int id() const override { return property_.isEmpty() ? -1 : 1; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    void Apply(const RiskFields& fields);

    ProfileHistory& history_;
    Risk& risk_;
    RiskFields before_;
    RiskFields after_;
    QString property_;
    int run_ = 0;
    bool done_ = true;
};

// A branch goes into the tree or comes out of it (add, paste, delete, cut). Out of the tree the
// command holds the branch itself, keys and all, so a redo puts back the very same risks.
class BranchCommand : public QUndoCommand {
public:
    // Inserting: `branch` becomes the subrisk at `position` of `parent` on the first redo.
    BranchCommand(ProfileHistory& history, Risk& parent, int position, std::unique_ptr<Risk> branch,
                  const QString& text);
    // Removing: the first redo takes `risk` and its subtree out of the tree.
    BranchCommand(ProfileHistory& history, Risk& risk, const QString& text);
    void undo() override { Swap(); }
    void redo() override { Swap(); }
    Risk& Branch() const { return risk_; }

private:
    void Swap();

    ProfileHistory& history_;
    Risk& parent_;
    int position_ = 0;
    Risk& risk_;
    std::unique_ptr<Risk> held_; // the branch while it is out of the tree
};

// A subrisk moves one place up or down among its siblings.
class MoveRiskCommand : public QUndoCommand {
public:
    MoveRiskCommand(ProfileHistory& history, Risk& parent, int from, int to, const QString& text);
    void undo() override { Move(to_, from_); }
    void redo() override { Move(from_, to_); }

private:
    void Move(int from, int to);

    ProfileHistory& history_;
    Risk& parent_;
    int from_;
    int to_;
};

// An import: the target's subrisks and those the command holds change places.
class ReplaceSubrisksCommand : public QUndoCommand {
public:
    // The import has replaced `replaced` already.
    ReplaceSubrisksCommand(ProfileHistory& history, Risk& target, SubriskList replaced, const QString& text);
    void undo() override { Swap(); }
    void redo() override;

private:
    void Swap();

    ProfileHistory& history_;
    Risk& target_;
    SubriskList held_;
    bool done_ = true;
};

// A change of the staff file, with the managers of risks it renamed or cleared.
class StaffCommand : public QUndoCommand {
public:
    struct ManagerSlot {
        Risk* risk;
        int index; // 1 or 2
        QString before;
        QString after;
    };
    // The change is already made; `before` is the staff file as it was, `managers` those
    // whose names may have changed (their `after` is read here).
    StaffCommand(ProfileHistory& history, std::vector<Employee> before, std::vector<ManagerSlot> managers,
                 const QString& text);
    void undo() override { Apply(before_, false); }
    void redo() override;

    // The managers of the tree that hold `name` (any capitals): what a rename or a delete of that
    // employee changes.
    static std::vector<ManagerSlot> ManagersNamed(Risk& root, const QString& name);

private:
    void Apply(const std::vector<Employee>& staff, bool after);

    ProfileHistory& history_;
    std::vector<Employee> before_;
    std::vector<Employee> after_;
    std::vector<ManagerSlot> managers_;
    bool done_ = true;
};

} // namespace qrv
