#pragma once

#include <cstddef>

// Reading a large collection grows the heap by hundreds of megabytes, and on
// most machines the time goes into the page faults of fresh memory, one per
// 4 KiB page. Asking for transparent huge pages on the heap turns hundreds of
// thousands of faults into a few thousand. Where the C library or the kernel
// has no such thing, these do nothing.
class HeapGrowth
{
public:
    // Once at start-up, before any thread: all threads allocate from the one
    // main heap (a worker's records live on in the window, and the main heap
    // grows in large steps), which grows by at least 64 MiB at a time.
    static void Configure();
    // Before the first worker thread of a command that keeps nothing of
    // what its workers allocate: up to threads of them get a heap of their
    // own, instead of taking turns at the main heap's lock.
    static void AllowThreadHeaps(int threads);
    // Marks the heap's mapped part, including what it has grown by since,
    // for huge pages. A system call; meant for every megabyte or so of a load.
    static void AdviseHugePages();
    // Memory for one large block of its own (freed with std::free), on huge
    // pages where the system has them; null when there is none to be had.
    static void* AllocateLarge(std::size_t bytes);
};
