#pragma once

#include "Reference.h"
#include "RiskHeap.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qrv {

class ActivityLog;
class KeyCounter;
class Risk;

using SubriskList = std::vector<std::unique_ptr<Risk>, SubriskListAllocator<std::unique_ptr<Risk>>>;

// No tree is nested deeper than this many levels (the top risk is level 1): files, imports and
// edits that would go deeper are refused. Saves, reports and full names grow with the square of
// the depth, so a deeper tree from a received file could fill the memory or the disk.
constexpr int MaximumNestingLevels = 1000;

// Key -> risk lookup of one attached tree (the open profile); detached trees (clones, the
// clipboard, a tree being parsed) have none. The table is rebuilt on the first lookup after a
// change of the tree, so loading a large profile spends nothing on it.
class RiskIndex {
public:
    explicit RiskIndex(const Risk* const& root) : root_(root) {}
    Risk* Find(const QString& key) const;
    qsizetype Count() const { return count_; }
    // A branch joining or leaving a current table is entered or taken out risk by risk, so a
    // paste or its undo costs the branch, not the whole tree.
    void Added(const Risk& risk);
    void AddedCount(qsizetype risks) { count_ += risks; }
    void Removed(const Risk& risk);
    void RemovedCount(qsizetype risks) { count_ -= risks; }
    void Invalidate() { stale_ = true; }
    // Told of every change that can alter a computed risk value of the tree: a weight, a
    // present/eliminated flag, a subrisk added, taken or moved (`changed` is the risk whose own
    // value may differ; its ancestors follow from it), and of each risk leaving the tree.
    std::function<void(const Risk& changed)> ValueChanged;
    std::function<void(const Risk& leaving)> RiskDetached;
    void NotifyValueChanged(const Risk& risk) const
    {
        if (ValueChanged)
            ValueChanged(risk);
    }
    void Clear()
    {
        table_.clear();
        count_ = 0;
        stale_ = true;
    }
    bool IsCurrent() const { return !stale_; }

private:
    const Risk* const& root_;
    mutable QHash<QString, Risk*> table_;
    mutable bool stale_ = true;
    qsizetype count_ = 0;
};

// One node of the risk tree. Subrisks are kept in display order; the risk knows its parent, so
// lookups of the parent, the path and the position are constant or proportional to the depth.
class Risk {
    // What every walk over the tree reads (subrisks, weight, flags, amounts) fills one cache line
    // and nothing else: a large tree then lies in few memory pages, side by side in display
    // order. The texts and the rest are kept apart (`Details`).
    // The texts most risks leave empty are made on the first write: a risk with a name alone
    // costs its object and `Details`.
    struct Texts {
        QString nature;
        QString riskManagementNotes;
        QString budgetText;
        QString actualText;
        QString dueDateText;
        QString manager1;
        QString manager2;
        QList<Reference> references;
    };
    struct Details {
        RiskIndex* index = nullptr;
        QString key;
        QString name;
        std::unique_ptr<Texts> texts;
    };
    static const Texts& NoTexts();
    const Texts& ReadTexts() const { return details_->texts ? *details_->texts : NoTexts(); }
    Texts& WriteTexts()
    {
        if (!details_->texts)
            details_->texts = std::make_unique<Texts>();
        return *details_->texts;
    }

    SubriskList subrisks_;
    Risk* parent_ = nullptr;
    std::unique_ptr<Details> details_ = std::make_unique<Details>();

    std::int16_t weight_ = 1;
    bool is100PerCentRisk_ = true;

public:
    bool Report = false;

private:
    std::int16_t tolerableRisk_ = 0;

public:
    double BudgetValue = 0;
    double ActualValue = 0;

    Risk() = default;
    Risk(QString key, QString name)
    {
        details_->key = std::move(key);
        details_->name = std::move(name);
    }
    ~Risk();
    Risk(const Risk&) = delete;
    // Risks have a heap of their own (see RiskHeap.cpp): risks created one after another lie side by side.
    static void* operator new(std::size_t size);
    static void operator delete(void* risk, std::size_t size) noexcept;
    Risk& operator=(const Risk&) = delete;

    // A walk that reads texts of many risks asks for them ahead (they lie apart from the risk).
    void PrefetchDetails() const
    {
        const char* details = reinterpret_cast<const char*>(details_.get());
        __builtin_prefetch(details);
        __builtin_prefetch(details + sizeof(Details) - 1); // it may reach into one more line
    }

    // --- stored properties
    const QString& Key() const { return details_->key; }
    void SetKey(const QString& key);
    QString& Name() { return details_->name; }
    const QString& Name() const { return details_->name; }
    QString& Nature() { return WriteTexts().nature; }
    const QString& Nature() const { return ReadTexts().nature; }
    QString& RiskManagementNotes() { return WriteTexts().riskManagementNotes; }
    const QString& RiskManagementNotes() const { return ReadTexts().riskManagementNotes; }
    QString& BudgetText() { return WriteTexts().budgetText; }
    const QString& BudgetText() const { return ReadTexts().budgetText; }
    QString& ActualText() { return WriteTexts().actualText; }
    const QString& ActualText() const { return ReadTexts().actualText; }
    QList<Reference>& References() { return WriteTexts().references; }
    const QList<Reference>& References() const { return ReadTexts().references; }

    // The two inputs of every computed value: changed only through these setters, which tell the
    // tree's index, so no cached value can outlive them.
    std::int16_t Weight() const { return weight_; }
    void SetWeight(std::int16_t weight);
    bool Is100PerCentRisk() const { return is100PerCentRisk_; }
    void SetIs100PerCentRisk(bool present);

