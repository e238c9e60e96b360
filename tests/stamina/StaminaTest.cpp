// The stamina points and the display's countdown: spending, the catch-up
// rule, the cap, rewarded videos and a clock the player moves.
#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Prefs.h"
#include "game/stamina/DateEvents.h"
#include "game/stamina/PowerManager.h"
#include "game/stamina/TimeManager.h"
#include "services/GameSetting.h"
#include "services/KyxSDKManager.h"
#include "FakeClock.h"
#include "TestLabel.h"

using namespace std::chrono;
using Engine::GameObject;
using Engine::Prefs;
using StaminaTests::FakeClock;
using StaminaTests::TestLabel;

namespace {

// Runs the manager and the display together on a hand-set clock. A test calls Build once, moves
// `device`, then calls Step so that the display notices the new time.
class StaminaTest : public testing::Test {
protected:
    void SetUp() override {
        Prefs::DeleteAll();
        Prefs::Save();
        device = FakeClock::Install();
        DateEvents::dates.reset();
        DateEvents::DataLoaded = false;
        KyxSDK::KyxSDKManager::ResetForTests();
        rt = std::make_unique<Engine::Runtime>();
    }
    void TearDown() override {
        // The scene goes first, while the fake clock and the date list that its components use are
        // still in place.
        rt.reset();
        KyxSDK::KyxSDKManager::ResetForTests();
        Engine::Clock::SetSource(nullptr);
        DateEvents::dates.reset();
        DateEvents::DataLoaded = false;
        Prefs::DeleteAll();
        Prefs::Save();
    }

    void Build(int maxPower, int storedPower) {
        // Must come before the component is added, because the manager reads its points as it
        // wakes. MaxPower is set only afterwards, so a stored 7 with a cap of 5 stays 7 until the
        // next change.
        Prefs::SetInt(PowerManager::PowerKey, storedPower);
        power = GameObject::Create("PowerManager")->AddComponent<PowerManager>();
        power->MaxPower = maxPower;
        GameObject* display = GameObject::Create("Stamina");
        timeLabel = GameObject::Create("Time")->AddComponent<TestLabel>();
        powerLabel = GameObject::Create("Power")->AddComponent<TestLabel>();
        countDown = GameObject::Create("CountDown");
        countDown->SetActive(false);
        timeManager = display->AddComponent<TimeManager>();
        timeManager->timeText = timeLabel;
        timeManager->powerText = powerLabel;
        timeManager->CountDown = countDown;
        Step(); // the display starts
    }

    // These 0.02 seconds are engine time. The device clock stands still during a step, so two
    // steps in a row see the same instant.
    void Step() { rt->Step(0.02f); }
    DateEvents::DateTime Due() { return DateEvents::GetDate("CountDownRewardKey"); }
    // Based on the wall time, so it matches a fresh due time only while the date is not set back.
    DateEvents::DateTime NowPlus30() { return device->wall + minutes(30); }

