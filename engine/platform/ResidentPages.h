#pragma once
// Gives back the resident pages of the loaded program and libraries' code
// and read-only data, so they stop counting to the process's resident
// memory. Nothing is lost: the pages stay in the system's file cache and the
// next use maps them again at the cost of a minor fault.
//
// The software GL driver is the reason: loading it, making its context and
// compiling the first programs touch tens of megabytes of its compiler's
// code that a running game does not run again, and every new state drawn
// later compiles one more program. The window program drops them once the
// window is up, again once its first programs are made, and then as frames
// are drawn (FrameDrawn): after every frame of the first second, when most
// programs are compiled, then once a second, so the compiler's code counts
// only for the programs of the last second.
//
// Only pages that are still the file's own are dropped: the segments that
// cannot be written, less the part the loader relocates and then seals
// (those pages are private copies; dropping one would undo its
// relocations), and no library that patches its own code at load. The walk
// holds the loader's lock, so no library comes or goes meanwhile.

#include <cstddef>

namespace Engine {

class ResidentPages {
public:
    // Kilobytes of address space given back (0 where switched off, see
    // Enabled). Cheap: no file is read and nothing is copied.
    static size_t DropCodePages();
    // Called once per drawn frame: drops on the schedule above.
    static void FrameDrawn();
    // Off when the environment sets KORVANE_KEEP_PAGES=1, to measure the
    // game without it.
    static bool Enabled();
};

} // namespace Engine
