#include "ProfileDiff.h"

#include "model/Employee.h"
#include "model/Profile.h"
#include "model/Risk.h"
#include "model/RiskEvaluation.h"
#include "util/NumberText.h"

#include <QHash>

#include <algorithm>

namespace qrv {

namespace {

std::size_t Mix(std::size_t hash, std::size_t value)
{
    return hash ^ (value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2));
}

QString Shown(const QString& text, const QString& whenEmpty)
{
    return text.isEmpty() ? whenEmpty : text;
}

template <QString& (Risk::*Text)(), const QString& (Risk::*ConstText)() const>
RiskProperty TextProperty(ChangeKind kind)
{
    return {kind, [](const Risk& a, const Risk& b) { return (a.*ConstText)() == (b.*ConstText)(); },
            [](const Risk& risk) { return TextExcerpt((risk.*ConstText)()); },
            [](const Risk& from, Risk& to) { (to.*Text)() = (from.*ConstText)(); }};
}

std::size_t PropertiesHash(const Risk& risk)
{
    std::size_t hash = std::size_t(risk.Weight());
    hash = Mix(hash, std::size_t(risk.Is100PerCentRisk()));
    hash = Mix(hash, std::size_t(risk.TolerableRisk()));
    hash = Mix(hash, qHash(risk.GetDueDate()));
    hash = Mix(hash, qHash(risk.Manager(1)));
    hash = Mix(hash, qHash(risk.Manager(2)));
    hash = Mix(hash, qHash(risk.Nature()));
    hash = Mix(hash, qHash(risk.RiskManagementNotes()));
    hash = Mix(hash, qHash(risk.BudgetText()));
    hash = Mix(hash, qHash(risk.ActualText()));
    hash = Mix(hash, qHash(risk.BudgetValue));
    hash = Mix(hash, qHash(risk.ActualValue));
    for (const Reference& reference : risk.References())
        hash = Mix(Mix(hash, qHash(reference.Name)), std::size_t(reference.IsURL));
    return hash;
}

bool SameProperties(const Risk& a, const Risk& b)
{
    for (const RiskProperty& property : RiskProperties()) {
        if (!property.same(a, b))
            return false;
    }
    return a.References() == b.References();
}

// The longest run of increasing numbers, kept in place: the marks of the others are set.
// O(n log n).
std::vector<bool> OutOfOrder(const std::vector<int>& sequence)
{
    const size_t n = sequence.size();
    std::vector<int> tails;       // index into sequence of the smallest tail per length
    std::vector<int> previous(n, -1);
    for (size_t i = 0; i < n; ++i) {
        const auto it = std::lower_bound(tails.begin(), tails.end(), sequence[i],
                                         [&sequence](int index, int value) { return sequence[size_t(index)] < value; });
        if (it != tails.begin())
            previous[i] = *(it - 1);
        if (it == tails.end())
            tails.push_back(int(i));
        else
            *it = int(i);
    }
    std::vector<bool> out(n, true);
    for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = previous[size_t(i)])
        out[size_t(i)] = false;
    return out;
}

class Pairer {
public:
    explicit Pairer(RiskPairing& pairing) : p_(pairing) {}

    void Run(const Risk& oldTop, const Risk& newTop)
    {
        Pair(oldTop, newTop);
        Drain();
        // What is left on both sides may be the same subtree under another parent.
        if (leftOld_.empty() || leftNew_.empty())
            return;
        std::unordered_multimap<std::size_t, const Risk*> byHash;
        byHash.reserve(leftOld_.size());
        for (const Risk* risk : leftOld_)
            byHash.emplace(SubtreeHash(*risk, true), risk);
        std::unordered_set<const Risk*> taken;
        for (const Risk* risk : leftNew_) {
            const auto [first, last] = byHash.equal_range(SubtreeHash(*risk, true));
            for (auto it = first; it != last; ++it) {
                if (!taken.count(it->second) && SameSubtree(*it->second, *risk, true)) {
                    taken.insert(it->second);
                    Pair(*it->second, *risk);
                    p_.movedParent.insert(risk);
                    break;
                }
            }
        }
        Drain();
    }

private:
    void Pair(const Risk& oldRisk, const Risk& newRisk)
    {
        p_.oldToNew.emplace(&oldRisk, &newRisk);
        p_.newToOld.emplace(&newRisk, &oldRisk);
        pending_.emplace_back(&oldRisk, &newRisk);
    }

    void Drain()
    {
        while (!pending_.empty()) {
            const auto [oldRisk, newRisk] = pending_.back();
            pending_.pop_back();
            PairChildren(*oldRisk, *newRisk);
        }
    }

