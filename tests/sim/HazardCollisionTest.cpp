// The collision contract between cars and the shipped hazard vehicles: a
// car standing on a hazard's path is wrecked once, counts one accident, and
// the hazard makes its own hit sound and carries on as if nothing happened.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/platform/Resources.h"
#include "engine/motion/Spline.h"
#include "engine/serialize/Prefab.h"
#include "engine/serialize/SceneBuilder.h"
#include "game/traffic/Cars.h"
#include "game/traffic/Path.h"
#include "game/hazards/StraightMovingVehicles.h"
#include "game/traffic/TrafficLight.h"
#include "game/hazards/TrainSystem.h"
#include "game/hazards/Tram.h"
#include "tests/sim/GameLevelWorld.h"

namespace {

using Engine::Vector3;

// One row of the parameterized test. The callbacks are stored here but make runs inside the test
// body, because the hazard has to be created in the scene that SetUp has already built.
struct HazardCase {
    // Also becomes the suffix of the generated test name, so it must be unique among the rows and
    // hold only characters GoogleTest accepts there.
    const char* name;
    const char* hitSound;
    // Puts the hazard across the lane at x = 0 and returns it, controlled
    // and idle.
    std::function<Korvane::IVehicleMove*()> make;
    // Whether a run is still under way.
    std::function<bool(Korvane::IVehicleMove&)> running;
};

// A prefab that does not load marks the test as failed but does not stop it; the caller then gets
// null back.
Engine::GameObject* Spawn(const std::string& prefab, Vector3 at, float rotation) {
    const auto p = Engine::Resources::Load<Engine::Prefab>(prefab);
    EXPECT_NE(p, nullptr) << prefab;
    return p ? Engine::Instantiate(*p, at, rotation) : nullptr;
}

// Passes null through, so a failed Spawn surfaces at the test's own null check. Control is taken
// before the hazard's first frame, leaving the test to decide when each run begins.
Korvane::IVehicleMove* Controlled(Engine::GameObject* g) {
    auto* v = g ? g->GetComponent<Korvane::IVehicleMove>() : nullptr;
    if (v) v->SetIsControlled(true);
    return v;
}

const HazardCase Cases[] = {
    {"Train", "OnTrainHit", [] { return Controlled(Spawn("prefabs/hazards/TrainCrossing", {0, 0, 0}, 90)); },
     [](Korvane::IVehicleMove& v) { return dynamic_cast<Korvane::TrainSystem&>(v).trainMoving; }},
    {"Tram", "OnTramHit",
     [] {
         // The tram gets its route from a separate spline, which runs straight up from y = -12 to
         // y = 12 and so crosses the car's lane at its middle.
         auto* track = Engine::GameObject::Create("Track")->AddComponent<Engine::Spline>();
         track->SetPoints({{0, -12, 0}, {0, 12, 0}});
         Engine::GameObject* tram = Spawn("prefabs/hazards/Tram", {0, 0, 0}, 0);
         tram->GetComponent<Korvane::Tram>()->path = track;
         return Controlled(tram);
     },
     [](Korvane::IVehicleMove& v) { return v.Busy(); }},
    {"Airplane", "OnPlaneHit", [] { return Controlled(Spawn("prefabs/hazards/Airplane", {0, 0, 0}, 90)); },
     [](Korvane::IVehicleMove& v) { return v.Busy(); }},
};

class HazardCollision : public GameTesting::GameLevelTest, public ::testing::WithParamInterface<HazardCase> {
protected:
    void SetUp() override {
        GameLevelTest::SetUp();
        manager = MakeManager(20, [](Korvane::GameManager& m) {
            m.VehicleMask = Engine::LayerMask::GetMask({"CarCollisionLayer1", "CarCollisionLayer2"});
            m.TrafficLightMask = Engine::LayerMask::GetMask({"TrafficLight"});
            auto data = std::make_shared<Korvane::CarsSpawnData>();
            data->Main = Engine::AssetRef<Engine::Prefab>(std::string("prefabs/cars/CarSedan"));
            m.levelData->SpawnData = Engine::AssetRef<Korvane::CarsSpawnData>(data);
        });
        MakeHud();
        sound = MakeSound();
        // A lane heading +x whose red light holds its car with its middle
        // on x = 0, right across the hazard's path.
        Engine::GameObject* lane = Engine::GameObject::Create("Lane");
        lane->transform().SetPosition({-6, 0, 0});
        // Kept inactive while it is assembled, so the Path wakes with its mode, its delay and the
        // child that gives its direction already in place.
        lane->SetActive(false);
        auto* path = lane->AddComponent<Korvane::Path>();
        path->Mode = Korvane::Path::FollowMode::Child;
        // Both ends of the range are 1000, so no second car arrives during the test and the
        // accident count concerns one car.
        path->SpawnDelay = {1000, 1000};
        Engine::GameObject* direction = Engine::GameObject::Create("Direction");
        direction->transform().SetParent(&lane->transform(), false);
        direction->transform().SetLocalPosition({1, 0, 0});
        lane->SetActive(true);
        light = Spawn("prefabs/lights/TrafficLight", {1.3f, 0, 0}, 0)->GetComponent<Korvane::TrafficLight>();
        // The car needs this time to cover the 6 units from the lane's start to x = 0 and come to
        // rest at the light.
        Advance(4);
    }

