#pragma once
// Moments of the program's start, for `korvane play --stats` and the loading
// figures of `korvane bench`: where the time to the first drawn frame goes
// (libraries loaded, video started, GL driver, window, context, shaders, the
// first scene), whichever thread reaches each moment.
//
// Times count from the start of the process, estimated once as "now minus
// the processor time used so far": until the first mark the process only
// loads and links its libraries, which is processor work. The estimate
// includes the time of a program that exec'd this one (the processor time of
// a process survives exec).

#include <chrono>
#include <string>
#include <vector>

namespace Engine {

class StartMarks {
public:
    using Clock = std::chrono::steady_clock;

    struct Mark {
        std::string label;
        double milliseconds = 0.0; // since the program started
    };

    // Notes `label` at the current time; a label noted before keeps its
    // first time. Any thread.
    static void Note(const std::string& label);
    // The marks so far, in the order of their times.
    static std::vector<Mark> Marks();
    static Clock::time_point ProgramStart();
    static double MillisecondsSinceStart(Clock::time_point t);
};

} // namespace Engine