    void PairChildren(const Risk& oldParent, const Risk& newParent)
    {
        const SubriskList& olds = oldParent.Subrisks();
        const SubriskList& news = newParent.Subrisks();
        if (olds.empty() && news.empty())
            return;
        // The usual case: the same names in the same order.
        if (olds.size() == news.size()) {
            bool same = true;
            for (size_t i = 0; i < olds.size() && same; ++i)
                same = olds[i]->Name() == news[i]->Name();
            if (same) {
                for (size_t i = 0; i < olds.size(); ++i)
                    Pair(*olds[i], *news[i]);
                return;
            }
        }
        QHash<QString, std::vector<int>> byName;
        byName.reserve(qsizetype(olds.size()));
        for (size_t i = 0; i < olds.size(); ++i)
            byName[olds[i]->Name()].push_back(int(i));
        QHash<QString, int> used;
        std::vector<int> newToOldIndex(news.size(), -1);
        std::vector<bool> oldUsed(olds.size(), false);
        for (size_t i = 0; i < news.size(); ++i) {
            const auto it = byName.constFind(news[i]->Name());
            if (it == byName.constEnd())
                continue;
            int& occurrence = used[news[i]->Name()];
            if (size_t(occurrence) < it->size()) {
                const int oldIndex = (*it)[size_t(occurrence)];
                newToOldIndex[i] = oldIndex;
                oldUsed[size_t(oldIndex)] = true;
            }
            ++occurrence;
        }
        // Left over on both sides: the same subtree under another name is a rename.
        std::unordered_multimap<std::size_t, int> leftByHash;
        std::vector<size_t> leftNew;
        for (size_t i = 0; i < news.size(); ++i) {
            if (newToOldIndex[i] < 0)
                leftNew.push_back(i);
        }
        if (!leftNew.empty()) {
            for (size_t i = 0; i < olds.size(); ++i) {
                if (!oldUsed[i])
                    leftByHash.emplace(SubtreeHash(*olds[i], false), int(i));
            }
        }
        if (!leftByHash.empty()) {
            for (size_t i : leftNew) {
                const auto [first, last] = leftByHash.equal_range(SubtreeHash(*news[i], false));
                for (auto it = first; it != last; ++it) {
                    if (!oldUsed[size_t(it->second)] && SameSubtree(*olds[size_t(it->second)], *news[i], false)) {
                        oldUsed[size_t(it->second)] = true;
                        newToOldIndex[i] = it->second;
                        p_.renamed.insert(news[i].get());
                        break;
                    }
                }
            }
        }
        std::vector<int> order;
        std::vector<size_t> orderedNew;
        for (size_t i = 0; i < news.size(); ++i) {
            if (newToOldIndex[i] >= 0) {
                Pair(*olds[size_t(newToOldIndex[i])], *news[i]);
                order.push_back(newToOldIndex[i]);
                orderedNew.push_back(i);
            } else {
                leftNew_.push_back(news[i].get());
            }
        }
        for (size_t i = 0; i < olds.size(); ++i) {
            if (!oldUsed[i])
                leftOld_.push_back(olds[i].get());
        }
        // Risks kept in their order among the others are not moved; an added or removed
        // sibling moves nobody.
        const std::vector<bool> out = OutOfOrder(order);
        for (size_t k = 0; k < out.size(); ++k) {
            if (out[k])
                p_.movedPosition.emplace(news[orderedNew[k]].get(), std::pair<int, int>(order[k], int(orderedNew[k])));
        }
    }

    RiskPairing& p_;
    std::vector<std::pair<const Risk*, const Risk*>> pending_;
    std::vector<const Risk*> leftOld_;
    std::vector<const Risk*> leftNew_;
};

template <typename PathOf>
void CompareReferences(const Risk& oldRisk, const Risk& newRisk, const PathOf& pathOf, std::vector<ProfileChange>& out)
{
    const QList<Reference>& olds = oldRisk.References();
    const QList<Reference>& news = newRisk.References();
    if (olds == news)
        return;
    QHash<QString, int> count; // by kind and name
    auto keyOf = [](const Reference& r) { return (r.IsURL ? QStringLiteral("u") : QStringLiteral("f")) + r.Name; };
    for (const Reference& r : olds)
        ++count[keyOf(r)];
    for (const Reference& r : news) {
        int& n = count[keyOf(r)];
        if (n > 0)
            --n;
        else
            out.push_back({ChangeKind::ReferenceAdded, &oldRisk, &newRisk, pathOf(), QString(), r.Name});
    }
    for (const Reference& r : olds) {
        auto it = count.find(keyOf(r));
        if (it != count.end() && *it > 0) {
            --*it;
            out.push_back({ChangeKind::ReferenceRemoved, &oldRisk, &newRisk, pathOf(), r.Name, QString()});
        }
    }
}

