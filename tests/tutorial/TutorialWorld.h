/*
 * Boots the tutorial scene in its own runtime and walks it forward frame by frame under scripted
 * touches. SetUp swaps process-wide state (data folder, saved progress, leaderboard reporter,
 * input source) for the test's own, and TearDown puts the folder back and drops what was loaded.
 * Waiting goes through StepUntil, which steps the runtime at a fixed frame length until a
 * condition on the scene holds. The PlayStep helpers must be called in order from the first, since
 * each leaves the tutorial in the lesson the next one starts from.
 */
#pragma once
// The shipped tutorial scene in a world of its own: a fresh data folder, the
// cloud facility started as the entry scene starts it, a phone-sized screen
// and scripted input, so that every tap goes through the real tap path (a
// screen point, the camera, the level manager's circle cast). The helpers
// play the lessons as a player would, step by step.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestDataFolder.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/level/GameManager.h"
#include "game/progress/GameProgress.h"
#include "game/progress/GameSettings.h"
#include "game/traffic/Cars.h"
#include "game/traffic/CarStatus.h"
#include "game/traffic/Path.h"
#include "game/traffic/TrafficLight.h"
#include "game/tutorial/State1.h"
#include "game/tutorial/State2.h"
#include "game/tutorial/State3.h"
#include "game/tutorial/State4.h"
#include "game/tutorial/State5.h"
#include "game/tutorial/TutorialEventGenerator.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/TutorialTips.h"
#include "services/cloud/CloudGames.h"

namespace TutorialTesting {

inline constexpr float Frame = 1.0f / 60.0f;
inline constexpr int TutorialBuildIndex = 4;

class TutorialScene : public ::testing::Test {
protected:
    void SetUp() override {
        // The old folder has to be read before the switch, or TearDown would have nothing to
        // restore. ForgetRun follows the switch so that progress held in memory from an earlier
        // test is not carried into this one.
        _previousData = Engine::Paths::PersistentDataPath();
        TestSupport::UseFreshDataFolder("tutorial");
        ForgetRun();
        Korvane::SavedData::GameProgress::SetLeaderboardReporter([](const std::string&, int) {});
        Engine::Screen::SetSize(1080, 1920);
        Rt = std::make_unique<Engine::Runtime>();
        Engine::Random::InitState(1);
        Script = std::make_shared<Engine::ScriptedInput>();
        Engine::Input::SetSource(Script);
        Engine::CloudGames::Initialize(true, true, true);
        Engine::SceneManager::LoadScene(TutorialBuildIndex);
        // The load may need some frames to take effect, so up to 30 are stepped. If the scene is
        // still not active, the assertion after the loop ends SetUp; GoogleTest then skips the
        // test body but still runs TearDown.
        for (int i = 0; i < 30 && Engine::SceneManager::GetActiveScene().buildIndex() != TutorialBuildIndex; ++i)
            Step();
        ASSERT_EQ(Engine::SceneManager::GetActiveScene().buildIndex(), TutorialBuildIndex);
        for (Engine::GameObject* o : Engine::SceneManager::GetActiveScene().AllObjects())
            if (auto* m = o->GetComponent<Korvane::Tutorial::TutorialManager>()) Manager = m;
        ASSERT_TRUE(Manager) << "the tutorial scene has no TutorialManager";
        Game = Korvane::GameManager::Instance;
        ASSERT_TRUE(Game);
    }

    void TearDown() override {
        // The runtime goes first, while the folder and the saved state it ran with are still in
        // place.
        Rt.reset();
        Engine::Time::SetTimeScale(1.0f);
        ForgetRun();
        Korvane::SavedData::GameProgress::SetLeaderboardReporter({});
        Engine::Paths::SetPersistentDataPath(_previousData);
        // ForgetRun has already reloaded the prefs, but with the test's folder still set; this
        // reload is the one made under the restored folder.
        Engine::Prefs::Reload();
    }

