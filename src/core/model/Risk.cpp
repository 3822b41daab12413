/*
 * Implements the risk tree: each risk owns its subrisks through unique_ptr and knows its parent,
 * and details_ holds its index pointer and its texts, which may be absent. Every risk of a tree
 * points at the same RiskIndex. Structural edits either feed that index risk by risk or mark it
 * stale so that Find rebuilds it, and each edit reports the risk whose value may change. Risk
 * values, budgets, copies and walks run over explicit stacks rather than recursion, so a deep tree
 * cannot exhaust the call stack.
 */
#include "Risk.h"

#include "KeyCounter.h"
#include "RiskEvaluation.h"
#include "app/ActivityLog.h"
#include "util/Dates.h"

#include <algorithm>
#include <cmath>

namespace qrv {

Risk::~Risk()
{
    // Tear the subtree down level by level: the default chain of unique_ptr destructors would
    // recurse once per level of nesting.
    SubriskList pending = std::move(subrisks_);
    while (!pending.empty()) {
        std::unique_ptr<Risk> risk = std::move(pending.back());
        pending.pop_back();
        // The children are moved out before `risk` is destroyed at the end of this iteration, so
        // each destructor finds no subrisks left.
        for (auto& child : risk->subrisks_)
            pending.push_back(std::move(child));
        risk->subrisks_.clear();
    }
}

void Risk::SetKey(const QString& key)
{
    // The table holds the old key, so it is marked stale and rebuilt on the next lookup.
    if (details_->index)
        details_->index->Invalidate();
    details_->key = key;
}

Risk* RiskIndex::Find(const QString& key) const
{
    // The window asks for the top risk after every open: no table is built for that.
    if (root_ && root_->Key() == key)
        return const_cast<Risk*>(root_);
    // A stale table is rebuilt in one pre-order pass from the root, after reserving count_
    // entries. Added and Removed then keep it current until it goes stale again. An unknown key
    // gives nullptr.
    if (stale_) {
        table_.clear();
        table_.reserve(count_);
        if (root_) {
            ForEachPreOrder(*root_, [this](const Risk& risk, int) { table_.insert(risk.Key(), const_cast<Risk*>(&risk)); });
        }
        stale_ = false;
    }
    return table_.value(key);
}

void RiskIndex::Added(const Risk& risk)
{
    // While the table is stale, additions and removals are skipped, because the rebuild will see
    // the tree as it then is.
    if (!stale_)
        table_.insert(risk.Key(), const_cast<Risk*>(&risk));
}

void RiskIndex::Removed(const Risk& risk)
{
    if (!stale_)
        table_.remove(risk.Key());
}

void Risk::SetWeight(std::int16_t weight)
{
    if (weight == weight_)
        return;
    weight_ = weight;
    // A weight changes the parent's weighted sum, not this risk's own value, so the parent is
    // reported. A top risk reports nothing.
    if (details_->index && parent_)
        details_->index->NotifyValueChanged(*parent_);
}

void Risk::SetIs100PerCentRisk(bool present)
{
    if (present == is100PerCentRisk_)
        return;
    is100PerCentRisk_ = present;
    // The flag decides a leaf's own value, so this risk itself is reported.
    if (details_->index)
        details_->index->NotifyValueChanged(*this);
}

void Risk::SetTolerableRisk(int value)
{
    // Values outside 0..100 are ignored and keep the old level; this change is reported to no one.
    if (value >= 0 && value <= 100)
        tolerableRisk_ = std::int16_t(value);
}

bool Risk::SetDueDate(const QString& newDueDate)
{
    // Empty clears the date. Text already in the stored form is kept as it is; anything else is
    // parsed and stored in that form, or rejected with false, leaving the old date.
    if (newDueDate.isEmpty()) {
        RestoreDueDateText(QString());
        return true;
    }
    // Dates already in the stored form (as every file holds them) need no rewriting.
    if (IsFormattedDate(newDueDate)) {
        WriteTexts().dueDateText = newDueDate;
        return true;
    }
    QDate date;
    if (!ParseDate(newDueDate, date))
        return false;
    WriteTexts().dueDateText = FormatDate(date);
    return true;
}

const Risk::Texts& Risk::NoTexts()
{
    static const Texts none;
    return none;
}

// ---------------------------------------------------------------- structure

void Risk::AttachIndex(RiskIndex* index)
{
    // One walk points every risk of the branch at `index`, or at none, and counts them.
    qsizetype count = 0;
    WalkPreOrder(*this, [index, &count](Risk& risk, int) {
        risk.details_->index = index;
        ++count;
    });
    if (!index)
        return;
    // A branch small beside the tree (a paste, its undo) enters a current table risk by risk. A
    // larger one (a file opened into a fresh profile) leaves the table to be built in one pass
    // when a key is next looked up, if ever: entering 100,000 risks one by one, growing the table
    // as it goes, cost a third of File > Open.
    if (index->IsCurrent()) {
        // Example: a branch of 10 risks against a current table of 1,000 enters 10 keys, while
        // 100,000 risks against an index of 1 mark the table stale.
        if (count > index->Count())
            index->Invalidate();
        else
            WalkPreOrder(*this, [index](Risk& risk, int) { index->Added(risk); });
    }
    // The count is kept either way, because Find reserves that many entries when it rebuilds.
    index->AddedCount(count);
}

void Risk::DetachIndex()
{
    RiskIndex* index = details_->index;
    if (!index)
        return;
    qsizetype count = 0;
    // Each risk leaves the table, loses its index pointer and is reported to the observer, in
    // pre-order.
    WalkPreOrder(*this, [&count, index](Risk& risk, int) {
        risk.details_->index = nullptr;
        ++count;
        index->Removed(risk);
        if (index->RiskDetached)
            index->RiskDetached(risk);
    });
    index->RemovedCount(count);
}

Risk& Risk::AddSubrisk(std::unique_ptr<Risk> risk)
{
    return InsertSubrisk(SubriskCount(), std::move(risk));
}

Risk& Risk::InsertSubrisk(int position, std::unique_ptr<Risk> risk)
{
    Risk& added = *risk;
    // A branch from another index, or from none, is moved onto this tree's index first, so a tree
    // never mixes indexes.
    if (added.details_->index != details_->index) {
        added.DetachIndex();
        if (details_->index)
            added.AttachIndex(details_->index);
    }
    added.parent_ = this;
    // Example: -1 inserts first, and a position past the end appends.
    position = std::clamp(position, 0, SubriskCount());
    subrisks_.insert(subrisks_.begin() + position, std::move(risk));
    if (details_->index)
        details_->index->NotifyValueChanged(*this);
    return added;
}

std::unique_ptr<Risk> Risk::TakeSubrisk(int position)
{
    // Requires 0 <= position < SubriskCount().
    std::unique_ptr<Risk> risk = std::move(subrisks_[size_t(position)]);
    subrisks_.erase(subrisks_.begin() + position);
    risk->DetachIndex();
    risk->parent_ = nullptr;
    if (details_->index)
        details_->index->NotifyValueChanged(*this);
    return risk;
}

SubriskList Risk::TakeAllSubrisks()
{
    SubriskList taken = std::move(subrisks_);
    subrisks_.clear();
    // Each taken risk is detached on its own, but the parent is reported once.
    for (auto& risk : taken) {
        risk->DetachIndex();
        risk->parent_ = nullptr;
    }
    if (details_->index)
        details_->index->NotifyValueChanged(*this);
    return taken;
}

bool Risk::RemoveSubrisk(const QString& key, ActivityLog* log)
{
    const int position = PositionOfSubrisk(key);
    if (position < 0)
        return false;
    std::unique_ptr<Risk> removed = TakeSubrisk(position);
    if (log) {
        // Post-order logs the deepest risks first: deleting A with child B logs B, then A.
        ForEachPostOrder(*removed, [log](const Risk& risk) {
            log->LogActivity(QStringLiteral("Deleted risk '") + risk.Name() + u'\'');
        });
    }
    return true;
}

int Risk::PositionOfSubrisk(const QString& key) const
{
    // Both paths give -1 when no subrisk has the key. The linear path compares keys directly and
    // never forces an index rebuild.
    if (details_->index && details_->index->IsCurrent()) {
        // The index finds the risk at once; only its place among the siblings is searched.
        const Risk* risk = details_->index->Find(key);
        if (!risk || risk->parent_ != this)
            return -1;
        for (size_t i = 0; i < subrisks_.size(); ++i) {
            if (subrisks_[i].get() == risk)
                return int(i);
        }
        return -1;
    }
    for (size_t i = 0; i < subrisks_.size(); ++i) {
        if (subrisks_[i]->Key() == key)
            return int(i);
    }
    return -1;
}

void Risk::MoveSubrisk(int from, int to)
{
    if (from == to)
        return;
    // Both positions must be valid, and `to` is the place after removal: in [A, B, C], moving 0 to
    // 2 gives [B, C, A].
    std::unique_ptr<Risk> risk = std::move(subrisks_[size_t(from)]);
    subrisks_.erase(subrisks_.begin() + from);
    subrisks_.insert(subrisks_.begin() + to, std::move(risk));
    // The weighted sum is taken in display order.
    if (details_->index)
        details_->index->NotifyValueChanged(*this);
}

Risk* Risk::FindSubrisk(const QString& name) const
{
    for (const auto& risk : subrisks_) {
        if (risk->Name().compare(name, Qt::CaseInsensitive) == 0)
            return risk.get();
    }
    return nullptr;
}

Risk* Risk::GetSubrisk(int index) const
{
    // Counts from 1: GetSubrisk(1) is the first subrisk, and 0 or a position past the end gives
    // nullptr.
    if (index < 1 || index > SubriskCount())
        return nullptr;
    return subrisks_[size_t(index - 1)].get();
}

int Risk::GetIndex(int& parentSubrisks) const
{
    // Returns the 1-based position. A top risk gives -1 and leaves `parentSubrisks` untouched.
    if (!parent_)
        return -1;
    parentSubrisks = parent_->SubriskCount();
    for (int i = 0; i < parentSubrisks; ++i) {
        if (parent_->subrisks_[size_t(i)].get() == this)
            return i + 1;
    }
    return -1;
}

QString Risk::MakeNodeName() const
{
    return Name() + QStringLiteral(", Risk ") + QString::number(qint64(CalculateRisk())) + u'%';
}

int Risk::Level() const
{
    // The top risk is level 1, and its subrisks are level 2.
    int level = 1;
    for (const Risk* risk = parent_; risk; risk = risk->parent_)
        ++level;
    return level;
}

int Risk::SubtreeLevels() const
{
    int levels = 0;
    WalkPreOrder(*this, [&levels](const Risk&, int depth) { levels = std::max(levels, depth + 1); });
    return levels;
}

QString Risk::FullName() const
{
    return Path(QString());
}

QString Risk::Path(const QString& ancestorKey) const
{
    std::vector<const Risk*> chain;
    for (const Risk* risk = this; risk; risk = risk->parent_) {
        chain.push_back(risk);
        if (!ancestorKey.isEmpty() && risk->Key() == ancestorKey)
            break;
    }
    QString path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.isEmpty() || it != chain.rbegin())
            path += QStringLiteral(" \\ ");
        path += (*it)->Name();
    }
    return path;
}

