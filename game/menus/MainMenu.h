#pragma once
// The main menu of the menu scene: the animated title, Play, the sound
// switch, the back key (pressed twice to quit, the exit notice between) and
// a backdrop that follows the theme. The level list lies above it in the
// same scene.

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/platform/Resources.h"
#include "engine/serialize/Prefab.h"
#include "game/sound/SoundManager.h"
#include "helper/Singleton.h"

namespace Engine {
class Text;
class Camera;
class Image;
}

namespace Korvane::MainMenu {

class MainMenu : public GameHelper::Singleton<MainMenu> {
public:
    Engine::AssetRef<Engine::Prefab> ScreenFaderTemplate;
    // The full-screen cover shown when the menu comes back from the list.
    Engine::Ref<Engine::Image> Cover;
    float FadeDuration = 0.5f;
    Engine::Ref<Engine::Text> playText;
    SoundManager::Clip Forward;
    SoundManager::Clip Backward;
    SoundManager::Clip ScrollValueChangeSFX;
    Engine::Ref<Engine::Camera> mainMenuCamera;

    // The menu scene opens on the main menu, the level list hidden.
    static void ShowUI();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Reflect(Engine::Reflector& r) override;

    // The return from the level list.
    void Show();
    void OnPlayDown();
    void LoadTutorial();
    void OnSoundDown();
    void QuitGame();
    void OnDarkModeSet(bool value);

    // The back key was pressed once and the exit notice is showing.
    bool ExitPending() const { return _exit; }

private:
    bool _exit = false;
    int _darkModeToken = 0;
    Engine::Ref<Engine::Object> _darkModeSource;
};

} // namespace Korvane::MainMenu
