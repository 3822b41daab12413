#pragma once

#include <cstddef>

namespace qrv {

// Storage of the lists of subrisks. A walk over a tree reads every branch's list; from the
// general heap each list would sit among the texts read with it, one memory page per list in a
// large tree. These lists come from a heap of their own, side by side.
void* AllocateSubriskList(std::size_t bytes);
void FreeSubriskList(void* list, std::size_t bytes) noexcept;

template <class T>
struct SubriskListAllocator {
    using value_type = T;
    SubriskListAllocator() = default;
    template <class U>
    SubriskListAllocator(const SubriskListAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t count) { return static_cast<T*>(AllocateSubriskList(count * sizeof(T))); }
    void deallocate(T* list, std::size_t count) noexcept { FreeSubriskList(list, count * sizeof(T)); }
    friend bool operator==(const SubriskListAllocator&, const SubriskListAllocator&) { return true; }
};

} // namespace qrv
