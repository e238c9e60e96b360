/*
 * Runs the game's scenes for the menu tests and offers the moves a player would make. SetUp builds
 * a Runtime over an empty data folder and makes Script the engine's input source; Tap and Back
 * feed events into Script and then step the Runtime so that the scene can react. Saved progress,
 * settings and several statics outlive a Runtime, so Forget clears them before and after each
 * test. Tests open a scene or wait for one by build index, and find objects by their path in the
 * active scene.
 */
#pragma once
// The shipped scenes of the way into the game, run headless in a fresh data
// folder with scripted input: taps land on buttons where they are drawn,
// and the back key is the phone's.

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Url.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/level/SceneLoader.h"
#include "game/menus/LevelSelectScreen.h"
#include "game/menus/MainMenu_TitleAnimator.h"
#include "game/progress/GameProgress.h"
#include "game/progress/GameSettings.h"
#include "helper/ui/ScreenFader.h"
#include "services/cloud/CloudGames.h"
#include "support/TestDataFolder.h"
#include "text/LocalizationManager.h"

namespace MenuTesting {

constexpr float Frame = 1.0f / 60.0f;

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        Data = TestSupport::UseFreshDataFolder("menus");
        // Answers that each link was opened without starting a browser; the record of opened links
        // is cleared next so that a test sees only its own.
        Engine::Url::SetOpener([](const std::string&) { return true; });
        Engine::Url::ClearOpened();
        Engine::Haptics::ClearRequested();
        Rt = std::make_unique<Engine::Runtime>();
        // Both calls to Forget fall while the Runtime exists: here after it is made, and in
        // TearDown before it goes.
        Forget();
        Script = std::make_shared<Engine::ScriptedInput>();
        Engine::Input::SetSource(Script);
    }
    void TearDown() override {
        // Takes the script out of the engine first, so that no later test reads this one's input.
        Engine::Input::SetSource(nullptr);
        Forget();
        Rt.reset();
        Engine::Url::SetOpener({});
    }
    // What a restart of the game forgets.
    static void Forget() {
        Korvane::SavedData::GameProgress::Unload();
        Korvane::SavedData::GameSettings::Unload();
        Engine::CloudGames::ResetForTests();
        Korvane::LocalizationManager::Unload();
        GameHelper::ScreenFader::ResetForTests();
        Korvane::MainMenu::LevelSelectScreen::ToShowUI.reset();
        Korvane::MainMenu::LevelSelectScreen::SelectLevelIndex = -1;
        Korvane::MainMenu::MainMenu_TitleAnimator::AnimationPlayed = false;
        Engine::EventSystem::Reset();
        Engine::Prefs::Reload();
    }

    void Step(int frames = 1) { Rt->StepFrames(frames, Frame); }
    int Scene() const { return Korvane::SceneLoader::CurrentSceneIndex(); }
    // Frames until `done` holds, at most `seconds`; false if it never did.
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        // The condition is tested before each step, so one that already holds costs no frame. Two
        // seconds allow about 120 steps, and the check after the loop still counts the result of
        // the last one.
        for (int i = 0; i < static_cast<int>(seconds / Frame); ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    bool ReachScene(int index, float seconds) {
        return RunUntil([&] { return Scene() == index; }, seconds);
    }
    void Open(int index) {
        Engine::SceneManager::LoadScene(index);
        // The requested scene becomes the active one during this step.
        Step();
        ASSERT_EQ(Scene(), index);
    }
    static Engine::GameObject* Object(const std::string& path) {
        // Searches the active scene only and returns the first object with that exact path, or
        // null, which Tap reports together with the path.
        for (Engine::GameObject* g : Engine::SceneManager::GetActiveScene().AllObjects())
            if (g->Path() == path) return g;
        return nullptr;
    }
    // A tap where the element is drawn (its centre).
    void Tap(const std::string& path) {
        // Brings the layout up to date first; otherwise the corners could still describe where the
        // element was before its last change.
        Engine::Canvas::ForceUpdateCanvases();
        Engine::GameObject* g = Object(path);
        ASSERT_NE(g, nullptr) << path;
        auto* rect = g->GetComponent<Engine::RectTransform>();
        ASSERT_NE(rect, nullptr) << path;
        Engine::Vector3 c[4];
        rect->GetWorldCorners(c);
        // Corners 0 and 2 lie opposite each other, so their average is the centre: (100, 40) and
        // (300, 100) give (200, 70).
        Script->Tap({(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f});
        Step(2);
    }
    void Back() {
        Script->PressKey(Engine::KeyCode::Escape);
        Step(2);
    }
    // Stored progress of a player who has played the first levels.
    void StoreProgress(const std::vector<std::pair<int, int>>& stars) {
        // Starts from empty progress with one entry more than there are levels, then fills in the
        // given pairs of level and star count.
        Korvane::SavedData::GameProgress::Reset(Korvane::SceneLoader::TotalLevels() + 1);
        for (const auto& [level, count] : stars) Korvane::SavedData::GameProgress::SetStar(level, count, false);
        // Drops the copy in memory, so that the game has to load the progress again as it would
        // after a start.
        Korvane::SavedData::GameProgress::Unload();
    }

    std::filesystem::path Data;
    std::unique_ptr<Engine::Runtime> Rt;
    std::shared_ptr<Engine::ScriptedInput> Script;
};

} // namespace MenuTesting