QString Risk::MakeSubrisksList() const
{
    QString list;
    for (const auto& risk : subrisks_) {
        // Every subrisk after the first is preceded by "; ", even one with an empty name, giving
        // for example "A; B; C".
        if (!list.isEmpty() || risk.get() != subrisks_.front().get())
            list += QStringLiteral("; ");
        list += risk->Name();
    }
    return list;
}

double Risk::CountSubriskTree() const
{
    double count = 0;
    ForEachPreOrder(*this, [&count](const Risk&, int) { ++count; });
    return count;
}

std::unique_ptr<Risk> Risk::Clone(KeyCounter& keys) const
{
    auto top = std::make_unique<Risk>(keys.MakeNewKey(), Name());
    CopyBasicPropertiesTo(*top);
    // Pre-order, so keys are handed out in the same order as a recursive copy would.
    std::vector<std::pair<const Risk*, Risk*>> pending; // source, parent of its copy
    // Children are stacked in reverse so they pop in order. For A with children B (which has C)
    // and D, keys go to A, B, C, D in that order.
    for (auto it = subrisks_.rbegin(); it != subrisks_.rend(); ++it)
        pending.emplace_back(it->get(), top.get());
    while (!pending.empty()) {
        auto [source, parent] = pending.back();
        pending.pop_back();
        auto copy = std::make_unique<Risk>(keys.MakeNewKey(), source->Name());
        source->CopyBasicPropertiesTo(*copy);
        Risk& added = parent->AddSubrisk(std::move(copy));
        for (auto it = source->subrisks_.rbegin(); it != source->subrisks_.rend(); ++it)
            pending.emplace_back(it->get(), &added);
    }
    return top;
}

