#include "Risk.h"

#include "KeyCounter.h"
#include "RiskEvaluation.h"
#include "app/ActivityLog.h"
#include "util/Dates.h"
#include "util/Files.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QRV_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define QRV_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define QRV_POISON(address, size) ((void)(address), (void)(size))
#define QRV_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace qrv {

namespace {

// The heap of risk objects. Every walk over a tree (evaluation, saving, reports) visits the risks
// in display order; from the general heap, a risk would sit among its texts, and a tree built in
// another order (or grown by edits) would lie scattered, so a large tree cost a wait for memory
// at nearly every risk. Here risks sit side by side in blocks, and a new risk takes the free slot
// at the lowest place in the earliest block that has one: the risks of a file read lie in file
// order, even after an earlier tree was freed.
class RiskHeap {
public:
    void* Allocate()
    {
        const std::lock_guard lock(mutex_);
        while (hint_ < blocks_.size() && blocks_[hint_]->used == kSlots)
            ++hint_;
        if (hint_ == blocks_.size())
            AddBlock();
        Block& block = *blocks_[hint_];
        for (int word = 0;; ++word) {
            if (block.taken[word] != ~std::uint64_t(0)) {
                const int bit = std::countr_one(block.taken[word]);
                block.taken[word] |= std::uint64_t(1) << bit;
                ++block.used;
                char* slot = block.room + size_t(word * 64 + bit) * kSlotSize;
                QRV_UNPOISON(slot, kSlotSize);
                return slot;
            }
        }
    }

    void Free(void* pointer)
    {
        Block& block = *reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(pointer) & ~(kBlockSize - 1));
        const auto slot = size_t(static_cast<char*>(pointer) - block.room) / kSlotSize;
        QRV_POISON(pointer, kSlotSize);
        const std::lock_guard lock(mutex_);
        block.taken[slot / 64] &= ~(std::uint64_t(1) << (slot % 64));
        --block.used;
        hint_ = std::min(hint_, block.number);
    }

private:
    static constexpr std::uintptr_t kBlockSize = 64 * 1024;
    // Each risk starts a cache line, so the fields every walk reads come in one fetch.
    static_assert(sizeof(Risk) <= 64, "the fields every walk reads fill one cache line");
    static constexpr size_t kSlotSize = (sizeof(Risk) + 63) & ~size_t(63);
    static constexpr int kWords = int((kBlockSize / kSlotSize + 63) / 64); // of the bitmap of taken slots
    struct Header {
        size_t number; // place in blocks_
        int used;
        std::uint64_t taken[kWords];
    };
    static constexpr int kSlots = std::min<int>(kWords * 64, int((kBlockSize - sizeof(Header) - 64) / kSlotSize));
    struct Block : Header {
        alignas(64) char room[1];
    };
    static_assert(kSlots > 64);

    void AddBlock()
    {
        if (regionUsed_ == kBlocksPerRegion) {
            region_ = NewRegion();
            regionUsed_ = 0;
        }
        auto* block = reinterpret_cast<Block*>(region_ + size_t(regionUsed_++) * kBlockSize);
        block->number = blocks_.size();
        block->used = 0;
        for (int word = 0; word < kWords; ++word) {
            // Slots past the last are marked taken for good.
            const int first = word * 64;
            const int usable = std::clamp(kSlots - first, 0, 64);
            block->taken[word] = usable == 64 ? 0 : ~std::uint64_t(0) << usable;
        }
        QRV_POISON(block->room, size_t(kSlots) * kSlotSize);
        blocks_.push_back(block);
    }

    // Blocks are cut from regions of a large page each (where the system has them): a large tree
    // then takes a few page faults and few places in the address cache.
    static constexpr size_t kRegionSize = kLargePageSize;
    static constexpr int kBlocksPerRegion = int(kRegionSize / kBlockSize);

    static char* NewRegion()
    {
        if (char* region = MapLargePages(kRegionSize))
            return region;
        void* memory = std::aligned_alloc(kRegionSize, kRegionSize);
        if (!memory)
            throw std::bad_alloc();
        return static_cast<char*>(memory);
    }

    std::mutex mutex_;
    char* region_ = nullptr;
    int regionUsed_ = kBlocksPerRegion;
    std::vector<Block*> blocks_; // in the order they were made; never given back
    size_t hint_ = 0;            // no block before it has a free slot
};

