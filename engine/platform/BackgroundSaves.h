#pragma once
// Saves that wait for the disk somewhere other than the frame loop.
//
// Replacing a file whole means flushing it and its folder to the disk, and on
// a busy disk that flush takes from a few to a few hundred milliseconds. In a
// window that is a dropped frame, often in the middle of a fade. When the
// queue is on, the callers of a save encode their bytes at once (so the file
// holds exactly what the game held at that moment) and hand the writing to
// one worker thread, which writes in the order the saves were made. Each file
// is still replaced in one rename after its bytes reached the disk: a kill at
// any moment leaves the old file or the new one, whole.
//
// Reading a saved file (loading progress, reloading preferences, setting a
// damaged file aside) first waits for the writes already queued, so nothing
// ever reads a file older than the last save. A failed write is reported on
// the main thread at the next frame (or the next wait), through the same
// failure report as a save made in place.
//
// Off by default: a command that saves and exits, and every test, write in
// place. The window turns it on, and waits for the queue before it closes or
// goes to the background.

#include <functional>
#include <string>

namespace Engine {

class BackgroundSaves {
public:
    // Writes one file; returns false and fills `error` (what failed, with the
    // file) and `reason` (the system's reason alone) when it did not.
    using Job = std::function<bool(std::string& error, std::string& reason)>;
    // Runs on the main thread after a job failed.
    using Failed = std::function<void(const std::string& error, const std::string& reason)>;

    static void SetEnabled(bool enabled); // turning it off waits for the queue first
    static bool Enabled();

    // Runs `job` now (queue off, returns its result) or queues it (returns
    // true: the bytes are taken; `failed` hears of it if the write fails).
    static bool Run(Job job, Failed failed);

    // Waits until every queued write has finished, then reports failures.
    // Main thread only.
    static void Wait();
    // Reports the failures of writes that finished since the last call.
    // Main thread only; the frame loop calls it.
    static void ReportFailures();
    // Writes queued or in progress.
    static int Pending();

    // Turns the queue on for its lifetime; at its end the queue is written out
    // and its failures reported.
    class On {
    public:
        On() { SetEnabled(true); }
        ~On() { SetEnabled(false); }
        On(const On&) = delete;
        On& operator=(const On&) = delete;
    };
};

} // namespace Engine
