#include "ProfileMerge.h"

#include "ProfileDiff.h"
#include "model/Employee.h"
#include "model/Profile.h"
#include "model/Risk.h"

#include <QHash>

#include <algorithm>
#include <unordered_set>

namespace qrv {

namespace {

// `ours` is the profile being changed: its risks are ours to change.
Risk* Mutable(const Risk* risk)
{
    return const_cast<Risk*>(risk);
}

bool IsSorted(const std::vector<int>& sequence)
{
    return std::is_sorted(sequence.begin(), sequence.end());
}

class Merger {
public:
    Merger(const Profile& base, Profile& ours, const Profile& theirs)
        : base_(base), ours_(ours), theirs_(theirs), toOurs_(PairRisks(base.RootRisk(), ours.RootRisk())),
          toTheirs_(PairRisks(base.RootRisk(), theirs.RootRisk())), topName_(ours.RootRisk().Name())
    {
    }

    std::vector<MergeConflict> Run()
    {
        std::vector<const Risk*> baseRisks;
        ForEachPreOrder(base_.RootRisk(), [&baseRisks](const Risk& risk, int) { baseRisks.push_back(&risk); });
        for (const Risk* b : baseRisks)
            MergeRisk(*b);
        for (const Risk* b : baseRisks)
            MergeOrder(*b);
        AddTheirs();
        for (const auto& [o, t] : moves_)
            Move(*o, *t);
        RemoveAll();
        MergeStaff();
        return std::move(conflicts_);
    }

private:
    QString OursPath(const Risk& risk) const { return RiskPathUnder(risk, topName_); }

    void Conflict(const QString& path, const QString& what, const QString& ours, const QString& theirs)
    {
        conflicts_.push_back({path, what, ours, theirs});
    }

    // The risk of ours standing for a risk of theirs: the same base risk, or the copy made of it.
    Risk* OursOf(const Risk* t) const
    {
        if (const Risk* b = toTheirs_.OldOf(t))
            return Mutable(toOurs_.NewOf(b));
        const auto it = copies_.find(t);
        return it == copies_.end() ? nullptr : it->second;
    }

    // Where `t` of theirs goes among the subrisks of `parent`: after the nearest earlier sibling
    // of theirs that is there, else first.
    int PositionAfterSiblings(const Risk& t, const Risk& parent) const
    {
        const Risk* theirsParent = t.Parent();
        for (int i = SiblingPosition(t) - 1; i >= 0; --i) {
            const Risk* ours = OursOf(theirsParent->SubriskAt(i));
            if (ours && ours->Parent() == &parent)
                return SiblingPosition(*ours) + 1;
        }
        return 0;
    }

    bool DeepEnough(const Risk& parent, const Risk& subtree) const
    {
        return parent.Level() + subtree.SubtreeLevels() <= MaximumNestingLevels;
    }

    void MergeRisk(const Risk& b)
    {
        const Risk* o = toOurs_.NewOf(&b);
        const Risk* t = toTheirs_.NewOf(&b);
        const Risk* parent = b.Parent();
        if (o && !t) {
            // Removed by theirs: taken when ours left the branch as it was.
            if (parent && toTheirs_.NewOf(parent)) {
                if (SameSubtree(b, *o, true))
                    removals_.push_back(o);
                else
                    Conflict(OursPath(*o), QStringLiteral("removed"), QStringLiteral("changed"),
                             QStringLiteral("removed"));
            }
            return;
        }
        if (!o && t) {
            if (parent && toOurs_.NewOf(parent) && !SameSubtree(b, *t, true))
                Conflict(RiskPathUnder(b, topName_), QStringLiteral("removed"), QStringLiteral("removed"),
                         QStringLiteral("changed"));
            return;
        }
        if (!o)
            return;
        Risk& result = *Mutable(o);
        if (parent) {
            const bool oursRenamed = o->Name() != b.Name();
            const bool theirsRenamed = t->Name() != b.Name();
            if (theirsRenamed && !oursRenamed)
                result.Name() = t->Name();
            else if (theirsRenamed && oursRenamed && o->Name() != t->Name())
                Conflict(OursPath(*o), QStringLiteral("name"), o->Name(), t->Name());
        }
        for (const RiskProperty& property : RiskProperties()) {
            const bool oursChanged = !property.same(b, *o);
            const bool theirsChanged = !property.same(b, *t);
            if (theirsChanged && !oursChanged)
                property.copy(*t, result);
            else if (theirsChanged && oursChanged && !property.same(*o, *t))
                Conflict(OursPath(*o), ChangeKindName(property.kind), property.shown(*o), property.shown(*t));
        }
        if (b.References() != t->References()) {
            if (b.References() == o->References())
                result.CopyReferencesFrom(t->References());
            else if (o->References() != t->References())
                Conflict(OursPath(*o), QStringLiteral("references"), QString::number(o->References().size()),
                         QString::number(t->References().size()));
        }
        // Moved by theirs under another parent.
        if (parent) {
            const Risk* theirsParentBase = toTheirs_.OldOf(t->Parent());
            const bool theirsMoved = theirsParentBase != parent;
            const bool oursMoved = toOurs_.OldOf(o->Parent()) != parent;
            if (theirsMoved && !oursMoved)
                moves_.emplace_back(o, t);
            else if (theirsMoved && oursMoved && toOurs_.OldOf(o->Parent()) != theirsParentBase)
                Conflict(OursPath(*o), QStringLiteral("moved"), OursPath(*o->Parent()),
                         RiskPathUnder(*t->Parent(), topName_));
        }
    }

