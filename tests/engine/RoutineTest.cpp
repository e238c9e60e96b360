// Routines: when each wait ends, and when a routine stops.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

using namespace Engine;

namespace {

// Pins down, frame by frame, when each kind of wait ends and what stops a routine. The routines
// leave marks in vectors, counters or flags that the tests own, and the tests move time on by hand
// with Step, StepFrames or Advance before comparing the marks. Many checks rest on a routine
// running at once, inside StartCoroutine, up to its first wait. Routines get their targets as
// pointers, so these must outlive every resume that writes through them.
struct Host : Behaviour {};

struct Fixture : ::testing::Test {
    // Declared first, so that the runtime exists before the host object is created.
    Runtime rt;
    Host* host = GameObject::Create("host")->AddComponent<Host>();
    std::vector<int64_t> frames; // frame numbers at which marks were hit
};

// The frame number is read after the wait, so the mark is the frame in which the routine went on.
Routine MarkAfter(float seconds, std::vector<int64_t>* out) {
    co_await WaitForSeconds{seconds};
    out->push_back(Time::frameCount());
}

Routine MarkAfterRealtime(float seconds, std::vector<int64_t>* out) {
    co_await WaitForSecondsRealtime{seconds};
    out->push_back(Time::frameCount());
}

// Marks first and waits afterwards, also after the last mark. Started in frame f with times = 2,
// it marks f and f + 1 and ends in f + 2.
Routine MarkEachFrame(int times, std::vector<int64_t>* out) {
    for (int i = 0; i < times; ++i) {
        out->push_back(Time::frameCount());
        co_await NextFrame{};
    }
}

} // namespace

TEST_F(Fixture, WaitForSecondsZeroNeverEndsInTheFrameItBegan) {
    rt.Step(0.02f);
    const int64_t startFrame = Time::frameCount();
    host->StartCoroutine(MarkAfter(0.0f, &frames));
    EXPECT_TRUE(frames.empty());
    rt.Step(0.02f);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], startFrame + 1);
}

TEST_F(Fixture, WaitForSecondsStartedDuringUpdateWaitsAtLeastAFrame) {
    struct Starter : Behaviour {
        std::vector<int64_t>* out = nullptr;
        int64_t startedAt = -1;
        void Update() override {
            // Starts one routine only, in the first Update, and startedAt keeps that frame's
            // number for the check.
            if (startedAt >= 0) return;
            startedAt = Time::frameCount();
            StartCoroutine(MarkAfter(0.0f, out));
        }
    };
    auto* s = GameObject::Create("s")->AddComponent<Starter>();
    s->out = &frames;
    rt.Step(0.02f);
    EXPECT_TRUE(frames.empty()) << "the routine phase after Update must not end a wait begun this frame";
    rt.Step(0.02f);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], s->startedAt + 1);
}

TEST_F(Fixture, GameTimeWaitIsHeldWhilePausedAndResumes) {
    host->StartCoroutine(MarkAfter(1.0f, &frames));
    rt.Advance(0.5f, 0.05f);
    Time::SetTimeScale(0.0f);
    rt.Advance(10.0f, 0.05f);
    EXPECT_TRUE(frames.empty()) << "ten real seconds of pause do not count";
    Time::SetTimeScale(1.0f);
    // 0.5 s before the pause and 0.45 s after it make 0.95 s of game time, still short of 1. The
    // next 0.1 s brings it to 1.05, far enough past the mark that rounding in the steps cannot
    // decide the result.
    rt.Advance(0.45f, 0.05f);
    EXPECT_TRUE(frames.empty());
    rt.Advance(0.1f, 0.05f);
    EXPECT_EQ(frames.size(), 1u);
}

TEST_F(Fixture, RealtimeWaitRunsWhilePaused) {
    Time::SetTimeScale(0.0f);
    host->StartCoroutine(MarkAfterRealtime(0.5f, &frames));
    // The time scale is 0 throughout, so only real time can end this wait: 0.45 s is too short for
    // 0.5 and 0.55 s is enough.
    rt.Advance(0.45f, 0.05f);
    EXPECT_TRUE(frames.empty());
    rt.Advance(0.1f, 0.05f);
    EXPECT_EQ(frames.size(), 1u);
}

