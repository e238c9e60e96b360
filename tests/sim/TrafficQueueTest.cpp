// Cars queueing at a light and passing it, driven by taps through the
// player's tap path: one tap lets exactly one car through, a double tap
// lets them all through, a held car grows angry, the pause freezes patience.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/sim/TrafficWorld.h"

using namespace TrafficTest;
using Korvane::CarStatus;
using Korvane::Cars;
using State = Korvane::TrafficLight::State;

namespace {

class TrafficQueueTest : public TrafficWorld {
protected:
    // Three cars queued at the red light of the standard road.
    std::vector<Cars*> QueueOfThree() {
        Korvane::Path* lane = WestEastRoad();
        std::vector<Cars*> cars;
        for (int i = 0; i < 3; ++i) cars.push_back(SpawnAndClear(lane));
        EXPECT_TRUE(StepUntil([&] {
            for (const Cars* car : cars)
                if (car->SpeedMul != 0.0f) return false;
            return true;
        }));
        return cars;
    }
};

TEST_F(TrafficQueueTest, ACarDrivesItsLaneScoresAndLeavesTheMap) {
    Korvane::Path* lane = WestEastRoad(/*withLight=*/false);
    Cars* car = Spawn(lane);
    Engine::GameObject* object = &car->gameObject();
    EXPECT_FLOAT_EQ(car->transform().rotationZ(), 0.0f);
    EXPECT_TRUE(StepUntil([&] { return car->CrossedRoadEnd; }, 2.0f));
    const std::vector<std::string> events = Sound->EventNames();
    EXPECT_NE(std::find(events.begin(), events.end(), "OnCarEnter(true)"), events.end());

    ASSERT_TRUE(StepUntil([&] { return Manager->CurrentScore() == 1; }));
    EXPECT_TRUE(Sound->Played("OnCarReachedEnd"));
    EXPECT_TRUE(Shows(car->Status.Get(), "NearEnd") || car->Status->GetBool("NearEnd"));
    // Full speed on a straight road: 3 units a second, less what the body's
    // drag takes within one step.
    EXPECT_FLOAT_EQ(car->SpeedMul, 1.0f);
    EXPECT_NEAR(car->Body()->velocity().x, Cars::Speed, 0.15f);
    EXPECT_NEAR(car->Body()->velocity().y, 0.0f, 1e-4f);

    ASSERT_TRUE(StepUntil([&] { return !object->activeSelf(); }));
    EXPECT_FALSE(Engine::Pool::IsSpawned(object));
    EXPECT_EQ(Engine::Pool::ParkedCount(*CarTemplate), 1);
}

TEST_F(TrafficQueueTest, ARedLightStopsTheFirstCarAtItsStopPointAndQueuesTheRest) {
    const std::vector<Cars*> cars = QueueOfThree();
    const Engine::Vector3 stop = Light->StopPosition->position();
    EXPECT_NEAR(cars[0]->CarFront().x, stop.x, 0.05f);
    EXPECT_EQ(cars[0]->Obstacle(), &Light->gameObject());
    for (size_t i = 1; i < cars.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cars[i]->Obstacle(), &cars[i - 1]->gameObject());
        // Behind the car in front, within reach of the look-ahead circle
        // (the stop point is taken where that car was when it was first seen).
        const float gap = cars[i - 1]->CarBack().x - cars[i]->CarFront().x;
        EXPECT_GT(gap, 0.2f);
        EXPECT_LE(gap, 1.0f);
    }
    for (Cars* car : cars) {
        EXPECT_TRUE(car->Waiting);
        EXPECT_FALSE(car->Moving);
        EXPECT_EQ(car->CurrentCarStatus(), CarStatus::Normal);
    }
    EXPECT_EQ(Manager->GetAccidentCount(), 0);
}

