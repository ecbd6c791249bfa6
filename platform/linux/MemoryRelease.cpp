#include "platform/MemoryRelease.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace vesmar {

void ReleaseFreeMemory() {
    // glibc keeps freed pages in its arenas; trimming returns every whole free page, not only
    // those at the top of the main heap.
    malloc_trim(0);
}

void TuneHeapForShortRun() {
    constexpr int kKeptBytes = 64 << 20;
    constexpr int kGrowthBytes = 32 << 20;
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    // Large buffers come from the heap instead of a mapping of their own, and stay there when
    // freed; the heap grows by kGrowthBytes at a time.
    mallopt(M_MMAP_THRESHOLD, kKeptBytes);
    mallopt(M_TRIM_THRESHOLD, kKeptBytes);
    mallopt(M_TOP_PAD, kGrowthBytes);

    // Grow the heap now, untouched, and ask for huge pages over the part that is whole huge
    // pages. Where the kernel has none to give (or refuses), the pages are ordinary ones.
    auto* const before = static_cast<char*>(sbrk(0));
    void* const growth = std::malloc(kGrowthBytes / 2);
    if (growth == nullptr) return;
    // Written once, so that the compiler keeps the allocation and its growth of the heap.
    *static_cast<volatile char*>(growth) = 0;
    auto* const after = static_cast<char*>(sbrk(0));
    std::free(growth);
    if (before == reinterpret_cast<char*>(-1) || after <= before) return;
    const std::uintptr_t first =
        (reinterpret_cast<std::uintptr_t>(before) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(after);
    if (first < end) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace vesmar
