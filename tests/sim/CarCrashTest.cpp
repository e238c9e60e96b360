// Crashes and wrecks: who counts an accident, the VIP's crash, a hazard
// vehicle's hit, and a tap that clears a wreck back into the pool.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "game/hazards/ExtraVehicle.h"
#include "game/road/Shadow.h"
#include "tests/sim/TrafficWorld.h"

using namespace TrafficTest;
using Korvane::CarStatus;
using Korvane::Cars;

namespace {

// A hazard vehicle that counts the cars that hit it.
class CountingHazard : public ExtraVehicle {
public:
    // Counted and not just flagged, so a test can tell one report from several for the same crash.
    int hits = 0;
    void GotHit() override { ++hits; }
};

// The tests drive cars into a block or into each other, wait for the Damaged status under a time
// limit, and then read the counts kept by the manager and the sound recorder. The helpers build
// the obstacle and the effects, and list the pulses on show.
class CarCrashTest : public TrafficWorld {
protected:
    // A solid block across the standard road at `x`.
    static Engine::GameObject* Barrier(float x, const std::string& tag = "Untagged") {
        Engine::GameObject* block = Engine::GameObject::Create("Barrier");
        block->transform().SetPosition({x, 0.0f, 0.0f});
        block->SetTag(tag);
        // The block is solid but is no car, so a crash into it adds one accident, while two cars
        // hitting each other add two.
        block->AddComponent<Engine::BoxCollider2D>()->SetSize({0.5f, 2.0f});
        return block;
    }
    bool Crashed(const Cars* car) { return car->CurrentCarStatus() == CarStatus::Damaged; }

