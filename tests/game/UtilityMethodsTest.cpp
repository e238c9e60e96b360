// SetAlpha, InArray and the frame-driven countdown cars use for patience.
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "game/traffic/CarStatus.h"
#include "game/level/UtilityMethods.h"

using Korvane::CarStatus;
using Korvane::UtilityMethods;
using WaitingClass = Korvane::UtilityMethods::WaitingClass;

namespace {

// One-second frames: the countdown reads the frame's scaled time.
struct Countdown : ::testing::Test {
    Engine::Runtime rt;
    // Raises the limit on a frame's time so that the one-second steps below count in full.
    Countdown() { Engine::Time::SetMaximumDeltaTime(1.0f); }

    // The step comes first because Update reads the time of the current frame.
    void Frame(WaitingClass& w) {
        rt.Step(1.0f);
        w.Update();
    }
    // The number of the update (1-based) on which `w` fired, or 0.
    int UpdatesUntilDone(WaitingClass& w, int limit = 50) {
        // Stops at the first update that reports done, so a result of 0 means the limit passed
        // without firing.
        for (int i = 1; i <= limit; ++i) {
            Frame(w);
            if (w.Done()) return i;
        }
        return 0;
    }
};

} // namespace

TEST(UtilityMethods, SetAlphaReplacesOnlyTheAlpha) {
    // The expected colour stands in parentheses because the macro would otherwise split it at its
    // commas.
    EXPECT_EQ(UtilityMethods::SetAlpha(Engine::Color{0.1f, 0.2f, 0.3f, 0.4f}, 1.0f),
              (Engine::Color{0.1f, 0.2f, 0.3f, 1.0f}));
}

TEST(UtilityMethods, InArrayComparesByValue) {
    EXPECT_FALSE(UtilityMethods::InArray(CarStatus::Angry, {CarStatus::Normal, CarStatus::VIP}));
    EXPECT_TRUE(UtilityMethods::InArray(CarStatus::VIP, {CarStatus::Normal, CarStatus::VIP}));
    EXPECT_TRUE(UtilityMethods::InArray(CarStatus::Dead, std::vector{CarStatus::Damaged, CarStatus::Dead}));
    // An empty list contains nothing, so the answer is false even for Normal, whose value is 0.
    EXPECT_FALSE(UtilityMethods::InArray(CarStatus::Normal, std::vector<CarStatus>{}));
}

// Update compares the time gathered so far before adding the new frame. Ten one-second updates
// bring it to 10, and the 11th finds it reached and fires. Further updates must not fire again.
TEST_F(Countdown, FiresOnTheUpdateAfterItsTimeWasReached) {
    int fired = 0;
    WaitingClass w(10.0f, [&] { ++fired; });
    EXPECT_EQ(w.FinishTime(), 10.0f);
    EXPECT_EQ(UpdatesUntilDone(w), 11);
    EXPECT_EQ(fired, 1);
    for (int i = 0; i < 5; ++i) Frame(w);
    EXPECT_EQ(fired, 1);
}

// FinishNow only marks the time as reached; the action still runs from Update, so callers see Done
// change there.
TEST_F(Countdown, FinishNowFiresOnTheNextUpdate) {
    int fired = 0;
    WaitingClass w(10.0f, [&] { ++fired; });
    for (int i = 0; i < 3; ++i) Frame(w);
    w.FinishNow();
    EXPECT_FALSE(w.Done());
    Frame(w);
    EXPECT_TRUE(w.Done());
    EXPECT_EQ(fired, 1);
}

TEST_F(Countdown, ResetRunsAgainFromZeroAndKeepsTheAction) {
    int fired = 0;
    WaitingClass w(10.0f, [&] { ++fired; });
    ASSERT_EQ(UpdatesUntilDone(w), 11);
    w.Reset();
    EXPECT_FALSE(w.Done());
    EXPECT_TRUE(w.OnFinish);
    // Again 11 updates, not 1, which shows that the gathered time went back to 0.
    EXPECT_EQ(UpdatesUntilDone(w), 11);
    EXPECT_EQ(fired, 2);
}

// With a time of 0 or less the first comparison already holds, so the first update fires. An empty
// OnFinish must be skipped, not called.
TEST_F(Countdown, NoTimeFiresAtOnceAndNoActionIsFine) {
    for (const float time : {0.0f, -3.0f}) {
        WaitingClass w(time);
        EXPECT_FALSE(w.OnFinish);
        EXPECT_EQ(UpdatesUntilDone(w), 1);
    }
}

TEST_F(Countdown, APausedGameFreezesIt) {
    WaitingClass w(2.0f);
    Engine::Time::SetTimeScale(0.0f);
    EXPECT_EQ(UpdatesUntilDone(w, 30), 0);
    Engine::Time::SetTimeScale(1.0f);
    // Two updates gather the 2 seconds and the third fires, the same count as without the pause.
    EXPECT_EQ(UpdatesUntilDone(w), 3); // the paused updates added nothing
}