void Risk::CopyBasicPropertiesTo(Risk& target) const
{
    // The setters are used, so a target that is already in an indexed tree reports the change.
    target.SetWeight(weight_);
    target.SetIs100PerCentRisk(is100PerCentRisk_);
    target.SetTolerableRisk(TolerableRisk());
    target.BudgetValue = BudgetValue;
    target.ActualValue = ActualValue;
    if (!details_->texts) {
        // Every text empty, as copying each would leave them; a copy of a bare risk stays bare.
        target.details_->texts.reset();
        return;
    }
    target.Nature() = Nature();
    target.RiskManagementNotes() = RiskManagementNotes();
    target.BudgetText() = BudgetText();
    target.ActualText() = ActualText();
    target.SetDueDate(GetDueDate());
    target.SetManager(1, Manager(1));
    target.SetManager(2, Manager(2));
    target.CopyReferencesFrom(References());
}

void Risk::CopyReferencesFrom(const QList<Reference>& references)
{
    // An empty list copied to a risk with no texts returns early, so no texts are created to hold
    // nothing.
    if (references.isEmpty() && !details_->texts)
        return;
    QList<Reference> copies;
    copies.reserve(references.size());
    for (const Reference& reference : references)
        copies.append(reference.Clone());
    References() = std::move(copies);
}

