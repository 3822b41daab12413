#pragma once

#include <QList>
#include <QString>

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace qrv {

class Profile;
class Risk;
struct Employee;

// Which risk of one tree is which risk of another. A risk is known by its path of names from the
// top risk (the top risk's own name is ignored: it follows the file's name). Siblings of the same
// name are paired by their order among the siblings of that name. A risk left over on both sides
// of the same pair of parents, whose subrisks and properties are the same but for its own name,
// is the same risk renamed; a risk left over anywhere whose whole subtree (its name included) is
// the same as one left over on the other side is the same risk moved to another parent.
struct RiskPairing {
    std::unordered_map<const Risk*, const Risk*> oldToNew;
    std::unordered_map<const Risk*, const Risk*> newToOld;
    std::unordered_set<const Risk*> renamed;       // risks of the new tree
    std::unordered_set<const Risk*> movedParent;   // risks of the new tree under another parent
    // Risks of the new tree out of their old order among their siblings: old and new position.
    std::unordered_map<const Risk*, std::pair<int, int>> movedPosition;

    const Risk* NewOf(const Risk* oldRisk) const
    {
        const auto it = oldToNew.find(oldRisk);
        return it == oldToNew.end() ? nullptr : it->second;
    }
    const Risk* OldOf(const Risk* newRisk) const
    {
        const auto it = newToOld.find(newRisk);
        return it == newToOld.end() ? nullptr : it->second;
    }
};

RiskPairing PairRisks(const Risk& oldTop, const Risk& newTop);

// A hash of a risk's subtree: its properties, its subrisks' names and subtrees, in order; its own
// name only when `withName`. Equal subtrees give equal hashes.
std::size_t SubtreeHash(const Risk& risk, bool withName);
// True when the two subtrees hold the same names, properties and order (the top names included
// only when `withName`).
bool SameSubtree(const Risk& a, const Risk& b, bool withName);

enum class ChangeKind {
    Added,
    Removed,
    Renamed,
    Moved,
    Weight,
    Tolerable,
    Present,
    DueDate,
    Manager1,
    Manager2,
    Nature,
    Notes,
    BudgetNotes,
    Budget,
    ActualNotes,
    Actual,
    ReferenceAdded,
    ReferenceRemoved,
    EmployeeAdded,
    EmployeeRemoved,
    EmployeeChanged,
};

// "added", "weight", "due-date", ...: the names the tool prints.
QString ChangeKindName(ChangeKind kind);

struct ProfileChange {
    ChangeKind kind;
    const Risk* oldRisk = nullptr; // none for an added risk and the staff
    const Risk* newRisk = nullptr; // none for a removed risk and the staff
    QString risk;                  // the full name in the new profile (an employee's name for staff)
    QString oldValue;
    QString newValue;
    qsizetype risks = 1; // the risks added or removed with their subtree
};

struct ValueChange {
    const Risk* oldRisk;
    const Risk* newRisk;
    QString risk;
    int oldValue;
    int newValue;
};

struct ProfileDiff {
    std::vector<ProfileChange> changes; // in display order of the new tree, the staff last
    int oldTopValue = 0;
    int newTopValue = 0;
    std::vector<ValueChange> values; // risks whose value moved by a point or more, display order
    bool Equal() const { return changes.empty(); }
};

ProfileDiff CompareProfiles(const Profile& oldProfile, const Profile& newProfile);

// The full name of a risk with its top risk named `topName` (two profiles then show one name).
QString RiskPathUnder(const Risk& risk, const QString& topName);
// A risk's position among its siblings, from 0.
int SiblingPosition(const Risk& risk);

// A long text as a change shows it: on one line, cut after `length` characters with "...".
QString TextExcerpt(const QString& text, int length = 40);

// --- the properties of a risk, one by one, as the comparison and the merge see them
struct RiskProperty {
    ChangeKind kind;
    bool (*same)(const Risk& a, const Risk& b);
    QString (*shown)(const Risk& risk);
    void (*copy)(const Risk& from, Risk& to);
};
// Every compared property but the name, the references and the subrisks.
const std::vector<RiskProperty>& RiskProperties();

// The fields of an employee other than the name, compared and merged one by one.
QStringList EmployeeFieldNames();
QString EmployeeField(const Employee& employee, int field);
void SetEmployeeField(Employee& employee, int field, const QString& value);

} // namespace qrv
