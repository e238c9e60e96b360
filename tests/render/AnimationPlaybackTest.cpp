// What the animators' states show: tracks written to the objects, blended
// through cross-fades, and held while an animator is switched off.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"

namespace {

const char* kController = R"({
  "parameters": [ {"name": "Go", "type": "Trigger"} ],
  "layers": [ {
    "name": "Base Layer", "defaultState": "Idle",
    "states": [
      { "name": "Idle", "length": 1, "loop": true,
        "tracks": [
          {"path": "", "property": "color", "keys": [{"time": 0, "value": [1, 0, 0, 1]}, {"time": 1, "value": [0, 0, 1, 1]}]},
          {"path": "", "property": "sprite", "keys": [{"time": 0, "value": "sprites/red"}, {"time": 0.5, "value": "sprites/green"}]},
          {"path": "Lamp", "property": "active", "keys": [{"time": 0, "value": false}, {"time": 0.5, "value": true}]},
          {"path": "Lamp", "property": "scale", "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 1, "value": [3, 3, 1]}]},
          {"path": "Lamp", "property": "rotation", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 90}]}
        ],
        "transitions": [ {"to": "Done", "conditions": [{"parameter": "Go", "mode": "If"}], "duration": 0.5} ] },
      { "name": "Done", "length": 1, "loop": false,
        "tracks": [ {"path": "", "property": "color", "keys": [{"time": 0, "value": [0, 1, 0, 1]}]} ] }
    ] } ]
})";

class Playback : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::string> errors;
        auto controller = Engine::AnimatorController::ParseText(kController, "test controller", errors);
        ASSERT_TRUE(controller) << (errors.empty() ? "" : errors.front());
        auto* go = Engine::GameObject::Create("Light");
        sprite = go->AddComponent<Engine::SpriteRenderer>();
        lamp = Engine::GameObject::Create("Lamp");
        lamp->transform().SetParent(&go->transform());
        animator = go->AddComponent<Engine::Animator>();
        animator->SetRuntimeAnimatorController(controller, false);
    }

    float Time() const { return animator->GetCurrentAnimatorStateInfo(0).normalizedTime; }

    RenderTest::AssetsFolder assets;
    Engine::Runtime rt;
    Engine::SpriteRenderer* sprite = nullptr;
    Engine::GameObject* lamp = nullptr;
    Engine::Animator* animator = nullptr;
};

TEST_F(Playback, StateTracksDriveSpriteColourScaleRotationAndVisibility) {
    rt.StepFrames(5, 0.05f);
    float t = Time();
    ASSERT_GT(t, 0.1f);
    ASSERT_LT(t, 0.5f);
    EXPECT_NEAR(sprite->color.r, 1 - t, 1e-4f);
    EXPECT_NEAR(sprite->color.b, t, 1e-4f);
    EXPECT_EQ(sprite->sprite.path(), "sprites/red");
    EXPECT_FALSE(lamp->activeSelf());
    EXPECT_NEAR(lamp->transform().localScale().x, 1 + 2 * t, 1e-4f);
    EXPECT_NEAR(lamp->transform().localRotationZ(), 90 * t, 1e-3f);

    rt.StepFrames(6, 0.05f);
    t = Time();
    ASSERT_GT(t, 0.5f);
    ASSERT_LT(t, 1.0f);
    EXPECT_EQ(sprite->sprite.path(), "sprites/green");
    EXPECT_TRUE(lamp->activeSelf());
    EXPECT_NEAR(lamp->transform().localScale().y, 1 + 2 * t, 1e-4f);
    ASSERT_TRUE(sprite->sprite);
}

TEST_F(Playback, ACrossFadeBlendsTheTwoStates) {
    rt.StepFrames(2, 0.05f);
    animator->SetTrigger("Go");
    rt.StepFrames(4, 0.05f);
    ASSERT_TRUE(animator->IsInTransition(0));
    const float p = animator->GetTransitionProgress(0);
    ASSERT_GT(p, 0.05f);
    ASSERT_LT(p, 0.95f);
    const float t = Time();
    // Idle's colour at its time, mixed toward Done's green.
    EXPECT_NEAR(sprite->color.r, (1 - t) * (1 - p), 1e-3f);
    EXPECT_NEAR(sprite->color.g, p, 1e-3f);
    EXPECT_NEAR(sprite->color.b, t * (1 - p), 1e-3f);
    rt.StepFrames(12, 0.05f);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_NEAR(sprite->color.g, 1.0f, 1e-6f);
    EXPECT_NEAR(sprite->color.r, 0.0f, 1e-6f);
}

TEST_F(Playback, ASwitchedOffAnimatorWritesNothing) {
    rt.StepFrames(3, 0.05f);
    animator->SetEnabled(false);
    sprite->color = {1, 1, 1, 1};
    lamp->transform().SetLocalScale({7, 7, 7});
    rt.StepFrames(10, 0.05f);
    EXPECT_EQ(sprite->color, Engine::Color(1, 1, 1, 1));
    EXPECT_EQ(lamp->transform().localScale(), Engine::Vector3(7, 7, 7));
    animator->SetEnabled(true);
    rt.Step(0.05f);
    EXPECT_NE(sprite->color, Engine::Color(1, 1, 1, 1));
}

// A state whose tracks hold still (one key, or a clip held at its end)
// writes its values again every frame: what other code wrote meanwhile is
// put back, as a moving track would.
TEST_F(Playback, AHeldStateWritesItsValuesAgainOverOtherWrites) {
    animator->SetTrigger("Go");
    rt.StepFrames(40, 0.05f);
    ASSERT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Done"));
    ASSERT_GT(Time(), 1.0f) << "the single-shot clip is at its end";
    const Engine::Color green{0, 1, 0, 1};
    ASSERT_EQ(sprite->color, green);
    for (int frame = 0; frame < 3; ++frame) {
        sprite->color = {1, 1, 1, 1};
        rt.Step(0.05f);
        EXPECT_EQ(sprite->color, green) << "frame " << frame;
    }
}

// Tracks find their objects by path once and keep them: a renamed, a
// replaced or a newly given part must be what the next frame writes to.
TEST_F(Playback, TracksFollowTheObjectTheirPathNamesNow) {
    rt.StepFrames(3, 0.05f);
    const Engine::Vector3 lampScale = lamp->transform().localScale();
    ASSERT_GT(lampScale.x, 1.0f);

    // The lamp renamed and another put in its place.
    lamp->SetName("Old lamp");
    auto* fresh = Engine::GameObject::Create("Lamp");
    fresh->transform().SetParent(&animator->transform());
    rt.StepFrames(2, 0.05f);
    EXPECT_EQ(lamp->transform().localScale(), lampScale) << "no longer the track's object";
    EXPECT_GT(fresh->transform().localScale().x, lampScale.x);

    // The colour goes to the sprite renderer while there is one, then to
    // nothing; a new one takes it up.
    Engine::Object::Destroy(sprite);
    rt.Step(0.05f);
    auto* second = animator->gameObject().AddComponent<Engine::SpriteRenderer>();
    second->color = {0, 0, 0, 0};
    rt.Step(0.05f);
    EXPECT_NE(second->color, Engine::Color(0, 0, 0, 0));

    // The new lamp destroyed: the track has no object and writes nowhere.
    Engine::Object::Destroy(fresh);
    rt.StepFrames(3, 0.05f);
    EXPECT_EQ(lamp->transform().localScale(), lampScale);
}

} // namespace
