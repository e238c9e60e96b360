#pragma once
// The look of a small text button's label: bright while touched (or, for a
// toggle, while it is the chosen one and so not interactable), dim grey
// otherwise.

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class Text;
class Button;
}

namespace Korvane::MainMenu {

class SpecialButton : public Engine::Behaviour {
public:
    static constexpr float DimGrey = 0.235f;

    Engine::Ref<Engine::Text> text;
    bool toggle = false;

    bool isHighlighted = false;
    bool isHighlighted_Pressed = false;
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
