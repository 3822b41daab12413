// The memory of risks and of their subrisk lists: two heaps that keep what a walk over a tree
// reads side by side.
#include "Risk.h"

#include "util/Files.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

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

} // namespace qrv
