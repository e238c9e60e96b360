// The smart bot on a junction built in code: two counting lanes that cross
// at the origin, each behind its own light, and a tinted lane that ignores
// lights and crosses the first one downstream. The bot only taps; it must
// bring the cars home without a crash or an angry driver, and it must sweep
// away a wreck.

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "engine/serialize/SceneBuilder.h"
#include "game/traffic/Cars.h"
#include "game/traffic/Path.h"
#include "game/traffic/TrafficLight.h"
#include "game/bot/TrafficBot.h"
#include "tests/sim/TapWorld.h"

using namespace GameTesting;
using Korvane::Bot::BotPolicy;
using Korvane::Bot::TrafficBot;

namespace {

// Lane "East" from (-9, 0) to the right, its light's stop point at x = -2;
// lane "North" from (0, -9) upwards, its stop point at y = -2; lane "South"
// (tinted) from (3, 9) downwards across East. Finish zones near each exit.
std::shared_ptr<Engine::Prefab> CrossingPrefab(float tintedMin, float tintedMax) {
    // The order of the children matters. The tinted override below reaches South as children[2],
    // and the wreck test takes East with GetChild(0), so a lane inserted ahead of either would
    // redirect them.
    auto j = nlohmann::json::parse(R"({
        "name": "Map",
        "children": [
            {"name": "East", "position": [-9, 0],
             "components": [{"type": "Korvane::Path", "Mode": "Child", "CountPoint": true,
                             "SpawnDelay": {"Minimum": 3, "Maximum": 5}}],
             "children": [{"name": "Ahead", "position": [1, 0]},
                          {"name": "Entrance", "layer": "Zone", "position": [0.8, 0],
                           "components": [{"type": "Engine::CircleCollider2D", "isTrigger": true, "radius": 0.8}]}]},
            {"name": "North", "position": [0, -9],
             "components": [{"type": "Korvane::Path", "Mode": "Child", "CountPoint": true,
                             "SpawnDelay": {"Minimum": 3, "Maximum": 5}}],
             "children": [{"name": "Ahead", "position": [0, 1]},
                          {"name": "Entrance", "layer": "Zone", "position": [0, 0.8],
                           "components": [{"type": "Engine::CircleCollider2D", "isTrigger": true, "radius": 0.8}]}]},
            {"name": "South", "position": [3, 9],
             "components": [{"type": "Korvane::Path", "Mode": "Child", "CountPoint": false,
                             "SpawnDelay": {"Minimum": 4, "Maximum": 6}}],
             "children": [{"name": "Ahead", "position": [0, -1]}]},
            {"prefab": "prefabs/lights/TrafficLight", "name": "EastLight", "position": [-1.3, 0]},
            {"prefab": "prefabs/lights/TrafficLight", "name": "NorthLight", "position": [0, -1.3], "rotation": 90},
            {"name": "WestEdge", "tag": "RoadEnd", "layer": "Zone", "position": [-8, 0],
             "components": [{"type": "Engine::BoxCollider2D", "isTrigger": true, "size": [0.2, 20]}]},
            {"name": "EastEdge", "tag": "RoadEnd", "layer": "Zone", "position": [8, 0],
             "components": [{"type": "Engine::BoxCollider2D", "isTrigger": true, "size": [0.2, 20]}]},
            {"name": "SouthEdge", "tag": "RoadEnd", "layer": "Zone", "position": [0, -8],
             "components": [{"type": "Engine::BoxCollider2D", "isTrigger": true, "size": [20, 0.2]}]},
            {"name": "NorthEdge", "tag": "RoadEnd", "layer": "Zone", "position": [0, 8],
             "components": [{"type": "Engine::BoxCollider2D", "isTrigger": true, "size": [20, 0.2]}]},
            {"name": "EastFinish", "tag": "NearEnd", "layer": "Zone", "position": [6, 0],
             "components": [{"type": "Engine::BoxCollider2D", "isTrigger": true, "size": [0.5, 2]}]},
            {"name": "NorthFinish", "tag": "NearEnd", "layer": "Zone", "position": [0, 6],
             "components": [{"type": "Engine::BoxCollider2D", "isTrigger": true, "size": [2, 0.5]}]}
        ]
    })");
    // This replaces the whole SpawnDelay object of South, so the 4 and 6 written in the text above
    // do not survive; the arguments passed to Build decide the range.
    j["children"][2]["components"][0]["SpawnDelay"] = {{"Minimum", tintedMin}, {"Maximum", tintedMax}};
    return PrefabFrom("prefabs/TestCrossing", j);
}

