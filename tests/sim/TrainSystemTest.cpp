// The level crossing: warning lights timed from the tail's distance to the
// second light, hidden between runs, its own timetable or a spawner's, and
// game time throughout.

#include <cmath>

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/hazards/TrainSystem.h"
#include "tests/sim/HazardTestSupport.h"

using namespace HazardTest;
using Korvane::TrainSystem;

namespace {

class TrainTest : public HazardWorld {
protected:
    // A crossing along +x from (-20, 0) to (20, 0): a 4-unit train, Light2
    // at x = 8, so that the tail (at -22 on departure) is 30 units from it.
    TrainSystem* MakeCrossing(Engine::Vector3 end = {20, 0, 0}, bool controlled = false) {
        auto* root = Engine::GameObject::Create("Crossing");
        train = root->AddComponent<TrainSystem>();
        train->SetIsControlled(controlled);
        auto* body = Child(root, "Train", {0, 5, 0});
        body->SetTag("ExtraVehicle");
        auto* rb = body->AddComponent<Engine::Rigidbody2D>();
        rb->SetBodyType(Engine::RigidbodyType2D::Kinematic);
        body->AddComponent<Engine::BoxCollider2D>()->SetSize({4, 1});
        train->Train = &body->transform();
        train->StartPoint = &Child(root, "Start", {-20, 0, 0})->transform();
        train->EndPoint = &Child(root, "End", end)->transform();
        train->Light1 = light1 = WarningLight(root, "Light1", {8, 2, 0});
        train->Light2 = light2 = WarningLight(root, "Light2", {8, 0, 0});
        train->RandomTime = {2, 2};
        return train;
    }
    bool Shown() const { return train->Train->gameObject().activeSelf(); }
    float TrainX() const { return train->Train->localPosition().x; }