    // Returns the first car whose object is active in the hierarchy, skipping inactive ones, or
    // null if there is none.
    Korvane::Cars* TheCar() const {
        for (Engine::GameObject* g : Engine::SceneManager::GetActiveScene().AllObjects())
            if (auto* car = g->GetComponent<Korvane::Cars>(); car && g->activeInHierarchy()) return car;
        return nullptr;
    }

    Korvane::GameManager* manager = nullptr;
    Korvane::SoundManager* sound = nullptr;
    Korvane::TrafficLight* light = nullptr;
};

TEST_P(HazardCollision, ACarOnItsPathIsWreckedOnceAndTheHazardCarriesOn) {
    const HazardCase& c = GetParam();
    Korvane::Cars* car = TheCar();
    ASSERT_NE(car, nullptr);
    // These are preconditions: if the car were not standing at x = 0, the hazard could miss it and
    // the counts below would prove nothing.
    ASSERT_TRUE(car->Waiting) << "held at the red light";
    ASSERT_NEAR(car->transform().position().x, 0.0f, 0.1f);

    Korvane::IVehicleMove* hazard = c.make();
    ASSERT_NE(hazard, nullptr);
    if (auto* sm = dynamic_cast<Korvane::StraightMovingVehicles*>(hazard)) std::printf("calls %zu %zu\n", sm->OnHit.Calls.size(), sm->OnStartMoving.Calls.size());
    Step(2); // its first frame
    hazard->StartMoving(0);
    Step(2);
    // Without this check, a run that never began would leave the loop below at once and pass as
    // one that had ended.
    ASSERT_TRUE(c.running(*hazard));
    // Caps the wait at 1800 frames, so a hazard that never finishes fails the next expectation
    // instead of hanging the test.
    int frames = 0;
    while (c.running(*hazard) && frames++ < 60 * 30) Step();
    EXPECT_FALSE(c.running(*hazard)) << "the run went on to its end";

    for (auto& n : sound->EventNames()) std::printf("ev %s\n", n.c_str());
    EXPECT_EQ(car->CurrentCarStatus(), Korvane::CarStatus::Damaged);
    EXPECT_EQ(manager->GetAccidentCount(), 1);
    EXPECT_EQ(sound->Count(c.hitSound), 1);
    EXPECT_EQ(sound->Count("OnCarCrash"), 1);

    // The same hazard over the wreck again: nothing more is counted.
    hazard->StartMoving(0);
    Step(2);
    frames = 0;
    while (c.running(*hazard) && frames++ < 60 * 30) Step();
    // Both counts are totals since the start of the test, so a value still at 1 means the second
    // run added nothing.
    EXPECT_EQ(manager->GetAccidentCount(), 1);
    EXPECT_EQ(sound->Count(c.hitSound), 1);
}

INSTANTIATE_TEST_SUITE_P(Hazards, HazardCollision, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
