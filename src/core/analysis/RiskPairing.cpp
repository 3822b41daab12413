#include "RiskPairing.h"

#include "ProfileDiff.h"
#include "model/Risk.h"

#include <QHash>

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace qrv {

namespace {

std::size_t Mix(std::size_t hash, std::size_t value)
{
    return hash ^ (value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2));
}

// What a risk is, in hashes, so unchanged risks pair without comparing texts.
struct Info {
    std::size_t full = 0;       // name, properties and subtree
    std::size_t shape = 0;      // the subtree below it, not the risk itself; 0 without subrisks
    std::size_t text = 0;       // its texts and references; 0 when it has none
    std::size_t childNames = 0; // its subrisks' names in order
    int position = 0;           // among its siblings
    int order = 0;              // in display order of its tree
};

using InfoMap = std::unordered_map<const Risk*, Info>;

std::size_t NonZero(std::size_t hash)
{
    return hash == 0 ? 1 : hash;
}

std::size_t TextHash(const Risk& risk)
{
    if (risk.Nature().isEmpty() && risk.RiskManagementNotes().isEmpty() && risk.BudgetText().isEmpty() &&
        risk.ActualText().isEmpty() && risk.References().isEmpty())
        return 0;
    std::size_t hash = qHash(risk.Nature());
    hash = Mix(hash, qHash(risk.RiskManagementNotes()));
    hash = Mix(hash, qHash(risk.BudgetText()));
    hash = Mix(hash, qHash(risk.ActualText()));
    for (const Reference& reference : risk.References())
        hash = Mix(Mix(hash, qHash(reference.Name)), std::size_t(reference.IsURL));
    return NonZero(hash);
}

// One pass over the tree, children before their parent, without recursion.
InfoMap Describe(const Risk& top)
{
    InfoMap info;
    struct Frame {
        const Risk* risk;
        size_t next;
    };
    std::vector<Frame> stack{{&top, 0}};
    int order = 0;
    info[&top].order = order++;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const Risk* risk = frame.risk;
        if (frame.next < risk->Subrisks().size()) {
            const Risk* child = risk->Subrisks()[frame.next].get();
            Info& childInfo = info[child];
            childInfo.position = int(frame.next);
            childInfo.order = order++;
            ++frame.next;
            stack.push_back({child, 0});
            continue;
        }
        stack.pop_back();
        Info& own = info[risk];
        std::size_t shape = 0;
        std::size_t names = 0;
        for (const auto& child : risk->Subrisks()) {
            shape = Mix(shape, info[child.get()].full);
            names = Mix(names, qHash(child->Name()));
        }
        own.shape = risk->HasSubrisks() ? NonZero(Mix(shape, risk->Subrisks().size())) : 0;
        own.childNames = risk->HasSubrisks() ? NonZero(names) : 0;
        own.text = TextHash(*risk);
        own.full = Mix(Mix(qHash(risk->Name()), PropertiesHash(*risk)), own.shape);
    }
    return info;
}

bool IsText(ChangeKind kind)
{
    return kind == ChangeKind::Nature || kind == ChangeKind::Notes || kind == ChangeKind::BudgetNotes ||
           kind == ChangeKind::ActualNotes;
}

const Risk& DefaultRisk()
{
    static const Risk risk;
    return risk;
}

// References both lists hold, by kind and name, each counted as often as both hold it.
int CommonReferences(const QList<Reference>& a, const QList<Reference>& b)
{
    QHash<QString, int> count;
    auto keyOf = [](const Reference& r) { return (r.IsURL ? QStringLiteral("u") : QStringLiteral("f")) + r.Name; };
    for (const Reference& r : a)
        ++count[keyOf(r)];
    int common = 0;
    for (const Reference& r : b) {
        auto it = count.find(keyOf(r));
        if (it != count.end() && *it > 0) {
            --*it;
            ++common;
        }
    }
    return common;
}

