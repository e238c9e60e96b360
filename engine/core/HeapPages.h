#pragma once
// Asks the system to back the main heap with large (2 MB) pages once it has
// grown large, where the system offers them on request (transparent huge
// pages in "madvise" mode, as on Debian). A frame of a large map visits
// thousands of small objects (cars, their transforms, bodies, animators,
// shadows) spread over the heap; once that is more than the processor's
// address cache reaches with 4 KB pages (about 2000 entries, 8 MB), most
// visits also walk the page tables, twice as deep inside a virtual
// machine. With 2 MB pages a few dozen entries cover the heap. A smaller
// heap keeps its small pages: large ones would only cost memory there.
//
// Keep() is called by the frame loop at the start of every frame; it costs
// one comparison while the heap stays below the mark or where it was (a
// small heap never reads or asks anything of the system). Past
// the mark (EngageBytes of growth since its first call) it advises the whole
// heap, and from then on has the allocator grow the heap in steps of
// GrowthStepBytes, each advised whole at the next frame: a large page needs
// a whole aligned 2 MB stretch inside one advised mapping. Pages touched
// before the advice become large when the kernel's background thread folds
// them. Nothing changes what the program computes, only the pages under it.
//
// KORVANE_SMALL_PAGES=1 switches it off (to weigh one against the other).

#include <cstddef>

namespace Engine {

class HeapPages {
public:
    static constexpr size_t EngageBytes = size_t{8} << 20;
    static constexpr size_t GrowthStepBytes = size_t{16} << 20;

    static void Keep();
    // Bytes of the heap advised so far (0 while below the mark, switched
    // off or not offered).
    static size_t advisedBytes();
    // False when switched off, or where the system has no such pages.
    static bool enabled();
};

} // namespace Engine
