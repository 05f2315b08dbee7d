#include "storage/HeapGrowth.h"

#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__) && defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define TARVEL_HEAP_ADVICE 1
#endif

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator keeps its own heap.
#undef TARVEL_HEAP_ADVICE
#endif

#ifdef TARVEL_HEAP_ADVICE
namespace {
constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
std::uintptr_t s_heapStart = 0;
} // namespace
#endif

void HeapGrowth::Configure()
{
#ifdef TARVEL_HEAP_ADVICE
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_TOP_PAD, 64 << 20);
    s_heapStart = reinterpret_cast<std::uintptr_t>(sbrk(0));
#endif
}

void HeapGrowth::AllowThreadHeaps(int threads)
{
#ifdef TARVEL_HEAP_ADVICE
    // The C library settles the number of heaps when a thread first asks
    // for one, so this holds only before any other thread has allocated.
    mallopt(M_ARENA_MAX, threads + 1);
#else
    (void)threads;
#endif
}

void HeapGrowth::AdviseHugePages()
{
#ifdef TARVEL_HEAP_ADVICE
    if (!s_heapStart)
        return;
    // Whole huge pages only: a partial one could not be backed by one anyway.
    const std::uintptr_t from = (s_heapStart + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(kHugePage - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

void* HeapGrowth::AllocateLarge(std::size_t bytes)
{
#ifdef TARVEL_HEAP_ADVICE
    constexpr std::size_t kPage = kHugePage;
    if (bytes >= 4 * kPage) {
        const std::size_t rounded = (bytes + kPage - 1) & ~(kPage - 1);
        void* memory = std::aligned_alloc(kPage, rounded);
        if (memory)
            madvise(memory, rounded, MADV_HUGEPAGE);
        return memory;
    }
#endif
    return std::malloc(bytes);
}
