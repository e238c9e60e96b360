#pragma once
// A one-junction level built in code, for tap scenarios: a straight counting
// lane and a straight tinted lane on the same road, heading right from x = -5
// to a light whose zone lies at x = -0.6..0 (its stop point at x = -1), its
// leave zone after it and a finish zone at x = 4. A camera frames the road on
// a 1080 x 1920 screen, and taps go through the scripted input source, as a
// finger's would.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/serialize/Prefab.h"
#include "engine/serialize/SceneBuilder.h"
#include "game/traffic/Cars.h"
#include "game/road/EffectsManager.h"
#include "game/traffic/Path.h"
#include "game/traffic/TrafficLight.h"
#include "tests/sim/GameLevelWorld.h"

namespace GameTesting {

inline std::shared_ptr<Engine::Prefab> PrefabFrom(const std::string& path, nlohmann::json root) {
    auto prefab = std::make_shared<Engine::Prefab>();
    prefab->root = std::move(root);
    prefab->resourcePath = path;
    return prefab;
}

// A car 1.2 long and 0.6 wide on the road's collision layer, its behaviour
// off until the level manager enables it, with its status icon.
inline std::shared_ptr<Engine::Prefab> CarPrefab() {
    return PrefabFrom("prefabs/TestCar", nlohmann::json::parse(R"({
        "name": "Car", "tag": "Vehicle", "layer": "CarCollisionLayer1",
        "components": [
            {"type": "Engine::Rigidbody2D", "gravityScale": 0},
            {"type": "Engine::BoxCollider2D", "size": [1.2, 0.6]},
            {"type": "Engine::SpriteRenderer"},
            {"type": "Korvane::Cars", "enabled": false}
        ],
        "children": [
            {"name": "Status", "components": [
                {"type": "Engine::SpriteRenderer"},
                {"type": "Engine::Animator", "runtimeAnimatorController": "animations/CarStatus"}
            ]}
        ]
    })"));
}

inline std::shared_ptr<Engine::Prefab> MapPrefab() {
    return PrefabFrom("prefabs/TestMap", nlohmann::json::parse(R"({
        "name": "Map",
        "children": [
            {"name": "Lane", "position": [-5, 0],
             "components": [{"type": "Korvane::Path", "Mode": "Child", "CountPoint": true,
                             "SpawnDelay": {"Minimum": 1000, "Maximum": 1000}}],
             "children": [{"name": "Ahead", "position": [1, 0]}]},
            {"name": "Tinted", "position": [-5, 0],
             "components": [{"type": "Korvane::Path", "Mode": "Child", "CountPoint": false,
                             "SpawnDelay": {"Minimum": 1000, "Maximum": 1000}}],
             "children": [{"name": "Ahead", "position": [1, 0]}]},
            {"name": "Light", "tag": "TrafficLight", "layer": "TrafficLight", "position": [-0.3, 0],
             "components": [
                {"type": "Engine::BoxCollider2D", "isTrigger": true, "size": [0.6, 1.2]},
                {"type": "Korvane::TrafficLight", "Light": "Light/Lamp", "StopPosition": "Light/StopPoint"}
             ],
             "children": [
                {"name": "StopPoint", "position": [-0.7, 0]},
                {"name": "Lamp", "components": [
                    {"type": "Engine::Animator", "runtimeAnimatorController": "animations/TrafficLight"}]},
                {"name": "Leave", "tag": "TrafficLight_Leave", "layer": "Zone", "position": [2.3, 0],
                 "components": [{"type": "Engine::BoxCollider2D", "isTrigger": true, "size": [1, 1.2]}]}
             ]},
            {"name": "Finish", "tag": "NearEnd", "layer": "Zone", "position": [4, 0],
             "components": [{"type": "Engine::BoxCollider2D", "isTrigger": true, "size": [0.5, 2]}]}
        ]
    })"));
}

class TapWorldTest : public GameLevelTest {
protected:
    void SetUp() override {
        GameLevelTest::SetUp();
        Engine::Screen::SetSize(1080, 1920);
        Engine::GameObject* cam = Engine::GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -10});
        cam->AddComponent<Engine::Camera>()->orthographicSize = 10.0f;

        Car = CarPrefab();
        Hud = MakeHud();
        Sound = MakeSound();
        Manager = MakeManager(20, [this](Korvane::GameManager& m) {
            m.VehicleMask = Engine::LayerMask::GetMask({"CarCollisionLayer1", "CarCollisionLayer2"});
            m.TrafficLightMask = Engine::LayerMask::GetMask({"TrafficLight"});
            m.BlackCarsColor = {0.1f, 0.1f, 0.1f, 1.0f};
            m.CurrentLevelData()->SpawnData->Main = Engine::AssetRef<Engine::Prefab>(Car);
        });
        Map = Engine::Instantiate(*MapPrefab());
        Lane = Map->transform().GetChild(0)->gameObject().GetComponent<Korvane::Path>();
        TintedLane = Map->transform().GetChild(1)->gameObject().GetComponent<Korvane::Path>();
        Light = Map->transform().GetChild(2)->gameObject().GetComponent<Korvane::TrafficLight>();
        // The cars of these scenarios are made by hand.
        Lane->MarkControlled(true);
        TintedLane->MarkControlled(true);

        Script = std::make_shared<Engine::ScriptedInput>();
        Engine::Input::SetSource(Script);
        Step();
    }

    // The level after its goal page: started, and taps open half a second later.
    void StartLevel() {
        Manager->GameOnGoalScreen();
        Manager->GameStarted();
        Advance(0.55f);
    }

    Korvane::Cars* SpawnOn(Korvane::Path* lane, float x = -5.0f) {
        return Manager->CreateCar(lane, {x, 0.0f, 0.0f});
    }
    // Frames until `done`, at most `seconds` of them.
    template <class Done>
    bool RunUntil(Done done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / Frame); ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    Engine::Vector2 ScreenOf(Engine::Vector2 world) const {
        const Engine::Vector3 s = Engine::Camera::main()->WorldToScreenPoint({world.x, world.y, 0.0f});
        return {s.x, s.y};
    }
    // A finger's tap on a world point: down in the next frame, up in the one after.
    void TapAt(Engine::Vector2 world) {
        Script->Tap(ScreenOf(world));
        Step(2);
    }
    void TapLight() { TapAt({-0.3f, 0.0f}); }

    static bool Stopped(const Korvane::Cars* car) {
        return !car->Moving && car->Body() && glm::length(car->Body()->velocity()) < 0.05f;
    }
    static float X(const Korvane::Cars* car) { return car->transform().position().x; }

    std::shared_ptr<Engine::Prefab> Car;
    Korvane::InGameUIManager* Hud = nullptr;
    Korvane::SoundManager* Sound = nullptr;
    Korvane::GameManager* Manager = nullptr;
    Engine::GameObject* Map = nullptr;
    Korvane::Path* Lane = nullptr;
    Korvane::Path* TintedLane = nullptr;
    Korvane::TrafficLight* Light = nullptr;
    std::shared_ptr<Engine::ScriptedInput> Script;
};

} // namespace GameTesting
