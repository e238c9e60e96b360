#pragma once
// Timed routines as C++20 coroutines.
//
//   Routine Blink(SpriteRenderer* r) {
//       while (true) {
//           co_await WaitForSeconds{0.5f};
//           r->SetEnabled(!r->enabled());
//       }
//   }
//   behaviour->StartCoroutine(Blink(renderer));
//
// A Routine does nothing until it is started. Once started it runs at once up
// to its first wait; the frame loop resumes it when the wait is over. A
// routine may `co_await` another Routine, which then runs to its end first.
//
// Waits and when they end:
//   WaitForSeconds{t}         t seconds of game (scaled) time, never in the
//                             frame it began, even for t = 0
//   WaitForSecondsRealtime{t} t seconds of real time, never in the same frame
//   NextFrame{}               the next frame, after Update
//   EndOfFrame{}              the end of this frame (of the next one when
//                             already at the end of a frame)
//   FixedStep{}               after the next physics step
//   WaitUntil{pred}/WaitWhile{pred}  checked now, then once a frame after
//                             Update; the routine goes on in the frame the
//                             condition ends the wait
//
// Lambdas: a coroutine lambda's captures live in the lambda object, not in
// the coroutine. Pass what the routine needs as parameters instead.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <memory>
#include <vector>

namespace Engine {

class Behaviour;
class Routine;

enum class WaitKind { None, Seconds, SecondsRealtime, NextFrame, EndOfFrame, FixedStep, Until, While };

struct RoutineState;

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    ~Routine();

    bool valid() const { return static_cast<bool>(_handle); }

    // Awaiting a routine runs it inside the awaiting one.
    bool await_ready() const noexcept { return !_handle || _handle.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent);
    void await_resume();

private:
    friend class RoutineScheduler;
    explicit Routine(Handle h) : _handle(h) {}
    Handle _handle;
};

struct WaitSpec {
    WaitKind kind = WaitKind::None;
    double until = 0.0;          // game or real time at which the wait ends
    int64_t frame = 0;           // frame in which the wait began
    uint64_t serial = 0;         // scheduler phase count when the wait began
    std::function<bool()> predicate;
};

// One started routine with the stack of routines it is awaiting.
struct RoutineState {
    Routine root;
    std::vector<Routine::Handle> stack; // root first; the running one last
    WaitSpec wait;
    Behaviour* owner = nullptr; // owners stop their routines before they go
    bool running = false;
    bool done = false;
    bool stopRequested = false;
};

// What StartCoroutine hands back, for StopCoroutine.
class Coroutine {
public:
    Coroutine() = default;
    explicit Coroutine(std::weak_ptr<RoutineState> state) : _state(std::move(state)) {}
    bool IsRunning() const {
        auto s = _state.lock();
        return s && !s->done && !s->stopRequested;
    }
    explicit operator bool() const { return IsRunning(); }
    const std::weak_ptr<RoutineState>& state() const { return _state; }

private:
    std::weak_ptr<RoutineState> _state;
};

namespace Detail {
void BeginWait(RoutineState& state, WaitSpec wait);
} // namespace Detail

// Awaitable waits. Each records what it waits for in the routine's state.
template <WaitKind Kind>
struct BasicWait {
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        WaitSpec wait;
        wait.kind = Kind;
        Detail::BeginWait(*h.promise().state, std::move(wait));
    }
    void await_resume() const noexcept {}
};

using NextFrame = BasicWait<WaitKind::NextFrame>;
using EndOfFrame = BasicWait<WaitKind::EndOfFrame>;
using FixedStep = BasicWait<WaitKind::FixedStep>;

struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        Begin(*h.promise().state);
    }
    void await_resume() const noexcept {}
    void Begin(RoutineState& state) const;
};

struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        Begin(*h.promise().state);
    }
    void await_resume() const noexcept {}
    void Begin(RoutineState& state) const;
};

template <WaitKind Kind>
struct ConditionWait {
    std::function<bool()> predicate;
    bool await_ready() const {
        if (!predicate) return true;
        return Kind == WaitKind::Until ? predicate() : !predicate();
    }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        WaitSpec wait;
        wait.kind = Kind;
        wait.predicate = predicate;
        Detail::BeginWait(*h.promise().state, std::move(wait));
    }
    void await_resume() const noexcept {}
};
using WaitUntil = ConditionWait<WaitKind::Until>;
using WaitWhile = ConditionWait<WaitKind::While>;

template <class P>
std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<P> parent) {
    RoutineState* state = parent.promise().state;
    _handle.promise().state = state;
    state->stack.push_back(_handle);
    return _handle; // run the child now, in the parent's place
}

// Runs routines for the frame loop. One per Runtime.
class RoutineScheduler {
public:
    ~RoutineScheduler();

    // Starts `routine` for `owner` (may be null for engine-owned routines).
    std::shared_ptr<RoutineState> Start(Routine routine, Behaviour* owner);
    void Stop(const std::shared_ptr<RoutineState>& state);
    void StopAll();

    // Frame loop phases.
    void RunFixedStep();
    void RunAfterUpdate();
    void RunEndOfFrame();

    uint64_t serial() const { return _serial; }
    size_t activeCount() const;

private:
    enum class Phase { Fixed, Update, EndOfFrame };
    void RunPhase(Phase phase);
    bool Ready(const RoutineState& s, Phase phase, uint64_t phaseSerial) const;
    void Resume(const std::shared_ptr<RoutineState>& state);
    void Finish(RoutineState& state);
    void Compact();

    std::vector<std::shared_ptr<RoutineState>> _routines;
    uint64_t _serial = 0;
    int _depth = 0;
};

} // namespace Engine
