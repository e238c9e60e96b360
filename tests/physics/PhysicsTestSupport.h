/*
 * Shared ground for the physics tests: before a test, World installs a layer table and physics
 * settings from memory, and afterwards it reloads both from their usual source. Its builders place
 * objects, and those made by Car and Zone carry a Recorder that turns trigger and collision
 * callbacks into lines of text. Steps drives the runtime, the lines land in the list behind Heard,
 * and Count reads them back. That list outlives a single test, so SetUp has to empty it first.
 */
#pragma once
// A world with the project's layers and no gravity, and objects that write
// every physics message they hear into one log.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Physics2DSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace PhysicsTest {

constexpr int Road = 8;   // CarCollisionLayer1
constexpr int Bridge = 9; // CarCollisionLayer2
constexpr int LightLayer = 10;
constexpr int Hazard = 11;
constexpr int ZoneLayer = 12;
// Steps(40) therefore covers 0.8 seconds, in which a body at speed 5 travels 4 units.
constexpr float Step = 0.02f;

// Because the function is inline, its static list is one and the same in every source file that
// includes this header.
inline std::vector<std::string>& Heard() {
    static std::vector<std::string> log;
    return log;
}

// "Car>enter:Zone": the object the receiver sits on, what happened, the other
// collider's object.
class Recorder : public Engine::Behaviour {
public:
    // Copies with the contact details that the log line drops.
    std::vector<Engine::Collision2D> collisions;
    void OnTriggerEnter2D(Engine::Collider2D& other) override { Write("enter", other); }
    void OnTriggerExit2D(Engine::Collider2D& other) override { Write("exit", other); }
    void OnCollisionEnter2D(const Engine::Collision2D& c) override {
        collisions.push_back(c);
        Write("hit", *c.collider);
    }

private:
    void Write(const char* what, Engine::Collider2D& other) {
        Heard().push_back(gameObject().name() + ">" + what + ":" + other.gameObject().name());
    }
};

// Matches whole lines, so "A>hit:B" does not count "B>hit:A", which the other object's recorder
// writes.
inline int Count(const std::string& line) {
    int n = 0;
    for (const auto& l : Heard()) n += l == line ? 1 : 0;
    return n;
}

class World : public ::testing::Test {
protected:
    void SetUp() override {
        Heard().clear();
        // These numbers must agree with the constants above: tests build masks from the constants
        // but also look layers up by name.
        Engine::ProjectSettings::Set({"Untagged", "Vehicle", "Change", "RoadEnd", "TrafficLight", "NearEnd"},
                                     {{0, "Default"},
                                      {2, "Ignore Raycast"},
                                      {Road, "CarCollisionLayer1"},
                                      {Bridge, "CarCollisionLayer2"},
                                      {LightLayer, "TrafficLight"},
                                      {Hazard, "ExtraVehicle"},
                                      {ZoneLayer, "Zone"}});
        // The ignored pair is given by layer name. It lets Road and Bridge cars pass through each
        // other.
        Engine::Physics2DSettings::Current().Load(
            nlohmann::json::parse(R"({"gravity": [0, 0], "ignore": [["CarCollisionLayer1", "CarCollisionLayer2"]]})"),
            "test settings");
    }
    void TearDown() override {
        // Layers come back first, because the physics settings refer to them by name.
        Engine::ProjectSettings::Reload();
        Engine::Physics2D::ReloadSettings();
    }

    // Each frame of Step seconds makes exactly one fixed step.
    void Steps(int n) { rt.StepFrames(n, Step); }

    // The layer is set here, before the callers add a collider, so the collider starts out on it.
    static Engine::GameObject* Object(const std::string& name, Engine::Vector2 at, int layer) {
        auto* g = Engine::GameObject::Create(name);
        g->transform().SetPosition({at.x, at.y, 0});
        g->SetLayer(layer);
        return g;
    }
    // A dynamic box body, as the game's cars are.
    static Engine::GameObject* Car(const std::string& name, Engine::Vector2 at, Engine::Vector2 velocity = {0, 0},
                                   int layer = Road, Engine::Vector2 size = {1.0f, 0.5f}) {
        auto* g = Object(name, at, layer);
        auto* rb = g->AddComponent<Engine::Rigidbody2D>();
        // Keeps a car on its course even in a test that loads settings with gravity.
        rb->SetGravityScale(0);
        rb->SetVelocity(velocity);
        g->AddComponent<Engine::BoxCollider2D>()->SetSize(size);
        g->AddComponent<Recorder>();
        return g;
    }
    // A static trigger box.
    static Engine::GameObject* Zone(const std::string& name, Engine::Vector2 at, Engine::Vector2 size = {2, 2},
                                    int layer = ZoneLayer) {
        auto* g = Object(name, at, layer);
        auto* box = g->AddComponent<Engine::BoxCollider2D>();
        box->SetSize(size);
        box->SetIsTrigger(true);
        g->AddComponent<Recorder>();
        return g;
    }
    static Engine::Vector2 Position(const Engine::GameObject* g) {
        const Engine::Vector3 p = g->transform().position();
        return {p.x, p.y};
    }

    // GoogleTest builds a new fixture for each test, so this runtime exists before SetUp and
    // outlasts TearDown.
    Engine::Runtime rt;
};

} // namespace PhysicsTest
