// Vehicles that cross the map in a straight line: the crossing, its
// timetable, and the two events a scene sets up.

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/serialize/SceneBuilder.h"
#include "game/hazards/StraightMovingVehicles.h"
#include "tests/sim/HazardTestSupport.h"

using namespace HazardTest;
using Korvane::StraightMovingVehicles;

namespace {

// Moves a vehicle in a straight line from StartPos to EndPos and checks its position, its busy
// flag and its set-up event as simulated time passes. This fixture builds the vehicle in code and
// notes the time of each OnStartMoving in setUps, while the scene fixture further down builds it
// from JSON to test the listed calls and their error messages. A controlled vehicle waits for
// StartMoving, and an uncontrolled one books its own crossings once frames run. The numbers in the
// checks follow from 20 units in 5 s, which is 4 units per second.
class StraightTest : public HazardWorld {
protected:
    StraightMovingVehicles* MakePlane(bool controlled = false) {
        auto* root = Engine::GameObject::Create("Flight");
        plane = root->AddComponent<StraightMovingVehicles>();
        plane->SetIsControlled(controlled);
        // Placed off the route on purpose: finding it at (-10, 2) later proves that StartMoving
        // put it there.
        auto* body = Child(root, "Plane", {3, 3, 0});
        plane->Vehicle = &body->transform();
        plane->StartPos = {-10, 2};
        plane->EndPos = {10, 2};
        plane->CompleteInSeconds = 5;
        plane->TimeDelayRange = {2, 4};
        // Subscribed before any frame runs, so the first crossing a self-scheduled vehicle books
        // is recorded too.
        plane->OnStartMoving.Listeners.Subscribe([this] { setUps.push_back(Engine::Time::timeAsDouble()); });
        return plane;
    }
    Engine::Vector3 At() const { return plane->Vehicle->localPosition(); }

    StraightMovingVehicles* plane = nullptr;
    std::vector<double> setUps;
};

TEST_F(StraightTest, ACrossingWaitsAtTheStartForItsDelayThenMovesToTheEndInItsTime) {
    MakePlane(true);
    plane->StartMoving(1.0f);
    // Announced at set-up, not when the vehicle begins to move.
    EXPECT_EQ(setUps.size(), 1u);
    EXPECT_TRUE(plane->Busy());
    // No frame has run since the call, so the jump to the start is immediate and does not wait for
    // the delay.
    EXPECT_EQ(At(), Engine::Vector3(-10, 2, 0));
    Seconds(0.9f);
    EXPECT_EQ(At(), Engine::Vector3(-10, 2, 0));
    // Halfway after delay + 2.5 s, linearly.
    Seconds(1.0f + 2.5f - 0.9f);
    // At 4 units per second, 0.25 allows for about 0.06 s of frame rounding.
    EXPECT_NEAR(At().x, 0.0f, 0.25f);
    EXPECT_FLOAT_EQ(At().y, 2.0f);
    EXPECT_TRUE(plane->Busy());
    // Brings the total to 5.1 s after the delay, just past the end of the crossing.
    Seconds(2.6f);
    EXPECT_EQ(At(), Engine::Vector3(10, 2, 0));
    EXPECT_FALSE(plane->Busy());
    // It rests at the end; a controlled vehicle books nothing itself.
    Seconds(20);
    EXPECT_EQ(At(), Engine::Vector3(10, 2, 0));
    EXPECT_EQ(setUps.size(), 1u);
}

TEST_F(StraightTest, SelfScheduledCrossingsAreSetUpSevenToNineSecondsApart) {
    // Delay 2..4 plus 5 s of crossing plus 0.01 s.
    MakePlane();
    Seconds(120);
    // Even at the longest gap, about 9 s, 120 s hold 13 crossings, so 12 is a bound that no choice
    // of delays can miss.
    ASSERT_GE(setUps.size(), 12u);
    for (size_t i = 1; i < setUps.size(); ++i) {
        const double gap = setUps[i] - setUps[i - 1];
        EXPECT_GE(gap, 7.01 - 1e-6) << "gap " << i;
        // A crossing can be set up only when a frame runs, so a gap may be up to one frame too
        // long but not too short.
        EXPECT_LE(gap, 9.01 + Frame + 1e-6) << "gap " << i;
    }
}

TEST_F(StraightTest, UnderASpawnerTheVehicleJumpsToTheStartAndMovesAtOnce) {
    MakePlane(true);
    Seconds(1);
    plane->StartMoving(0);
    Frames(1);
    // With no delay the first frame already moves the vehicle, but by less than 0.5 units.
    EXPECT_GT(At().x, -10.0f);
    EXPECT_LT(At().x, -9.5f);
}

TEST_F(StraightTest, StartedAgainMidCrossingItStartsAfreshAndStaysBusyToTheNewEnd) {
    MakePlane(true);
    plane->StartMoving(0);
    Seconds(3);
    plane->StartMoving(0);
    EXPECT_EQ(At(), Engine::Vector3(-10, 2, 0));
    Seconds(3); // the first crossing would have ended here
    // The end of the abandoned crossing must not clear the busy flag of the new one, which has 2 s
    // left to run.
    EXPECT_TRUE(plane->Busy());
    EXPECT_NEAR(At().x, -10.0f + 20.0f * 3 / 5, 0.25f);
    Seconds(2.1f);
    EXPECT_FALSE(plane->Busy());
}

TEST_F(StraightTest, PauseHoldsTheCrossing) {
    MakePlane(true);
    plane->StartMoving(0);
    Seconds(1);
    const Engine::Vector3 at = At();
    Engine::Time::SetTimeScale(0);
    Seconds(10);
    EXPECT_EQ(At(), at);
    EXPECT_TRUE(plane->Busy());
    // Put back before time runs on: 1 s before the pause and 4.1 s after it make 5.1 s of
    // crossing.
    Engine::Time::SetTimeScale(1);
    Seconds(4.1f);
    EXPECT_FALSE(plane->Busy());
}

TEST_F(StraightTest, AHitRaisesOnHitAndTheVehicleCarriesOn) {
    MakePlane(true);
    int hits = 0;
    plane->OnHit.Listeners.Subscribe([&hits] { ++hits; });
    // Listeners added in code and calls listed as data are separate routes, and one hit has to
    // fire both.
    plane->OnHit.Calls.push_back({"SoundManager.OnPlaneHit", nullptr, ""});
    plane->StartMoving(0);
    Seconds(1);
    const float x = At().x;
    plane->GotHit();
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(sound->Count("OnPlaneHit"), 1);
    Seconds(1);
    // One second at 4 units per second, so the hit neither stops nor slows the vehicle.
    EXPECT_NEAR(At().x - x, 4.0f, 0.1f);
}

TEST_F(StraightTest, AVehicleWithoutEventsOrVehicleDoesNotFail) {
    auto* lone = Engine::GameObject::Create("Lone")->AddComponent<StraightMovingVehicles>();
    lone->SetIsControlled(true);
    Engine::Log::Capture cap;
    lone->GotHit();
    lone->StartMoving(0);
    EXPECT_TRUE(cap.Contains("has no Vehicle to move"));
    // A crossing that cannot run must not leave the vehicle busy, since nothing would ever end it.
    EXPECT_FALSE(lone->Busy());
}

// The events as scenes write them.
class StraightSceneTest : public HazardWorld {
protected:
    // Pastes the text unchecked into the JSON, so a case can pass the wrong shape as long as it
    // still parses. Problems come back as a list instead of failing the test here.
    std::vector<std::string> Build(const std::string& calls) {
        const auto file = Engine::Json::parse(R"({"name": "T", "objects": [
            {"name": "Shadow", "active": false},
            {"name": "Flight", "components": [{"type": "Korvane::StraightMovingVehicles",
                "Vehicle": "Flight", "StartPos": [-5, 0], "EndPos": [5, 0], "CompleteInSeconds": 2,
                "TimeDelayRange": {"Minimum": 100, "Maximum": 100},
                "OnStartMoving": )" + calls + R"(}]}]})");
        std::vector<std::string> errors;
        Engine::SerializeContext ctx;
        ctx.file = "test.scene.json";
        ctx.errors = &errors;
        Engine::SceneBuilder::BuildScene(file, rt.activeScene(), ctx);
        return errors;
    }
};