    void Step(int frames = 1) { Rt->StepFrames(frames, Frame); }
    // Frames until `done` holds, at most `seconds` of real time; whether it held.
    bool StepUntil(const std::function<bool()>& done, float seconds) {
        // The condition is asked before each step and once more after the last, so one that
        // already holds costs no frame. The limit counts passes, about 600 for ten seconds, so a
        // condition that steps the world itself stretches it.
        for (int i = 0; i < static_cast<int>(seconds / Frame); ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    void Advance(float seconds) { StepUntil([] { return false; }, seconds); }

    Korvane::TrafficLight& Light() const { return *Manager->Light; }
    // Null when the running lesson is of another type or there is none, so the result also serves
    // as a test of which lesson is on.
    template <class T>
    T* Current() const {
        return dynamic_cast<T*>(Manager->CurrentState.get());
    }

    Engine::Vector2 ScreenOf(const Engine::Vector3& world) const {
        const Engine::Vector3 p = Engine::Camera::main()->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    // A finger on the light's lamps, down in the next frame and up after.
    void TapLight() {
        Script->Tap(ScreenOf(Light().Light->transform().position()));
        // One frame for the finger going down and one for it coming up, so the tap is over on
        // return.
        Step(2);
    }
    void DoubleTapLight() {
        // The second press lands 2 + 10 = 12 frames after the first, 0.2 seconds at this frame
        // length.
        TapLight();
        Step(10);
        TapLight();
    }

    // The tip, the ring and the light's marker are all up.
    bool PromptShown() const {
        const auto* circle = Manager->TutorialCircle.Get();
        const auto* text = Manager->TextRenderer.Get();
        return Light().TakePlayerInput() && circle && circle->color.a > 0.99f && text && text->color.a > 0.99f;
    }
    // Looks at the text alone, whatever the ring and the light are doing, and needs the renderer
    // to exist; PromptShown checks for null.
    bool TextShown() const { return Manager->TextRenderer->color.a > 0.99f; }

    std::vector<Korvane::Cars*> CarsOnMap() const {
        std::vector<Korvane::Cars*> cars;
        for (Engine::GameObject* o : Engine::SceneManager::GetActiveScene().AllObjects())
            if (o->activeInHierarchy() && !o->IsDestroyPending())
                if (auto* c = o->GetComponent<Korvane::Cars>()) cars.push_back(c);
        return cars;
    }
    std::vector<Korvane::Cars*> Wrecks() const {
        std::vector<Korvane::Cars*> wrecks;
        for (auto* c : CarsOnMap())
            if (c->enabled() && c->CurrentCarStatus() == Korvane::CarStatus::Damaged) wrecks.push_back(c);
        return wrecks;
    }
    bool DiamondCrossed(int index) const {
        const auto* animator = Manager->AllDiamonds->GetChild(index)->gameObject().GetComponent<Engine::Animator>();
        return animator && animator->GetCurrentAnimatorStateInfo(0).IsName("Crossed");
    }

    // ---- Playing the lessons as the tips ask -------------------------------
    void PlayStep1() {
        // A failed ASSERT leaves only this helper, not the test that called it, so a caller that
        // must stop has to check for fatal failures itself.
        ASSERT_TRUE(StepUntil([&] { return Current<Korvane::Tutorial::State1>() && PromptShown(); }, 10.0f));
        TapLight();
        ASSERT_TRUE(StepUntil([&] { return Current<Korvane::Tutorial::State2>() != nullptr; }, 20.0f));
    }
    void PlayStep2() {
        ASSERT_TRUE(StepUntil([&] { return PromptShown(); }, 10.0f));
        DoubleTapLight();
        ASSERT_TRUE(StepUntil([&] { return Current<Korvane::Tutorial::State3>() != nullptr; }, 20.0f));
    }
    void PlayStep3() {
        ASSERT_TRUE(StepUntil([&] { return PromptShown(); }, 5.0f));
        TapLight();
        // The same condition is awaited twice, so this relies on the first tap having taken the
        // prompt down; otherwise the wait would end at once on the old one.
        ASSERT_TRUE(StepUntil([&] { return PromptShown(); }, 40.0f)) << "the angry driver's prompt never came";
        TapLight();
        ASSERT_TRUE(StepUntil([&] { return Current<Korvane::Tutorial::State4>() != nullptr; }, 20.0f));
    }
    void PlayStep4() {
        ASSERT_TRUE(StepUntil([&] { return !Wrecks().empty(); }, 15.0f)) << "the staged crash did not happen";
        // The condition does the playing: each pass taps every wreck found, then looks for the
        // next lesson. With two wrecks a pass takes 2 * 2 + 1 = 5 frames, so the limit can span
        // more than 30 simulated seconds.
        ASSERT_TRUE(StepUntil(
            [&] {
                for (auto* wreck : Wrecks()) {
                    Script->Tap(ScreenOf(wreck->transform().position()));
                    Step(2);
                }
                return Current<Korvane::Tutorial::State5>() != nullptr;
            },
            30.0f));
    }

    std::unique_ptr<Engine::Runtime> Rt;
    std::shared_ptr<Engine::ScriptedInput> Script;
    Engine::Ref<Korvane::Tutorial::TutorialManager> Manager;
    Engine::Ref<Korvane::GameManager> Game;

private:
    static void ForgetRun() {
        Korvane::SavedData::GameProgress::Unload();
        Korvane::SavedData::GameSettings::Unload();
        Engine::CloudGames::ResetForTests();
        Engine::Prefs::Reload();
    }

    std::filesystem::path _previousData;
};

} // namespace TutorialTesting
