#include "imaging/large_block.h"

#include <sys/mman.h>

#include <new>

namespace korva::imaging {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::align_val_t kHugePageAlignment{kHugePage};

// Whole huge pages, so a block shares none with other memory.
std::size_t Rounded(std::size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}
}  // namespace

void* AllocateLarge(std::size_t bytes) noexcept {
    // The replaceable forms that throw, which whatever counts or checks the
    // program's allocations replaces along with the matching deletes.
    try {
        if (bytes < kLargeBlockFrom) return ::operator new(bytes);
        if (bytes > static_cast<std::size_t>(-1) - kHugePage) return nullptr;
        const std::size_t rounded = Rounded(bytes);
        void* block = ::operator new(rounded, kHugePageAlignment);
        // Advice the kernel does not take (no huge pages configured) changes nothing.
        (void)::madvise(block, rounded, MADV_HUGEPAGE);
        return block;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void FreeLarge(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (bytes < kLargeBlockFrom)
        ::operator delete(block);
    else
        ::operator delete(block, kHugePageAlignment);
}

}  // namespace korva::imaging
