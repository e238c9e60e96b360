/*
 * Switches a label between white and a dim grey each frame. A plain button lights up under the
 * pointer, while a toggle lights up when its button is not interactable, which marks the current
 * choice.
 */
#include "game/menus/SpecialButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"
#include "engine/ui/Button.h"
#include "game/menus/MenuText.h"

ENGINE_REGISTER_TYPE(Korvane::MainMenu::SpecialButton, "Korvane::MainMenu::SpecialButton")

namespace Korvane::MainMenu {

void SpecialButton::Reflect(Engine::Reflector& r) {
    r.Field("text", text);
    r.Field("toggle", toggle);
}

void SpecialButton::Start() {
    _button = GetComponent<Engine::Button>();
    if (!_button || _hooked) return;
    _hooked = true;
    _button->onPointerEnter.Subscribe([this](Engine::PointerEventData&) { isHighlighted = true; });
    _button->onPointerExit.Subscribe([this](Engine::PointerEventData&) { isHighlighted = false; });
    _button->onPointerDown.Subscribe([this](Engine::PointerEventData&) {
        // The mode is checked when the event arrives, so toggle may change after Start.
        if (!toggle) isHighlighted_Pressed = true;
    });
    _button->onPointerUp.Subscribe([this](Engine::PointerEventData&) {
        if (!toggle) isHighlighted_Pressed = false;
    });
}

// Clears what a missed exit or up event would leave set.
void SpecialButton::OnDisable() {
    isHighlighted = false;
    isHighlighted_Pressed = false;
}

void SpecialButton::Update() {
    // A missing button counts as not interactable: a toggle then stays bright, a plain label dim.
    const bool interactable = _button && _button->IsInteractable();
    bool bright;
    if (toggle)
        bright = !interactable;
    else
        bright = (isHighlighted || isHighlighted_Pressed) && interactable;
    const float g = bright ? 1.0f : DimGrey;
    if (text) MenuText::SetColor(text.Get(), {g, g, g, 1.0f});
    // Set in both modes, and it follows the button's state, not the pointer.
    isPressed = !interactable;
}

} // namespace Korvane::MainMenu