void CompareStaff(const Profile& oldProfile, const Profile& newProfile, std::vector<ProfileChange>& out)
{
    QHash<QString, std::vector<const Employee*>> olds;
    for (const auto& employee : oldProfile.EmployeeList())
        olds[employee->Name].push_back(employee.get());
    QHash<QString, size_t> used;
    const QStringList fields = EmployeeFieldNames();
    for (const auto& employee : newProfile.EmployeeList()) {
        size_t& occurrence = used[employee->Name];
        const auto it = olds.constFind(employee->Name);
        if (it == olds.constEnd() || occurrence >= it->size()) {
            out.push_back({ChangeKind::EmployeeAdded, nullptr, nullptr, employee->Name, QString(), QString()});
            ++occurrence;
            continue;
        }
        const Employee& old = *(*it)[occurrence++];
        for (int field = 0; field < fields.size(); ++field) {
            if (EmployeeField(old, field) != EmployeeField(*employee, field)) {
                out.push_back({ChangeKind::EmployeeChanged, nullptr, nullptr,
                               employee->Name + QStringLiteral(" (") + fields[field] + u')',
                               TextExcerpt(EmployeeField(old, field)), TextExcerpt(EmployeeField(*employee, field))});
            }
        }
    }
    for (auto it = olds.cbegin(); it != olds.cend(); ++it) {
        for (size_t i = used.value(it.key(), 0); i < it->size(); ++i)
            out.push_back({ChangeKind::EmployeeRemoved, nullptr, nullptr, it.key(), QString(), QString()});
    }
    // Removed employees in the old file's order, whatever the hash's order.
    auto firstRemoved = std::find_if(out.begin(), out.end(),
                                     [](const ProfileChange& c) { return c.kind == ChangeKind::EmployeeRemoved; });
    QHash<QString, int> oldOrder;
    for (int i = 0; i < int(oldProfile.EmployeeList().size()); ++i)
        oldOrder.insert(oldProfile.EmployeeList()[size_t(i)]->Name, i);
    std::stable_sort(firstRemoved, out.end(), [&oldOrder](const ProfileChange& a, const ProfileChange& b) {
        return oldOrder.value(a.risk) < oldOrder.value(b.risk);
    });
}

} // namespace

QString RiskPathUnder(const Risk& risk, const QString& topName)
{
    std::vector<const Risk*> chain;
    for (const Risk* r = &risk; r; r = r->Parent())
        chain.push_back(r);
    QString path = topName;
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it)
        path += QStringLiteral(" \\ ") + (*it)->Name();
    return path;
}

int SiblingPosition(const Risk& risk)
{
    const Risk* parent = risk.Parent();
    if (!parent)
        return 0;
    const SubriskList& siblings = parent->Subrisks();
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == &risk)
            return int(i);
    }
    return 0;
}

std::size_t SubtreeHash(const Risk& top, bool withName)
{
    struct Frame {
        const Risk* risk;
        size_t next;
        std::size_t hash;
    };
    std::vector<Frame> stack{{&top, 0, PropertiesHash(top)}};
    std::size_t result = 0;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.risk->Subrisks().size()) {
            const Risk* child = frame.risk->Subrisks()[frame.next++].get();
            stack.push_back({child, 0, PropertiesHash(*child)});
            continue;
        }
        const std::size_t hash = Mix(frame.hash, frame.risk->Subrisks().size());
        const Risk* risk = frame.risk;
        stack.pop_back();
        if (stack.empty()) {
            result = hash;
            break;
        }
        stack.back().hash = Mix(stack.back().hash, Mix(qHash(risk->Name()), hash));
    }
    return withName ? Mix(qHash(top.Name()), result) : result;
}

bool SameSubtree(const Risk& a, const Risk& b, bool withName)
{
    if (withName && a.Name() != b.Name())
        return false;
    std::vector<std::pair<const Risk*, const Risk*>> pending{{&a, &b}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (!SameProperties(*x, *y) || x->SubriskCount() != y->SubriskCount())
            return false;
        for (int i = 0; i < x->SubriskCount(); ++i) {
            const Risk* cx = x->SubriskAt(i);
            const Risk* cy = y->SubriskAt(i);
            if (cx->Name() != cy->Name())
                return false;
            pending.emplace_back(cx, cy);
        }
    }
    return true;
}

