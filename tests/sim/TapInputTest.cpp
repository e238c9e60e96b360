// Taps on a one-junction level, through the same path a finger takes: the
// screen point under the finger becomes a world point, a circle cast finds
// the wrecks and the light under it, and the level manager sends the tap on.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/motion/Pool.h"
#include "tests/sim/TapWorld.h"

using namespace GameTesting;
using Korvane::CarStatus;
using Korvane::Cars;
using Korvane::TrafficLight;

namespace {

// Runs frames against the small road that TapWorldTest builds, then checks the light, the cars,
// the score, the crosses and the recorded sound events. The two helpers bring the road to a
// starting scene, a queue or a pair of wrecks, and return the cars in a fixed order, the one
// nearest the light first. They come after StartLevel, which ends just past the half second in
// which taps are refused.
class TapInputTest : public TapWorldTest {
protected:
    // Two counting cars queued at the red light.
    std::pair<Cars*, Cars*> QueueTwo() {
        Cars* first = SpawnOn(Lane);
        // Both cars start at x = -5, so the first must clear the spot before the second is made.
        // With its centre past -3 its back is at about -3.6, and the new car's front at -4.4,
        // which leaves 0.8 between them. The check is EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(RunUntil([&] { return X(first) > -3.0f; }, 3.0f));
        Cars* second = SpawnOn(Lane);
        EXPECT_TRUE(RunUntil([&] { return Stopped(first) && Stopped(second); }, 6.0f));
        return {first, second};
    }
    // A tinted car run into the back of a counting car held at the light:
    // two wrecks.
    std::pair<Cars*, Cars*> CrashTwo() {
        Cars* held = SpawnOn(Lane);
        EXPECT_TRUE(RunUntil([&] { return Stopped(held); }, 4.0f));
        // Tinted cars do not stop for the light or for the car held there, so the same road brings
        // this one into the back of the first.
        Cars* tinted = SpawnOn(TintedLane);
        EXPECT_TRUE(RunUntil([&] { return tinted->CurrentCarStatus() == CarStatus::Damaged; }, 4.0f));
        return {held, tinted};
    }
    int Count(const std::string& event) const { return Sound->Count(event); }
};

TEST_F(TapInputTest, OneTapLetsExactlyOneCarThroughAndTheLightClosesBehindIt) {
    StartLevel();
    // Plain names rather than a structured binding: the lambdas below
    // capture them, which not every compiler we build with accepts.
    const auto queued = QueueTwo();
    Cars* first = queued.first;
    Cars* second = queued.second;
    EXPECT_NEAR(first->CarFront().x, -1.0f, 0.1f) << "the first car did not stop at the stop point";

    TapLight();
    EXPECT_EQ(Light->currentState, TrafficLight::State::Yellow);
    EXPECT_EQ(Count("OnYellowLight"), 1);
    // The car is 1.2 long, so with its centre at 1.0 its back is at 0.4, clear of the light's
    // zone, which ends at 0. The light must have closed by then.
    ASSERT_TRUE(RunUntil([&] { return X(first) > 1.0f; }, 4.0f)) << "the released car never left";
    EXPECT_EQ(Light->currentState, TrafficLight::State::Red) << "the light stayed open after its car";
    EXPECT_EQ(Count("OnRedLight"), 1);
    // Two seconds give the second car time to move up to the stop point at -1, where it has to
    // halt again. The limit of -0.9 allows 0.1 of overshoot.
    Advance(2.0f);
    EXPECT_TRUE(Stopped(second));
    EXPECT_LT(second->CarFront().x, -0.9f) << "a second car went through on one tap";
    ASSERT_TRUE(RunUntil([&] { return Manager->CurrentScore() == 1; }, 3.0f)) << "the released car did not score";
    // The level is built with a goal of 20, so one scored car fills a twentieth of the bar.
    EXPECT_FLOAT_EQ(Hud->FillAmount(), 1.0f / 20.0f);
}

TEST_F(TapInputTest, TwoTapsWithinHalfASecondTurnTheLightGreenForEveryCar) {
    StartLevel();
    QueueTwo();
    TapLight();
    // The first tap already used two frames, and 0.2 s more still leaves the second tap well
    // inside the half-second window.
    Advance(0.2f);
    TapLight();
    EXPECT_EQ(Light->currentState, TrafficLight::State::Green);
    EXPECT_TRUE(Light->isGreen());
    EXPECT_TRUE(RunUntil([&] { return Manager->CurrentScore() == 2; }, 8.0f)) << "green let not every car through";
    EXPECT_EQ(Light->currentState, TrafficLight::State::Green);

    // Much later, one more tap turns it red.
    Advance(1.0f);
    // The wait before this tap is longer than the double-tap window, so it counts as a new single
    // tap, and on a green light that means red.
    TapLight();
    EXPECT_EQ(Light->currentState, TrafficLight::State::Red);
}

TEST_F(TapInputTest, TapsDuringTheFirstHalfSecondAndWhilePausedOrEndedAreIgnored) {
    Manager->GameOnGoalScreen();
    TapLight();
    EXPECT_EQ(Light->currentState, TrafficLight::State::Red) << "a tap behind the goal page";
    Manager->GameStarted();
    TapLight();
    EXPECT_EQ(Light->currentState, TrafficLight::State::Red) << "a tap right after the start";
    // The refused tap took two frames of its own, so another 0.5 s ends the opening wait. From
    // here the pause alone can refuse a tap, and the accepted tap at the end shows that the aim
    // was right.
    Advance(0.5f);
    Manager->TogglePauseGame();
    TapLight();
    EXPECT_EQ(Light->currentState, TrafficLight::State::Red) << "a tap while paused";
    Manager->TogglePauseGame();
    TapLight();
    EXPECT_EQ(Light->currentState, TrafficLight::State::Yellow);
}

TEST_F(TapInputTest, AHeldFingerDoesNotSwitchTheLightAgain) {
    StartLevel();
    Script->Press(ScreenOf({-0.3f, 0.0f}));
    Step(30);
    EXPECT_EQ(Light->currentState, TrafficLight::State::Yellow);
    // Adding up all three light events also catches a light that switched away and came back to
    // yellow within the 30 frames.
    EXPECT_EQ(Count("OnYellowLight") + Count("OnGreenLight") + Count("OnRedLight"), 1);
    Script->Release();
    Step();
}

TEST_F(TapInputTest, TwoIntactCarsCountTwoAccidentsAndACarIntoAWreckOne) {
    StartLevel();
    auto [held, tinted] = CrashTwo();
    Step(2);
    EXPECT_EQ(held->CurrentCarStatus(), CarStatus::Damaged);
    EXPECT_EQ(Manager->GetAccidentCount(), 2);
    EXPECT_EQ(Hud->CurrentCrossIndex(), 2);
    EXPECT_EQ(Count("OnCarCrash"), 2);

    // The third car runs into a wreck that has already been counted. Its own crash adds one, so
    // the count goes from 2 to 3, where counting both sides again would give 4.
    Cars* third = SpawnOn(TintedLane);
    ASSERT_TRUE(RunUntil([&] { return third->CurrentCarStatus() == CarStatus::Damaged; }, 4.0f));
    Step(2);
    EXPECT_EQ(Manager->GetAccidentCount(), 3) << "the wreck counted its crash again";
}

TEST_F(TapInputTest, ATapClearsAWreckWithAPulseAFadeAndAReturnToThePool) {
    auto* effects = Engine::GameObject::Create("Effects")->AddComponent<Korvane::EffectsManager>();
    effects->PulseRed = Engine::AssetRef<Engine::Prefab>(PrefabFrom("prefabs/TestPulse", {{"name", "Pulse"}}));
    StartLevel();
    auto [held, tinted] = CrashTwo();
    Step(2);
    const Engine::Vector2 at = {tinted->transform().position().x, tinted->transform().position().y};

    // A tap on an intact part of the road does nothing.
    TapAt({2.5f, 0.0f});
    // The tapped point is at the edge of the leave zone, whose Zone layer is in neither
    // VehicleMask nor TrafficLightMask.
    EXPECT_EQ(tinted->CurrentCarStatus(), CarStatus::Damaged);

    TapAt(at);
    EXPECT_EQ(tinted->CurrentCarStatus(), CarStatus::Dead);
    EXPECT_EQ(held->CurrentCarStatus(), CarStatus::Damaged) << "one tap cleared two wrecks";
    EXPECT_TRUE(tinted->BoxCollider()->isTrigger());
    EXPECT_EQ(Count("OnCrashedCarClean"), 1);
    const auto objects = Engine::SceneManager::GetActiveScene().AllObjects();
    const auto pulse = std::find_if(objects.begin(), objects.end(), [](const Engine::GameObject* g) {
        // The prefix test accepts a name with something added after "Pulse", as an instance may
        // have. Inactive objects are passed over, so a parked pulse does not count.
        return g->activeInHierarchy() && g->name().rfind("Pulse", 0) == 0;
    });
    // This has to be an ASSERT, since the next check dereferences the iterator.
    ASSERT_NE(pulse, objects.end()) << "no red pulse";
    EXPECT_NEAR((*pulse)->transform().position().x, X(tinted), 0.1f) << "the pulse is not where the wreck was";
    // The wreck is Dead at once but stays spawned while it fades. It is parked within the next 0.6
    // s, and the count of one shows that the other wreck stayed on the road.
    EXPECT_TRUE(Engine::Pool::IsSpawned(&tinted->gameObject()));
    Advance(0.6f);
    EXPECT_FALSE(Engine::Pool::IsSpawned(&tinted->gameObject())) << "the wreck did not go back to the pool";
    EXPECT_EQ(Engine::Pool::ParkedCount(*Car), 1);
}

TEST_F(TapInputTest, AWreckUnderTheFingerWinsOverTheLight) {
    StartLevel();
    auto [held, tinted] = CrashTwo();
    Step(2);
    // A point under which the tap circle covers the held wreck's front and the light.
    const float between = 0.5f * (held->CarFront().x + (-0.6f));
    // The held car's front is near -1 and the light's zone begins at -0.6, so the point is about
    // -0.8, some 0.2 from each.
    TapAt({between, 0.0f});
    EXPECT_EQ(held->CurrentCarStatus(), CarStatus::Dead);
    EXPECT_EQ(Light->currentState, TrafficLight::State::Red) << "the light switched under a wreck";

    // The next touch-down on the same spot reaches the light.
    Advance(0.3f);
    TapAt({between, 0.0f});
    // The two taps are less than half a second apart, so if the first had also reached the light,
    // this one would have made it green. Yellow shows that the wreck used up the first tap.
    EXPECT_EQ(Light->currentState, TrafficLight::State::Yellow);
}

TEST_F(TapInputTest, TouchDownClearsTheFirstWreckAndHoldingClearsTheNext) {
    StartLevel();
    auto [held, tinted] = CrashTwo();
    Step(2);
    // Halfway between the two centres is where the wrecks touch, so one finger covers both.
    const float x = 0.5f * (X(held) + X(tinted));
    Script->Press(ScreenOf({x, 0.0f}));
    Step();
    // Either wreck may go first, so the test counts the dead ones instead of naming one. The
    // finger stays down, and the next frame clears the other.
    const int dead = (held->CurrentCarStatus() == CarStatus::Dead) + (tinted->CurrentCarStatus() == CarStatus::Dead);
    EXPECT_EQ(dead, 1) << "touch-down cleared " << dead << " wrecks";
    Step();
    EXPECT_EQ(held->CurrentCarStatus(), CarStatus::Dead);
    EXPECT_EQ(tinted->CurrentCarStatus(), CarStatus::Dead);
    Script->Release();
    Step();
}

TEST_F(TapInputTest, AFingerDraggedAcrossTheRoadSweepsEveryWreckItPasses) {
    StartLevel();
    auto [held, tinted] = CrashTwo();
    Cars* third = SpawnOn(TintedLane);
    ASSERT_TRUE(RunUntil([&] { return third->CurrentCarStatus() == CarStatus::Damaged; }, 4.0f));
    Step(2);
    std::vector<Engine::Vector2> path;
    // From 1.5 down to -6 in steps of 0.25 makes 31 points, and 0.25 is exact in binary, so the
    // last one is not lost to rounding. The step count below allows a frame for each point and two
    // more.
    for (float x = 1.5f; x >= -6.0f; x -= 0.25f) path.push_back(ScreenOf({x, 0.0f}));
    Script->Drag(path);
    Step(static_cast<int>(path.size()) + 2);
    for (const Cars* car : {held, tinted, third}) EXPECT_EQ(car->CurrentCarStatus(), CarStatus::Dead);
    // The path crosses the light's zone between 0 and -0.6, so this shows that a finger sliding
    // over the light does not switch it.
    EXPECT_EQ(Light->currentState, TrafficLight::State::Red) << "the drag started on no light yet switched one";
}

TEST_F(TapInputTest, TheEndOfTheLevelClosesTheLightsThenStopsTheCarsAndHidesTheMap) {
    StartLevel();
    Cars* car = SpawnOn(Lane);
    ASSERT_TRUE(RunUntil([&] { return Stopped(car); }, 4.0f));
    TapLight();
    // One tap gives yellow, and isGreen() is true for yellow too, until a car has used it.
    ASSERT_TRUE(Light->isGreen());
    // Reaching the goal of 20 ends the level. No frame runs before the next checks, so the light
    // must close inside this call.
    Manager->SetCurrentScore(20);
    EXPECT_FALSE(Light->isGreen());
    EXPECT_EQ(Light->currentState, TrafficLight::State::Red);
    EXPECT_FALSE(Light->TakePlayerInput());
    EXPECT_EQ(Count("OnRedLight"), 1);
    TapLight();
    EXPECT_EQ(Light->currentState, TrafficLight::State::Red) << "a tap after the end";

    // Together with the two frames of the tap this is still short of the moment when the map is
    // hidden. The next 0.2 s passes it, which places that moment near 1.5 s after the end.
    Advance(1.4f);
    EXPECT_TRUE(Lane->gameObject().activeSelf());
    Advance(0.2f);
    EXPECT_FALSE(car->enabled()) << "the car was not turned off";
    EXPECT_FALSE(car->BoxCollider()->enabled());
    EXPECT_FALSE(Lane->gameObject().activeSelf()) << "the map was not hidden";
    EXPECT_FALSE(Light->gameObject().activeSelf());
}

TEST_F(TapInputTest, CarsOfATintedLaneAreTintedAndChaosMakesEveryCountingCarAVip) {
    StartLevel();
    Cars* plain = SpawnOn(Lane);
    Cars* tinted = SpawnOn(TintedLane, -4.0f);
    EXPECT_EQ(plain->CurrentPath.Get(), Lane);
    EXPECT_TRUE(plain->enabled());
    EXPECT_EQ(plain->CurrentCarStatus(), CarStatus::Normal);
    EXPECT_EQ(plain->Sprite()->color, Engine::Colors::White);
    EXPECT_EQ(tinted->Sprite()->color, Manager->BlackCarsColor);
    EXPECT_FALSE(tinted->CountPoint);

    Manager->ActivateChaosMode();
    // No frame runs between the spawns in this test, so cars placed closer than their own length
    // neither move nor crash.
    Cars* vip = SpawnOn(Lane, -4.5f);
    EXPECT_EQ(vip->CurrentCarStatus(), CarStatus::VIP);
    EXPECT_FALSE(Sound->Played("OnPoliceCarMove")) << "the chaos VIP played the siren";
    Cars* background = SpawnOn(TintedLane, -3.5f);
    EXPECT_NE(background->CurrentCarStatus(), CarStatus::VIP);

    // Back to the pool and out again: a fresh, normal car.
    Manager->DestroyCar(plain);
    EXPECT_FALSE(Engine::Pool::IsSpawned(&plain->gameObject()));
    // Chaos mode is still on, so the reused car goes to the tinted lane. On the counting lane it
    // would come out as a VIP and could not show a reset to Normal.
    Cars* again = SpawnOn(TintedLane, -2.0f);
    EXPECT_EQ(again, plain) << "the pool made a new car beside a parked one";
    EXPECT_EQ(again->CurrentCarStatus(), CarStatus::Normal);
    EXPECT_EQ(again->CurrentPath.Get(), TintedLane);
}

TEST_F(TapInputTest, TheMapListIsGatheredOnceAndLaterCarsAreNotInIt) {
    // The first call comes before any car exists. The car made later is missing from the list, so
    // the second switch-off leaves it active.
    Manager->ToggleInteractables(false);
    EXPECT_FALSE(Lane->gameObject().activeSelf());
    EXPECT_FALSE(Light->gameObject().activeSelf());
    Manager->ToggleInteractables(true);
    EXPECT_TRUE(Light->gameObject().activeSelf());
    StartLevel();
    Cars* car = SpawnOn(Lane);
    Manager->ToggleInteractables(false);
    EXPECT_TRUE(car->gameObject().activeSelf()) << "a car made after the list was switched off";
    EXPECT_FALSE(TintedLane->gameObject().activeSelf());
}

TEST_F(TapInputTest, ColourBlindModeSwapsTheLampsWithoutLosingTheirState) {
    Manager->ColorBlind_TL_Controller = Engine::AssetRef<Engine::AnimatorController>(std::string("animations/TrafficLightColorBlind"));
    Manager->Normal_TL_Controller = Engine::AssetRef<Engine::AnimatorController>(std::string("animations/TrafficLight"));
    StartLevel();
    TapLight();
    Advance(0.1f);
    TapLight();
    ASSERT_EQ(Light->currentState, TrafficLight::State::Green);
    // A few frames let the lamp's animator reach its Green state before the swap. None run after
    // it, so SetColorBlindMode itself has to carry the state over.
    Step(5);
    Manager->SetColorBlindMode(true);
    EXPECT_EQ(Light->Light->runtimeAnimatorController().get(), Manager->ColorBlind_TL_Controller.Get());
    EXPECT_TRUE(Light->Light->GetCurrentAnimatorStateInfo(0).IsName("Green"));
    Manager->SetColorBlindMode(false);
    EXPECT_EQ(Light->Light->runtimeAnimatorController().get(), Manager->Normal_TL_Controller.Get());
    EXPECT_TRUE(Light->Light->GetCurrentAnimatorStateInfo(0).IsName("Green"));
}

TEST_F(TapInputTest, ACarHeldAboutTwentySecondsGrowsAngryAndCostsADiamond) {
    StartLevel();
    Cars* car = SpawnOn(Lane);
    ASSERT_TRUE(RunUntil([&] { return car->Waiting; }, 4.0f));
    // Patience is counted from the moment the car starts to wait. 19 s is just short of the limit,
    // and 1.2 s more brings it to 20.2.
    Advance(19.0f);
    EXPECT_EQ(car->CurrentCarStatus(), CarStatus::Normal) << "angry before twenty seconds";
    EXPECT_EQ(Count("OnWaitTimer"), 1);
    Advance(1.2f);
    EXPECT_EQ(car->CurrentCarStatus(), CarStatus::Angry);
    EXPECT_EQ(Manager->AngryCount(), 1);
    EXPECT_EQ(Hud->CurrentCrossIndex(), 1);
    EXPECT_EQ(Count("OnCarAngry"), 1);

    // Angry, it still drives when let through, but it scores nothing.
    TapLight();
    // From the stop point at -1 to the finish zone at 3.75 is under 5 units, and six seconds are
    // ample for that, so a score of 0 does not just mean a car still on its way.
    Advance(6.0f);
    EXPECT_EQ(Manager->CurrentScore(), 0);
}

TEST_F(TapInputTest, PauseFreezesPatienceSpawningAndDelayedActions) {
    Lane->SpawnDelay = {2.0f, 2.0f};
    StartLevel();
    Cars* car = SpawnOn(Lane);
    ASSERT_TRUE(RunUntil([&] { return car->Waiting; }, 4.0f));
    // The lane's own loop from now on, one car every 2 s.
    Lane->SetIsControlled(false);
    // The tap opens the double-tap window and releases the car just before the pause, so both have
    // something to lose if time went on.
    TapLight();
    ASSERT_EQ(Light->currentState, TrafficLight::State::Yellow);

    Manager->TogglePauseGame();
    const auto carsOnMap = [] {
        int n = 0;
        // Parked cars still exist as behaviours, so cars are counted by whether their object is
        // active.
        for (const Engine::Behaviour* b : Engine::Runtime::Current().behaviours())
            if (const auto* c = dynamic_cast<const Cars*>(b); c && c->gameObject().activeInHierarchy()) ++n;
        return n;
    };
    const int before = carsOnMap();
    const Engine::Vector3 at = car->transform().position();
    // Thirty seconds would be enough for about fifteen spawns, for the car to grow angry and for
    // the double-tap window to close many times over.
    Advance(30.0f);
    EXPECT_EQ(carsOnMap(), before) << "a lane made cars while paused";
    EXPECT_EQ(car->transform().position(), at) << "a car moved while paused";
    EXPECT_TRUE(Light->doubleTap) << "the double-tap window ran out while paused";
    EXPECT_EQ(car->CurrentCarStatus(), CarStatus::Normal);
    // The double-tap window is still open, so a tap that got through would turn the light green.
    TapLight();
    EXPECT_EQ(Light->currentState, TrafficLight::State::Yellow) << "a tap reached the light while paused";

    Manager->TogglePauseGame();
    // Slightly more than one spawn delay of 2 s, so at least one new car is due whatever part of
    // the delay had passed before the pause.
    Advance(2.1f);
    EXPECT_GT(carsOnMap(), before) << "the lane did not go on after the pause";
}

} // namespace