    std::shared_ptr<FakeClock> device;
    std::unique_ptr<Engine::Runtime> rt;
    PowerManager* power = nullptr;
    TimeManager* timeManager = nullptr;
    TestLabel* timeLabel = nullptr;
    TestLabel* powerLabel = nullptr;
    GameObject* countDown = nullptr;
};

TEST_F(StaminaTest, TheStartOfTheDisplayStartsTheCountdownAndShowsThePoints) {
    Build(5, 2);
    EXPECT_EQ(power->currentPower, 2);
    EXPECT_EQ(Due(), NowPlus30());
    EXPECT_EQ(powerLabel->text, "2");
    EXPECT_EQ(timeLabel->text, "30:00");
    device->Pass(seconds(1));
    Step();
    EXPECT_EQ(timeLabel->text, "29:59");
}

// `pastDue` counts from the due time, not from the start: 65 means 95 minutes after Build.
struct CatchUp {
    minutes pastDue;
    int added;
};

class CatchUpTest : public StaminaTest, public testing::WithParamInterface<CatchUp> {};

TEST_P(CatchUpTest, OneCheckAddsTheTablesPoints) {
    const CatchUp c = GetParam();
    // The cap of 100 is far above 10 + 7, the largest result in the table, so it cuts no case
    // short.
    Build(100, 10);
    device->Pass(minutes(30) + c.pastDue);
    Step();
    EXPECT_EQ(power->currentPower, 10 + c.added) << c.pastDue.count() << " minutes past due";
    EXPECT_EQ(Prefs::GetInt(PowerManager::PowerKey), 10 + c.added);
    EXPECT_EQ(powerLabel->text, std::to_string(10 + c.added));
    // Every change restarted the countdown.
    EXPECT_EQ(Due(), NowPlus30());
    Step();
    EXPECT_EQ(power->currentPower, 10 + c.added) << "caught up twice";
}

// The points do not simply grow with time. The step from 1 to 3 lies between 29 and 30 minutes,
// and 65 minutes give 5 while 90 give only 3. The cases from 90 on equal the whole half hours: 90
// / 30 = 3, 125 / 30 = 4, 215 / 30 = 7.
INSTANTIATE_TEST_SUITE_P(Table, CatchUpTest,
                         testing::Values(CatchUp{minutes(0) + minutes(1), 1}, CatchUp{minutes(29), 1},
                                         CatchUp{minutes(30), 3}, CatchUp{minutes(59), 3}, CatchUp{minutes(65), 5},
                                         CatchUp{minutes(90), 3}, CatchUp{minutes(125), 4},
                                         CatchUp{minutes(30 * 7 + 5), 7}));

TEST_F(StaminaTest, CatchingUpStopsAtTheCap) {
    Build(5, 2);
    // 65 minutes past due are worth 5 points, and 2 + 5 = 7 is cut to 5.
    device->Pass(minutes(30 + 65));
    Step();
    EXPECT_EQ(power->currentPower, 5);
    Step();
    EXPECT_EQ(timeLabel->text, TimeManager::FullPowerNotice);
}

TEST_F(StaminaTest, AtTheCapTheNoticeShowsAndTheDueTimeIsLeftAlone) {
    Build(5, 5);
    const auto due = Due();
    EXPECT_EQ(timeLabel->text, TimeManager::FullPowerNotice);
    device->Pass(hours(3));
    Step();
    EXPECT_EQ(power->currentPower, 5);
    EXPECT_EQ(Due(), due);
    EXPECT_EQ(timeLabel->text, TimeManager::FullPowerNotice);
}

TEST_F(StaminaTest, PointsAboveTheCapCountDownAndComeBackToTheCap) {
    Build(5, 7);
    EXPECT_EQ(power->currentPower, 7);
    EXPECT_EQ(timeLabel->text, "30:00") << "above the cap is not the full notice";
    // One second past due is worth one point, so the change is 7 + 1 = 8, which the cap brings
    // down to 5.
    device->Pass(minutes(30) + seconds(1));
    Step();
    EXPECT_EQ(power->currentPower, 5);
    Step();
    EXPECT_EQ(timeLabel->text, TimeManager::FullPowerNotice);
}

TEST_F(StaminaTest, TheCountdownNeverShowsMoreThanItsInterval) {
    Build(5, 1);
    // The device's date goes back a year, and a day, and comes back.
    for (const auto back : {hours(24 * 365), hours(24)}) {
        device->wall -= back;
        for (int frame = 0; frame < 3; ++frame) {
            device->Pass(seconds(1));
            Step();
            // This compares text, which follows the time only for equal lengths: "100:00" would
            // sort below "30:00". The size check on the next line closes that gap.
            EXPECT_LE(timeLabel->text, std::string("30:00")) << timeLabel->text;
            EXPECT_EQ(timeLabel->text.size(), 5u) << timeLabel->text;
        }
        device->wall += back;
    }
    // Only six seconds of real time passed in the two rounds, so no point was due.
    EXPECT_EQ(power->currentPower, 1);
}

TEST_F(StaminaTest, AfterTheDateIsSetBackAndRestoredPointsComeOnTime) {
    Build(5, 1);
    device->Pass(minutes(10));
    Step();
    device->wall -= hours(24 * 365);
    device->Pass(minutes(5));
    Step();
    EXPECT_EQ(timeLabel->text, "20:00") << "the countdown holds while the date is set back";
    // Spending a point while the date is back starts the countdown from the
    // held clock, so restoring the date pays out nothing extra.
    power->ChangePower(-1);
    // In minutes from the start: the clock was held at 10 when the point was spent, so the new due
    // time is 40. Restoring the date makes it 15 plus one second, which leaves 24:59. Another 25
    // minutes end one second past due and bring one point.
    device->wall += hours(24 * 365);
    device->Pass(seconds(1));
    Step();
    EXPECT_EQ(power->currentPower, 0);
    EXPECT_EQ(timeLabel->text, "24:59");
    device->Pass(minutes(25));
    Step();
    EXPECT_EQ(power->currentPower, 1) << "no point came without restarting the display";
}

TEST_F(StaminaTest, APointSpentAtTheCapComesBackAfterThirtyMinutesOnTheDisplay) {
    Build(5, 5);
    power->ChangePower(-1);
    EXPECT_EQ(Due(), NowPlus30());
    device->Pass(seconds(1));
    Step();
    EXPECT_EQ(timeLabel->text, "29:59");
    for (int second = 1; second < 30 * 60; second += 7) {
        device->Pass(seconds(7));
        Step();
        ASSERT_EQ(power->currentPower, 4) << "after " << second << " s";
    }
    // The loop runs 257 times, so 1 + 7 * 257 = 1800 seconds have already passed and the remainder
    // added here is zero.
    device->Pass(minutes(30) - seconds(1 + 7 * 257)); // exactly at the due time
    Step();
    EXPECT_EQ(timeLabel->text, "00:00");
    // The due time itself still counts as waiting; the point comes only once it has been passed.
    EXPECT_EQ(power->currentPower, 4);
    device->Pass(seconds(1));
    Step();
    EXPECT_EQ(power->currentPower, 5);
    Step();
    EXPECT_EQ(timeLabel->text, TimeManager::FullPowerNotice);
}

TEST_F(StaminaTest, SpendingTheLastPointStoresZeroAndRestartsTheCountdown) {
    Build(5, 1);
    // Moves the clock off the start, so that a restarted countdown differs from the one Build
    // began.
    device->Pass(minutes(10));
    ASSERT_TRUE(power->hasPower());
    power->ChangePower(-1);
    EXPECT_EQ(power->currentPower, 0);
    EXPECT_FALSE(power->hasPower());
    EXPECT_EQ(Due(), NowPlus30());
    EXPECT_EQ(powerLabel->text, "0");
    Prefs::Reload();
    // The default of -1 tells a stored zero from a missing entry.
    EXPECT_EQ(Prefs::GetInt(PowerManager::PowerKey, -1), 0);
}

TEST_F(StaminaTest, ARewardedVideoFromTheDisplayAddsThreeCappedAndRestartsTheCountdown) {
    GameObject::Create("GameSetting")->AddComponent<KyxSDK::GameSetting>()->appChannelType =
        KyxSDK::GameSetting::ChannelType::NoAd;
    Build(5, 3);
    device->Pass(minutes(10));
    timeManager->AdCallback();
    // 3 + 3 = 6, cut to the cap of 5.
    EXPECT_EQ(power->currentPower, 5);
    EXPECT_EQ(Due(), NowPlus30());
    EXPECT_EQ(Engine::Time::timeScale(), 1.0f);
}

TEST_F(StaminaTest, MovingTheDateAheadGivesNoPoints) {
    Build(5, 1);
    // The wall time jumps five hours while the boot counter moves two seconds, and only those two
    // seconds leave the countdown: 30:00 becomes 29:58.
    device->wall += hours(5);
    device->boot += seconds(2);
    Step();
    EXPECT_EQ(power->currentPower, 1);
    EXPECT_EQ(timeLabel->text, "29:58");
}

TEST_F(StaminaTest, AnUnreadableStoredDueTimeRestartsTheCountdown) {
    Build(5, 1);
    // As a new run would find a date written in an old regional format.
    Prefs::SetString("CountDownRewardKey", "01.05.2024 12:30:00");
    // Forgetting the list makes the next step read the unreadable text. Had the old due time
    // survived, two hours would be 90 minutes past it and worth 3 points.
    DateEvents::dates.reset();
    DateEvents::DataLoaded = false;
    device->Pass(hours(2));
    Step();
    EXPECT_EQ(power->currentPower, 1);
    EXPECT_EQ(Due(), NowPlus30());
    EXPECT_TRUE(Engine::Clock::ParseIso8601(Prefs::GetString("CountDownRewardKey")));
}

TEST_F(StaminaTest, TheCountdownPanelShowsForTwoSeconds) {
    Build(5, 1);
    timeManager->OnShowCountDownClicked();
    EXPECT_TRUE(countDown->activeSelf());
    // The two checks stand at 1.9 and 2.1 seconds of engine time, either side of the limit; the
    // device clock does not move.
    rt->Advance(1.9f, 0.02f);
    EXPECT_TRUE(countDown->activeSelf());
    rt->Advance(0.2f, 0.02f);
    EXPECT_FALSE(countDown->activeSelf());
}

TEST_F(StaminaTest, AGoneDisplayNoLongerListens) {
    Build(5, 1);
    EXPECT_EQ(power->changePowerAction.SubscriberCount(), 1u);
    Engine::Object::Destroy(&timeManager->gameObject());
    Step();
    EXPECT_EQ(power->changePowerAction.SubscriberCount(), 0u);
    const auto due = Due();
    // With the clock moved on, a restarted countdown would show as a different due time. The
    // display's subscription is what restarts it, so without the display a change leaves it alone.
    device->Pass(minutes(1));
    power->ChangePower(1);
    EXPECT_EQ(Due(), due);
}

TEST_F(StaminaTest, ChangePowerCapsAboveWithNoLowerLimitAndStoresEveryChange) {
    struct Case {
        int start, change, max, expected;
    };
    Build(5, 0);
    int notices = 0;
    power->changePowerAction.Subscribe([&notices] { ++notices; });
    int expectedNotices = 0;
    // Traced: 0 - 1 stays at -1, 4 + 3 = 7 is cut to 5, and 7 + 1 = 8 falls to 5. A change of 0
    // still sends its notice and is stored.
    for (const Case& c : {Case{3, -1, 5, 2}, Case{0, -1, 5, -1}, Case{4, 3, 5, 5}, Case{5, 0, 5, 5}, Case{7, 1, 5, 5}}) {
        // Setting the fields directly sends no notice, so the count rises by one for each
        // ChangePower call.
        power->currentPower = c.start;
        power->MaxPower = c.max;
        power->ChangePower(c.change);
        EXPECT_EQ(power->currentPower, c.expected);
        EXPECT_EQ(notices, ++expectedNotices);
        Prefs::Reload();
        EXPECT_EQ(PowerManager::LoadPower(), c.expected);
    }
}

TEST_F(StaminaTest, ThePointsAreLoadedWhenTheManagerWakesAndOnlyTheFirstManagerKeepsThem) {
    Build(5, 4);
    EXPECT_EQ(PowerManager::Instance.Get(), power);
    auto* second = GameObject::Create("Another")->AddComponent<PowerManager>();
    Step();
    EXPECT_EQ(PowerManager::Instance.Get(), power);
    // Looked up by name, since the second manager has been removed by now and its pointer must not
    // be used.
    EXPECT_EQ(GameObject::Find("Another")->GetComponent<PowerManager>(), nullptr);
    (void)second;
}

TEST(PowerManagerStore, StoredPointsReadWithoutAScene) {
    Prefs::DeleteAll();
    // With nothing stored the points read as 3.
    EXPECT_EQ(PowerManager::LoadPower(), 3);
    PowerManager::SavePower(7);
    Prefs::Reload();
    EXPECT_EQ(PowerManager::LoadPower(), 7);
    Prefs::DeleteAll();
    // Writes the deletion out too, so the 7 saved above does not reach a later test.
    Prefs::Save();
}

TEST(TimeManagerText, RemainingTimeIsMinutesAndSeconds) {
    struct Case {
        Engine::Clock::Duration remaining;
        const char* text;
    };
    // Fractions of a second are dropped, not rounded, and minutes run past 59 instead of turning
    // into hours.
    for (const Case& c : {Case{minutes(30), "30:00"}, Case{minutes(29) + seconds(59) + milliseconds(999), "29:59"},
                          Case{seconds(5), "00:05"}, Case{Engine::Clock::Duration(0), "00:00"},
                          Case{hours(1) + minutes(5), "65:00"}})
        EXPECT_EQ(TimeManager::FormatRemaining(c.remaining), c.text);
}

} // namespace