// ---------------------------------------------------------------- evaluation

namespace {

// Post-order fold over a subtree without recursion: `leaf` gives a leaf's value; a parent's
// value is `combine` of the two running sums that `accumulate` builds from its children in order.
template <typename Leaf, typename Accumulate, typename Combine>
double FoldSubtree(const Risk& top, Leaf leaf, Accumulate accumulate, Combine combine)
{
    // `next` is the next child to descend into, and `a` and `b` are the running sums built from
    // the children already folded.
    struct Frame {
        const Risk* risk;
        size_t next;
        double a;
        double b;
    };
    std::vector<Frame> stack;
    stack.push_back({&top, 0, 0.0, 0.0});
    double value = 0;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const Risk* risk = frame.risk;
        const auto& subrisks = risk->Subrisks();
        if (frame.next < subrisks.size()) {
            if (frame.next == 0)
                PrefetchSubrisks(*risk);
            const Risk* child = subrisks[frame.next++].get();
            if (frame.next < subrisks.size())
                PrefetchSubriskList(*subrisks[frame.next]);
            stack.push_back({child, 0, 0.0, 0.0});
            continue;
        }
        value = risk->HasSubrisks() ? combine(frame.a, frame.b) : leaf(*risk);
        stack.pop_back();
        if (!stack.empty())
            accumulate(stack.back().a, stack.back().b, *risk, value);
    }
    return value;
}

double LeafRiskValue(const Risk& risk)
{
    return risk.Is100PerCentRisk() ? 100.0 : 0.0;
}

} // namespace

double CombineRiskValue(double weightedSum, double weightSum)
{
    // Example: weights 3 and 1 with values 100 and 0 give floor(300 / 4) = 75. A weight sum of
    // zero gives 0, and the clamp keeps the result within 0..100 whatever the weights' signs.
    const double value = weightSum != 0 ? std::floor(weightedSum / weightSum) : 0.0;
    return std::clamp(value, 0.0, 100.0);
}

double Risk::CalculateRisk() const
{
    return FoldSubtree(
        *this, LeafRiskValue,
        [](double& weighted, double& weights, const Risk& child, double value) {
            weighted += value * child.Weight();
            weights += child.Weight();
        },
        [](double weighted, double weights) { return CombineRiskValue(weighted, weights); });
}

