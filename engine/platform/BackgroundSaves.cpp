#include "engine/platform/BackgroundSaves.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Runtime.h"

namespace Engine {
namespace {

struct Failure {
    BackgroundSaves::Failed failed;
    std::string error;
    std::string reason;
};

// One writer thread, started with the first queued save and kept until exit.
class Writer {
public:
    ~Writer() {
        {
            const std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_all();
        // The queue is written out before the program ends; failures can no
        // longer be shown to anyone, the old files stay whole.
        if (_thread.joinable()) _thread.join();
    }

    void Queue(BackgroundSaves::Job job, BackgroundSaves::Failed failed) {
        {
            const std::lock_guard lock(_mutex);
            _jobs.push_back({std::move(job), std::move(failed)});
            if (!_thread.joinable()) _thread = std::thread([this] { Loop(); });
        }
        _wake.notify_all();
    }

    void Wait() {
        std::unique_lock lock(_mutex);
        _idle.wait(lock, [this] { return _jobs.empty() && !_busy; });
    }

    std::vector<Failure> TakeFailures() {
        const std::lock_guard lock(_mutex);
        return std::exchange(_failures, {});
    }

    int Pending() {
        const std::lock_guard lock(_mutex);
        return static_cast<int>(_jobs.size()) + (_busy ? 1 : 0);
    }

    bool enabled = false;

private:
    struct Entry {
        BackgroundSaves::Job job;
        BackgroundSaves::Failed failed;
    };

    void Loop() {
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            if (_jobs.empty()) return; // stopping, and nothing left to write
            Entry entry = std::move(_jobs.front());
            _jobs.pop_front();
            _busy = true;
            lock.unlock();
            std::string error, reason;
            bool ok = false;
            try {
                ok = entry.job(error, reason);
            } catch (const std::exception& e) {
                error = e.what();
            }
            lock.lock();
            _busy = false;
            if (!ok) _failures.push_back({std::move(entry.failed), std::move(error), std::move(reason)});
            if (_jobs.empty()) _idle.notify_all();
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake, _idle;
    std::deque<Entry> _jobs;
    std::vector<Failure> _failures;
    bool _busy = false;
    bool _stopping = false;
    std::thread _thread;
};

Writer& TheWriter() {
    static Writer writer;
    return writer;
}

// Failures are reported in the frame after the write, and the queue is
// written out before the app goes to the background, where a phone may end it.
class FailureReporter final : public Subsystem {
public:
    void BeginFrame() override { BackgroundSaves::ReportFailures(); }
    void ApplicationPause(bool paused) override {
        if (paused) BackgroundSaves::Wait();
    }
};

} // namespace

void BackgroundSaves::SetEnabled(bool enabled) {
    if (!enabled) Wait();
    TheWriter().enabled = enabled;
}

bool BackgroundSaves::Enabled() { return TheWriter().enabled; }

bool BackgroundSaves::Run(Job job, Failed failed) {
    Writer& writer = TheWriter();
    if (writer.enabled) {
        writer.Queue(std::move(job), std::move(failed));
        return true;
    }
    std::string error, reason;
    if (job(error, reason)) return true;
    if (failed) failed(error, reason);
    return false;
}

void BackgroundSaves::Wait() {
    TheWriter().Wait();
    ReportFailures();
}

void BackgroundSaves::ReportFailures() {
    for (Failure& f : TheWriter().TakeFailures())
        if (f.failed) f.failed(f.error, f.reason);
}

int BackgroundSaves::Pending() { return TheWriter().Pending(); }

ENGINE_DEFAULT_SUBSYSTEM([](Runtime& rt) { rt.AddSubsystem(std::make_unique<FailureReporter>()); })

} // namespace Engine