    // Theirs put the subrisks of `b` in another order: taken when ours kept the base order.
    void MergeOrder(const Risk& b)
    {
        const Risk* o = toOurs_.NewOf(&b);
        const Risk* t = toTheirs_.NewOf(&b);
        if (!o || !t)
            return;
        const bool theirsReordered = std::any_of(t->Subrisks().begin(), t->Subrisks().end(),
                                                 [this](const auto& c) { return toTheirs_.movedPosition.count(c.get()); });
        if (!theirsReordered)
            return;
        std::unordered_map<const Risk*, int> baseIndex;
        for (int i = 0; i < b.SubriskCount(); ++i)
            baseIndex.emplace(b.SubriskAt(i), i);
        // The subrisks of `b` still under it on both sides, in each side's order.
        auto common = [&](const Risk& side, const RiskPairing& here, const RiskPairing& other, const Risk& otherParent) {
            std::vector<int> order;
            for (const auto& child : side.Subrisks()) {
                const Risk* bc = here.OldOf(child.get());
                if (!bc || bc->Parent() != &b)
                    continue;
                const Risk* there = other.NewOf(bc);
                if (there && there->Parent() == &otherParent)
                    order.push_back(baseIndex.at(bc));
            }
            return order;
        };
        const std::vector<int> theirsOrder = common(*t, toTheirs_, toOurs_, *o);
        const std::vector<int> oursOrder = common(*o, toOurs_, toTheirs_, *t);
        if (IsSorted(theirsOrder) || oursOrder == theirsOrder)
            return;
        if (!IsSorted(oursOrder)) {
            Conflict(OursPath(*o), QStringLiteral("order"), QStringLiteral("ours"), QStringLiteral("theirs"));
            return;
        }
        // The common subrisks take theirs' order in the places they hold in ours.
        Risk& result = *Mutable(o);
        std::vector<const Risk*> desired;
        desired.reserve(size_t(result.SubriskCount()));
        size_t next = 0;
        for (const auto& child : result.Subrisks()) {
            const Risk* bc = toOurs_.OldOf(child.get());
            const Risk* there = bc && bc->Parent() == &b ? toTheirs_.NewOf(bc) : nullptr;
            if (there && there->Parent() == t)
                desired.push_back(toOurs_.NewOf(b.SubriskAt(theirsOrder[next++])));
            else
                desired.push_back(child.get());
        }
        // Taken out and put back in one pass: moving one at a time grows with the square of the
        // number of siblings.
        std::unordered_map<const Risk*, size_t> place;
        for (size_t i = 0; i < desired.size(); ++i)
            place.emplace(desired[i], i);
        SubriskList all = result.TakeAllSubrisks();
        std::vector<std::unique_ptr<Risk>> ordered(all.size());
        for (auto& child : all)
            ordered[place.at(child.get())] = std::move(child);
        for (auto& child : ordered)
            result.AddSubrisk(std::move(child));
    }

    // Risks theirs added under a risk of the base: copied into ours, after their earlier sibling.
    void AddTheirs()
    {
        std::vector<const Risk*> pending{&theirs_.RootRisk()};
        while (!pending.empty()) {
            const Risk* theirsParent = pending.back();
            pending.pop_back();
            std::vector<const Risk*> added;
            for (const auto& child : theirsParent->Subrisks()) {
                if (toTheirs_.OldOf(child.get()))
                    pending.push_back(child.get());
                else
                    added.push_back(child.get());
            }
            if (!added.empty())
                AddUnder(*theirsParent, added);
        }
    }