    TrainSystem* train = nullptr;
    Engine::Animator* light1 = nullptr;
    Engine::Animator* light2 = nullptr;
};

TEST_F(TrainTest, StartsHiddenReadsItsLengthAndFacesItsTrack) {
    MakeCrossing({-10, 10, 0});
    Frames(1);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(train->trainMoving);
    EXPECT_FLOAT_EQ(train->TrainSize(), 4.0f);
    // From (-20, 0) to (-10, 10): a heading of 45 degrees, set once.
    EXPECT_NEAR(train->Train->rotationZ(), 45.0f, 1e-3f);
    // Self-scheduled: the first run is already booked.
    EXPECT_TRUE(train->Busy());
}

TEST_F(TrainTest, ARunShowsTheTrainLightsTheCrossingAndEndsNearTheEndPoint) {
    MakeCrossing();
    Seconds(1.9f);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(sound->Count("OnTrainMove"), 0);

    // Departure two seconds in: shown at the start point, lights on, sound.
    int frame = 95;
    while (!train->trainMoving && frame++ < 200) Frames(1);
    ASSERT_TRUE(train->trainMoving);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(sound->Count("OnTrainMove"), 1);
    EXPECT_LT(TrainX(), -19.0f);
    Frames(1);
    EXPECT_TRUE(IsOn(light1));
    EXPECT_TRUE(IsOn(light2));

    // It moves at 15 units a second along the track and never leaves it.
    const float before = TrainX();
    Frames(10);
    EXPECT_NEAR(TrainX() - before, 15.0f * 10 * Frame, 1e-3f);
    EXPECT_FLOAT_EQ(train->Train->localPosition().y, 0.0f);

    // The run ends on the first frame it is within one unit of the end.
    float last = TrainX();
    while (train->trainMoving) {
        last = TrainX();
        Frames(1);
    }
    EXPECT_LT(20.0f - last, 1.0f + 15.0f * Frame);
    EXPECT_GE(20.0f - last, 1.0f);
    EXPECT_FALSE(Shown());
    // Self-scheduled: the next run is booked at once.
    EXPECT_TRUE(train->Busy());
}

TEST_F(TrainTest, LightsStayOnForTheTailToPassTheSecondLightPlusAQuarterSecond) {
    // Tail 30 units from Light2 at 15 units a second: 2 s + 0.25 s.
    MakeCrossing();
    while (!train->trainMoving) Frames(1);
    Seconds(2.2f);
    EXPECT_TRUE(IsOn(light1));
    EXPECT_TRUE(IsOn(light2));
    Seconds(0.1f);
    EXPECT_FALSE(IsOn(light1));
    EXPECT_FALSE(IsOn(light2));
}

TEST_F(TrainTest, SelfScheduledRunsRepeatAfterTheirPause) {
    MakeCrossing();
    std::vector<double> departures;
    bool wasMoving = false;
    for (int i = 0; i < 800; ++i) {
        Frames(1);
        if (train->trainMoving && !wasMoving) departures.push_back(Engine::Time::timeAsDouble());
        wasMoving = train->trainMoving;
    }
    // Each run takes 39/15 s to come within a unit of the end, then 2 s pause.
    ASSERT_GE(departures.size(), 3u);
    for (size_t i = 1; i < departures.size(); ++i)
        EXPECT_NEAR(departures[i] - departures[i - 1], 2.6 + 2.0, 0.1) << "run " << i;
}

TEST_F(TrainTest, AControlledTrainWaitsForItsSpawnerAndReturnsToIdle) {
    MakeCrossing({20, 0, 0}, /*controlled=*/true);
    Seconds(10);
    EXPECT_FALSE(train->trainMoving);
    EXPECT_FALSE(train->Busy());
    EXPECT_EQ(sound->Count("OnTrainMove"), 0);

    train->StartMoving(0);
    EXPECT_TRUE(train->Busy());
    Frames(2);
    EXPECT_TRUE(train->trainMoving);
    Seconds(3);
    EXPECT_FALSE(train->trainMoving);
    EXPECT_FALSE(train->Busy());
    Seconds(10);
    EXPECT_EQ(sound->Count("OnTrainMove"), 1);
}

TEST_F(TrainTest, StartingABusyTrainAgainPutsItBackAtTheStartAndFlipsTheLightsOnceMore) {
    MakeCrossing({20, 0, 0}, true);
    train->StartMoving(0);
    Seconds(1);
    ASSERT_TRUE(train->trainMoving);
    ASSERT_TRUE(IsOn(light2));
    ASSERT_GT(TrainX(), -10.0f);

    train->StartMoving(0);
    Frames(2);
    EXPECT_LT(TrainX(), -19.0f);
    // The lights are now out of step with the run.
    EXPECT_FALSE(IsOn(light1));
    EXPECT_FALSE(IsOn(light2));
    EXPECT_EQ(sound->Count("OnTrainMove"), 2);
}

TEST_F(TrainTest, PauseFreezesTheTrainItsScheduleAndItsLightTimer) {
    MakeCrossing();
    Seconds(1);
    Engine::Time::SetTimeScale(0);
    Seconds(10);
    EXPECT_FALSE(train->trainMoving) << "the pending run waited";
    Engine::Time::SetTimeScale(1);
    while (!train->trainMoving) Frames(1);
    Seconds(1);
    const float x = TrainX();
    Engine::Time::SetTimeScale(0);
    Seconds(10);
    EXPECT_FLOAT_EQ(TrainX(), x);
    EXPECT_TRUE(IsOn(light2)) << "the light timer waited too";
    Engine::Time::SetTimeScale(1);
    Seconds(1.5f);
    EXPECT_FALSE(IsOn(light2));
}

TEST_F(TrainTest, AHitPlaysTheTrainHitSoundAndTheTrainCarriesOn) {
    MakeCrossing();
    while (!train->trainMoving) Frames(1);
    Frames(5);
    const float x = TrainX();
    train->GotHit();
    EXPECT_EQ(sound->Count("OnTrainHit"), 1);
    Frames(5);
    EXPECT_NEAR(TrainX() - x, 15.0f * 5 * Frame, 1e-3f);
    EXPECT_TRUE(train->trainMoving);
}

TEST_F(TrainTest, ACrossingWithoutASoundManagerStillRuns) {
    Engine::Object::Destroy(&sound->gameObject());
    Frames(1);
    MakeCrossing();
    Seconds(3);
    EXPECT_TRUE(train->trainMoving);
    train->GotHit();
}

} // namespace
