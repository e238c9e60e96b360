// The helper host's timed routines (frame timing, pause, scene changes) and
// the library's small value functions.
#include <memory>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Paths.h"
#include "helper/Helper.h"

using namespace Engine;
using GameHelper::Helper;

namespace {

// Fifty of these steps make one second, so waits given in seconds turn into small frame counts:
// 0.1 s is 5 steps and 1 s is 50.
constexpr float Frame = 0.02f;

// Calls `onUpdate` from its Update, so a test can act in the middle of a
// frame the way game code does.
struct UpdateProbe : Behaviour {
    // May be empty: AddComponent creates the probe before Probe() assigns the callback, so Update
    // tests it before calling.
    std::function<void()> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate();
    }
};

// GoogleTest builds a new fixture for each test, so each one gets its own Runtime and its frame
// count starts over. The first Step is frame 1, and the frame numbers expected below rely on that.
struct HelperRoutines : ::testing::Test {
    Runtime rt;

    // The callbacks passed in capture locals of the test by reference. That holds because the
    // runtime is only stepped from inside the test body, while those locals are alive.
    UpdateProbe* Probe(std::function<void()> onUpdate) {
        auto* probe = GameObject::Create("probe")->AddComponent<UpdateProbe>();
        probe->onUpdate = std::move(onUpdate);
        return probe;
    }
};

} // namespace

TEST(HelperValues, CycleNumberWrapsToTheOtherEnd) {
    struct Case {
        int value, min, max, expected;
    };
    // Both bounds are inclusive, so 3 stays 3 in 0..3 while 4 becomes 0. The distance past the end
    // is dropped, not carried over: 9 in 5..7 gives 5, where a modulo over the three values would
    // give 6.
    for (const Case& c : {Case{4, 0, 3, 0}, Case{-1, 0, 3, 3}, Case{2, 0, 3, 2}, Case{0, 0, 3, 0}, Case{3, 0, 3, 3},
                          Case{9, 5, 7, 5}, Case{1, 5, 7, 7}})
        EXPECT_EQ(Helper::CycleNumber(c.value, c.min, c.max), c.expected)
            << "CycleNumber(" << c.value << ", " << c.min << ", " << c.max << ")";
}

TEST(HelperValues, MapScalesByTheGivenBounds) {
    // Two arguments give value / max: 1 / 4 = 0.25. With three, the first is an amount scaled by
    // that ratio: 10 * 3 / 4 = 7.5.
    EXPECT_FLOAT_EQ(Helper::Map(1.0f, 4.0f), 0.25f);
    EXPECT_FLOAT_EQ(Helper::Map(10.0f, 3.0f, 4.0f), 7.5f);
    // With four arguments the ratio is taken between a lower and an upper bound: 5 * (1 - 0) / (2
    // - 0) = 2.5, and below, 100 * (3 - 1) / (5 - 1) = 50.
    EXPECT_FLOAT_EQ(Helper::Map(5.0f, 1.0f, 0.0f, 2.0f), 2.5f);
    EXPECT_FLOAT_EQ(Helper::Map(100.0f, 3.0f, 1.0f, 5.0f), 50.0f);
}

TEST(HelperValues, RangeClampsAndPrintsShortestNumbers) {
    const Helper::Range range{2.0f, 5.0f};
    EXPECT_EQ(range.Clamp(1.0f), 2.0f);
    EXPECT_EQ(range.Clamp(6.0f), 5.0f);
    EXPECT_EQ(range.Clamp(3.5f), 3.5f);
    EXPECT_EQ(range.ToString(), "[Range 2 To 5]");
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the braces.
    EXPECT_EQ((Helper::Range{0.1f, 1.25f}.ToString()), "[Range 0.1 To 1.25]");
    // A small value is written out as 0.001, not in exponent form, and a whole number loses its
    // decimal point.
    EXPECT_EQ((Helper::Range{-3.0f, 1e-3f}.ToString()), "[Range -3 To 0.001]");
}

TEST(HelperValues, SelectRandomReachesEveryElementAndRefusesAnEmptyList) {
    // A fixed seed makes the draws the same on each run. With 300 draws from three values, missing
    // one by chance is practically ruled out, so a size below 3 points at the selection range.
    Random::InitState(7);
    const std::vector<int> values{10, 20, 30};
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
        const int v = Helper::SelectRandom(values);
        ASSERT_TRUE(v == 10 || v == 20 || v == 30) << v;
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_THROW(Helper::SelectRandom(std::vector<int>{}), std::out_of_range);
}

TEST_F(HelperRoutines, HostIsOneObjectNamedVantorielInTheActiveScene) {
    Helper* host = Helper::Instance();
    ASSERT_NE(host, nullptr);
    // A second call must find the existing host. A new one per call would scatter routines over
    // several objects.
    EXPECT_EQ(Helper::Instance(), host);
    EXPECT_EQ(host->gameObject().name(), "Vantoriel");
    EXPECT_EQ(&host->gameObject().scene(), &rt.activeScene());
}