    Risk& AddCopy(Risk& parent, int position, const Risk& t)
    {
        Risk& copy = position < 0 ? parent.AddSubrisk(t.Clone(ours_.Keys()))
                                  : parent.InsertSubrisk(position, t.Clone(ours_.Keys()));
        // The copy's subtree stands for theirs' subtree (risks moved into it are found there).
        std::vector<std::pair<const Risk*, Risk*>> walk{{&t, &copy}};
        while (!walk.empty()) {
            const auto [from, to] = walk.back();
            walk.pop_back();
            copies_.emplace(from, to);
            for (int i = 0; i < from->SubriskCount(); ++i)
                walk.emplace_back(from->SubriskAt(i), to->SubriskAt(i));
        }
        return copy;
    }

    // The subrisks theirs added under `theirsParent`, in one pass over the subrisks of ours' risk.
    void AddUnder(const Risk& theirsParent, const std::vector<const Risk*>& added)
    {
        Risk* parent = Mutable(toOurs_.NewOf(toTheirs_.OldOf(&theirsParent)));
        if (!parent)
            return; // ours removed the parent: a conflict already
        QHash<QString, const Risk*> oursAdded;
        for (const auto& child : parent->Subrisks()) {
            if (!toOurs_.OldOf(child.get()) && !oursAdded.contains(child->Name()))
                oursAdded.insert(child->Name(), child.get());
        }
        const int parentLevel = parent->Level();
        std::unordered_set<const Risk*> inserting;
        for (const Risk* t : added) {
            if (const Risk* twin = oursAdded.value(t->Name())) {
                if (!SameSubtree(*twin, *t, true))
                    Conflict(OursPath(*twin), QStringLiteral("added"), QStringLiteral("added"),
                             QStringLiteral("added differently"));
            } else if (parentLevel + t->SubtreeLevels() > MaximumNestingLevels) {
                Conflict(OursPath(*parent) + QStringLiteral(" \\ ") + t->Name(), QStringLiteral("added"),
                         QStringLiteral("(none)"), QStringLiteral("nested too deep"));
            } else {
                inserting.insert(t);
            }
        }
        if (inserting.empty())
            return;
        // Each goes after the nearest earlier sibling of theirs that ours has there (none: first).
        std::unordered_map<const Risk*, std::vector<const Risk*>> after;
        const Risk* anchor = nullptr;
        for (const auto& child : theirsParent.Subrisks()) {
            if (inserting.count(child.get())) {
                after[anchor].push_back(child.get());
                continue;
            }
            const Risk* ours = OursOf(child.get());
            if (ours && ours->Parent() == parent)
                anchor = ours;
        }
        if (inserting.size() == 1) {
            const auto& [where, risks] = *after.begin();
            AddCopy(*parent, where ? SiblingPosition(*where) + 1 : 0, *risks.front());
            return;
        }
        auto addAfter = [&](const Risk* where) {
            const auto it = after.find(where);
            if (it != after.end()) {
                for (const Risk* t : it->second)
                    AddCopy(*parent, -1, *t);
            }
        };
        SubriskList all = parent->TakeAllSubrisks();
        addAfter(nullptr);
        for (auto& child : all) {
            const Risk* kept = child.get();
            parent->AddSubrisk(std::move(child));
            addAfter(kept);
        }
    }

    void Move(const Risk& o, const Risk& t)
    {
        Risk* target = OursOf(t.Parent());
        if (!target) {
            Conflict(OursPath(o), QStringLiteral("moved"), OursPath(*o.Parent()),
                     RiskPathUnder(*t.Parent(), topName_));
            return;
        }
        for (const Risk* up = target; up; up = up->Parent()) {
            if (up == &o) { // ours moved the new parent into this risk's own branch
                Conflict(OursPath(o), QStringLiteral("moved"), OursPath(*o.Parent()),
                         RiskPathUnder(*t.Parent(), topName_));
                return;
            }
        }
        if (!DeepEnough(*target, o)) {
            Conflict(OursPath(o), QStringLiteral("moved"), OursPath(*o.Parent()), QStringLiteral("nested too deep"));
            return;
        }
        Risk* parent = o.Parent();
        std::unique_ptr<Risk> taken = parent->TakeSubrisk(SiblingPosition(o));
        target->InsertSubrisk(PositionAfterSiblings(t, *target), std::move(taken));
    }