RiskHeap& TheRiskHeap()
{
    // Never destroyed: a risk may be freed during the program's exit.
    static RiskHeap* heap = new RiskHeap;
    return *heap;
}

// The heap of subrisk lists: blocks of 8, 16, 32 ... 4,096 bytes (a list grows by doubling),
// cut one after another from chunks that hold nothing else; a freed block waits for the next
// list of its size. Longer lists are rare and come from the general heap.
class ListHeap {
public:
    void* Allocate(size_t bytes)
    {
        const int size = SizeClass(bytes);
        if (size < 0)
            return ::operator new(bytes);
        const size_t blockSize = kSmallest << size;
        const std::lock_guard lock(mutex_);
        std::vector<void*>& free = free_[size];
        if (!free.empty()) {
            void* block = free.back();
            free.pop_back();
            QRV_UNPOISON(block, blockSize);
            return block;
        }
        if (size_t(end_ - next_) < blockSize) {
            // The heap stays as it was when no chunk is to be had: a caller that survives the
            // exception gets its next list from the old chunk or a new one, never from nowhere.
            char* chunk = static_cast<char*>(std::aligned_alloc(kChunkSize, kChunkSize));
            if (!chunk)
                throw std::bad_alloc();
            QRV_POISON(chunk, kChunkSize); // a list written past its end is caught
            next_ = chunk;
            end_ = chunk + kChunkSize;
        }
        void* block = next_;
        next_ += blockSize;
        QRV_UNPOISON(block, blockSize);
        return block;
    }

    void Free(void* block, size_t bytes) noexcept
    {
        const int size = SizeClass(bytes);
        if (size < 0) {
            ::operator delete(block);
            return;
        }
        QRV_POISON(block, kSmallest << size);
        const std::lock_guard lock(mutex_);
        try {
            free_[size].push_back(block);
        } catch (const std::bad_alloc&) {
            // The block is merely not reused.
        }
    }

private:
    static constexpr size_t kSmallest = 8;
    static constexpr int kSizes = 10; // up to 4,096 bytes
    static constexpr size_t kChunkSize = 1 << 20;

    static int SizeClass(size_t bytes)
    {
        const int size = std::bit_width(std::max<size_t>(bytes, kSmallest) - 1) - 3;
        return size < kSizes ? size : -1;
    }

    std::mutex mutex_;
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::vector<void*> free_[kSizes]; // chunks are never given back
};

ListHeap& TheListHeap()
{
    // Never destroyed, as the risk heap.
    static ListHeap* heap = new ListHeap;
    return *heap;
}

} // namespace

void* AllocateSubriskList(std::size_t bytes)
{
    return TheListHeap().Allocate(bytes);
}

void FreeSubriskList(void* list, std::size_t bytes) noexcept
{
    TheListHeap().Free(list, bytes);
}

void* Risk::operator new(std::size_t size)
{
    if (size != sizeof(Risk))
        return ::operator new(size);
    return TheRiskHeap().Allocate();
}

void Risk::operator delete(void* risk, std::size_t size) noexcept
{
    if (!risk)
        return;
    if (size != sizeof(Risk)) {
        ::operator delete(risk);
        return;
    }
    TheRiskHeap().Free(risk);
}

Risk::~Risk()
{
    // Tear the subtree down level by level: the default chain of unique_ptr destructors would
    // recurse once per level of nesting.
    SubriskList pending = std::move(subrisks_);
    while (!pending.empty()) {
        std::unique_ptr<Risk> risk = std::move(pending.back());
        pending.pop_back();
        for (auto& child : risk->subrisks_)
            pending.push_back(std::move(child));
        risk->subrisks_.clear();
    }
}

void Risk::SetKey(const QString& key)
{
    if (details_->index)
        details_->index->Invalidate();
    details_->key = key;
}

