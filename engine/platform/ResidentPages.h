#pragma once
// Gives back the resident pages of the loaded program and libraries' code
// and read-only data, so they stop counting to the process's resident
// memory. Nothing is lost: the pages stay in the system's file cache and the
// next use maps them again at the cost of a minor fault.
//
// The software GL driver is the reason: loading it, making its context and
// compiling a program touch tens of megabytes of its compiler's code, most
// of which the next frames do not run. The window program keeps a thread
// that drops them (StartTrimming): it looks at the resident file pages
// every 20 ms and drops them when they have grown by 8 MB since the last
// drop (a program being compiled; 32 MB while the first frame is made),
// and once a second in any case, so the compiler's code counts only for
// what it ran in the last moment. The kernel does the same
// to a running program's pages when memory runs short; a thread running
// that code meanwhile only maps the page again.
//
// Only pages that are still the file's own are dropped: the segments that
// cannot be written, less the part the loader relocates and then seals
// (those pages are private copies; dropping one would undo its
// relocations), no library that patches its own code at load, and nothing
// while a debugger is attached (its breakpoints are private copies too).
// The walk holds the loader's lock, so no library comes or goes meanwhile.

#include <cstddef>

namespace Engine {

class ResidentPages {
public:
    // Kilobytes of address space given back (0 where switched off, see
    // Enabled). Cheap: no file is read and nothing is copied.
    // `only`: just the library whose file name holds it.
    static size_t DropCodePages(const char* only = nullptr);
    // Starts the dropping thread (once per process), or changes how much
    // the resident file pages must grow before it drops them. It stops when
    // the process exits. A thread started with `dropAtOnce` false leaves
    // what is resident now until it grows, or for a second: a window's
    // start does not wait for a drop of the code it is about to run again.
    static void StartTrimming(size_t growthKiB = RunningGrowthKiB, bool dropAtOnce = true);
    // While a game runs, and while its first frame is made: that frame
    // compiles the screen's programs, which a drop in its midst only makes
    // map again, unless it is a first start with nothing compiled yet.
    static constexpr size_t RunningGrowthKiB = 8 * 1024;
    static constexpr size_t StartGrowthKiB = 32 * 1024;
    // Off when the environment sets KORVANE_KEEP_PAGES=1, to measure the
    // game without it.
    static bool Enabled();
};

} // namespace Engine
