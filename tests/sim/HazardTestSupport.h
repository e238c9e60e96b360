#pragma once
// A small world for the hazard vehicles: a sound manager that records the
// events, a fixed random seed, and frames of exactly one physics step.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Resources.h"
#include "game/sound/SoundManager.h"

namespace HazardTest {

constexpr float Frame = 0.02f;

class HazardWorld : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Random::InitState(7);
        Engine::Time::SetTimeScale(1.0f);
        sound = Engine::GameObject::Create("Sound")->AddComponent<Korvane::SoundManager>();
    }
    void TearDown() override { Engine::Time::SetTimeScale(1.0f); }

    // Frames of one physics step each.
    void Frames(int n) { rt.StepFrames(n, Frame); }
    void Seconds(float s) { Frames(static_cast<int>(s / Frame + 0.5f)); }

    static Engine::GameObject* Child(Engine::GameObject* parent, const std::string& name, Engine::Vector3 local) {
        auto* g = Engine::GameObject::Create(name);
        g->transform().SetParent(&parent->transform(), false);
        g->transform().SetLocalPosition(local);
        return g;
    }
    // A warning light running the game's own light animations.
    static Engine::Animator* WarningLight(Engine::GameObject* parent, const std::string& name, Engine::Vector3 local) {
        auto* animator = Child(parent, name, local)->AddComponent<Engine::Animator>();
        animator->SetRuntimeAnimatorController(
            Engine::Resources::Load<Engine::AnimatorController>("animations/TrainLight"), false);
        return animator;
    }
    static bool IsOn(const Engine::Animator* light) { return light->GetCurrentAnimatorStateInfo(0).IsName("On"); }

    Engine::Runtime rt;
    Korvane::SoundManager* sound = nullptr;
};

} // namespace HazardTest