TEST_F(HelperRoutines, WaitAndDoZeroNeverRunsInTheFrameItWasScheduled) {
    int64_t scheduledIn = -1;
    std::vector<int64_t> ranIn;
    Probe([&] {
        // Update runs in each frame, so without this guard every frame would schedule another
        // action and ranIn would fill up.
        if (scheduledIn >= 0) return;
        scheduledIn = Time::frameCount();
        Helper::Instance()->WaitAndDo(0.0f, [&] { ranIn.push_back(Time::frameCount()); });
    });
    rt.Step(Frame);
    ASSERT_EQ(scheduledIn, 1);
    EXPECT_TRUE(ranIn.empty()) << "ran in the frame it was scheduled";
    // Frames 2 to 4 run here. The single entry 2 shows that the action ran in the very next frame
    // and was not repeated.
    rt.StepFrames(3, Frame);
    EXPECT_EQ(ranIn, std::vector<int64_t>{2});
}

TEST_F(HelperRoutines, WaitAndDoIsHeldByAPausedGameAndResumesWithIt) {
    rt.Step(Frame);
    const double scheduledAt = Time::timeAsDouble();
    const double scheduledReal = Time::unscaledTimeAsDouble();
    // -1 means "has not run yet"; game time does not go below zero, so the checks below can tell
    // the two apart.
    double ranAt = -1.0, ranReal = -1.0;
    Helper::Instance()->WaitAndDo(1.0f, [&] {
        ranAt = Time::timeAsDouble();
        ranReal = Time::unscaledTimeAsDouble();
    });

    // Unpaused time adds up in pieces: 0.5 s here, nothing during the ten paused seconds, 0.4 s
    // after them for 0.9 s in all, and the last 0.2 s carries it past the full second.
    rt.Advance(0.5f, Frame);
    Time::SetTimeScale(0.0f);
    rt.Advance(10.0f, Frame);
    EXPECT_LT(ranAt, 0.0) << "ran while the game was paused";
    Time::SetTimeScale(1.0f);
    rt.Advance(0.4f, Frame);
    EXPECT_LT(ranAt, 0.0) << "ran before a second of unpaused time";
    rt.Advance(0.2f, Frame);
    ASSERT_GE(ranAt, 0.0);
    // The wait can only end on a frame, so it may overshoot by up to one step; the small extra
    // allows for float rounding.
    EXPECT_NEAR(ranAt - scheduledAt, 1.0, Frame + 1e-4);
    // Unscaled time keeps running through the pause: 0.5 + 10 + 0.5 = 11 s at the least.
    EXPECT_GE(ranReal - scheduledReal, 11.0 - 1e-3);
}

TEST_F(HelperRoutines, SceneChangeEndsTheHostAndItsRoutines) {
    // The assets path is shared by the whole process and not owned by the Runtime, so the old
    // value is kept here and put back at the end.
    const std::filesystem::path savedAssets = Paths::AssetsPath();
    Paths::SetAssetsPath(std::string(KORVANE_TEST_FIXTURES) + "/helper");
    rt.sceneManager().SetBuildList({"Empty.scene.json"});

    bool ran = false;
    // A Ref tests false once its object is destroyed, which a raw pointer could not show.
    const Ref<Helper> oldHost = Helper::Instance();
    oldHost->WaitAndDo(5.0f, [&] { ran = true; });
    rt.Advance(1.0f, Frame);
    SceneManager::LoadScene(0);
    // LoadScene only asks for the change; the scene is switched during the next step.
    rt.Step(Frame);
    ASSERT_EQ(SceneManager::GetActiveScene().name(), "Empty");
    EXPECT_FALSE(oldHost) << "the host outlived its scene";
    // One second passed before the change and six pass here, seven in all, so a surviving
    // five-second wait would have run by now.
    rt.Advance(6.0f, Frame);
    EXPECT_FALSE(ran);

    // The next use makes a working host in the new scene.
    Helper* newHost = Helper::Instance();
    EXPECT_EQ(&newHost->gameObject().scene(), &SceneManager::GetActiveScene());
    bool ranInNewScene = false;
    newHost->WaitAndDo(1.0f, [&] { ranInNewScene = true; });
    rt.Advance(1.1f, Frame);
    EXPECT_TRUE(ranInNewScene);

    // The path goes back first, so that the reload already works with the restored folder.
    Paths::SetAssetsPath(savedAssets);
    ProjectSettings::Reload();
}

TEST_F(HelperRoutines, WaitWhileAndWaitUntilActInTheFrameTheirConditionEnds) {
    bool holding = true;
    bool ready = false;
    Probe([&] {
        // Both conditions flip during Update of frame 3. The waits are tested later in the same
        // frame, which is why 3 is expected below and not 4.
        if (Time::frameCount() == 3) {
            holding = false;
            ready = true;
        }
    });
    std::vector<int64_t> whileRan, untilRan;
    Helper::Instance()->WaitWhile([&] { return holding; }, [&] { whileRan.push_back(Time::frameCount()); });
    Helper::Instance()->WaitUntil([&] { return ready; }, [&] { untilRan.push_back(Time::frameCount()); });
    rt.StepFrames(2, Frame);
    EXPECT_TRUE(whileRan.empty());
    EXPECT_TRUE(untilRan.empty());
    // Frames 3 to 6 run here, so a list with just one entry also shows that neither action
    // repeats.
    rt.StepFrames(4, Frame);
    EXPECT_EQ(whileRan, std::vector<int64_t>{3});
    EXPECT_EQ(untilRan, std::vector<int64_t>{3});
}

