#pragma once

// Memory for whole pictures. A 24 MP picture takes 72–96 MB, and memory the
// process touches for the first time costs a page fault per 4 KB page; on a
// virtual machine that hands freed memory back to its host, that is more than
// the work done on the picture (about 0.3 s for 96 MB). Blocks of
// kLargeBlockFrom bytes and more are therefore aligned to 2 MB and marked for
// the kernel's transparent huge pages, so a fresh block faults once per 2 MB.
// Where the kernel offers no huge pages the memory is ordinary memory.
//
// LargeAllocator gives standard containers the same memory.

#include <cstddef>
#include <new>

namespace korva::imaging {

inline constexpr std::size_t kLargeBlockFrom = std::size_t{2} << 20;

// `bytes` of memory, or null when there is none to be had. Free it with
// FreeLarge and the same size. The memory comes from operator new (aligned
// for a large block), so whatever counts the program's allocations sees it.
void* AllocateLarge(std::size_t bytes) noexcept;
void FreeLarge(void* block, std::size_t bytes) noexcept;

template <typename T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <typename U>
    LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        void* p = AllocateLarge(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept { FreeLarge(p, n * sizeof(T)); }

    template <typename U>
    bool operator==(const LargeAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace korva::imaging
