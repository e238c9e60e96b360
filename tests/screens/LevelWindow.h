#pragma once
// A shipped level in a real window (SDL's offscreen driver, the GL
// renderer), opened as a run of the game reaches it, with taps given at the
// screen points of the interface's own buttons through the scripted input:
// the same path a finger takes. Each test has a fresh data folder.
//
// With KORVANE_SCREENS_OUT set to a folder, Shot() also writes the frame
// there as a PNG (the pictures the screens are checked by eye with).

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Url.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/PngFile.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/level/GameManager.h"
#include "game/level/SceneStart.h"
#include "game/progress/GameProgress.h"
#include "game/progress/GameSettings.h"
#include "game/sound/SoundManager.h"
#include "services/cloud/CloudGames.h"
#include "support/TestDataFolder.h"
#include "text/DarkModeManager.h"
#include "text/LocalizationManager.h"

namespace ScreensTest {

constexpr float Frame = 1.0f / 60.0f;
constexpr int Width = 540;
constexpr int Height = 960;
constexpr int FirstLevelBuildIndex = 4;

class LevelWindow : public ::testing::Test {
protected:
    void SetUp() override {
        _previousData = Engine::Paths::PersistentDataPath();
        Data = TestSupport::UseFreshDataFolder("screens");
        Forget();
        UseLanguage("en");
        Engine::Window::Options o;
        o.width = Width;
        o.height = Height;
        o.visible = false;
        o.resizable = false;
        o.vsync = false;
        std::string error;
        _window = Engine::Window::Create(o, error);
        ASSERT_TRUE(_window) << error;
        Engine::Screen::SetSize(Width, Height);
        Rt = std::make_unique<Engine::Runtime>();
        Renderer = &Rt->AddSubsystem(std::make_unique<Engine::GLRenderer>(_window.get()));
        // Drawn only for the pictures: every frame through the blur would
        // make the tests slow.
        Renderer->SetEnabled(false);
        Input = std::make_shared<Engine::ScriptedInput>();
        Engine::Input::SetSource(Input);
        Engine::Url::SetOpener([this](const std::string& url) {
            Links.push_back(url);
            return true;
        });
    }

    void TearDown() override {
        Engine::Input::SetSource(nullptr);
        Rt.reset();
        _window.reset();
        Engine::Time::SetTimeScale(1.0f);
        Engine::Url::SetOpener({});
        Forget();
        Engine::Paths::SetPersistentDataPath(_previousData);
        Engine::Prefs::Reload();
    }

    static void Forget() {
        Korvane::SavedData::GameProgress::Unload();
        Korvane::SavedData::GameSettings::Unload();
        Engine::CloudGames::ResetForTests();
        Engine::Prefs::Reload();
        Korvane::LocalizationManager::Unload();
    }

    // Every run starts in Chinese; the player's choice comes after the
    // languages have loaded.
    static void UseLanguage(const std::string& code) {
        Korvane::LocalizationManager::GetMessage("PLAY");
        Korvane::LocalizationManager::userLanguage = code;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Rt->Step(Frame);
    }
    // Frames for `seconds` of game time at the current time scale.
    void Run(float seconds) { Step(static_cast<int>(seconds / Frame + 0.5f)); }

    // Opens level `level` and runs the first frame of its scene.
    Korvane::GameManager* Open(int level) {
        std::string error;
        EXPECT_TRUE(Korvane::SceneStart::Open(FirstLevelBuildIndex + level, [this] { Step(); }, error)) << error;
        Step();
        return Korvane::GameManager::Instance.Get();
    }

public:
    // An object of the level's interface by its path below the LevelUI root
    // ("GoalPage/Card/Normal"), switched on or not.
    static Engine::GameObject* UI(const std::string& path) {
        for (Engine::GameObject* root : Engine::SceneManager::GetActiveScene().GetRootGameObjects())
            if (root->name() == "LevelUI" && !root->IsDestroyPending()) {
                if (path.empty()) return root;
                Engine::Transform* t = root->transform().Find(path);
                return t ? &t->gameObject() : nullptr;
            }
        return nullptr;
    }
    template <class T>
    static T* UI(const std::string& path) {
        Engine::GameObject* object = UI(path);
        return object ? object->GetComponent<T>() : nullptr;
    }

protected:
    // The middle of an interface element on the screen.
    static Engine::Vector2 Center(const std::string& path) {
        Engine::Canvas::ForceUpdateCanvases();
        const auto* rect = UI<Engine::RectTransform>(path);
        EXPECT_NE(rect, nullptr) << path;
        if (!rect) return {0, 0};
        Engine::Vector3 c[4];
        rect->GetWorldCorners(c);
        return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    }
    // A finger on the element: down in the next frame, up in the one after.
    void Tap(const std::string& path) {
        Input->Tap(Center(path));
        Step(2);
    }

    static Korvane::SoundManager* Sound() { return Korvane::SoundManager::Instance.Get(); }

    // The frame as a PNG in KORVANE_SCREENS_OUT, when set.
    void Shot(const std::string& name) {
        const char* out = std::getenv("KORVANE_SCREENS_OUT");
        if (!out || !*out) return;
        Renderer->SetEnabled(true);
        Step();
        Renderer->SetEnabled(false);
        std::string error;
        std::filesystem::create_directories(out);
        EXPECT_TRUE(Engine::PngFile::Write((std::filesystem::path(out) / (name + ".png")).string(),
                                           Renderer->ReadFrame(), error))
            << error;
    }

    std::filesystem::path Data;
    std::unique_ptr<Engine::Runtime> Rt;
    Engine::GLRenderer* Renderer = nullptr;
    std::shared_ptr<Engine::ScriptedInput> Input;
    std::vector<std::string> Links;

private:
    std::filesystem::path _previousData;
    std::unique_ptr<Engine::Window> _window;
};

} // namespace ScreensTest