TEST_F(TrafficQueueTest, OneTapLetsExactlyOneCarThrough) {
    const std::vector<Cars*> cars = QueueOfThree();
    Sound->ClearEvents();
    TapLight(Light);
    ASSERT_EQ(Light->currentState, State::Yellow);

    // The first car leaves the queue; the light closes behind it while
    // still yellow, and turns red once the car has left the light's zone.
    ASSERT_TRUE(StepUntil([&] { return !Light->isGreen(); }, 5.0f));
    EXPECT_EQ(Light->currentState, State::Yellow);
    EXPECT_FALSE(cars[0]->Waiting);
    ASSERT_TRUE(StepUntil([&] { return Light->currentState == State::Red; }, 5.0f));
    EXPECT_GT(cars[0]->CarBack().x, 0.1f);
    Seconds(4.0f);
    EXPECT_GT(X(cars[0]), 6.0f);
    EXPECT_LT(cars[1]->CarFront().x, Light->StopPosition->position().x + 0.05f);
    EXPECT_NEAR(cars[1]->CarFront().x, Light->StopPosition->position().x, 0.05f);
    EXPECT_EQ(cars[1]->Obstacle(), &Light->gameObject());
    EXPECT_LT(cars[2]->CarFront().x, cars[1]->CarBack().x);
    EXPECT_EQ(Manager->GetAccidentCount(), 0);
    // Only the first car left the queue's leave zone.
    EXPECT_FALSE(cars[0]->Waiting);
    EXPECT_TRUE(cars[1]->Waiting);
    const std::vector<std::string> expected = {"OnYellowLight", "OnRedLight", "OnCarWhitePass"};
    std::vector<std::string> seen;
    for (const std::string& e : Sound->EventNames())
        if (e == "OnYellowLight" || e == "OnRedLight" || e == "OnGreenLight" || e == "OnCarWhitePass")
            seen.push_back(e);
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + std::min<size_t>(seen.size(), 3)), expected);
    EXPECT_EQ(Sound->Count("OnRedLight"), 1);
}

TEST_F(TrafficQueueTest, ADoubleTapIsGreenAndPassesEveryCar) {
    const std::vector<Cars*> cars = QueueOfThree();
    TapLight(Light);
    Seconds(0.2f);
    TapLight(Light);
    ASSERT_EQ(Light->currentState, State::Green);

    ASSERT_TRUE(StepUntil([&] { return X(cars[2]) > 2.0f; }, 8.0f));
    EXPECT_EQ(Light->currentState, State::Green);
    EXPECT_TRUE(Light->isGreen());
    ASSERT_TRUE(StepUntil([&] { return Manager->CurrentScore() == 3; }, 8.0f));
    EXPECT_EQ(Manager->GetAccidentCount(), 0);

    // The next tap closes it.
    TapLight(Light);
    EXPECT_EQ(Light->currentState, State::Red);
}

TEST_F(TrafficQueueTest, AReleasedCarSpeedsUpSmoothly) {
    const std::vector<Cars*> cars = QueueOfThree();
    Light->OnTapDown();
    Light->OnTapDown();
    Step();
    // Released at the next physics step; SpeedMul approaches 1 at rate 2 per
    // second and snaps to 1 at 0.98.
    EXPECT_TRUE(cars[0]->Moving);
    float previous = cars[0]->SpeedMul;
    EXPECT_NEAR(previous, 0.04f, 1e-4f);
    int steps = 1;
    while (cars[0]->SpeedMul < 1.0f && steps < 200) {
        Step();
        EXPECT_GT(cars[0]->SpeedMul, previous);
        previous = cars[0]->SpeedMul;
        ++steps;
    }
    // 1 - 0.96^n reaches 0.98 after 96 steps.
    EXPECT_EQ(steps, 96);
}

TEST_F(TrafficQueueTest, AHeldCarGrowsAngryAfterAboutTwentySeconds) {
    Korvane::Path* lane = WestEastRoad();
    Cars* car = Spawn(lane);
    ASSERT_TRUE(StepUntil([&] { return car->Waiting; }));
    Sound->ClearEvents();

    Seconds(9.8f);
    EXPECT_FALSE(Sound->Played("OnWaitTimer"));
    Seconds(0.4f);
    EXPECT_TRUE(Sound->Played("OnWaitTimer"));
    EXPECT_TRUE(Shows(car->Status.Get(), "Waiting"));

    Seconds(8.8f); // 19 s held: waiting animation, still Normal
    EXPECT_EQ(car->CurrentCarStatus(), CarStatus::Normal);
    EXPECT_EQ(Manager->AngryCount(), 0);

    Seconds(1.0f); // 20 s
    EXPECT_EQ(car->CurrentCarStatus(), CarStatus::Angry);
    EXPECT_EQ(Manager->AngryCount(), 1);
    EXPECT_EQ(Sound->Count("OnCarAngry"), 1);

    // Anger comes once; an angry car keeps waiting for the light and then
    // drives on without scoring when it arrives.
    Seconds(25.0f);
    EXPECT_EQ(Manager->AngryCount(), 1);
    Light->OnTapDown();
    Light->OnTapDown();
    ASSERT_TRUE(StepUntil([&] { return X(car) > 9.0f; }, 8.0f));
    EXPECT_EQ(Manager->CurrentScore(), 0);
    EXPECT_FALSE(Sound->Played("OnCarReachedEnd"));
}

