#pragma once
// The first screen the player sees (scene 1): the loading picture and text,
// the menu scene loading in the background, up to five seconds for the
// cloud's first load (so the menu opens with merged progress), and the
// consent page. Consent is stored as the screen starts, so the page is
// hidden from the first frame on; the menu opens once the page is gone.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Engine {
class Text;
class Animator;
class AsyncOperation;
class GameObject;
class Image;
}

namespace Korvane {

class LogoScreen : public Engine::Behaviour {
public:
    using Label = Engine::Text;

    static constexpr float waitTime = 0.25f;
    // The build index of the menu scene, loaded in the background.
    static constexpr int MenuSceneIndex = 2;

    Engine::Ref<Engine::Image> Loading;
    Engine::Ref<Label> text;
    Engine::Ref<Engine::Animator> animator;
    Engine::Ref<Engine::GameObject> GDPRScreen;
    Engine::Ref<Label> gdprTextA;
    Engine::Ref<Label> gdprTextB;
    Engine::Ref<Label> gdprTextC;
    // The privacy policy's address (a setting of the scene).
    std::string PrivacyPolicyUrl;

    std::shared_ptr<Engine::AsyncOperation> loadLevel;

    void Start() override;
    void Update() override;
    void Reflect(Engine::Reflector& r) override;

    void GDPRAccept();
    void TurnOnText();
    void OpenPrivacyPolicyLink();
    Engine::Routine ShowLogo();

private:
    Engine::Routine TurnOnTextLater(float seconds);

    Engine::Color _clear{1.0f, 1.0f, 1.0f, 0.0f};
};

} // namespace Korvane
