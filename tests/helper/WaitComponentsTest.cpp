// The countdown and condition components: their frame timing and what they
// say when they have nothing to wait on.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "helper/utilities/WaitClass.h"
#include "helper/utilities/WaitWhileClass.h"

using namespace Engine;
using GameHelper::Utilities::WaitClass;
using GameHelper::Utilities::WaitWhileClass;

namespace {
// Exactly representable, so elapsed time adds up without drift.
constexpr float Frame = 0.25f;
} // namespace

TEST(WaitComponents, WithoutSomethingToWaitOnTheyLogAndAnswerFalse) {
    Runtime rt;
    auto* wait = GameObject::Create("wait")->AddComponent<WaitClass>();
    auto* waitWhile = GameObject::Create("while")->AddComponent<WaitWhileClass>();
    // Two frames of Update with nothing assigned must pass without harm. The capture starts only
    // after them, so the counts below come from the direct calls alone.
    rt.StepFrames(2, Frame);

    Log::Capture cap;
    EXPECT_FALSE(wait->Done());
    EXPECT_FALSE(waitWhile->Done());
    // One entry from each component, since both use the same wording.
    EXPECT_EQ(cap.Count("Wait Is Null. Returning false"), 2);
    wait->ResetTime();
    waitWhile->ResetTime();
    EXPECT_EQ(cap.Count("Wait Is Null. Can Not Reset"), 2);
    for (const auto& e : cap.Entries()) EXPECT_EQ(e.level, LogLevel::Error) << e.text;
}

TEST(WaitComponents, WaitClassFiresOneFrameAfterItsTimeAndAgainAfterReset) {
    Runtime rt;
    auto* wait = GameObject::Create("wait")->AddComponent<WaitClass>();
    std::vector<int64_t> firedIn;
    // The component holds the countdown through a shared pointer that is empty until this
    // assignment. The time is in seconds, so 1.0 is four steps of 0.25.
    wait->Wait = std::make_shared<WaitClass::Waiting>(1.0f, [&] { firedIn.push_back(Time::frameCount()); });

    // Updates see 0, 0.25, 0.5, 0.75 and then 1.0 elapsed.
    rt.StepFrames(4, Frame);
    EXPECT_FALSE(wait->Done());
    // The fifth update is the first to see the full 1.0, hence frame 5 and not 4.
    rt.Step(Frame);
    EXPECT_TRUE(wait->Done());
    EXPECT_EQ(firedIn, std::vector<int64_t>{5});

    // A paused game freezes the countdown.
    wait->ResetTime();
    Time::SetTimeScale(0.0f);
    rt.StepFrames(20, Frame);
    EXPECT_EQ(firedIn.size(), 1u);
    Time::SetTimeScale(1.0f);
    // Frames 26 to 45 run here. Frame 26 sees 0 elapsed and frame 30 sees 1.0; the remaining
    // fifteen must not fire again without another ResetTime.
    rt.StepFrames(20, Frame);
    // The paused frames 6..25 added nothing: five more updates after them.
    ASSERT_EQ(firedIn.size(), 2u);
    EXPECT_EQ(firedIn[1], 30);
}

TEST(WaitComponents, WaitingWithNoTimeFiresOnItsFirstUpdate) {
    Runtime rt;
    // Used without a component, so each Update below is exactly one tick. Nothing has elapsed at
    // the first one, and 0 is already enough for a time of zero or less.
    for (const float time : {0.0f, -1.0f}) {
        int fired = 0;
        WaitClass::Waiting waiting(time, [&] { ++fired; });
        // A negative time is stored as given and not raised to zero.
        EXPECT_EQ(waiting.FinishTime(), time);
        waiting.Update();
        EXPECT_TRUE(waiting.Done());
        // Once done, further updates leave the task alone.
        waiting.Update();
        EXPECT_EQ(fired, 1);
    }
}

TEST(WaitComponents, WaitWhileClassFiresInTheFrameItsTestHolds) {
    Runtime rt;
    auto* watcher = GameObject::Create("while")->AddComponent<WaitWhileClass>();
    bool open = false;
    std::vector<int64_t> firedIn;
    // Despite the name, the task fires when the test becomes true; false keeps it waiting.
    watcher->WaitWhile = std::make_shared<WaitWhileClass::While>([&] { return open; },
                                                                 [&] { firedIn.push_back(Time::frameCount()); });
    rt.StepFrames(3, Frame);
    EXPECT_FALSE(watcher->Done());
    open = true;
    // Frames 4 to 6 all see a true test, but only the first of them fires. Done then blocks the
    // others until ResetTime clears it.
    rt.StepFrames(3, Frame);
    EXPECT_TRUE(watcher->Done());
    EXPECT_EQ(firedIn, std::vector<int64_t>{4});

    // ResetTime only clears Done: the test still holds, so it fires again.
    watcher->ResetTime();
    rt.Step(Frame);
    EXPECT_EQ(firedIn, (std::vector<int64_t>{4, 7}));
}

TEST(WaitComponents, WhileWithoutATaskStillFinishes) {
    Runtime rt;
    auto* watcher = GameObject::Create("while")->AddComponent<WaitWhileClass>();
    watcher->WaitWhile = std::make_shared<WaitWhileClass::While>([] { return true; });
    // The task is optional: finishing has to skip an empty OnFinish and still set Done.
    EXPECT_FALSE(watcher->WaitWhile->OnFinish);
    rt.Step(Frame);
    EXPECT_TRUE(watcher->Done());
}
