#pragma once
// A small junction for the traffic tests, built in code on top of the level
// world: a level manager that makes cars from an in-memory car template, a
// sound manager recording every event, a main camera and a scripted finger,
// and builders for lanes, lights and zones.
//
// The standard road runs along y = 0 from west to east:
//
//   x = -12 lane entrance (spawn point), entrance circle at -11.5
//   x = -10.5 map edge (crossed when a car enters the map)
//   x = -8 .. -0.5 the light's leave zone (the queue in front of the light)
//   x = -0.5 the light's stop point, light zone -0.2 .. 0.2
//   x = 8 finish zone, x = 10.5 map edge (crossed when it leaves)
//
// Cars are 1 long and 0.5 wide (front 0.6 ahead of the centre).

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/motion/Pool.h"
#include "engine/motion/Spline.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/serialize/Prefab.h"
#include "game/traffic/Cars.h"
#include "game/level/CarsSpawnData.h"
#include "game/level/Constant.h"
#include "game/road/EffectsManager.h"
#include "game/level/GameManager.h"
#include "game/traffic/Path.h"
#include "game/sound/SoundManager.h"
#include "game/traffic/TrafficLight.h"
#include "tests/sim/GameLevelWorld.h"

namespace TrafficTest {

inline constexpr float Frame = 1.0f / 50.0f; // one physics step a frame

inline int Layer(const char* name) { return Engine::LayerMask::NameToLayer(name); }

// The car template: body, outline, sprite, status icon child (with the
// game's status animations) and a shadow child.
inline nlohmann::json CarTemplateJson(const std::string& name = "Car") {
    nlohmann::json car = nlohmann::json::parse(R"({
      "name": "Car", "tag": "Vehicle", "layer": 8,
      "components": [
        {"type": "Engine::Rigidbody2D", "gravityScale": 0, "drag": 2, "angularDrag": 2},
        {"type": "Engine::BoxCollider2D", "size": [1.0, 0.5]},
        {"type": "Engine::SpriteRenderer"},
        {"type": "Korvane::Cars"}
      ],
      "children": [
        {"name": "Status", "scale": [3, 3, 1], "components": [
          {"type": "Engine::SpriteRenderer"},
          {"type": "Engine::Animator", "runtimeAnimatorController": "animations/CarStatus"}]},
        {"name": "Shadow", "components": [
          {"type": "Engine::MeshFilter"}, {"type": "Engine::MeshRenderer"}, {"type": "Korvane::Shadow"}]}
      ]})");
    car["name"] = name;
    return car;
}

inline std::shared_ptr<Engine::Prefab> MakePrefab(nlohmann::json root, const std::string& path) {
    auto prefab = std::make_shared<Engine::Prefab>();
    prefab->root = std::move(root);
    prefab->resourcePath = path;
    return prefab;
}

class TrafficWorld : public GameTesting::GameLevelTest {
protected:
    void SetUp() override {
        GameLevelTest::SetUp();
        Engine::Random::InitState(11);
        Engine::Time::SetFixedDeltaTime(Frame);
        CarTemplate = MakePrefab(CarTemplateJson(), "test/Car");
        Sound = MakeSound();
        Manager = MakeManager(20, [this](Korvane::GameManager& m) {
            auto spawn = std::make_shared<Korvane::CarsSpawnData>();
            spawn->Main = Engine::AssetRef<Engine::Prefab>(CarTemplate);
            m.levelData->SpawnData = Engine::AssetRef<Korvane::CarsSpawnData>(spawn);
            m.VehicleMask = Engine::LayerMask::GetMask({"CarCollisionLayer1", "CarCollisionLayer2"});
            m.TrafficLightMask = Engine::LayerMask::GetMask({"TrafficLight"});
            m.BlackCarsColor = Tint;
        });
        Engine::GameObject* cameraObject = Engine::GameObject::Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->transform().SetPosition({0.0f, 0.0f, -10.0f});
        Camera = cameraObject->AddComponent<Engine::Camera>();
        Camera->orthographicSize = 14.0f;
        Finger = std::make_shared<Engine::ScriptedInput>();
        Engine::Input::SetSource(Finger);
        Step();
    }

    void TearDown() override {
        Engine::Input::SetSource(nullptr);
        Engine::Time::SetFixedDeltaTime(0.02f);
        GameLevelTest::TearDown();
    }

