#pragma once

#include "RiskPairing.h"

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

// A hash of a risk's own properties and references (not its name nor its subrisks).
std::size_t PropertiesHash(const Risk& risk);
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
    ReferenceOrder,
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
    qsizetype risks = 1;           // the risks added or removed with their subtree
    const Risk* under = nullptr;   // a removed risk's parent in the new profile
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

// The same comparison handed over piece by piece as it is made: the changes in display order,
// then the top risk's value, then the other values that moved. A change of a risk comes without
// its full names (`NameChange` makes them), so a deep tree's names are made one line at a time.
class DiffReceiver {
public:
    virtual ~DiffReceiver() = default;
    virtual void Change(const ProfileChange& change) = 0;
    virtual void TopValue(int oldValue, int newValue) = 0;
    virtual void Value(const Risk& oldRisk, const Risk& newRisk, int oldValue, int newValue) = 0;
};
void CompareProfiles(const Profile& oldProfile, const Profile& newProfile, DiffReceiver& receiver);
// Fills in the full name of a change's risk (and a move's old and new place) under `topName`.
void NameChange(ProfileChange& change, const QString& topName);

// The full name of a risk with its top risk named `topName` (two profiles then show one name).
QString RiskPathUnder(const Risk& risk, const QString& topName);
// A risk's position among its siblings, from 0.
int SiblingPosition(const Risk& risk);

// A long text as a change shows it: on one line, cut after `length` characters with "...".
QString TextExcerpt(const QString& text, int length = 40);
// Two texts as a change shows them when their excerpts would look the same: from a little before
// where they first differ, line breaks shown as "↵".
std::pair<QString, QString> DifferenceExcerpts(const QString& a, const QString& b, int length = 40);

// --- the properties of a risk, one by one, as the comparison and the merge see them
struct RiskProperty {
    ChangeKind kind;
    bool (*same)(const Risk& a, const Risk& b);
    QString (*shown)(const Risk& risk);
    void (*copy)(const Risk& from, Risk& to);
};
// Every compared property but the name, the references and the subrisks.
const std::vector<RiskProperty>& RiskProperties();
// A property of two risks as a change shows it (texts alike in their excerpts: where they differ).
std::pair<QString, QString> ShownValues(const RiskProperty& property, const Risk& a, const Risk& b);

// The fields of an employee other than the name, compared and merged one by one.
QStringList EmployeeFieldNames();
QString EmployeeField(const Employee& employee, int field);
void SetEmployeeField(Employee& employee, int field, const QString& value);

} // namespace qrv