TEST_F(TrafficQueueTest, PatienceSwitchesAndThePause) {
    struct Case {
        const char* name;
        bool quickAngry, noAngry, pauseForTen;
        float angryAfter; // seconds of play held; < 0: never within 30 s
    };
    const std::vector<Case> cases = {
        {"quick anger skips the first stage", true, false, false, 10.0f},
        {"no anger", false, true, false, -1.0f},
        {"ten paused seconds do not count", false, false, true, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Korvane::Path* lane = WestEastRoad();
        Cars* car = Spawn(lane);
        ASSERT_TRUE(StepUntil([&] { return car->Waiting; }));
        car->ToggleQuickAngry(c.quickAngry);
        car->ToggleNoAngry(c.noAngry);
        if (c.pauseForTen) {
            Manager->TogglePauseGame();
            Seconds(10.0f);
            Manager->TogglePauseGame();
        }
        float held = 0.0f;
        while (held < 30.0f && car->CurrentCarStatus() == CarStatus::Normal) {
            Step();
            held += Frame;
        }
        if (c.angryAfter < 0.0f) {
            EXPECT_EQ(car->CurrentCarStatus(), CarStatus::Normal);
        } else {
            EXPECT_EQ(car->CurrentCarStatus(), CarStatus::Angry);
            EXPECT_NEAR(held, c.angryAfter, 0.2f);
        }
    }
}

TEST_F(TrafficQueueTest, ACarReleasedAfterTwelveSecondsKeepsItsWaitingIconUntilItLeavesTheQueue) {
    Korvane::Path* lane = WestEastRoad();
    Cars* car = Spawn(lane);
    ASSERT_TRUE(StepUntil([&] { return car->Waiting; }));
    Seconds(12.0f);
    ASSERT_TRUE(Shows(car->Status.Get(), "Waiting"));
    Light->OnTapDown();
    Light->OnTapDown();
    Step(5);
    EXPECT_TRUE(car->Waiting);
    EXPECT_TRUE(Shows(car->Status.Get(), "Waiting"));

    // Out of the leave zone: the icon shrinks away over 0.25 s, then comes
    // back at its size showing the moving animation.
    ASSERT_TRUE(StepUntil([&] { return !car->Waiting; }, 3.0f));
    Engine::Transform& icon = car->Status->transform();
    Step(6);
    EXPECT_LT(icon.localScale().x, 3.0f);
    EXPECT_GT(icon.localScale().x, 0.0f);
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(icon.localScale().x, 3.0f);
    EXPECT_TRUE(Shows(car->Status.Get(), "Moving"));
    EXPECT_EQ(car->CurrentCarStatus(), CarStatus::Normal);
}

TEST_F(TrafficQueueTest, TintedCarsIgnoreLightsButStillCloseAYellowOne) {
    Korvane::Path* tinted = WestEastRoad(/*withLight=*/true, /*countPoint=*/false);
    Cars* car = Spawn(tinted);
    EXPECT_EQ(car->Sprite()->color, Tint);
    EXPECT_FALSE(car->CountPoint);
    ASSERT_TRUE(StepUntil([&] { return X(car) > 2.0f; }, 6.0f));
    EXPECT_FALSE(car->Waiting);

    // A yellow light closes for the tinted car too.
    Light->OnTapDown();
    Cars* second = Spawn(tinted);
    ASSERT_TRUE(StepUntil([&] { return X(second) > 1.0f; }, 6.0f));
    EXPECT_EQ(Light->currentState, State::Red);
    // Tinted cars never score.
    ASSERT_TRUE(StepUntil([&] { return X(second) > 9.0f; }, 6.0f));
    EXPECT_EQ(Manager->CurrentScore(), 0);
}

TEST_F(TrafficQueueTest, WithoutStoppingForCarsACarDrivesIntoTheQueue) {
    Korvane::Path* lane = WestEastRoad();
    Cars* first = SpawnAndClear(lane);
    ASSERT_TRUE(StepUntil([&] { return first->SpeedMul == 0.0f; }));
    Cars* second = Spawn(lane);
    second->ToggleStopForOtherCars(false);
    ASSERT_TRUE(StepUntil([&] { return second->CurrentCarStatus() == CarStatus::Damaged; }, 6.0f));
    EXPECT_EQ(first->CurrentCarStatus(), CarStatus::Damaged);
    EXPECT_EQ(Manager->GetAccidentCount(), 2);
}

} // namespace
