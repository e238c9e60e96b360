#pragma once
// Room in the calling thread's own allocator heap, made in one go.
//
// The C library gives each thread that allocates a heap of its own and grows
// it a page at a time: every step is a system call that changes the memory
// map, and once other threads of the process run on other cores each such
// change makes those cores flush their address caches. The thread that opens
// the window makes the GL driver's context and compiles its first programs,
// which takes about 14 MB in small pieces: some 2000 steps, most of them while
// the software rasteriser's threads are up (8-10 ms of a start here).
//
// Reserve grows the thread's heap by `bytes` in a few large steps (while it
// is the only thread touching it) and gives the memory back at once: the
// pages are returned to the system, the heap keeps its size, and the
// allocations that follow fill it without changing the memory map. Nothing
// stays resident. Where the allocator works otherwise, this is a few
// allocations made and freed.

#include <cstddef>

namespace Engine {

class ThreadHeap {
public:
    static void Reserve(size_t bytes);
    // Each piece stays below the size the allocator hands to its own map
    // instead of the heap (128 KB unless raised).
    static constexpr size_t PieceBytes = 120 * 1024;
};

} // namespace Engine
