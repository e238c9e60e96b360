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
// drop (a program being compiled), and once a second in any case, so the
// compiler's code counts only for what it ran in the last moment. The kernel does the same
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
    static size_t DropCodePages();
    // Starts the dropping thread (once per process; later calls do
    // nothing). It stops when the process exits.
    static void StartTrimming();
    // Off when the environment sets KORVANE_KEEP_PAGES=1, to measure the
    // game without it.
    static bool Enabled();
};

} // namespace Engine