// Build sets up the scene and starts the level, then Play runs the loop between bot and game. The
// bot reads the same scripted input that its taps are written to, so Script and the bot have to
// stay in step: one decision, at most one tap, one frame.
class AutoplayPlannerTest : public GameLevelTest {
protected:
    // The defaults give the tinted lane a delay of 4 to 6, close to the counting lanes' 3 to 5.
    // Call it once, before Play, because the pointers below stay null until then.
    void Build(float tintedMin = 4.0f, float tintedMax = 6.0f) {
        Engine::Screen::SetSize(1080, 1920);
        Engine::GameObject* cam = Engine::GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -10});
        cam->AddComponent<Engine::Camera>()->orthographicSize = 10.0f;
        Car = CarPrefab();
        Hud = MakeHud();
        Sound = MakeSound();
        Manager = MakeManager(1000, [this](Korvane::GameManager& m) {
            m.VehicleMask = Engine::LayerMask::GetMask({"CarCollisionLayer1", "CarCollisionLayer2"});
            m.TrafficLightMask = Engine::LayerMask::GetMask({"TrafficLight"});
            // The map's lanes name no car themselves; the spawn data is pointed at the test's own
            // car prefab here, before the map is created.
            m.CurrentLevelData()->SpawnData->Main = Engine::AssetRef<Engine::Prefab>(Car);
        });
        Map = Engine::Instantiate(*CrossingPrefab(tintedMin, tintedMax));
        Script = std::make_shared<Engine::ScriptedInput>();
        // The scripted source has to be in place before the first Step, so that no frame of the
        // level reads input from anywhere else.
        Engine::Input::SetSource(Script);
        // The level is taken through its goal screen for one frame with the interactables off and
        // started after that. Play runs only while LevelActive holds, so the start has to come
        // before any call to it.
        Manager->ToggleInteractables(false);
        Manager->GameOnGoalScreen();
        Step();
        Manager->ToggleInteractables(true);
        Manager->GameStarted();
    }

    // Plays with the smart bot for `seconds` of game time.
    void Play(float seconds, TrafficBot& bot) {
        // The cast drops a fraction of a frame. The loop also ends as soon as the level does, so a
        // lost level leaves the counters as they stood at that moment and the test's checks read
        // those.
        for (int i = 0; i < static_cast<int>(seconds / Frame) && Manager->LevelActive(); ++i) {
            // An empty answer means no tap in this frame. A point is scripted before Step, so the
            // tap is waiting when the frame runs.
            if (const auto point = bot.Decide(Script->idle())) {
                Script->Tap(*point);
                ++Taps;
            }
            Step();
        }
    }

    std::shared_ptr<Engine::Prefab> Car;
    // The fixture does not own these objects. They are made during Build, and the tests only read
    // or drive them through the pointers.
    Korvane::InGameUIManager* Hud = nullptr;
    Korvane::SoundManager* Sound = nullptr;
    Korvane::GameManager* Manager = nullptr;
    Engine::GameObject* Map = nullptr;
    std::shared_ptr<Engine::ScriptedInput> Script;
    // Adds up over the Play calls of one test. The test framework builds a new fixture for each
    // test, so it starts from zero each time.
    int Taps = 0;
};

// Two minutes of play with the default tinted traffic, which ignores the lights, so the bot has to
// time its openings around cars it cannot stop.
TEST_F(AutoplayPlannerTest, TheSmartBotRunsACrossingWithoutACrashOrAnAngryDriver) {
    Build();
    TrafficBot bot(BotPolicy::Smart, 1);
    Play(120.0f, bot);
    EXPECT_EQ(Manager->GetAccidentCount(), 0);
    EXPECT_EQ(Manager->AngryCount(), 0);
    // With delays of 3 to 5 seconds, about 4 on average, two counting lanes bring roughly 60 cars
    // in 120 seconds. Asking for 40 leaves room for random delays and for cars still on the road
    // at the end.
    EXPECT_GE(Manager->CurrentScore(), 40) << "the bot let too few cars through";
    // This goes with the check below: if a light is opened for one car at a time, 40 delivered
    // cars need at least about as many taps.
    EXPECT_GT(Taps, 40);
    EXPECT_EQ(Sound->Count("OnGreenLight"), 0) << "the bot opened a light for more than one car";
}

// The control run for the test above. On the same map a bot that never taps scores nothing and
// collects angry drivers, so the good result there comes from the bot's taps and not from an easy
// junction.
TEST_F(AutoplayPlannerTest, WithoutTapsTheQueuesGrowAngry) {
    Build();
    TrafficBot bot(BotPolicy::Idle, 1);
    Play(40.0f, bot);
    EXPECT_EQ(Taps, 0);
    EXPECT_EQ(Manager->CurrentScore(), 0);
    EXPECT_GE(Manager->AngryCount(), 2);
}

TEST_F(AutoplayPlannerTest, TheSmartBotSweepsAWreckAway) {
    // Equal bounds leave no random spread, and a delay of 1000 is far longer than the two seconds
    // or so played here, which keeps the tinted lane from adding to the scene.
    Build(1000.0f, 1000.0f);
    TrafficBot bot(BotPolicy::Smart, 1);
    Play(1.0f, bot);
    // A crash the bot did not cause: two cars made on top of each other.
    auto* east = Map->transform().GetChild(0)->gameObject().GetComponent<Korvane::Path>();
    // The cars start 0.3 apart on the same lane, so their colliders overlap and the crash follows
    // within the three steps below.
    Korvane::Cars* a = Manager->CreateCar(east, {-5.0f, 0.0f, 0.0f});
    Korvane::Cars* b = Manager->CreateCar(east, {-5.3f, 0.0f, 0.0f});
    Step(3);
    // Without this guard the final check would pass even if no crash had happened, since neither
    // car would be Damaged.
    ASSERT_EQ(a->CurrentCarStatus(), Korvane::CarStatus::Damaged);
    Play(1.0f, bot);
    // Either car still Damaged fails the test. A tapped wreck turns Dead at once and fades
    // afterwards, so the check does not depend on the fade being over.
    EXPECT_EQ(a->CurrentCarStatus() == Korvane::CarStatus::Damaged ||
                  b->CurrentCarStatus() == Korvane::CarStatus::Damaged,
              false)
        << "a wreck still stands a second later";
}

} // namespace