TEST_F(Fixture, NextFrameAndNestedRoutines) {
    // A static function taking parameters, because these are kept in the routine's own frame. A
    // lambda's captures stay in the lambda object, which may be gone when the routine resumes.
    struct Nest {
        static Routine Outer(std::vector<int64_t>* out) {
            out->push_back(-1);
            co_await MarkEachFrame(2, out);
            out->push_back(-2);
        }
    };
    rt.Step(0.01f);
    const int64_t f = Time::frameCount();
    host->StartCoroutine(Nest::Outer(&frames));
    // Both marks are there before any step: the parent runs into the child, and the child runs up
    // to its own first wait.
    EXPECT_EQ(frames, (std::vector<int64_t>{-1, f}));
    rt.Step(0.01f);
    EXPECT_EQ(frames, (std::vector<int64_t>{-1, f, f + 1}));
    rt.Step(0.01f);
    // The child's wait after its second mark ends in f + 2, and the parent goes on in that same
    // frame rather than one later.
    EXPECT_EQ(frames, (std::vector<int64_t>{-1, f, f + 1, -2})) << "the parent goes on when the child ends";
}

TEST_F(Fixture, WaitUntilChecksNowThenOncePerFrame) {
    int checks = 0;
    bool open = false;
    struct R {
        // The condition is taken by value and moved into the wait, so it lives as long as the wait
        // does. The counter and flag it refers to stay in the test.
        static Routine Run(std::function<bool()> pred, std::vector<int64_t>* out) {
            co_await WaitUntil{std::move(pred)};
            out->push_back(Time::frameCount());
        }
    };
    host->StartCoroutine(R::Run([&] { ++checks; return open; }, &frames));
    EXPECT_EQ(checks, 1);
    rt.StepFrames(3, 0.01f);
    // One check at the start and one in each of the three frames.
    EXPECT_EQ(checks, 4);
    open = true;
    rt.Step(0.01f);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], Time::frameCount()) << "goes on in the frame the condition holds";
}

TEST_F(Fixture, EndOfFrameAndFixedStep) {
    std::vector<std::string> order;
    struct Watch : Behaviour {
        std::vector<std::string>* order = nullptr;
        void LateUpdate() override { order->push_back("LateUpdate"); }
        void FixedUpdate() override { order->push_back("FixedUpdate"); }
    };
    struct R {
        static Routine AtEnd(std::vector<std::string>* order) {
            co_await EndOfFrame{};
            order->push_back("EndOfFrame");
            co_await EndOfFrame{};
            order->push_back("EndOfFrame2");
        }
        static Routine AfterFixed(std::vector<std::string>* order) {
            co_await FixedStep{};
            order->push_back("AfterFixed");
        }
    };
    auto* w = GameObject::Create("w")->AddComponent<Watch>();
    w->order = &order;
    // Lets the new component go through a first frame; whatever it recorded is cleared, so the
    // list below covers one frame alone.
    rt.Step(0.001f);
    order.clear();
    host->StartCoroutine(R::AtEnd(&order));
    host->StartCoroutine(R::AfterFixed(&order));
    rt.Step(0.02f);
    // A fixed-step wait ends right after FixedUpdate, before LateUpdate, and an end-of-frame wait
    // ends after both. "EndOfFrame2" must not show up yet.
    EXPECT_EQ(order, (std::vector<std::string>{"FixedUpdate", "AfterFixed", "LateUpdate", "EndOfFrame"}));
    rt.Step(0.001f);
    EXPECT_EQ(order.back(), "EndOfFrame2") << "a second end-of-frame wait ends at the next frame's end";
}