RiskPairing PairRisks(const Risk& oldTop, const Risk& newTop)
{
    RiskPairing pairing;
    Pairer(pairing).Run(oldTop, newTop);
    return pairing;
}

QString ChangeKindName(ChangeKind kind)
{
    switch (kind) {
    case ChangeKind::Added: return QStringLiteral("added");
    case ChangeKind::Removed: return QStringLiteral("removed");
    case ChangeKind::Renamed: return QStringLiteral("renamed");
    case ChangeKind::Moved: return QStringLiteral("moved");
    case ChangeKind::Weight: return QStringLiteral("weight");
    case ChangeKind::Tolerable: return QStringLiteral("tolerable");
    case ChangeKind::Present: return QStringLiteral("present");
    case ChangeKind::DueDate: return QStringLiteral("due-date");
    case ChangeKind::Manager1: return QStringLiteral("manager1");
    case ChangeKind::Manager2: return QStringLiteral("manager2");
    case ChangeKind::Nature: return QStringLiteral("nature");
    case ChangeKind::Notes: return QStringLiteral("notes");
    case ChangeKind::BudgetNotes: return QStringLiteral("budget-notes");
    case ChangeKind::Budget: return QStringLiteral("budget");
    case ChangeKind::ActualNotes: return QStringLiteral("actual-notes");
    case ChangeKind::Actual: return QStringLiteral("actual");
    case ChangeKind::ReferenceAdded: return QStringLiteral("reference-added");
    case ChangeKind::ReferenceRemoved: return QStringLiteral("reference-removed");
    case ChangeKind::EmployeeAdded: return QStringLiteral("employee-added");
    case ChangeKind::EmployeeRemoved: return QStringLiteral("employee-removed");
    case ChangeKind::EmployeeChanged: return QStringLiteral("employee-changed");
    }
    return QString();
}

QString TextExcerpt(const QString& text, int length)
{
    if (text.isEmpty())
        return QStringLiteral("(empty)");
    QString line = text.simplified();
    if (line.size() > length)
        line = line.left(length) + QStringLiteral("...");
    return line;
}

const std::vector<RiskProperty>& RiskProperties()
{
    static const std::vector<RiskProperty> properties = {
        {ChangeKind::Weight, [](const Risk& a, const Risk& b) { return a.Weight() == b.Weight(); },
         [](const Risk& r) { return QString::number(r.Weight()); },
         [](const Risk& from, Risk& to) { to.SetWeight(from.Weight()); }},
        {ChangeKind::Tolerable, [](const Risk& a, const Risk& b) { return a.TolerableRisk() == b.TolerableRisk(); },
         [](const Risk& r) { return QString::number(r.TolerableRisk()) + u'%'; },
         [](const Risk& from, Risk& to) { to.SetTolerableRisk(from.TolerableRisk()); }},
        {ChangeKind::Present, [](const Risk& a, const Risk& b) { return a.Is100PerCentRisk() == b.Is100PerCentRisk(); },
         [](const Risk& r) { return r.Is100PerCentRisk() ? QStringLiteral("present") : QStringLiteral("eliminated"); },
         [](const Risk& from, Risk& to) { to.SetIs100PerCentRisk(from.Is100PerCentRisk()); }},
        {ChangeKind::DueDate, [](const Risk& a, const Risk& b) { return a.GetDueDate() == b.GetDueDate(); },
         [](const Risk& r) { return Shown(r.GetDueDate(), QStringLiteral("(none)")); },
         [](const Risk& from, Risk& to) { to.SetDueDate(from.GetDueDate()); }},
        {ChangeKind::Manager1, [](const Risk& a, const Risk& b) { return a.Manager(1) == b.Manager(1); },
         [](const Risk& r) { return Shown(r.Manager(1), QStringLiteral("(not set)")); },
         [](const Risk& from, Risk& to) { to.SetManager(1, from.Manager(1)); }},
        {ChangeKind::Manager2, [](const Risk& a, const Risk& b) { return a.Manager(2) == b.Manager(2); },
         [](const Risk& r) { return Shown(r.Manager(2), QStringLiteral("(not set)")); },
         [](const Risk& from, Risk& to) { to.SetManager(2, from.Manager(2)); }},
        TextProperty<&Risk::Nature, &Risk::Nature>(ChangeKind::Nature),
        TextProperty<&Risk::RiskManagementNotes, &Risk::RiskManagementNotes>(ChangeKind::Notes),
        TextProperty<&Risk::BudgetText, &Risk::BudgetText>(ChangeKind::BudgetNotes),
        {ChangeKind::Budget, [](const Risk& a, const Risk& b) { return a.BudgetValue == b.BudgetValue; },
         [](const Risk& r) { return NumberToText(r.BudgetValue); },
         [](const Risk& from, Risk& to) { to.BudgetValue = from.BudgetValue; }},
        TextProperty<&Risk::ActualText, &Risk::ActualText>(ChangeKind::ActualNotes),
        {ChangeKind::Actual, [](const Risk& a, const Risk& b) { return a.ActualValue == b.ActualValue; },
         [](const Risk& r) { return NumberToText(r.ActualValue); },
         [](const Risk& from, Risk& to) { to.ActualValue = from.ActualValue; }},
    };
    return properties;
}