    void Step(int frames = 1) { Rt->StepFrames(frames, Frame); }
    void Seconds(float s) { Step(static_cast<int>(s / Frame + 0.5f)); }
    // Steps until `done` holds or `limit` seconds have passed; true if it held.
    template <class Done>
    bool StepUntil(Done done, float limit = 20.0f) {
        for (int i = 0; i < static_cast<int>(limit / Frame); ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    static Engine::GameObject* Child(Engine::GameObject* parent, const std::string& name, Engine::Vector3 local) {
        Engine::GameObject* g = Engine::GameObject::Create(name);
        g->transform().SetParent(&parent->transform(), false);
        g->transform().SetLocalPosition(local);
        return g;
    }

    // A trigger box on the zone layer.
    static Engine::GameObject* Zone(const std::string& name, const std::string& tag, Engine::Vector2 centre,
                                    Engine::Vector2 size, Engine::GameObject* parent = nullptr) {
        Engine::GameObject* zone = Engine::GameObject::Create(name);
        if (parent) zone->transform().SetParent(&parent->transform(), true);
        zone->transform().SetPosition({centre.x, centre.y, 0.0f});
        zone->SetTag(tag);
        zone->SetLayer(Layer("Zone"));
        auto* box = zone->AddComponent<Engine::BoxCollider2D>();
        box->SetSize(size);
        box->SetIsTrigger(true);
        return zone;
    }

    // A straight lane from `start` towards `towards`, with one entrance
    // circle half a unit in, where a car just made still touches it. Unless
    // `selfSpawn`, the lane is marked as driven by a group, so that only the
    // test makes its cars.
    Korvane::Path* StraightLane(const std::string& name, Engine::Vector2 start, Engine::Vector2 towards,
                                bool countPoint = true, bool selfSpawn = false,
                                GameHelper::Helper::Range delay = {1000.0f, 1000.0f}) {
        Engine::GameObject* object = Engine::GameObject::Create(name);
        object->SetActive(false);
        object->transform().SetPosition({start.x, start.y, 0.0f});
        const Engine::Vector2 d = Engine::Normalized(towards - start);
        Engine::GameObject* check = Child(object, name + "Check", {0.0f, 0.0f, 0.0f});
        check->transform().SetPosition({start.x + 0.5f * d.x, start.y + 0.5f * d.y, 0.0f});
        check->SetLayer(Layer("Zone"));
        auto* circle = check->AddComponent<Engine::CircleCollider2D>();
        circle->SetRadius(0.4f);
        circle->SetIsTrigger(true);
        auto* lane = object->AddComponent<Korvane::Path>();
        lane->Mode = Korvane::Path::FollowMode::Child;
        lane->CountPoint = countPoint;
        lane->SpawnDelay = delay;
        if (!selfSpawn) lane->MarkControlled(true);
        object->SetActive(true);
        return lane;
    }

    // The standard west-east road with its edges, finish and (optionally) a light.
    Korvane::Path* WestEastRoad(bool withLight = true, bool countPoint = true) {
        Zone("EdgeWest", "RoadEnd", {-10.5f, 0.0f}, {0.2f, 3.0f});
        Zone("EdgeEast", "RoadEnd", {10.5f, 0.0f}, {0.2f, 3.0f});
        Zone("Finish", "NearEnd", {8.0f, 0.0f}, {0.2f, 3.0f});
        if (withLight) Light = MakeLight("Light", {0.0f, 0.0f});
        return StraightLane("West", {-12.0f, 0.0f}, {0.0f, 0.0f}, countPoint);
    }

    // A light facing east-bound traffic at `at`: its zone, its stop point 0.5
    // before it, its leave zone over the 7.5 units of queue before that, and
    // a marker, with the game's lamp and marker animations.
    Korvane::TrafficLight* MakeLight(const std::string& name, Engine::Vector2 at) {
        Engine::GameObject* object = Engine::GameObject::Create(name);
        object->SetActive(false);
        object->transform().SetPosition({at.x, at.y, 0.0f});
        object->SetTag("TrafficLight");
        object->SetLayer(Layer("TrafficLight"));
        auto* box = object->AddComponent<Engine::BoxCollider2D>();
        box->SetSize({0.4f, 1.0f});
        box->SetIsTrigger(true);
        // The lamp animations pulse the scale of what they sit on, so they
        // live on a child: the light's zone and stop point must not move.
        auto* lamp = Child(object, "Lamp", {0.0f, 0.0f, 0.0f})->AddComponent<Engine::Animator>();
        lamp->SetRuntimeAnimatorController(
            Engine::AssetRef<Engine::AnimatorController>(std::string("animations/TrafficLight")), false);
        Engine::GameObject* stop = Child(object, "Stop", {-0.5f, 0.0f, 0.0f});
        Engine::GameObject* marker = Child(object, "Marker", {0.0f, 0.0f, 0.0f});
        auto* wave = marker->AddComponent<Engine::Animator>();
        wave->SetRuntimeAnimatorController(
            Engine::AssetRef<Engine::AnimatorController>(std::string("animations/LightMarker")), false);
        Zone(name + "Leave", "TrafficLight_Leave", {at.x - 4.25f, at.y}, {7.5f, 1.0f}, object);
        auto* light = object->AddComponent<Korvane::TrafficLight>();
        light->Light = lamp;
        light->ActiveWave = wave;
        light->StopPosition = &stop->transform();
        object->SetActive(true);
        return light;
    }

    Korvane::Cars* Spawn(Korvane::Path* lane) {
        Korvane::Cars* car = lane->CreateCar();
        EXPECT_NE(car, nullptr);
        return car;
    }

    // A car on `lane`, then frames until the lane's entrance is clear again,
    // so the next one does not start on top of it.
    Korvane::Cars* SpawnAndClear(Korvane::Path* lane) {
        Korvane::Cars* car = Spawn(lane);
        Step();
        StepUntil([&] { return !lane->IsFull(); }, 5.0f);
        return car;
    }

    // A finger on the world point, through the screen as a player's would be.
    void TapAt(Engine::Vector2 world) {
        const Engine::Vector3 screen = Camera->WorldToScreenPoint({world.x, world.y, 0.0f});
        Finger->Tap({screen.x, screen.y});
        Step();
    }
    void TapLight(const Korvane::TrafficLight* light) {
        const Engine::Vector3 p = light->transform().position();
        TapAt({p.x, p.y});
    }

    static float X(const Korvane::Cars* car) { return car->transform().position().x; }
    static float Y(const Korvane::Cars* car) { return car->transform().position().y; }
    static bool Shows(const Engine::Animator* animator, const char* state) {
        return animator->GetCurrentAnimatorStateInfo(0).IsName(state);
    }

    const Engine::Color Tint{0.2f, 0.2f, 0.25f, 1.0f};
    std::shared_ptr<Engine::Prefab> CarTemplate;
    Korvane::SoundManager* Sound = nullptr;
    Korvane::GameManager* Manager = nullptr;
    Korvane::TrafficLight* Light = nullptr;
    Engine::Camera* Camera = nullptr;
    std::shared_ptr<Engine::ScriptedInput> Finger;
};

} // namespace TrafficTest