// The longest run of increasing numbers, kept in place: the marks of the others are set.
// O(n log n).
std::vector<bool> OutOfOrder(const std::vector<int>& sequence)
{
    const size_t n = sequence.size();
    std::vector<int> tails; // index into sequence of the smallest tail per length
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

// Candidates sharing a key are compared pair by pair only in small groups; a large group (a
// thousand siblings of one name) compares each risk with the few of the same rank on the other
// side, so no group costs the square of its size.
constexpr size_t kWholeGroup = 64;
constexpr size_t kRankWindow = 2;

// Scores below these pair nothing: under the same pair of parents a risk needs a little more
// for it than against it; anywhere else, its name or its texts.
constexpr int kLocalThreshold = 1;
constexpr int kMovedThreshold = 2;
// Pairings under the same parents weaker than this wait for the moved risks to be found.
constexpr int kStrong = 5;

class Pairer {
public:
    Pairer(RiskPairing& pairing, const Risk& oldTop, const Risk& newTop)
        : p_(pairing), oldInfo_(Describe(oldTop)), newInfo_(Describe(newTop))
    {
        p_.oldToNew.reserve(oldInfo_.size());
        p_.newToOld.reserve(newInfo_.size());
    }

    void Run(const Risk& oldTop, const Risk& newTop)
    {
        Pair(oldTop, newTop);
        Drain();
        PairMoved();
        // Weak pairings under the same parents wait until every risk moved in whole has found
        // its place: a risk moved away must not be taken for the one added where it was.
        deferWeak_ = false;
        std::vector<std::pair<const Risk*, const Risk*>> deferred;
        deferred.swap(deferred_);
        for (const auto& [oldParent, newParent] : deferred) {
            PairChildren(*oldParent, *newParent);
            Drain();
        }
        PairMoved();
        Mark(newTop);
    }

private:
    // What is left may have moved to another parent, whole or changed.
    void PairMoved()
    {
        for (int round = 0; round < 4; ++round) {
            std::vector<const Risk*> olds = Unpaired(leftOld_, p_.oldToNew);
            std::vector<const Risk*> news = Unpaired(leftNew_, p_.newToOld);
            if (olds.empty() || news.empty())
                break;
            const size_t before = p_.oldToNew.size();
            PairExact(olds, news, false);
            PairScored(olds, news, false);
            if (p_.oldToNew.size() == before)
                break;
        }
    }

    bool OldPaired(const Risk* risk) const { return p_.oldToNew.count(risk) != 0; }
    bool NewPaired(const Risk* risk) const { return p_.newToOld.count(risk) != 0; }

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

    // The unpaired risks of the subtrees left over, in display order (parents first).
    static std::vector<const Risk*> Unpaired(std::vector<const Risk*>& roots,
                                             const std::unordered_map<const Risk*, const Risk*>& paired)
    {
        std::vector<const Risk*> found;
        std::vector<const Risk*> kept;
        std::unordered_set<const Risk*> listed;
        for (const Risk* root : roots) {
            if (paired.count(root) || !listed.insert(root).second)
                continue; // its leftovers were listed when its subrisks were paired
            kept.push_back(root);
            std::vector<const Risk*> walk{root};
            while (!walk.empty()) {
                const Risk* risk = walk.back();
                walk.pop_back();
                if (paired.count(risk))
                    continue;
                found.push_back(risk);
                const auto& children = risk->Subrisks();
                for (auto it = children.rbegin(); it != children.rend(); ++it)
                    walk.push_back(it->get());
            }
        }
        roots = std::move(kept);
        return found;
    }

    void PairChildren(const Risk& oldParent, const Risk& newParent)
    {
        const SubriskList& olds = oldParent.Subrisks();
        const SubriskList& news = newParent.Subrisks();
        if (olds.empty() && news.empty())
            return;
        // The usual case: the same subtrees in the same order.
        if (olds.size() == news.size()) {
            bool same = true;
            for (size_t i = 0; i < olds.size() && same; ++i) {
                same = oldInfo_.at(olds[i].get()).full == newInfo_.at(news[i].get()).full &&
                       !OldPaired(olds[i].get()) && !NewPaired(news[i].get());
            }
            if (same) {
                for (size_t i = 0; i < olds.size(); ++i)
                    Pair(*olds[i], *news[i]);
                return;
            }
        }
        std::vector<const Risk*> leftOld;
        std::vector<const Risk*> leftNew;
        for (const auto& child : olds) {
            if (!OldPaired(child.get()))
                leftOld.push_back(child.get());
        }
        for (const auto& child : news) {
            if (!NewPaired(child.get()))
                leftNew.push_back(child.get());
        }
        PairExact(leftOld, leftNew, true);
        PairScored(leftOld, leftNew, true);
        for (const Risk* risk : leftOld) {
            if (!OldPaired(risk))
                leftOld_.push_back(risk);
        }
        for (const Risk* risk : leftNew) {
            if (!NewPaired(risk))
                leftNew_.push_back(risk);
        }
    }

    // Unchanged subtrees (name included), in order within each group of equal ones. Equal
    // risks left over in unequal numbers, or scattered over several parents, are ambiguous.
    void PairExact(const std::vector<const Risk*>& olds, const std::vector<const Risk*>& news, bool local)
    {
        struct Group {
            std::vector<const Risk*> olds;
            std::vector<const Risk*> news;
        };
        std::unordered_map<std::size_t, Group> groups;
        for (const Risk* risk : olds) {
            if (!OldPaired(risk))
                groups[oldInfo_.at(risk).full].olds.push_back(risk);
        }
        for (const Risk* risk : news) {
            if (NewPaired(risk))
                continue;
            const auto it = groups.find(newInfo_.at(risk).full);
            if (it != groups.end())
                it->second.news.push_back(risk);
        }
        // In display order of the new tree, so a subtree pairs before what lies inside it.
        std::vector<const Group*> ordered;
        for (const auto& [hash, group] : groups) {
            if (!group.news.empty())
                ordered.push_back(&group);
        }
        std::sort(ordered.begin(), ordered.end(), [this](const Group* a, const Group* b) {
            return newInfo_.at(a->news.front()).order < newInfo_.at(b->news.front()).order;
        });
        for (const Group* group : ordered) {
            bool ambiguous = group->olds.size() != group->news.size();
            if (!local && !ambiguous && group->olds.size() > 1) {
                for (const Risk* risk : group->olds)
                    ambiguous = ambiguous || risk->Parent() != group->olds.front()->Parent();
                for (const Risk* risk : group->news)
                    ambiguous = ambiguous || risk->Parent() != group->news.front()->Parent();
            }
            size_t next = 0;
            for (const Risk* newRisk : group->news) {
                if (NewPaired(newRisk))
                    continue;
                while (next < group->olds.size() && OldPaired(group->olds[next]))
                    ++next;
                if (next == group->olds.size())
                    break;
                Pair(*group->olds[next++], *newRisk);
                if (!local)
                    Drain();
            }
            if (ambiguous) {
                for (const Risk* risk : group->olds)
                    p_.ambiguous.insert(risk);
            }
        }
    }

    // Where an unpaired subrisk stands among its paired siblings: after and before which (as
    // risks of the new tree), and how many unpaired ones come before it there. Two risks between
    // the same paired siblings stand in the same place, whatever was added or removed around them.
    struct Place {
        const Risk* after = nullptr;
        const Risk* before = nullptr;
        int rank = 0;
        bool operator==(const Place&) const = default;
    };

    template <typename PairedAs>
    static void Places(const Risk& parent, const PairedAs& pairedAs, std::unordered_map<const Risk*, Place>& out)
    {
        const SubriskList& children = parent.Subrisks();
        const Risk* after = nullptr;
        int rank = 0;
        std::vector<const Risk*> open;
        for (const auto& child : children) {
            if (const Risk* anchor = pairedAs(child.get())) {
                for (const Risk* risk : open)
                    out[risk].before = anchor;
                open.clear();
                after = anchor;
                rank = 0;
                continue;
            }
            out[child.get()] = {after, nullptr, rank++};
            open.push_back(child.get());
        }
    }

    // `place`: 0 elsewhere, 1 under the same pair of parents, 2 between the same paired
    // siblings, 3 and as many unpaired ones before it there.
    int Score(const Risk& o, const Risk& n, int place) const
    {
        const Info& oi = oldInfo_.at(&o);
        const Info& ni = newInfo_.at(&n);
        int score = (o.Name() == n.Name() ? 2 : -1) + place;
        for (const RiskProperty& property : RiskProperties()) {
            if (!property.same(o, n))
                score -= IsText(property.kind) && !property.same(o, DefaultRisk()) && !property.same(n, DefaultRisk()) ? 2 : 1;
            else if (!property.same(o, DefaultRisk()))
                score += IsText(property.kind) ? 3 : 1;
        }
        if (o.References() == n.References())
            score += 3 * int(o.References().size());
        else
            score += 3 * CommonReferences(o.References(), n.References()) - 1;
        // Moved elsewhere: subrisks already found under it again (moved with it). Under the same
        // parents its name and place say more (a branch moving between siblings leaves them be).
        constexpr int kLooked = 32;
        int found = 0;
        for (int i = 0; place == 0 && i < std::min(kLooked, o.SubriskCount()); ++i) {
            const Risk* paired = p_.NewOf(o.SubriskAt(i));
            found += paired && paired->Parent() == &n ? 1 : 0;
        }
        score += 2 * std::min(found, 2);
        if (o.HasSubrisks() && n.HasSubrisks()) {
            // Less than the name: a parent keeps its name when a branch moves out of it.
            score += oi.childNames == ni.childNames ? 1 : -1;
            if (oi.shape == ni.shape)
                score += 1;
        } else if (o.HasSubrisks() || n.HasSubrisks()) {
            // A branch on one side, a leaf on the other: under another name, little is left of it.
            score -= o.Name() == n.Name() ? 1 : 2;
        }
        return score;
    }

    // What is left pairs best first: every candidate sharing a name, texts, a subtree or (under
    // the same pair of parents) a position is scored.
    void PairScored(const std::vector<const Risk*>& allOlds, const std::vector<const Risk*>& allNews, bool local)
    {
        std::vector<const Risk*> olds;
        std::vector<const Risk*> news;
        for (const Risk* risk : allOlds) {
            if (!OldPaired(risk))
                olds.push_back(risk);
        }
        for (const Risk* risk : allNews) {
            if (!NewPaired(risk))
                news.push_back(risk);
        }
        if (olds.empty() || news.empty())
            return;
        std::vector<std::pair<const Risk*, const Risk*>> candidates;
        auto byKey = [&](auto oldKey, auto newKey) {
            std::unordered_map<std::size_t, std::pair<std::vector<const Risk*>, std::vector<const Risk*>>> groups;
            for (const Risk* risk : olds) {
                if (const std::size_t key = oldKey(*risk))
                    groups[key].first.push_back(risk);
            }
            for (const Risk* risk : news) {
                const std::size_t key = newKey(*risk);
                const auto it = key ? groups.find(key) : groups.end();
                if (it != groups.end())
                    it->second.second.push_back(risk);
            }
            for (const auto& [key, group] : groups) {
                const auto& [os, ns] = group;
                if (ns.empty())
                    continue;
                if (os.size() * ns.size() <= kWholeGroup) {
                    for (const Risk* o : os) {
                        for (const Risk* n : ns)
                            candidates.emplace_back(o, n);
                    }
                    continue;
                }
                for (size_t i = 0; i < os.size(); ++i) {
                    const size_t centre = i * ns.size() / os.size();
                    const size_t first = centre > kRankWindow ? centre - kRankWindow : 0;
                    const size_t last = std::min(ns.size() - 1, centre + kRankWindow);
                    for (size_t j = first; j <= last; ++j)
                        candidates.emplace_back(os[i], ns[j]);
                }
            }
        };
        // A few left over under one pair of parents: each with each.
        if (local && olds.size() * news.size() <= kWholeGroup) {
            for (const Risk* o : olds) {
                for (const Risk* n : news)
                    candidates.emplace_back(o, n);
            }
        }
        byKey([](const Risk& r) { return NonZero(qHash(r.Name())); },
              [](const Risk& r) { return NonZero(qHash(r.Name())); });
        byKey([this](const Risk& r) { return oldInfo_.at(&r).text; },
              [this](const Risk& r) { return newInfo_.at(&r).text; });
        byKey([this](const Risk& r) { return oldInfo_.at(&r).shape; },
              [this](const Risk& r) { return newInfo_.at(&r).shape; });
        std::unordered_map<const Risk*, Place> places; // old and new risks -> their place
        if (local) {
            Places(*olds.front()->Parent(), [this](const Risk* r) { return p_.NewOf(r); }, places);
            Places(*news.front()->Parent(), [this](const Risk* r) { return NewPaired(r) ? r : nullptr; }, places);
            auto placeKey = [&places](const Risk& r) {
                const Place& place = places.at(&r);
                return NonZero(Mix(std::hash<const Risk*>()(place.after), std::hash<const Risk*>()(place.before)));
            };
            byKey(placeKey, placeKey);
        }
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

        struct Edge {
            const Risk* o;
            const Risk* n;
            int score;
            int oldOrder;
            int newOrder;
        };
        std::vector<Edge> edges;
        edges.reserve(candidates.size());
        const int threshold = local ? kLocalThreshold : kMovedThreshold;
        for (const auto& [o, n] : candidates) {
            const bool sameParent = local || (o->Parent() && p_.OldOf(n->Parent()) == o->Parent());
            if (!local && sameParent)
                continue; // paired under its parents, where its place among its siblings counts
            int place = sameParent ? 1 : 0;
            if (local) {
                const Place& a = places.at(o);
                const Place& b = places.at(n);
                place += a.after == b.after && a.before == b.before ? (a.rank == b.rank ? 2 : 1) : 0;
            }
            const int score = Score(*o, *n, place);
            if (score >= threshold)
                edges.push_back({o, n, score, oldInfo_.at(o).order, newInfo_.at(n).order});
        }
        std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
            if (a.score != b.score)
                return a.score > b.score;
            if (a.oldOrder != b.oldOrder)
                return a.oldOrder < b.oldOrder;
            return a.newOrder < b.newOrder;
        });
        std::unordered_map<const Risk*, std::vector<size_t>> ofOld;
        std::unordered_map<const Risk*, std::vector<size_t>> ofNew;
        for (size_t i = 0; i < edges.size(); ++i) {
            ofOld[edges[i].o].push_back(i);
            ofNew[edges[i].n].push_back(i);
        }
        bool deferred = false;
        for (size_t i = 0; i < edges.size(); ++i) {
            const Edge& edge = edges[i];
            if (OldPaired(edge.o) || NewPaired(edge.n))
                continue;
            if (local && deferWeak_ && edge.score < kStrong) {
                if (!deferred)
                    deferred_.emplace_back(edge.o->Parent(), edge.n->Parent());
                deferred = true;
                continue;
            }
            // Another free candidate as good: the pairing is a guess.
            for (size_t k : ofOld[edge.o]) {
                if (k != i && edges[k].score == edge.score && !NewPaired(edges[k].n))
                    p_.ambiguous.insert(edge.o);
            }
            for (size_t k : ofNew[edge.n]) {
                if (k != i && edges[k].score == edge.score && !OldPaired(edges[k].o)) {
                    p_.ambiguous.insert(edge.o);
                    p_.ambiguous.insert(edges[k].o);
                }
            }
            Pair(*edge.o, *edge.n);
            if (!local)
                Drain();
        }
    }

    // Renames and moves, from the pairs made.
    void Mark(const Risk& newTop)
    {
        std::vector<const Risk*> walk{&newTop};
        while (!walk.empty()) {
            const Risk* risk = walk.back();
            walk.pop_back();
            const Risk* old = p_.OldOf(risk);
            for (const auto& child : risk->Subrisks())
                walk.push_back(child.get());
            if (!old)
                continue;
            if (risk->Parent() && old->Name() != risk->Name())
                p_.renamed.insert(risk);
            if (risk->Parent() && p_.OldOf(risk->Parent()) != old->Parent())
                p_.movedParent.insert(risk);
            // Subrisks kept in their order among the others are not moved; an added or removed
            // sibling moves nobody.
            std::vector<int> order;
            std::vector<const Risk*> kept;
            for (const auto& child : risk->Subrisks()) {
                const Risk* oldChild = p_.OldOf(child.get());
                if (oldChild && oldChild->Parent() == old) {
                    order.push_back(oldInfo_.at(oldChild).position);
                    kept.push_back(child.get());
                }
            }
            const std::vector<bool> out = OutOfOrder(order);
            for (size_t k = 0; k < out.size(); ++k) {
                if (out[k])
                    p_.movedPosition.emplace(kept[k], std::pair<int, int>(order[k], newInfo_.at(kept[k]).position));
            }
        }
    }

    RiskPairing& p_;
    const InfoMap oldInfo_;
    const InfoMap newInfo_;
    std::vector<std::pair<const Risk*, const Risk*>> pending_;
    std::vector<const Risk*> leftOld_;
    std::vector<const Risk*> leftNew_;
    bool deferWeak_ = true;
    std::vector<std::pair<const Risk*, const Risk*>> deferred_; // parents with weak pairings left
};

} // namespace

RiskPairing PairRisks(const Risk& oldTop, const Risk& newTop)
{
    RiskPairing pairing;
    Pairer(pairing, oldTop, newTop).Run(oldTop, newTop);
    return pairing;
}

} // namespace qrv
