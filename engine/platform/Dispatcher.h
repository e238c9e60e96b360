#pragma once
// Runs work on the main thread. Any thread may Post an action; the frame loop
// runs the queued actions at the start of the next frame, in the order they
// were posted. This queue's mutex is the only lock in the program: game code
// never takes one, it hands its work over here instead.
//
// Every new world gets the dispatcher as a default subsystem. Actions posted
// while an action runs wait for the next frame; an action that throws is
// logged and the rest still run. When the world that would run them ends,
// actions still waiting are dropped with it.

#include <cstddef>
#include <functional>

#include "engine/core/Runtime.h"

namespace Engine {

class Dispatcher : public Subsystem {
public:
    using Action = std::function<void()>;

    ~Dispatcher() override;

    // Thread-safe.
    static void Post(Action action);
    // Thread-safe: actions waiting to run.
    static size_t PendingCount();

    // Runs what was posted before this call (main thread).
    static void RunPending();

    void BeginFrame() override;
};

} // namespace Engine
