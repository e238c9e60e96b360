/*
 * Runs coroutines as stacks of handles. Start takes over a root frame and runs it to its first
 * wait; each wait leaves a WaitSpec in the shared RoutineState, and a phase of the frame loop
 * resumes the innermost frame once Ready accepts that wait. An awaited routine sits on top of its
 * parent's stack until it ends and hands control back. Ended and stopped routines both go through
 * Finish, which frees the frames, while Compact later drops their entries from the list.
 */
#include "engine/core/Routine.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace Engine {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    // The routine that ends is the one running, so its handle is the last on the stack. With no
    // parent left, control returns to Resume, which sees done and calls Finish; the frame itself
    // stays until then, because Finish reads the error from its promise.
    RoutineState* state = h.promise().state;
    state->stack.pop_back();
    if (!state->stack.empty()) return state->stack.back(); // back to the awaiting routine
    state->done = true;
    return std::noop_coroutine();
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (_handle) _handle.destroy();
        _handle = std::exchange(other._handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (_handle) _handle.destroy();
}

void Routine::await_resume() {
    // A child's exception comes out of the parent's co_await. If the parent doesn't catch it, it
    // lands in the parent's own promise, and so climbs to the root, where Finish logs it.
    if (_handle && _handle.promise().error) std::rethrow_exception(_handle.promise().error);
}

namespace Detail {

void BeginWait(RoutineState& state, WaitSpec wait) {
    wait.frame = Time::frameCount();
    if (Runtime::HasCurrent()) wait.serial = Runtime::Current().scheduler().serial();
    state.wait = std::move(wait);
}

} // namespace Detail

void WaitForSeconds::Begin(RoutineState& state) const {
    WaitSpec wait;
    wait.kind = WaitKind::Seconds;
    // Measured on the scaled clock, so the wait stands still while the time scale is 0.
    wait.until = Time::timeAsDouble() + static_cast<double>(seconds);
    Detail::BeginWait(state, std::move(wait));
}

void WaitForSecondsRealtime::Begin(RoutineState& state) const {
    WaitSpec wait;
    wait.kind = WaitKind::SecondsRealtime;
    wait.until = Time::unscaledTimeAsDouble() + static_cast<double>(seconds);
    Detail::BeginWait(state, std::move(wait));
}

RoutineScheduler::~RoutineScheduler() { StopAll(); }

std::shared_ptr<RoutineState> RoutineScheduler::Start(Routine routine, Behaviour* owner) {
    if (!routine.valid()) return nullptr;
    auto state = std::make_shared<RoutineState>();
    state->root = std::move(routine);
    state->root._handle.promise().state = state.get();
    state->stack.push_back(state->root._handle);
    state->owner = owner;
    // Listed before its first run, which may itself start or stop routines. A routine without
    // waits is already done when Start returns.
    _routines.push_back(state);
    Resume(state);
    return state;
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& state) {
    if (!state || state->done) return;
    state->stopRequested = true;
    // A routine that stops itself (or is stopped by code it called) is torn
    // down once control is back here, never from inside its own frame.
    if (!state->running) Finish(*state);
}

void RoutineScheduler::StopAll() {
    // A copy, because freeing a frame runs the destructors of its locals, and those may change the
    // list.
    auto all = _routines;
    for (auto& s : all) Stop(s);
    Compact();
}

void RoutineScheduler::RunFixedStep() { RunPhase(Phase::Fixed); }
void RoutineScheduler::RunAfterUpdate() { RunPhase(Phase::Update); }
void RoutineScheduler::RunEndOfFrame() { RunPhase(Phase::EndOfFrame); }

size_t RoutineScheduler::activeCount() const {
    return static_cast<size_t>(std::count_if(_routines.begin(), _routines.end(),
                                             [](const auto& s) { return !s->done && !s->stopRequested; }));
}

// Fixed and end-of-frame waits compare phase serials, since several fixed steps can fall in one
// frame; the Update phase compares frame numbers. A wait of another phase's kind is never ready
// here.
bool RoutineScheduler::Ready(const RoutineState& s, Phase phase, uint64_t phaseSerial) const {
    const WaitSpec& w = s.wait;
    const int64_t frame = Time::frameCount();
    switch (phase) {
    case Phase::Fixed:
        return w.kind == WaitKind::FixedStep && w.serial < phaseSerial;
    case Phase::EndOfFrame:
        return w.kind == WaitKind::EndOfFrame && w.serial < phaseSerial;
    case Phase::Update:
        if (w.frame >= frame) return false;
        switch (w.kind) {
        case WaitKind::NextFrame: return true;
        case WaitKind::Seconds: return Time::timeAsDouble() >= w.until;
        case WaitKind::SecondsRealtime: return Time::unscaledTimeAsDouble() >= w.until;
        case WaitKind::Until: return w.predicate();
        case WaitKind::While: return !w.predicate();
        default: return false;
        }
    }
    return false;
}

void RoutineScheduler::RunPhase(Phase phase) {
    // Counted up before any routine runs: a wait begun during phase 5 records serial 5, and as 5 <
    // 5 is false it holds until a later phase of its kind.
    const uint64_t phaseSerial = ++_serial;
    ++_depth;
    // Routines started during the pass lie past this count; Start has already run them to their
    // first wait.
    const size_t count = _routines.size();
    for (size_t i = 0; i < count; ++i) {
        // Most routines are still waiting: they are looked at through the
        // list without taking a share of them. A wait on a condition runs
        // game code, which may start or stop routines: that one is held
        // while its condition is asked.
        RoutineState* state = _routines[i].get();
        if (state->done || state->stopRequested || state->running) continue;
        const WaitKind kind = state->wait.kind;
        if (kind != WaitKind::Until && kind != WaitKind::While) {
            // Resume gets its own share of the state, as the routine may start others and make the
            // list move its elements.
            if (Ready(*state, phase, phaseSerial)) Resume(std::shared_ptr<RoutineState>(_routines[i]));
            continue;
        }
        std::shared_ptr<RoutineState> s = _routines[i];
        bool ready = false;
        try {
            ready = Ready(*s, phase, phaseSerial);
        } catch (const std::exception& e) {
            Log::Error(std::string("A routine's wait condition failed: ") + e.what());
            Stop(s);
            continue;
        }
        if (ready) Resume(s);
    }
    --_depth;
    if (_depth == 0) Compact();
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& state) {
    if (state->done || state->stopRequested || state->stack.empty()) return;
    state->running = true;
    // Cleared before resuming, because the routine's next wait writes its own spec here while
    // resume() is still running.
    state->wait = WaitSpec{};
    ++_depth;
    state->stack.back().resume();
    --_depth;
    state->running = false;
    if (state->done || state->stopRequested) Finish(*state);
}

void RoutineScheduler::Finish(RoutineState& state) {
    if (state.done && state.root.valid() && state.root._handle.promise().error) {
        try {
            std::rethrow_exception(state.root._handle.promise().error);
        } catch (const std::exception& e) {
            Log::Error(std::string("Routine ended with an error: ") + e.what());
        } catch (...) {
            Log::Error("Routine ended with an unknown error.");
        }
    }
    // Set before the frame is destroyed, so a Stop on this routine from a local's destructor
    // returns at once.
    state.done = true;
    state.stack.clear();
    state.wait = WaitSpec{};
    // Destroying the root frame destroys the routines it was awaiting.
    Routine dead = std::move(state.root);
}

void RoutineScheduler::Compact() {
    _routines.erase(std::remove_if(_routines.begin(), _routines.end(), [](const auto& s) { return s->done; }),
                    _routines.end());
}

} // namespace Engine