Risk* RiskIndex::Find(const QString& key) const
{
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

void Risk::SetWeight(std::int16_t weight)
{
    if (weight == weight_)
        return;
    weight_ = weight;
    if (details_->index && parent_)
        details_->index->NotifyValueChanged(*parent_);
}

void Risk::SetIs100PerCentRisk(bool present)
{
    if (present == is100PerCentRisk_)
        return;
    is100PerCentRisk_ = present;
    if (details_->index)
        details_->index->NotifyValueChanged(*this);
}

void Risk::SetTolerableRisk(int value)
{
    if (value >= 0 && value <= 100)
        tolerableRisk_ = std::int16_t(value);
}

bool Risk::SetDueDate(const QString& newDueDate)
{
    if (newDueDate.isEmpty()) {
        details_->dueDateText.clear();
        return true;
    }
    // Dates already in the stored form (as every file holds them) need no rewriting.
    if (IsFormattedDate(newDueDate)) {
        details_->dueDateText = newDueDate;
        return true;
    }
    QDate date;
    if (!ParseDate(newDueDate, date))
        return false;
    details_->dueDateText = FormatDate(date);
    return true;
}

// ---------------------------------------------------------------- structure

void Risk::AttachIndex(RiskIndex* index)
{
    qsizetype count = 0;
    WalkPreOrder(*this, [index, &count](Risk& risk, int) {
        risk.details_->index = index;
        ++count;
    });
    if (index)
        index->Added(count);
}

void Risk::DetachIndex()
{
    RiskIndex* index = details_->index;
    if (!index)
        return;
    qsizetype count = 0;
    WalkPreOrder(*this, [&count, index](Risk& risk, int) {
        risk.details_->index = nullptr;
        ++count;
        if (index->RiskDetached)
            index->RiskDetached(risk);
    });
    index->Removed(count);
}

Risk& Risk::AddSubrisk(std::unique_ptr<Risk> risk)
{
    return InsertSubrisk(SubriskCount(), std::move(risk));
}

Risk& Risk::InsertSubrisk(int position, std::unique_ptr<Risk> risk)
{
    Risk& added = *risk;
    if (added.details_->index != details_->index) {
        added.DetachIndex();
        if (details_->index)
            added.AttachIndex(details_->index);
    }
    added.parent_ = this;
    position = std::clamp(position, 0, SubriskCount());
    subrisks_.insert(subrisks_.begin() + position, std::move(risk));
    if (details_->index)
        details_->index->NotifyValueChanged(*this);
    return added;
}

std::unique_ptr<Risk> Risk::TakeSubrisk(int position)
{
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
        ForEachPostOrder(*removed, [log](const Risk& risk) {
            log->LogActivity(QStringLiteral("Deleted risk '") + risk.Name() + u'\'');
        });
    }
    return true;
}

int Risk::PositionOfSubrisk(const QString& key) const
{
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
    if (index < 1 || index > SubriskCount())
        return nullptr;
    return subrisks_[size_t(index - 1)].get();
}

int Risk::GetIndex(int& parentSubrisks) const
{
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
    target.Nature() = Nature();
    target.SetWeight(weight_);
    target.SetIs100PerCentRisk(is100PerCentRisk_);
    target.SetTolerableRisk(TolerableRisk());
    target.RiskManagementNotes() = RiskManagementNotes();
    target.BudgetValue = BudgetValue;
    target.BudgetText() = BudgetText();
    target.ActualValue = ActualValue;
    target.ActualText() = ActualText();
    target.SetDueDate(GetDueDate());
    target.SetManager(1, Manager(1));
    target.SetManager(2, Manager(2));
    target.CopyReferencesFrom(References());
}

void Risk::CopyReferencesFrom(const QList<Reference>& references)
{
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
    if (risk.GetDueDate().isEmpty() || !ParseDate(risk.GetDueDate(), due))
        return false;
    if (DaysUntil(due, today) >= 0)
        return false;
    return risk.TolerableRisk() < riskValue;
}

bool Risk::IsOverdue(QDate today) const
{
    if (GetDueDate().isEmpty())
        return false;
    return IsOverdueFor(*this, CalculateRisk(), today);
}

bool Risk::DueOnOrBefore(const QString& comparisonDate) const
{
    QDate due;
    QDate comparison;
    if (GetDueDate().isEmpty() || !ParseDate(GetDueDate(), due) || !ParseDate(comparisonDate, comparison))
        return false;
    return due <= comparison;
}

// ---------------------------------------------------------------- walks

void ForEachPostOrder(const Risk& top, const std::function<void(const Risk&)>& visit)
{
    std::vector<std::pair<const Risk*, size_t>> stack{{&top, 0}};
    while (!stack.empty()) {
        auto& [risk, next] = stack.back();
        if (next < risk->Subrisks().size()) {
            const Risk* child = risk->Subrisks()[next++].get();
            stack.emplace_back(child, 0);
            continue;
        }
        const Risk* done = risk;
        stack.pop_back();
        visit(*done);
    }
}

Risk* FindRiskByKey(const QString& key, const Risk& start)
{
    Risk* found = nullptr;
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