    // The scene's effects manager with a red pulse template.
    void MakeEffects() {
        Engine::GameObject* object = Engine::GameObject::Create("Effects");
        // The object stays inactive until its template is set, so that PulseRed is already filled
        // in when the manager becomes active.
        object->SetActive(false);
        object->AddComponent<Korvane::EffectsManager>()->PulseRed = Engine::AssetRef<Engine::Prefab>(MakePrefab(
            nlohmann::json::parse(R"({"name": "PulseRed", "components": [{"type": "Engine::SpriteRenderer"}]})"),
            "test/PulseRed"));
        object->SetActive(true);
    }
    std::vector<Engine::GameObject*> PulsesShown() const {
        std::vector<Engine::GameObject*> shown;
        // Matches names that begin with the template's name, so copies with a suffix count too.
        // Inactive ones are skipped, because a pulse that has finished must not be counted as
        // shown.
        for (Engine::GameObject* g : Rt->activeScene().AllObjects())
            if (g->name().rfind("PulseRed", 0) == 0 && g->activeInHierarchy()) shown.push_back(g);
        return shown;
    }
};

TEST_F(CarCrashTest, TwoIntactCarsCollidingCountTwoAccidents) {
    MakeHud();
    Korvane::Path* west = WestEastRoad(/*withLight=*/false);
    // A tinted car counts like any other.
    Korvane::Path* east = StraightLane("East", {12.0f, 0.0f}, {0.0f, 0.0f}, /*countPoint=*/false);
    Cars* a = Spawn(west);
    Cars* b = Spawn(east);
    // Compared without its sign, because 180 and -180 degrees both face left.
    EXPECT_FLOAT_EQ(std::abs(b->transform().rotationZ()), 180.0f);
    ASSERT_TRUE(StepUntil([&] { return Crashed(a) && Crashed(b); }, 6.0f));

    EXPECT_EQ(Manager->GetAccidentCount(), 2);
    EXPECT_EQ(Sound->Count("OnCarCrash"), 2);
    for (const Cars* car : {a, b}) {
        EXPECT_FALSE(car->Moving);
        EXPECT_TRUE(Shows(car->Status.Get(), "Status_Crash_Start"));
    }
    // Wrecks stay wrecks: no further accidents while they lie against each other.
    Seconds(2.0f);
    EXPECT_EQ(Manager->GetAccidentCount(), 2);
    EXPECT_TRUE(Shows(a->Status.Get(), "Crashed"));
}

// The barrier accounts for the first accident and the wreck for the second. A car that is already
// wrecked adds nothing when it is hit again, otherwise the total would be 3.
TEST_F(CarCrashTest, ACarIntoAWreckCountsOne) {
    Korvane::Path* lane = WestEastRoad(/*withLight=*/false);
    Barrier(0.0f);
    Cars* first = SpawnAndClear(lane);
    ASSERT_TRUE(StepUntil([&] { return Crashed(first); }, 6.0f));
    EXPECT_EQ(Manager->GetAccidentCount(), 1);

    // The wreck was driving when it crashed, so it holds nobody up: the next
    // car drives into it, and only that car's crash counts.
    Cars* second = Spawn(lane);
    ASSERT_TRUE(StepUntil([&] { return Crashed(second); }, 6.0f));
    // Shows that the second car did not stop behind the wreck as it would behind a queue.
    EXPECT_FALSE(second->Waiting);
    Seconds(1.0f);
    EXPECT_EQ(Manager->GetAccidentCount(), 2);
    EXPECT_EQ(Sound->Count("OnCarCrash"), 2);
}

// A VIP crash is kept apart from the accident count: the level ends at once with its own status
// and its own sound, while the usual crash sound still plays one time.
TEST_F(CarCrashTest, TheVIPsCrashEndsTheLevelWithoutCountingAnAccident) {
    Korvane::Path* lane = WestEastRoad(/*withLight=*/false);
    Barrier(0.0f);
    Cars* vip = Spawn(lane);
    vip->SetVIP();
    EXPECT_EQ(vip->CurrentCarStatus(), CarStatus::VIP);
    EXPECT_TRUE(Sound->Played("OnPoliceCarMove"));
    ASSERT_TRUE(StepUntil([&] { return Crashed(vip); }, 6.0f));

    EXPECT_TRUE(Manager->VIPHasCrashed());
    EXPECT_FALSE(Manager->LevelActive());
    EXPECT_EQ(Manager->GetAccidentCount(), 0);
    // Has to stop the test when there is no value, because the next line dereferences it.
    ASSERT_TRUE(Manager->LastEndGameInfo().has_value());
    EXPECT_EQ(Manager->LastEndGameInfo()->Status, Korvane::EndGameInfo::EndGameStatus::VIPCrashed);
    EXPECT_EQ(Sound->Count("OnPoliceCarHit"), 1);
    EXPECT_EQ(Sound->Count("OnCarCrash"), 1);
}

TEST_F(CarCrashTest, TheVIPNeverGrowsAngryAndScoresLikeANormalCar) {
    Korvane::Path* lane = WestEastRoad();
    Cars* vip = Spawn(lane);
    vip->SetVIP();
    ASSERT_TRUE(StepUntil([&] { return vip->Waiting; }));
    // A long wait at the light for the car that has just stopped there. The VIP has to come
    // through it with its status unchanged and no angry driver counted.
    Seconds(25.0f);
    EXPECT_EQ(vip->CurrentCarStatus(), CarStatus::VIP);
    EXPECT_EQ(Manager->AngryCount(), 0);
    Light->OnTapDown();
    Light->OnTapDown();
    ASSERT_TRUE(StepUntil([&] { return Manager->CurrentScore() == 1; }, 8.0f));
    EXPECT_TRUE(Sound->Played("OnCarReachedEnd"));
}

TEST_F(CarCrashTest, ACarWithoutAStatusIconCannotBecomeTheVIP) {
    // Changes the template before the lane spawns from it, so the copy is made with a bare sprite
    // on its first child and the car finds no status icon.
    CarTemplate->root["children"][0]["components"] = nlohmann::json::array({{{"type", "Engine::SpriteRenderer"}}});
    Korvane::Path* lane = WestEastRoad(/*withLight=*/false);
    Cars* car = Spawn(lane);
    // The capture has to exist before SetVIP is called, because the message is logged during that
    // call.
    Engine::Log::Capture cap;
    car->SetVIP();
    EXPECT_TRUE(cap.Contains("'Status' Null therefore setting carStatus to Normal"));
    EXPECT_EQ(car->CurrentCarStatus(), CarStatus::Normal);
}

// The car finds the hazard by what it hit: the block carries the hazard's tag and component. Both
// sides react one time, yet a single accident is counted, because the hazard is not a car.
TEST_F(CarCrashTest, AHazardVehicleHearsTheCarThatHitIt) {
    Korvane::Path* lane = WestEastRoad(/*withLight=*/false);
    Engine::GameObject* tram = Barrier(0.0f, "ExtraVehicle");
    auto* body = tram->AddComponent<Engine::Rigidbody2D>();
    // A kinematic body is not pushed by collisions, so the tram stays in place when the car hits
    // it.
    body->SetBodyType(Engine::RigidbodyType2D::Kinematic);
    auto* hazard = tram->AddComponent<CountingHazard>();
    Cars* car = Spawn(lane);
    ASSERT_TRUE(StepUntil([&] { return Crashed(car); }, 6.0f));
    EXPECT_EQ(hazard->hits, 1);
    EXPECT_EQ(Manager->GetAccidentCount(), 1);
}

// Follows one wreck through its whole life: tap, pulse, fade, return to the pool and a new spawn.
// Several checks compare counts from before and after, so the order of the steps matters.
TEST_F(CarCrashTest, ATapClearsAWreckWithAPulseAFadeAndBackToThePool) {
    MakeEffects();

    Korvane::Path* lane = WestEastRoad(/*withLight=*/false);
    Barrier(0.0f);
    Cars* wreck = Spawn(lane);
    ASSERT_TRUE(StepUntil([&] { return Crashed(wreck); }, 6.0f));
    Seconds(0.5f);
    // The object and the position are kept from before the tap, since the later steps ask whether
    // the object has gone inactive and tap the same spot again.
    Engine::GameObject* object = &wreck->gameObject();
    const Engine::Vector3 where = wreck->transform().position();
    // An unusual tint, so that the last check can tell the car's own shadow colour from a default
    // one.
    const Engine::Color shadowTint{0.1f, 0.1f, 0.2f, Korvane::Shadow::ShadowAlpha};
    wreck->shadow->material->SetColor(shadowTint);

    // An intact car under the finger is left alone.
    Cars* intact = Spawn(lane);
    Step(3);
    TapAt({X(intact), Y(intact)});
    EXPECT_EQ(intact->CurrentCarStatus(), CarStatus::Normal);
    // The intact car has to go before the wreck is tapped. Left on the lane it would drive on into
    // the wreck and crash as well. The step after it lets the removal take effect.
    Engine::Object::Destroy(&intact->gameObject());
    Step();

    TapAt({where.x, where.y});
    EXPECT_EQ(wreck->CurrentCarStatus(), CarStatus::Dead);
    // As a trigger the fading wreck no longer blocks the road, although it can still be seen.
    EXPECT_TRUE(wreck->BoxCollider()->isTrigger());
    EXPECT_EQ(Sound->Count("OnCrashedCarClean"), 1);
    EXPECT_TRUE(Shows(wreck->Status.Get(), "Status_Crash_Start"));
    const std::vector<Engine::GameObject*> shown = PulsesShown();
    // Stops the test on a wrong count, because the next line reads the first entry.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NEAR(shown[0]->transform().position().x, where.x, 0.05f);

    // Half-way through the half-second fade.
    Seconds(0.24f);
    EXPECT_NEAR(wreck->Sprite()->color.a, 0.5f, 0.1f);
    EXPECT_FLOAT_EQ(wreck->Sprite()->color.r, 1.0f);
    EXPECT_LT(wreck->shadow->material->color().a, 0.05f) << "the shadow fades in a quarter second";
    // Going inactive marks the return to the pool; the object is not destroyed, which is why
    // `wreck` can still be read below.
    ASSERT_TRUE(StepUntil([&] { return !object->activeSelf(); }, 1.0f));
    EXPECT_FALSE(Engine::Pool::IsSpawned(object));
    EXPECT_NEAR(wreck->Sprite()->color.a, 0.0f, 1e-4f);
    // A wreck that has gone is tapped no more.
    TapAt({where.x, where.y});
    EXPECT_EQ(Sound->Count("OnCrashedCarClean"), 1);

    // The same copy comes back as a fresh car: normal, opaque, solid, not waiting.
    Cars* reused = Spawn(lane);
    // The checks that follow mean something only for the same copy, since a new car would be
    // opaque and solid in any case.
    ASSERT_EQ(reused, wreck);
    EXPECT_EQ(reused->CurrentCarStatus(), CarStatus::Normal);
    EXPECT_EQ(reused->Sprite()->color, Engine::Colors::White);
    EXPECT_EQ(reused->StatusSprite()->color, Engine::Colors::White);
    EXPECT_FALSE(reused->BoxCollider()->isTrigger());
    EXPECT_FALSE(reused->Waiting);
    EXPECT_TRUE(reused->Moving);
    EXPECT_FLOAT_EQ(reused->SplinePercent(), 1.0f);
    ASSERT_NE(reused->shadow.Get(), nullptr);
    // The shadow faded out and comes back with its own tint.
    EXPECT_EQ(reused->shadow->material->color(), shadowTint);
    EXPECT_TRUE(Shows(reused->Status.Get(), "Null"));
}

TEST_F(CarCrashTest, TwoWrecksClearedWithinOneSecondShowTwoPulses) {
    MakeEffects();

    Korvane::Path* west = WestEastRoad(/*withLight=*/false);
    Korvane::Path* east = StraightLane("East", {12.0f, 0.0f}, {0.0f, 0.0f});
    Cars* a = Spawn(west);
    Cars* b = Spawn(east);
    ASSERT_TRUE(StepUntil([&] { return Crashed(a) && Crashed(b); }, 6.0f));
    // Calls the cars directly and not through a touch, because the two wrecks lie against each
    // other and a tap between them could reach either one.
    a->TapDown();
    // A short gap, so the first pulse is still on show when the second wreck is cleared. Two
    // pulses then mean that the second wreck got its own copy and did not take over the first.
    Step(10);
    b->TapDown();
    EXPECT_EQ(PulsesShown().size(), 2u);
    EXPECT_EQ(a->CurrentCarStatus(), CarStatus::Dead);
    EXPECT_EQ(b->CurrentCarStatus(), CarStatus::Dead);
}

} // namespace
