#pragma once
// A small world for the sound tests: a fresh data folder and preferences, a
// Runtime, and the game's sound manager built from the real sound prefab
// (so the real clips play on the dummy driver).

#include <memory>

#include <gtest/gtest.h>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/serialize/Prefab.h"
#include "engine/serialize/SceneBuilder.h"
#include "game/sound/SoundManager.h"
#include "helper/sound/SoundManager.h"
#include "tests/support/TestDataFolder.h"

namespace SoundTest {

using Registry = GameHelper::Sound::SoundManager;
using GameHelper::Sound::GameSoundType;

class SoundWorld : public ::testing::Test {
protected:
    static constexpr float Frame = 1.0f / 60.0f;

    void SetUp() override {
        TestSupport::UseFreshDataFolder("sound");
        Engine::Prefs::Reload();
        Rt = std::make_unique<Engine::Runtime>();
        Rt->CreateScene("Sound");
        ASSERT_TRUE(Engine::AudioDevice::Ensure());
    }

    void TearDown() override {
        Rt.reset();
        Engine::Time::SetTimeScale(1.0f);
    }

    // The game's manager with the clips of the sound prefab.
    Korvane::SoundManager* MakeSound() {
        const auto prefab = Engine::Resources::Load<Engine::Prefab>("prefabs/sound/SoundManager");
        EXPECT_TRUE(prefab);
        if (!prefab) return nullptr;
        Engine::GameObject* g = Engine::Instantiate(*prefab);
        auto* sound = g->GetComponent<Korvane::SoundManager>();
        Step(); // Start: the vibration switch is read
        return sound;
    }

    void Step(int frames = 1) { Rt->StepFrames(frames, Frame); }
    // Frames until `seconds` of real time have passed.
    void Advance(float seconds) { Rt->Advance(seconds, Frame); }

    static float MusicVolume() { return Registry::Instance()->GetVolume(Korvane::SoundManager::MusicKey(), GameSoundType::Music); }
    static bool MusicPaused() { return Registry::Instance()->IsPaused(Korvane::SoundManager::MusicKey(), GameSoundType::Music); }

    std::unique_ptr<Engine::Runtime> Rt;
};

} // namespace SoundTest