TEST_F(HelperRoutines, WaitWhileWhoseConditionIsAlreadyOverActsAtOnce) {
    int ran = 0;
    Helper::Instance()->WaitWhile([] { return false; }, [&] { ++ran; });
    Helper::Instance()->WaitUntil([] { return true; }, [&] { ++ran; });
    // Checked before any step: both actions have already run inside the calls themselves. The
    // three frames afterwards must not run them again.
    EXPECT_EQ(ran, 2);
    rt.StepFrames(3, Frame);
    EXPECT_EQ(ran, 2);
}

TEST_F(HelperRoutines, ConditionsThatAlreadyHoldKeepWhatTheyCaptured) {
    // The condition and the action own a shared value; a wait that ends at
    // once must release it exactly once.
    auto shared = std::make_shared<int>(7);
    int seen = 0;
    Helper::Instance()->WaitUntil([shared] { return *shared == 7; }, [shared, &seen] { seen += *shared; });
    Helper::Instance()->WaitWhile([shared] { return *shared != 7; }, [shared, &seen] { seen += *shared; });
    // Both waits end within their calls, and each adds 7.
    EXPECT_EQ(seen, 14);
    rt.StepFrames(2, Frame);
    // The four lambdas each held a copy of the pointer. A count of 1 means they are all gone and
    // only the local is left.
    EXPECT_EQ(shared.use_count(), 1);
}

TEST_F(HelperRoutines, WaitWhileUpdateFalseAtOnceRunsZeroTimes) {
    int checks = 0, actions = 0;
    const Coroutine routine = Helper::Instance()->WaitWhileUpdate(
        [&] {
            ++checks;
            return false;
        },
        [&] { ++actions; });
    rt.StepFrames(5, Frame);
    EXPECT_EQ(actions, 0);
    // The condition is asked before the action and is the first thing to run. Its false ends the
    // routine on the spot, so five more frames ask nothing further.
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(routine.IsRunning());
}

TEST_F(HelperRoutines, WaitWhileUpdateActsOncePerFrameWhileTheConditionHolds) {
    int passesLeft = 3;
    std::vector<int64_t> actedIn;
    // One step first, so that frameCount is already 1 when the first pass runs inside the call.
    rt.Step(Frame);
    Helper::Instance()->WaitWhileUpdate([&] { return passesLeft > 0; },
                                        [&] {
                                            --passesLeft;
                                            actedIn.push_back(Time::frameCount());
                                        });
    rt.StepFrames(6, Frame);
    // The first pass runs at the call, then one at the end of each frame.
    EXPECT_EQ(actedIn, (std::vector<int64_t>{1, 2, 3}));
}

TEST_F(HelperRoutines, DoWhileCallsOncePerFrameUntilFalse) {
    std::vector<int64_t> calledIn;
    rt.Step(Frame);
    Helper::Instance()->DoWhile([&] {
        calledIn.push_back(Time::frameCount());
        // True asks for another call. The list has 1, 2 and then 3 entries, so the third call
        // returns false and is the last.
        return calledIn.size() < 3;
    });
    rt.StepFrames(6, Frame);
    EXPECT_EQ(calledIn, (std::vector<int64_t>{1, 2, 3}));
}

TEST_F(HelperRoutines, EnumeratorsStartedOnTheHostBehaveLikeTheOperations) {
    std::vector<int64_t> ranIn;
    rt.Step(Frame);
    Helper* host = Helper::Instance();
    host->StartCoroutine(Helper::WaitEnumerator(0.1f, [&] { ranIn.push_back(Time::frameCount()); }));
    rt.Advance(0.5f, Frame);
    ASSERT_EQ(ranIn.size(), 1u);
    // 0.1 s is five steps, so the action is due around frame 6: (6 - 1) * 0.02 = 0.1. The
    // tolerance of one step accepts frames 5 to 7.
    EXPECT_NEAR(static_cast<double>(ranIn[0] - 1) * Frame, 0.1, Frame + 1e-4);
}

TEST(HelperTypes, ComponentsAreRegisteredForSceneFiles) {
    for (const char* name : {"GameHelper::Helper", "GameHelper::ActivateInTime", "GameHelper::Utilities::WaitClass",
                             "GameHelper::Utilities::WaitWhileClass"}) {
        const TypeRegistry::Entry* entry = TypeRegistry::Instance().Find(name);
        // Stops the test here for a missing name, because the next check reads through the
        // pointer.
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_TRUE(entry->isComponent) << name;
    }
}
