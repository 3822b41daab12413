#pragma once

#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace qrv {

class Risk;

// Which risk of one tree is which risk of another, by what each risk is: its name, its place
// (parent and position), its properties and references, its subtree. Unchanged subtrees pair
// first; what is left pairs by score, best first, under the same pair of parents and then
// anywhere (moved). A pairing whose best score another candidate shares is still made (the
// comparison shows something) but marked `ambiguous`: a merge does not build on it.
struct RiskPairing {
    std::unordered_map<const Risk*, const Risk*> oldToNew;
    std::unordered_map<const Risk*, const Risk*> newToOld;
    std::unordered_set<const Risk*> renamed;       // risks of the new tree
    std::unordered_set<const Risk*> movedParent;   // risks of the new tree under another parent
    // Risks of the new tree out of their old order among their siblings: old and new position.
    std::unordered_map<const Risk*, std::pair<int, int>> movedPosition;
    // Risks of the old tree paired (or left unpaired) where another choice was as likely.
    std::unordered_set<const Risk*> ambiguous;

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

} // namespace qrv
