#pragma once
// The look of a main button's label: its colour follows the pointer over or
// on the button, its alpha the button's image (so the label fades with it).

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/platform/Resources.h"
#include "engine/render/Sprite.h"

namespace Engine {
class Text;
class Button;
}

namespace Korvane::MainMenu {

class PlayButton : public Engine::Behaviour {
public:
    Engine::Ref<Engine::Text> text;
    Engine::AssetRef<Engine::Sprite> defaultSprite;
    Engine::AssetRef<Engine::Sprite> negativeSprite;
    Engine::Color defaultSpace = Engine::Colors::White;
    Engine::Color negativeSpace = Engine::Colors::Black;
    // True: the label's colour is inverted in the dark theme while pressed.
    bool dontInvertText = false;

    bool isHighlighted = false;
    bool isPressed = false;

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void Reflect(Engine::Reflector& r) override;

private:
    Engine::Ref<Engine::Button> _button;
    bool _hooked = false;
};

} // namespace Korvane::MainMenu