    std::int16_t TolerableRisk() const { return tolerableRisk_; }
    void SetTolerableRisk(int value); // values outside 0..100 are ignored

    // Index 1 is the primary manager; every other index the secondary one.
    const QString& Manager(int index) const { return index == 1 ? ReadTexts().manager1 : ReadTexts().manager2; }
    void SetManager(int index, const QString& name)
    {
        if (name.isEmpty() && !details_->texts)
            return;
        (index == 1 ? WriteTexts().manager1 : WriteTexts().manager2) = name;
    }

    const QString& GetDueDate() const { return ReadTexts().dueDateText; }
    bool SetDueDate(const QString& newDueDate);
    // Puts back a due date exactly as it was held, even a text that is not a date (undo).
    void RestoreDueDateText(const QString& text)
    {
        if (text.isEmpty() && !details_->texts)
            return;
        WriteTexts().dueDateText = text;
    }

    // --- structure
    Risk* Parent() const { return parent_; }
    QString ParentKey() const { return parent_ ? parent_->Key() : QString(); }
    const SubriskList& Subrisks() const { return subrisks_; }
    int SubriskCount() const { return int(subrisks_.size()); }
    bool HasSubrisks() const { return !subrisks_.empty(); }
    Risk* SubriskAt(int position) const { return subrisks_[size_t(position)].get(); } // from 0

    Risk& AddSubrisk(std::unique_ptr<Risk> risk);
    Risk& InsertSubrisk(int position, std::unique_ptr<Risk> risk);
    // Detaches the subrisk at `position` (from 0) with its subtree.
    std::unique_ptr<Risk> TakeSubrisk(int position);
    // Detaches every subrisk at once (in order), each with its subtree.
    SubriskList TakeAllSubrisks();
    // Removes the direct subrisk with that key and its subtree, logging each removed risk
    // deepest first. False when no direct subrisk has that key.
    bool RemoveSubrisk(const QString& key, ActivityLog* log);
    // Position (from 0) of the direct subrisk with that key, or -1.
    int PositionOfSubrisk(const QString& key) const;
    // Moves a subrisk to another position among its siblings (positions from 0).
    void MoveSubrisk(int from, int to);

    Risk* FindSubrisk(const QString& name) const;
    Risk* GetSubrisk(int index) const; // from 1, none when out of range
    int GetIndex(int& parentSubrisks) const;
    // 1 for a risk without a parent, else its parent's level + 1.
    int Level() const;
    // The levels of this risk's subtree, itself included (1 for a risk without subrisks).
    int SubtreeLevels() const;
    QString MakeNodeName() const;
    QString FullName() const;
    QString Path(const QString& ancestorKey) const;
    QString MakeSubrisksList() const;
    double CountSubriskTree() const;

    std::unique_ptr<Risk> Clone(KeyCounter& keys) const;
    void CopyBasicPropertiesTo(Risk& target) const;
    void CopyReferencesFrom(const QList<Reference>& references);

    // --- evaluation (recomputed on every call)
    double CalculateRisk() const;
    double CalculateContributoryRisk() const;
    int WeightPercentage() const;
    double CalculateBudget() const;
    double CalculateActual() const;
    double CalculateAmountLeft() const;
    bool IsOverdue(QDate today) const;
    bool DueOnOrBefore(const QString& comparisonDate) const;

    // The index of the tree this risk belongs to (none for a detached tree).
    RiskIndex* Index() const { return details_->index; }
    void AttachIndex(RiskIndex* index); // registers this risk and its subtree

private:
    void DetachIndex();
};

// A walk over a large tree waits mostly for memory. Asking for a branch's subrisks as soon as
// they are known, and for the next sibling's list of subrisks while this subrisk's subtree is
// walked, hides most of that waiting.
inline void PrefetchSubrisks(const Risk& risk)
{
    for (const auto& child : risk.Subrisks())
        __builtin_prefetch(child.get());
}

inline void PrefetchSubriskList(const Risk& risk)
{
    if (risk.HasSubrisks())
        __builtin_prefetch(risk.Subrisks().data());
}

// Depth-first walks without recursion, so a tree nested arbitrarily deep cannot exhaust the stack.
template <typename RiskType, typename Visit>
void WalkPreOrder(RiskType& top, Visit visit)
{
    std::vector<std::pair<RiskType*, int>> pending{{&top, 0}};
    while (!pending.empty()) {
        auto [risk, depth] = pending.back();
        pending.pop_back();
        visit(*risk, depth);
        const auto& children = risk->Subrisks();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.emplace_back(it->get(), depth + 1);
    }
}

inline void ForEachPreOrder(const Risk& top, const std::function<void(const Risk&, int depth)>& visit)
{
    WalkPreOrder(top, visit);
}
inline void ForEachPreOrderMutable(Risk& top, const std::function<void(Risk&)>& visit)
{
    WalkPreOrder(top, [&visit](Risk& risk, int) { visit(risk); });
}
void ForEachPostOrder(const Risk& top, const std::function<void(const Risk&)>& visit);

// Depth-first, pre-order search by exact key.
Risk* FindRiskByKey(const QString& key, const Risk& start);

// A risk's value from its subrisks' values and weights (the rule of CalculateRisk).
double CombineRiskValue(double weightedSum, double weightSum);
bool IsOverdueFor(const Risk& risk, double riskValue, QDate today);

} // namespace qrv