double Risk::CalculateContributoryRisk() const
{
    if (!parent_)
        return 0;
    // The risk's share of its parent's weighted sum, in whole percent. With values 100 and 50 and
    // weights 1 and 2, the sum is 200 and the first risk gives floor(100 * 1 / 200 * 100) = 50.
    // Each sibling folds its own subtree.
    const double value = CalculateRisk();
    double sum = 0;
    for (const auto& sibling : parent_->subrisks_)
        sum += (sibling.get() == this ? value : sibling->CalculateRisk()) * sibling->Weight();
    if (sum == 0)
        return 0;
    return std::floor(value * weight_ / sum * 100);
}

int Risk::WeightPercentage() const
{
    // A zero weight gives 0 before the siblings are summed, and a top risk with any other weight
    // gives 100.
    if (weight_ == 0)
        return 0;
    if (!parent_)
        return 100;
    double weights = 0;
    for (const auto& sibling : parent_->subrisks_)
        weights += sibling->Weight();
    return WeightShare(weight_, weights);
}

double Risk::CalculateBudget() const
{
    return FoldSubtree(
        *this, [](const Risk& risk) { return risk.BudgetValue; },
        [](double& sum, double&, const Risk&, double value) { sum += value; },
        [](double sum, double) { return sum; });
}

double Risk::CalculateActual() const
{
    return FoldSubtree(
        *this, [](const Risk& risk) { return risk.ActualValue; },
        [](double& sum, double&, const Risk&, double value) { sum += value; },
        [](double sum, double) { return sum; });
}

double Risk::CalculateAmountLeft() const
{
    return CalculateBudget() - CalculateActual();
}

bool IsOverdueFor(const Risk& risk, double riskValue, QDate today)
{
    QDate due;
    // A date that is empty or does not parse is never overdue.
    if (risk.GetDueDate().isEmpty() || !ParseDate(risk.GetDueDate(), due))
        return false;
    // Overdue only once DaysUntil gives a negative count, and only while the value is above the
    // tolerable level: a value of 40 against a tolerable 40 is not overdue.
    if (DaysUntil(due, today) >= 0)
        return false;
    return risk.TolerableRisk() < riskValue;
}

bool Risk::IsOverdue(QDate today) const
{
    // The date text is checked before the subtree value is computed, so a risk with no due date
    // costs no fold.
    if (GetDueDate().isEmpty())
        return false;
    return IsOverdueFor(*this, CalculateRisk(), today);
}

bool Risk::DueOnOrBefore(const QString& comparisonDate) const
{
    QDate due;
    QDate comparison;
    // Both dates must parse, or the answer is false; a due date equal to the comparison date
    // counts.
    if (GetDueDate().isEmpty() || !ParseDate(GetDueDate(), due) || !ParseDate(comparisonDate, comparison))
        return false;
    return due <= comparison;
}

// ---------------------------------------------------------------- walks

void ForEachPostOrder(const Risk& top, const std::function<void(const Risk&)>& visit)
{
    std::vector<std::pair<const Risk*, size_t>> stack{{&top, 0}};
    while (!stack.empty()) {
        // `next` counts the children already pushed. A risk is visited only after its whole
        // subtree, so a parent follows all of its descendants.
        auto& [risk, next] = stack.back();
        if (next < risk->Subrisks().size()) {
            const Risk* child = risk->Subrisks()[next++].get();
            stack.emplace_back(child, 0);
            continue;
        }
        // The pointer is copied before pop_back, because the structured binding refers into the
        // stack's last element.
        const Risk* done = risk;
        stack.pop_back();
        visit(*done);
    }
}

Risk* FindRiskByKey(const QString& key, const Risk& start)
{
    Risk* found = nullptr;
    // A pre-order search from `start` that does not use the index. Children are pushed in reverse
    // so the first child is checked first; the first risk with the key wins, and nullptr means
    // none has it.
    std::vector<const Risk*> pending{&start};
    while (!pending.empty() && !found) {
        const Risk* risk = pending.back();
        pending.pop_back();
        if (risk->Key() == key) {
            found = const_cast<Risk*>(risk);
            break;
        }
        const auto& children = risk->Subrisks();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(it->get());
    }
    return found;
}

} // namespace qrv
