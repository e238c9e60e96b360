#pragma once
// A small level world for the level-play tests: its own empty data folder,
// a build of four levels with level 2 as the active scene, and helpers that
// put a level manager, a HUD with its row of diamonds and a sound manager
// into it the way a level scene sets them up.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestDataFolder.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "services/cloud/CloudGames.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Graphic.h"
#include "game/level/CarsSpawnData.h"
#include "game/level/GameManager.h"
#include "game/screens/InGameUIManager.h"
#include "game/level/LevelData.h"
#include "game/sound/SoundManager.h"
#include "game/progress/GameProgress.h"
#include "game/progress/GameSettings.h"

namespace GameTesting {

inline constexpr float Frame = 1.0f / 60.0f;

inline bool HasLine(const Engine::Log::Capture& cap, Engine::LogLevel level, std::string_view text) {
    for (const auto& e : cap.Entries())
        if (e.level == level && e.text == text) return true;
    return false;
}

class GameLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        _previousData = Engine::Paths::PersistentDataPath();
        Data = TestSupport::UseFreshDataFolder("sim");
        ForgetRun();
        Korvane::SavedData::GameProgress::SetLeaderboardReporter([](const std::string&, int) {});
        Rt = std::make_unique<Engine::Runtime>();
        // Every test draws the same lane delays and car kinds.
        Engine::Random::InitState(1);
        Rt->sceneManager().SetBuildList(BuildWithLevels(4));
        EnterLevel(2);
    }

    void TearDown() override {
        Rt.reset();
        Engine::Time::SetTimeScale(1.0f);
        ForgetRun();
        Korvane::SavedData::GameProgress::SetLeaderboardReporter({});
        Engine::Paths::SetPersistentDataPath(_previousData);
        Engine::Prefs::Reload();
    }

    static std::vector<std::string> BuildWithLevels(int levels) {
        std::vector<std::string> scenes = {"scenes/Entry.scene.json", "scenes/Logo.scene.json",
                                           "scenes/MainMenu.scene.json", "scenes/Unused.scene.json"};
        for (int i = 0; i < levels; ++i) scenes.push_back("scenes/Level" + std::to_string(i) + ".scene.json");
        return scenes;
    }

    // A fresh, empty scene that is level `level` of the build.
    void EnterLevel(int level) { Rt->CreateScene("Level" + std::to_string(level), 4 + level); }

    // A level manager with data asking for `carNeeded` cars, set up by
    // `configure` before it wakes.
    template <class Configure>
    Korvane::GameManager* MakeManager(int carNeeded, Configure configure) {
        Engine::GameObject* object = Engine::GameObject::Create("GameManager");
        object->SetActive(false);
        auto* manager = object->AddComponent<Korvane::GameManager>();
        auto data = std::make_shared<Korvane::LevelData>();
        data->CarNeeded = carNeeded;
        data->Location = "Town";
        data->SpawnData = Engine::AssetRef<Korvane::CarsSpawnData>(std::make_shared<Korvane::CarsSpawnData>());
        manager->levelData = Engine::AssetRef<Korvane::LevelData>(data);
        configure(*manager);
        object->SetActive(true);
        return manager;
    }
    Korvane::GameManager* MakeManager(int carNeeded = 20) {
        return MakeManager(carNeeded, [](Korvane::GameManager&) {});
    }

    // The HUD with a progress bar and a row of `diamonds` diamonds, all with
    // the game's own animations.
    Korvane::InGameUIManager* MakeHud(int diamonds = 10) {
        Engine::GameObject* hud = Engine::GameObject::Create("HUD");
        hud->SetActive(false);
        auto* manager = hud->AddComponent<Korvane::InGameUIManager>();
        Engine::GameObject* bar = Engine::GameObject::Create("ProgressBar");
        bar->transform().SetParent(&hud->transform());
        auto* barAnimator = bar->AddComponent<Engine::Animator>();
        barAnimator->SetRuntimeAnimatorController(
            Engine::AssetRef<Engine::AnimatorController>(std::string("animations/ProgressBar")), false);
        bar->AddComponent<Engine::Image>()->SetFillAmount(0.7f);
        manager->ProgressBar = barAnimator;
        Engine::GameObject* row = Engine::GameObject::Create("Diamonds");
        row->transform().SetParent(&hud->transform());
        for (int i = 0; i < diamonds; ++i) {
            Engine::GameObject* d = Engine::GameObject::Create("Diamond" + std::to_string(i));
            d->transform().SetParent(&row->transform());
            d->AddComponent<Engine::Animator>()->SetRuntimeAnimatorController(
                Engine::AssetRef<Engine::AnimatorController>(std::string("animations/Diamond")), false);
        }
        manager->DiamondsParent = &row->transform();
        hud->SetActive(true);
        return manager;
    }

    Korvane::SoundManager* MakeSound() {
        return Engine::GameObject::Create("SoundManager")->AddComponent<Korvane::SoundManager>();
    }

    void Step(int frames = 1) { Rt->StepFrames(frames, Frame); }
    void Advance(float seconds) { Rt->Advance(seconds, Frame); }

    static Korvane::SavedData::LevelState StoredState(int level) {
        return Korvane::SavedData::GameProgress::GetState(level);
    }

    std::unique_ptr<Engine::Runtime> Rt;
    std::filesystem::path Data;

private:
    static void ForgetRun() {
        Korvane::SavedData::GameProgress::Unload();
        Korvane::SavedData::GameSettings::Unload();
        Engine::CloudGames::ResetForTests();
        Engine::Prefs::Reload();
    }

    std::filesystem::path _previousData;
};

} // namespace GameTesting
