#include "ProfileMerge.h"

#include "ProfileDiff.h"
#include "model/Employee.h"
#include "model/Profile.h"
#include "model/Risk.h"

#include <QHash>
#include <QSet>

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
        ForEachPreOrder(ours_.RootRisk(), [this](const Risk& risk, int) {
            for (int i = 1; i <= 2; ++i) {
                if (!risk.Manager(i).isEmpty())
                    oursManagers_.insert(risk.Manager(i).toCaseFolded());
            }
        });
        std::vector<const Risk*> baseRisks;
        ForEachPreOrder(base_.RootRisk(), [&baseRisks](const Risk& risk, int) { baseRisks.push_back(&risk); });
        for (const Risk* b : baseRisks)
            MergeRisk(*b);
        for (const Risk* b : baseRisks)
            MergeOrder(*b);
        PlanAdds();
        PlanMoves();
        Apply();
        MergeStaff();
        return std::move(conflicts_);
    }

private:
    // Conflicts name a risk by its place in the base, under the merged file's top name.
    QString BasePath(const Risk& risk) const { return RiskPathUnder(risk, topName_); }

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

    // A side left the base risk as it was: the same subtree under the same parent.
    static bool Untouched(const Risk& b, const Risk& side, const RiskPairing& pairing)
    {
        return SameSubtree(b, side, true) && (!b.Parent() || pairing.OldOf(side.Parent()) == b.Parent());
    }

    static QString WhatHappened(const Risk& b, const Risk* side, const RiskPairing& pairing)
    {
        if (!side)
            return QStringLiteral("removed");
        if (b.Parent() && pairing.OldOf(side->Parent()) != b.Parent())
            return QStringLiteral("moved");
        return Untouched(b, *side, pairing) ? QStringLiteral("unchanged") : QStringLiteral("changed");
    }

    // One side's pairing of `b` was a guess among risks alike: a change of the other side cannot
    // be put on the right risk, so only a side that left it alone lets the other's stand.
    bool GuessedPairing(const Risk& b, const Risk* o, const Risk* t)
    {
        const bool oursGuess = toOurs_.ambiguous.count(&b) != 0;
        const bool theirsGuess = toTheirs_.ambiguous.count(&b) != 0;
        if (!oursGuess && !theirsGuess)
            return false;
        const QString ours = WhatHappened(b, o, toOurs_);
        const QString theirs = WhatHappened(b, t, toTheirs_);
        if (theirs == u"unchanged")
            return true; // ours stands
        if (!oursGuess && ours == u"unchanged")
            return false; // ours left this very risk alone: theirs' change is taken as usual
        const bool sameOutcome = (!o && !t) || (o && t && SameSubtree(*o, *t, true) &&
                                                toOurs_.OldOf(o->Parent()) == toTheirs_.OldOf(t->Parent()));
        if (!sameOutcome)
            Conflict(BasePath(b), QStringLiteral("one of several alike"), ours, theirs);
        return true;
    }

    void MergeRisk(const Risk& b)
    {
        const Risk* o = toOurs_.NewOf(&b);
        const Risk* t = toTheirs_.NewOf(&b);
        const Risk* parent = b.Parent();
        if (GuessedPairing(b, o, t))
            return;
        if (o && !t) {
            // Removed by theirs: taken when ours left the branch as it was, where it was.
            if (parent && toTheirs_.NewOf(parent)) {
                if (Untouched(b, *o, toOurs_))
                    removals_.push_back(o);
                else
                    Conflict(BasePath(b), QStringLiteral("removed"), WhatHappened(b, o, toOurs_), QStringLiteral("removed"));
            }
            return;
        }
        if (!o && t) {
            if (parent && toOurs_.NewOf(parent) && !Untouched(b, *t, toTheirs_))
                Conflict(BasePath(b), QStringLiteral("removed"), QStringLiteral("removed"), WhatHappened(b, t, toTheirs_));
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
                Conflict(BasePath(b), QStringLiteral("name"), o->Name(), t->Name());
        }
        for (const RiskProperty& property : RiskProperties()) {
            const bool oursChanged = !property.same(b, *o);
            const bool theirsChanged = !property.same(b, *t);
            if (theirsChanged && !oursChanged) {
                property.copy(*t, result);
            } else if (theirsChanged && oursChanged && !property.same(*o, *t)) {
                const auto [ours, theirs] = ShownValues(property, *o, *t);
                Conflict(BasePath(b), ChangeKindName(property.kind), ours, theirs);
            }
        }
        // References in order: a new order is a change.
        if (b.References() != t->References()) {
            if (b.References() == o->References())
                result.CopyReferencesFrom(t->References());
            else if (o->References() != t->References())
                Conflict(BasePath(b), QStringLiteral("references"), ReferencesShown(*o), ReferencesShown(*t));
        }
        // Moved by theirs under another parent.
        if (parent) {
            const Risk* theirsParentBase = toTheirs_.OldOf(t->Parent());
            const Risk* oursParentBase = toOurs_.OldOf(o->Parent());
            const bool theirsMoved = theirsParentBase != parent;
            const bool oursMoved = oursParentBase != parent;
            if (theirsMoved && !oursMoved)
                moves_.push_back({o, t, false});
            else if (theirsMoved && oursMoved && !oursParentBase && !theirsParentBase)
                moves_.push_back({o, t, true}); // both into an added risk: the same one, once adds are known
            else if (theirsMoved && oursMoved && oursParentBase != theirsParentBase)
                Conflict(BasePath(b), QStringLiteral("moved"), RiskPathUnder(*o->Parent(), topName_),
                         RiskPathUnder(*t->Parent(), topName_));
        }
    }

    static QString ReferencesShown(const Risk& risk)
    {
        QStringList names;
        for (const Reference& reference : risk.References())
            names << reference.Name;
        return TextExcerpt(names.join(QStringLiteral(", ")), 60);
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
            Conflict(BasePath(b), QStringLiteral("order"), QStringLiteral("ours"), QStringLiteral("theirs"));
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

    // A copy of what theirs added, without the base risks theirs moved into it (they move).
    std::unique_ptr<Risk> CopyAdded(const Risk& t)
    {
        auto top = std::make_unique<Risk>(ours_.MakeNewKey(), t.Name());
        t.CopyBasicPropertiesTo(*top);
        copies_.emplace(&t, top.get());
        std::vector<std::pair<const Risk*, Risk*>> pending;
        for (int i = t.SubriskCount() - 1; i >= 0; --i)
            pending.emplace_back(t.SubriskAt(i), top.get());
        while (!pending.empty()) {
            const auto [source, parent] = pending.back();
            pending.pop_back();
            if (toTheirs_.OldOf(source))
                continue;
            auto copy = std::make_unique<Risk>(ours_.MakeNewKey(), source->Name());
            source->CopyBasicPropertiesTo(*copy);
            Risk& added = parent->AddSubrisk(std::move(copy));
            copies_.emplace(source, &added);
            for (int i = source->SubriskCount() - 1; i >= 0; --i)
                pending.emplace_back(source->SubriskAt(i), &added);
        }
        return top;
    }

    // Risks theirs added under a risk of the base: copied for ours, to go after their earlier
    // sibling. The same risk added by both sides is taken once.
    void PlanAdds()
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
                PlanAddsUnder(*theirsParent, added);
        }
    }

    void PlanAddsUnder(const Risk& theirsParent, const std::vector<const Risk*>& added)
    {
        const Risk* baseParent = toTheirs_.OldOf(&theirsParent);
        Risk* parent = Mutable(toOurs_.NewOf(baseParent));
        if (!parent)
            return; // ours removed the parent: a conflict already
        std::unordered_multimap<std::size_t, const Risk*> oursAdded;
        QHash<QString, const Risk*> oursAddedNames;
        for (const auto& child : parent->Subrisks()) {
            if (!toOurs_.OldOf(child.get())) {
                oursAdded.emplace(SubtreeHash(*child, true), child.get());
                oursAddedNames.insert(child->Name(), child.get());
            }
        }
        std::unordered_set<const Risk*> taken;
        const int parentLevel = parent->Level();
        for (const Risk* t : added) {
            const Risk* twin = nullptr;
            const auto [first, last] = oursAdded.equal_range(SubtreeHash(*t, true));
            for (auto it = first; it != last && !twin; ++it) {
                if (!taken.count(it->second) && SameSubtree(*it->second, *t, true))
                    twin = it->second;
            }
            const QString path = BasePath(*baseParent) + QStringLiteral(" \\ ") + t->Name();
            if (twin) {
                taken.insert(twin);
                copies_.emplace(t, Mutable(twin));
            } else if (oursAddedNames.contains(t->Name())) {
                Conflict(path, QStringLiteral("added"), QStringLiteral("added"), QStringLiteral("added differently"));
            } else if (parentLevel + t->SubtreeLevels() > MaximumNestingLevels) {
                Conflict(path, QStringLiteral("added"), QStringLiteral("(none)"), QStringLiteral("nested too deep"));
            } else {
                std::unique_ptr<Risk> copy = CopyAdded(*t);
                placed_[copy.get()] = parent;
                inserts_[parent].emplace_back(t, std::move(copy));
            }
        }
    }

    // The parent a risk of ours (or a copy) will have once the merge is made.
    const Risk* FinalParent(const Risk* risk) const
    {
        const auto it = placed_.find(risk);
        return it != placed_.end() ? it->second : risk->Parent();
    }

    // Theirs' moves, checked one by one against the tree as the earlier ones leave it.
    void PlanMoves()
    {
        for (const auto& [o, t, oursMoved] : moves_) {
            const Risk* b = toOurs_.OldOf(o);
            Risk* target = OursOf(t->Parent());
            const QString oursPlace = RiskPathUnder(*o->Parent(), topName_);
            if (oursMoved) {
                if (target != o->Parent())
                    Conflict(BasePath(*b), QStringLiteral("moved"), oursPlace, RiskPathUnder(*t->Parent(), topName_));
                continue;
            }
            if (!target) {
                Conflict(BasePath(*b), QStringLiteral("moved"), oursPlace, RiskPathUnder(*t->Parent(), topName_));
                continue;
            }
            int level = 1;
            bool intoItself = false;
            for (const Risk* up = target; up; up = FinalParent(up)) {
                intoItself = intoItself || up == o;
                ++level;
            }
            if (intoItself) { // ours moved the new parent into this risk's own branch
                Conflict(BasePath(*b), QStringLiteral("moved"), oursPlace, RiskPathUnder(*t->Parent(), topName_));
                continue;
            }
            if (level - 1 + o->SubtreeLevels() > MaximumNestingLevels) {
                Conflict(BasePath(*b), QStringLiteral("moved"), oursPlace, QStringLiteral("nested too deep"));
                continue;
            }
            placed_[o] = target;
            moving_.push_back(o);
            inserts_[target].emplace_back(t, nullptr);
        }
    }

    // Takes out every risk that moves and every risk removed, then puts in what moves and what
    // theirs added: one pass over the subrisks of each parent concerned, however many change.
    void Apply()
    {
        // What moves is taken out first: it may lie inside a branch that is removed.
        std::unordered_map<const Risk*, std::unique_ptr<Risk>> taken;
        for (const std::vector<const Risk*>* gone : {&moving_, &removals_}) {
            std::unordered_map<Risk*, std::unordered_set<const Risk*>> byParent;
            for (const Risk* o : *gone)
                byParent[o->Parent()].insert(o);
            for (auto& [parent, these] : byParent) {
                SubriskList all = parent->TakeAllSubrisks();
                for (auto& child : all) {
                    if (!these.count(child.get()))
                        parent->AddSubrisk(std::move(child));
                    else if (gone == &moving_)
                        taken.emplace(child.get(), std::move(child));
                }
            }
        }
        for (auto& insert : inserts_) {
            // A plain name, not a structured binding: lambdas below capture it.
            Risk* const parent = insert.first;
            auto& entries = insert.second;
            // Each goes after the nearest earlier sibling of theirs that ours has there (none: first).
            const Risk* theirsParent = entries.front().first->Parent();
            std::unordered_map<const Risk*, std::unique_ptr<Risk>> coming;
            for (auto& [t, copy] : entries) {
                if (copy)
                    coming.emplace(t, std::move(copy));
                else
                    coming.emplace(t, std::move(taken.at(OursOf(t))));
            }
            std::unordered_map<const Risk*, std::vector<const Risk*>> after;
            const Risk* anchor = nullptr;
            for (const auto& child : theirsParent->Subrisks()) {
                if (coming.count(child.get())) {
                    after[anchor].push_back(child.get());
                    continue;
                }
                const Risk* ours = OursOf(child.get());
                if (ours && ours->Parent() == parent)
                    anchor = ours;
            }
            auto addAfter = [&](const Risk* where) {
                const auto it = after.find(where);
                if (it != after.end()) {
                    for (const Risk* t : it->second)
                        parent->AddSubrisk(std::move(coming.at(t)));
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
        std::vector<const Employee*> removals;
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
                        removals.push_back(o);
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
        // A manager of a risk stays on the staff: one side removed (or renamed) an employee the
        // other made a manager.
        QSet<QString> managers;
        ForEachPreOrder(ours_.RootRisk(), [&managers](const Risk& risk, int) {
            for (int i = 1; i <= 2; ++i) {
                if (!risk.Manager(i).isEmpty())
                    managers.insert(risk.Manager(i).toCaseFolded());
            }
        });
        for (const Employee* employee : removals) {
            if (managers.contains(employee->Name.toCaseFolded())) {
                Conflict(employee->Name, QStringLiteral("employee removed"), QStringLiteral("manager of a risk"),
                         QStringLiteral("removed"));
            } else {
                ours_.RemoveEmployee(employee->Key);
            }
        }
        QSet<QString> staff;
        for (const auto& employee : ours_.EmployeeList())
            staff.insert(employee->Name.toCaseFolded());
        for (const auto& employee : theirs_.EmployeeList()) {
            const QString name = employee->Name.toCaseFolded();
            if (staff.contains(name) || !managers.contains(name) || oursManagers_.contains(name))
                continue;
            // Ours removed them, theirs made them a manager: kept, so no risk names a stranger.
            staff.insert(name);
            Conflict(employee->Name, QStringLiteral("employee removed"), QStringLiteral("removed"),
                     QStringLiteral("manager of a risk"));
            Employee& kept = ours_.CreateEmployee(employee->Name);
            for (int f = 0; f < fields; ++f)
                SetEmployeeField(kept, f, EmployeeField(*employee, f));
        }

    }

    const Profile& base_;
    Profile& ours_;
    const Profile& theirs_;
    const RiskPairing toOurs_;
    const RiskPairing toTheirs_;
    const QString topName_;
    std::vector<MergeConflict> conflicts_;
    struct Move {
        const Risk* ours;
        const Risk* theirs;
        bool oursMoved; // as well, into a risk it added
    };
    std::vector<Move> moves_;
    std::vector<const Risk*> moving_;                        // the moves that are made
    std::vector<const Risk*> removals_;
    std::unordered_map<const Risk*, Risk*> copies_; // theirs -> its copy in ours (or ours' own twin)
    std::unordered_map<const Risk*, const Risk*> placed_; // a risk moved or added -> its new parent
    // What goes under a parent of ours: theirs' risk, with its copy when it was added.
    std::unordered_map<Risk*, std::vector<std::pair<const Risk*, std::unique_ptr<Risk>>>> inserts_;
    QSet<QString> oursManagers_; // case-folded, before the merge
};

} // namespace

std::vector<MergeConflict> MergeProfiles(const Profile& base, Profile& ours, const Profile& theirs)
{
    return Merger(base, ours, theirs).Run();
}

} // namespace qrv