TEST_F(StraightSceneTest, SceneCallsRunInOrderWhenACrossingIsSetUp) {
    const auto errors = Build(R"([{"Method": "SoundManager.OnPlaneMove"},
                                  {"Method": "GameObject.SetActive", "Target": "Shadow", "Argument": "true"}])");
    ASSERT_TRUE(errors.empty()) << errors.front();
    auto* vehicle = Engine::GameObject::Find("Flight")->GetComponent<StraightMovingVehicles>();
    ASSERT_EQ(vehicle->OnStartMoving.Calls.size(), 2u);
    Engine::GameObject* shadow = nullptr;
    // Shadow starts inactive, so it is looked for among the scene's roots, which include inactive
    // objects.
    for (auto* root : rt.activeScene().GetRootGameObjects())
        if (root->name() == "Shadow") shadow = root;
    ASSERT_NE(shadow, nullptr);
    EXPECT_FALSE(shadow->activeSelf());
    Frames(1); // Start books the first crossing (after 100 s) and announces it
    EXPECT_EQ(sound->Count("OnPlaneMove"), 1);
    EXPECT_TRUE(shadow->activeSelf());
}

TEST_F(StraightSceneTest, ABadSceneCallIsReportedWithItsFieldAndValue) {
    struct Case {
        const char* calls;
        const char* message;
    };
    const Case cases[] = {
        {R"([{"Method": "SoundManager.OnPlaneCrash"}])", "unknown call 'SoundManager.OnPlaneCrash'"},
        {R"([{"Method": "Explode"}])", "unknown call 'Explode'"},
        {R"([{"Method": "GameObject.SetActive", "Target": "Shadow", "Argument": "yes"}])", "got 'yes'"},
        {R"([{"Method": "Animator.SetTrigger", "Target": "Shadow"}])", "needs the trigger name"},
        {R"([{"Method": "GameObject.SetActive", "Target": "Nowhere", "Argument": "true"}])", "'Nowhere'"},
        {R"({"Method": "SoundManager.OnPlaneMove"})", "expected a list"},
    };
    for (const Case& c : cases) {
        // Every build adds another Shadow and Flight, so each case gets a scene of its own.
        rt.CreateScene(c.calls);
        const auto errors = Build(c.calls);
        // Exactly one error: a bad call must not set off follow-up messages.
        ASSERT_EQ(errors.size(), 1u) << c.calls;
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("OnStartMoving"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("test.scene.json"), std::string::npos) << errors[0];
    }
}

} // namespace