    // Many removals under one parent are made in one pass over its subrisks, not one search each.
    void RemoveAll()
    {
        std::unordered_map<Risk*, std::unordered_set<const Risk*>> byParent;
        for (const Risk* o : removals_)
            byParent[o->Parent()].insert(o);
        for (auto& [parent, gone] : byParent) {
            if (gone.size() == 1) {
                parent->TakeSubrisk(SiblingPosition(**gone.begin()));
                continue;
            }
            SubriskList all = parent->TakeAllSubrisks();
            for (auto& child : all) {
                if (!gone.count(child.get()))
                    parent->AddSubrisk(std::move(child));
            }
        }
    }

    void MergeStaff()
    {
        using Group = QHash<QString, std::vector<Employee*>>;
        auto group = [](const Profile& profile) {
            Group byName;
            for (const auto& employee : profile.EmployeeList())
                byName[employee->Name].push_back(employee.get());
            return byName;
        };
        const Group base = group(base_);
        const Group ours = group(ours_);
        const Group theirs = group(theirs_);
        const int fields = int(EmployeeFieldNames().size());
        auto same = [fields](const Employee* a, const Employee* b) {
            for (int f = 0; f < fields; ++f) {
                if (EmployeeField(*a, f) != EmployeeField(*b, f))
                    return false;
            }
            return true;
        };
        std::vector<QString> removals;
        // Names in theirs' order, then those only the base and ours know.
        QStringList names;
        QSet<QString> seen;
        for (const Profile* profile : {&theirs_, &base_}) {
            for (const auto& employee : profile->EmployeeList()) {
                if (!seen.contains(employee->Name)) {
                    seen.insert(employee->Name);
                    names.append(employee->Name);
                }
            }
        }
        for (const QString& name : names) {
            const std::vector<Employee*> none;
            const auto& bs = base.contains(name) ? base[name] : none;
            const auto& os = ours.contains(name) ? ours[name] : none;
            const auto& ts = theirs.contains(name) ? theirs[name] : none;
            const size_t count = std::max({bs.size(), os.size(), ts.size()});
            for (size_t i = 0; i < count; ++i) {
                const Employee* b = i < bs.size() ? bs[i] : nullptr;
                Employee* o = i < os.size() ? os[i] : nullptr;
                const Employee* t = i < ts.size() ? ts[i] : nullptr;
                if (o && t && b) {
                    for (int f = 0; f < fields; ++f) {
                        const QString& bv = EmployeeField(*b, f);
                        const QString ov = EmployeeField(*o, f);
                        const QString& tv = EmployeeField(*t, f);
                        if (tv != bv && ov == bv)
                            SetEmployeeField(*o, f, tv);
                        else if (tv != bv && ov != bv && ov != tv)
                            Conflict(name, QStringLiteral("employee ") + EmployeeFieldNames()[f], TextExcerpt(ov),
                                     TextExcerpt(tv));
                    }
                } else if (o && b && !t) {
                    if (same(b, o))
                        removals.push_back(o->Key);
                    else
                        Conflict(name, QStringLiteral("employee removed"), QStringLiteral("changed"),
                                 QStringLiteral("removed"));
                } else if (!o && b && t) {
                    if (!same(b, t))
                        Conflict(name, QStringLiteral("employee removed"), QStringLiteral("removed"),
                                 QStringLiteral("changed"));
                } else if (!o && !b && t) {
                    Employee& added = ours_.CreateEmployee(name);
                    for (int f = 0; f < fields; ++f)
                        SetEmployeeField(added, f, EmployeeField(*t, f));
                } else if (o && !b && t && !same(o, t)) {
                    Conflict(name, QStringLiteral("employee added"), QStringLiteral("added"),
                             QStringLiteral("added differently"));
                }
            }
        }
        for (const QString& key : removals)
            ours_.RemoveEmployee(key);
    }

    const Profile& base_;
    Profile& ours_;
    const Profile& theirs_;
    const RiskPairing toOurs_;
    const RiskPairing toTheirs_;
    const QString topName_;
    std::vector<MergeConflict> conflicts_;
    std::vector<std::pair<const Risk*, const Risk*>> moves_; // ours, theirs
    std::vector<const Risk*> removals_;
    std::unordered_map<const Risk*, Risk*> copies_; // theirs -> its copy in ours
};

} // namespace

std::vector<MergeConflict> MergeProfiles(const Profile& base, Profile& ours, const Profile& theirs)
{
    return Merger(base, ours, theirs).Run();
}

} // namespace qrv