QStringList EmployeeFieldNames()
{
    return {QStringLiteral("Title"), QStringLiteral("Telephone"), QStringLiteral("Department"),
            QStringLiteral("Notes")};
}

QString EmployeeField(const Employee& employee, int field)
{
    switch (field) {
    case 0: return employee.Title;
    case 1: return employee.Telephone;
    case 2: return employee.Department;
    default: return employee.Notes;
    }
}

void SetEmployeeField(Employee& employee, int field, const QString& value)
{
    switch (field) {
    case 0: employee.Title = value; break;
    case 1: employee.Telephone = value; break;
    case 2: employee.Department = value; break;
    default: employee.Notes = value; break;
    }
}

ProfileDiff CompareProfiles(const Profile& oldProfile, const Profile& newProfile)
{
    const Risk& oldTop = oldProfile.RootRisk();
    const Risk& newTop = newProfile.RootRisk();
    const RiskPairing pairing = PairRisks(oldTop, newTop);
    const QString& topName = newTop.Name();
    ProfileDiff diff;
    std::vector<ProfileChange>& out = diff.changes;

    // Display order of the new tree; a removed risk follows the changes of its parent.
    std::vector<const Risk*> pending{&newTop};
    while (!pending.empty()) {
        const Risk* risk = pending.back();
        pending.pop_back();
        const Risk* old = pairing.OldOf(risk);
        // Made only for a risk that changed: full names grow with the depth.
        QString path;
        auto pathOf = [&path, risk, &topName]() -> const QString& {
            if (path.isEmpty())
                path = RiskPathUnder(*risk, topName);
            return path;
        };
        if (!old) {
            out.push_back({ChangeKind::Added, nullptr, risk, pathOf(), QString(), QString(),
                           qsizetype(risk->CountSubriskTree())});
            continue;
        }
        if (pairing.renamed.count(risk))
            out.push_back({ChangeKind::Renamed, old, risk, pathOf(), old->Name(), risk->Name()});
        if (pairing.movedParent.count(risk)) {
            out.push_back({ChangeKind::Moved, old, risk, pathOf(), RiskPathUnder(*old, topName), pathOf()});
        } else if (const auto moved = pairing.movedPosition.find(risk); moved != pairing.movedPosition.end()) {
            out.push_back({ChangeKind::Moved, old, risk, pathOf(),
                           QStringLiteral("position %1").arg(moved->second.first + 1),
                           QStringLiteral("position %1").arg(moved->second.second + 1)});
        }
        for (const RiskProperty& property : RiskProperties()) {
            if (!property.same(*old, *risk))
                out.push_back({property.kind, old, risk, pathOf(), property.shown(*old), property.shown(*risk)});
        }
        CompareReferences(*old, *risk, pathOf, out);
        for (const auto& child : old->Subrisks()) {
            if (!pairing.NewOf(child.get())) {
                out.push_back({ChangeKind::Removed, child.get(), nullptr, pathOf() + QStringLiteral(" \\ ") + child->Name(),
                               QString(), QString(), qsizetype(child->CountSubriskTree())});
            }
        }
        const auto& children = risk->Subrisks();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(it->get());
    }
    CompareStaff(oldProfile, newProfile, out);

    const RiskEvaluation oldValues(oldTop);
    const RiskEvaluation newValues(newTop);
    diff.oldTopValue = int(oldValues.Rows().front().value);
    diff.newTopValue = int(newValues.Rows().front().value);
    for (const RiskEvaluation::Row& row : newValues.Rows()) {
        if (row.depth == 0)
            continue; // shown apart
        const Risk* old = pairing.OldOf(row.risk);
        if (!old)
            continue;
        const int before = int(oldValues.RiskValue(*old));
        const int after = int(row.value);
        if (before != after)
            diff.values.push_back({old, row.risk, RiskPathUnder(*row.risk, topName), before, after});
    }
    return diff;
}

} // namespace qrv
