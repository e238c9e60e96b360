#include "engine/core/HeapPages.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Engine {
namespace {

enum class State { Unknown, On, Off };
State gState = State::Unknown;
uintptr_t gFirstEnd = 0;   // where the heap ended at the first call
uintptr_t gStart = 0;      // the heap's first byte, once engaged
uintptr_t gAdvisedEnd = 0; // advised up to here, once engaged

uintptr_t HeapEnd() {
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    return reinterpret_cast<uintptr_t>(sbrk(0)) & ~(page - 1);
}

// The start of the "[heap]" mapping, or 0 when there is none.
uintptr_t HeapStart() {
    FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps) return 0;
    char line[512];
    uintptr_t start = 0;
    while (std::fgets(line, sizeof line, maps)) {
        if (!std::strstr(line, "[heap]")) continue;
        start = static_cast<uintptr_t>(std::strtoull(line, nullptr, 16));
        break;
    }
    std::fclose(maps);
    return start;
}

bool Offered() {
#ifdef MADV_HUGEPAGE
    if (const char* off = std::getenv("KORVANE_SMALL_PAGES"); off && *off && std::strcmp(off, "0") != 0) return false;
    FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "re");
    if (!f) return false;
    char mode[128] = {};
    const bool read = std::fgets(mode, sizeof mode, f) != nullptr;
    std::fclose(f);
    // "always [madvise] never": on request, or always anyway; not "[never]".
    return read && std::strstr(mode, "[never]") == nullptr;
#else
    return false;
#endif
}

bool Advise(uintptr_t from, uintptr_t to) {
#ifdef MADV_HUGEPAGE
    return madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0;
#else
    return false;
#endif
}

} // namespace

bool HeapPages::enabled() {
    if (gState == State::Unknown) gState = Offered() ? State::On : State::Off;
    return gState == State::On;
}

void HeapPages::Keep() {
    if (gState == State::Off) return;
    const uintptr_t end = HeapEnd();
    if (end == gAdvisedEnd) return;
    if (gFirstEnd == 0) {
        gFirstEnd = end;
        return;
    }
    if (gStart == 0) {
        // Not engaged yet; a small heap never asks the system anything.
        if (end < gFirstEnd + EngageBytes || !enabled()) return;
        gStart = HeapStart();
        if (gStart == 0 || gStart >= end || !Advise(gStart, end)) {
            gState = State::Off;
            return;
        }
        // Grown in large steps from now on, so that each step holds whole
        // aligned large pages. (This also fixes the size above which blocks
        // get mappings of their own at what it is now.)
        mallopt(M_TOP_PAD, static_cast<int>(GrowthStepBytes));
        gAdvisedEnd = end;
        return;
    }
    if (end < gAdvisedEnd) {
        // Trimmed: what grows again is advised afresh.
        gAdvisedEnd = end < gStart ? gStart : end;
        return;
    }
    // A mapping the heap grew by; it touched its first page already, so it
    // stays a mapping of its own and is advised whole.
    if (!Advise(gAdvisedEnd, end)) {
        gState = State::Off;
        return;
    }
    gAdvisedEnd = end;
}

size_t HeapPages::advisedBytes() { return gState == State::On && gStart ? gAdvisedEnd - gStart : 0; }

} // namespace Engine
