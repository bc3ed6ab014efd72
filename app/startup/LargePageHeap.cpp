#include "startup/LargePageHeap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tervale::app {

void UseLargePagesForHeap()
{
#if defined(__linux__) && defined(__GLIBC__)
    constexpr std::uintptr_t LargePage = std::uintptr_t{2} << 20;
    // The heap grows 64 MB at a time, so the region marked below is what
    // start-up allocates from; freed memory stays for reuse rather than going
    // back to the system and being faulted in again.
    constexpr int Step = 64 << 20;
    // Buffers of up to 32 MB (pictures, the window's backing store) come from
    // the heap rather than from mappings of their own, which small pages back.
    constexpr int OwnMappingFrom = 32 << 20;
    if (mallopt(M_TOP_PAD, Step) == 0 || mallopt(M_TRIM_THRESHOLD, 2 * Step) == 0 ||
        mallopt(M_MMAP_THRESHOLD, OwnMappingFrom) == 0) {
        return;
    }
    // Every thread allocates from this heap, rather than one of its own in
    // small pages: the editor's other threads (the font set-up at start, the
    // 3D view's bands) allocate little.
    mallopt(M_ARENA_MAX, 1);
    // One allocation larger than what is left at the heap's top makes it grow
    // by a whole step now. Nothing free is that large yet, so it is carved
    // from the top's start, and freeing it gives it back to the top.
    void* volatile grow = std::malloc(LargePage);
    const auto top = reinterpret_cast<std::uintptr_t>(grow);
    std::free(grow);
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // The top seldom starts on a large page's boundary, and small pages would
    // back everything below it. A block that is never touched (and so takes
    // no memory) moves the top there.
    const std::uintptr_t first = (top + LargePage - 1) & ~(LargePage - 1);
    constexpr std::uintptr_t Header = 64; // the allocator's own words ahead of a block
    // Where the heap could not grow in place the allocator maps memory
    // elsewhere, and the break says nothing about it.
    const bool grewInPlace = top < end && end - top <= static_cast<std::uintptr_t>(Step) + 2 * LargePage;
    if (!grewInPlace || end < first + LargePage || first - top < Header) {
        return;
    }
    static void* const skipped = std::malloc(first - top - Header);
    if (skipped == nullptr) {
        return;
    }
    // Advice only: where the system has no large pages this fails and nothing
    // changes.
    madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#endif
}

} // namespace tervale::app
