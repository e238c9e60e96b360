// Map objects switched on one after another when a level starts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/serialize/SceneBuilder.h"
#include "helper/ActivateInTime.h"

using namespace Engine;
using GameHelper::ActivateInTime;

namespace {

// Checks a component that switches inactive objects on, each after its own delay, once the static
// Activate is called. The tests build shelved objects and a starter holding two parallel lists,
// times and objects, then step the runtime in small frames and look at activeSelf. Activate takes
// no argument and works on the most recently created starter, so creation order matters. One test
// fills the same lists from scene text instead.
constexpr float Frame = 0.02f;

struct ActivateInTimeTest : ::testing::Test {
    Runtime rt;

    // Made inactive at once, so a later true from activeSelf can only come from the starter.
    static GameObject* Shelved(const std::string& name) {
        GameObject* g = GameObject::Create(name);
        g->SetActive(false);
        return g;
    }
    // The lists are filled after the component is added, so they have to be read when Activate is
    // called and not at creation. Entry i of times belongs to entry i of objects; the lengths may
    // differ.
    static ActivateInTime* Starter(std::vector<float> times, const std::vector<GameObject*>& objects) {
        auto* starter = GameObject::Create("starter")->AddComponent<ActivateInTime>();
        starter->times = std::move(times);
        for (GameObject* g : objects) starter->gameObjects.emplace_back(g);
        return starter;
    }
};

} // namespace

// The delays run side by side, not one after the other. Checks fall at 0.4, 0.6 and 1.1 seconds
// after the call: second comes on after 0.5 and first after 1.0. If the delays were added up,
// second would come after first, at 1.5.
TEST_F(ActivateInTimeTest, EachObjectComesOnAfterItsOwnTimeCountedFromTheCall) {
    GameObject* first = Shelved("first");
    GameObject* second = Shelved("second");
    Starter({1.0f, 0.5f}, {first, second});
    rt.Advance(2.0f, Frame); // nothing happens before the call
    EXPECT_FALSE(first->activeSelf());
    EXPECT_FALSE(second->activeSelf());

    ActivateInTime::Activate();
    rt.Advance(0.4f, Frame);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_FALSE(second->activeSelf());
    rt.Advance(0.2f, Frame);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_TRUE(second->activeSelf());
    rt.Advance(0.5f, Frame);
    EXPECT_TRUE(first->activeSelf());
}

TEST_F(ActivateInTimeTest, EntriesBeyondTheShorterListAreIgnored) {
    {
        GameObject* a = Shelved("a");
        GameObject* b = Shelved("b");
        // The third time has no object. At 0.3 seconds it has already run out, and it must neither
        // switch on a or b nor log anything.
        Starter({0.5f, 0.5f, 0.2f}, {a, b});
        Log::Capture cap;
        ActivateInTime::Activate();
        rt.Advance(0.3f, Frame);
        EXPECT_FALSE(a->activeSelf());
        EXPECT_FALSE(b->activeSelf());
        rt.Advance(0.3f, Frame);
        EXPECT_TRUE(a->activeSelf());
        EXPECT_TRUE(b->activeSelf());
        EXPECT_TRUE(cap.Entries().empty());
    }
    {
        GameObject* a = Shelved("a");
        GameObject* b = Shelved("b");
        GameObject* c = Shelved("c");
        // The reverse case: c has no time and stays off however long the level runs. This starter
        // is newer than the one in the block above, so Activate uses it.
        Starter({0.1f, 0.1f}, {a, b, c});
        ActivateInTime::Activate();
        rt.Advance(1.0f, Frame);
        EXPECT_TRUE(a->activeSelf());
        EXPECT_TRUE(b->activeSelf());
        EXPECT_FALSE(c->activeSelf());
    }
}

TEST_F(ActivateInTimeTest, TheLastCreatedStarterIsTheOneUsed) {
    GameObject* older = Shelved("older");
    GameObject* newer = Shelved("newer");
    Starter({0.1f}, {older});
    Starter({0.1f}, {newer});
    ActivateInTime::Activate();
    rt.Advance(0.5f, Frame);
    EXPECT_FALSE(older->activeSelf());
    EXPECT_TRUE(newer->activeSelf());
}

// The fixture makes a new Runtime for each test, so a starter left by the test before must not be
// reached through the static call.
TEST_F(ActivateInTimeTest, WithoutAStarterActivateDoesNothing) {
    // A starter from an earlier world is gone with it.
    Log::Capture cap;
    ActivateInTime::Activate();
    rt.Advance(0.5f, Frame);
    EXPECT_TRUE(cap.Entries().empty());
}

TEST_F(ActivateInTimeTest, APausedGameHoldsTheActivations) {
    GameObject* target = Shelved("target");
    Starter({0.5f}, {target});
    ActivateInTime::Activate();
    // Paused after the call, so the delay is already running. The 5 paused seconds add nothing to
    // it, and 0.6 seconds of game time then complete the 0.5.
    Time::SetTimeScale(0.0f);
    rt.Advance(5.0f, Frame);
    EXPECT_FALSE(target->activeSelf());
    Time::SetTimeScale(1.0f);
    rt.Advance(0.6f, Frame);
    EXPECT_TRUE(target->activeSelf());
}

TEST_F(ActivateInTimeTest, DesignerFieldsLoadFromASceneFile) {
    const Json file = Json::parse(R"({
        "name": "Level",
        "objects": [
            {"name": "Map", "children": [{"name": "Car", "active": false}]},
            {"name": "Starter", "components": [
                {"type": "GameHelper::ActivateInTime", "times": [0.25], "gameObjects": ["Map/Car"]}
            ]}
        ]
    })");
    std::vector<std::string> problems;
    SerializeContext ctx;
    ctx.file = "inline";
    // Problems found while building are collected in this list, which has to outlive the build
    // call.
    ctx.errors = &problems;
    ASSERT_TRUE(SceneBuilder::BuildScene(file, rt.activeScene(), ctx));
    EXPECT_TRUE(problems.empty()) << problems.front();
    GameObject* car = GameObject::Find("Map");
    ASSERT_NE(car, nullptr);
    // Find is given the parent's name, and the inactive car is then reached as its first child.
    // The component's own entry names it by the path "Map/Car".
    car = &car->transform().children().front()->gameObject();
    ActivateInTime::Activate();
    rt.Advance(0.3f, Frame);
    EXPECT_TRUE(car->activeSelf());
}