TEST_F(Fixture, DeactivatingTheOwnerStopsItsRoutinesButDisablingDoesNot) {
    host->StartCoroutine(MarkEachFrame(100, &frames));
    host->SetEnabled(false);
    rt.Step(0.01f);
    // One mark from the start and one from the step, so the routine ran on although its behaviour
    // was disabled.
    EXPECT_EQ(frames.size(), 2u);
    host->gameObject().SetActive(false);
    rt.StepFrames(3, 0.01f);
    EXPECT_EQ(frames.size(), 2u);
    host->gameObject().SetActive(true);
    rt.StepFrames(3, 0.01f);
    EXPECT_EQ(frames.size(), 2u) << "a stopped routine does not come back";
}

TEST_F(Fixture, DestroyingTheOwnerStopsItsRoutinesAndDestroysTheirFrames) {
    // The flag is true exactly while the object lives, so it shows from outside whether the
    // routine's frame still exists.
    struct Probe {
        bool* alive;
        explicit Probe(bool* a) : alive(a) { *alive = true; }
        ~Probe() { *alive = false; }
    };
    struct R {
        static Routine Hold(bool* alive) {
            Probe p(alive);
            // Far longer than the test runs, so p can only go away by the routine being stopped.
            co_await WaitForSeconds{100.0f};
        }
    };
    bool alive = false;
    host->StartCoroutine(R::Hold(&alive));
    EXPECT_TRUE(alive);
    Object::Destroy(&host->gameObject());
    rt.Step(0.01f);
    EXPECT_FALSE(alive) << "locals of a stopped routine are destroyed";
    EXPECT_EQ(rt.scheduler().activeCount(), 0u);
}

TEST_F(Fixture, StopCoroutineAndStopAll) {
    Coroutine a = host->StartCoroutine(MarkEachFrame(100, &frames));
    std::vector<int64_t> other;
    host->StartCoroutine(MarkEachFrame(100, &other));
    host->StopCoroutine(a);
    EXPECT_FALSE(a.IsRunning());
    rt.Step(0.01f);
    // The stopped routine has just the mark from its start, while the other one got a second mark
    // from the step.
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_EQ(other.size(), 2u);
    host->StopAllCoroutines();
    rt.Step(0.01f);
    EXPECT_EQ(other.size(), 2u);
}

TEST_F(Fixture, RoutineThatDeactivatesItsOwnObjectEndsSafely) {
    struct R {
        static Routine SelfStop(GameObject* g, int* after) {
            co_await NextFrame{};
            g->SetActive(false); // stops this very routine
            ++*after;            // runs on to the next wait, then is torn down
            co_await NextFrame{};
            ++*after;
        }
    };
    int after = 0;
    host->StartCoroutine(R::SelfStop(&host->gameObject(), &after));
    // The first step resumes the routine and deactivates its object. The other two give it chances
    // to come back, which would raise the count to 2.
    rt.StepFrames(3, 0.01f);
    EXPECT_EQ(after, 1);
}

TEST_F(Fixture, StartingOnAnInactiveObjectIsAnError) {
    Log::Capture log;
    host->gameObject().SetActive(false);
    Coroutine c = host->StartCoroutine(MarkEachFrame(1, &frames));
    EXPECT_FALSE(c.IsRunning());
    // MarkEachFrame marks before its first wait, so an empty list shows that the body never began.
    EXPECT_TRUE(frames.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "inactive"));
}

TEST_F(Fixture, ExceptionInRoutineIsLoggedAndEndsIt) {
    struct R {
        static Routine Boom() {
            // Waiting first makes the error come out of a later step and not out of
            // StartCoroutine.
            co_await NextFrame{};
            throw std::runtime_error("kaput {}");
        }
        static Routine Parent(bool* caught) {
            try {
                co_await Boom();
            } catch (const std::runtime_error&) {
                *caught = true;
            }
        }
    };
    Log::Capture log;
    // Nothing awaits this one, so its error can only go to the log; the second Boom, below, throws
    // into the parent's co_await.
    host->StartCoroutine(R::Boom());
    bool caught = false;
    host->StartCoroutine(R::Parent(&caught));
    rt.StepFrames(2, 0.01f);
    // The braces in the message must come through as they are and not be taken for a format
    // placeholder.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "kaput {}"));
    EXPECT_TRUE(caught) << "a child's error reaches the awaiting routine";
    EXPECT_EQ(rt.scheduler().activeCount(), 0u);
}
