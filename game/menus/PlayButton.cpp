/*
 * Recolours a button's label every frame from two flags that the button's pointer events set.
 * Start subscribes to those events, Update turns the flags, the button's state and the theme into
 * a colour, and OnDisable clears the flags.
 */
#include "game/menus/PlayButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/level/GameManager.h"
#include "game/menus/MenuText.h"

ENGINE_REGISTER_TYPE(Korvane::MainMenu::PlayButton, "Korvane::MainMenu::PlayButton")

namespace Korvane::MainMenu {

void PlayButton::Reflect(Engine::Reflector& r) {
    r.Field("text", text);
    r.Field("defaultSprite", defaultSprite);
    r.Field("negativeSprite", negativeSprite);
    r.Field("defaultSpace", defaultSpace);
    r.Field("negativeSpace", negativeSpace);
    r.Field("dontInvertText", dontInvertText);
}

void PlayButton::Start() {
    _button = GetComponent<Engine::Button>();
    // _hooked keeps a repeated Start from subscribing the handlers twice.
    if (!_button || _hooked) return;
    _hooked = true;
    _button->onPointerEnter.Subscribe([this](Engine::PointerEventData&) { isHighlighted = true; });
    _button->onPointerExit.Subscribe([this](Engine::PointerEventData&) { isHighlighted = false; });
    _button->onPointerDown.Subscribe([this](Engine::PointerEventData&) { isPressed = true; });
    _button->onPointerUp.Subscribe([this](Engine::PointerEventData&) { isPressed = false; });
}

// A button switched off under the pointer may miss its exit or up event, which would leave the
// label highlighted when it returns.
void PlayButton::OnDisable() {
    isHighlighted = false;
    isPressed = false;
}

void PlayButton::Update() {
    if (!text) return;
    const bool interactable = _button && _button->IsInteractable();
    const bool touched = isHighlighted || isPressed;
    Engine::Color c = touched && interactable ? negativeSpace : defaultSpace;
    const auto* image = GetComponent<Engine::Image>();
    // The alpha comes from the image on this object, or is 1 without one, whatever the chosen
    // colour holds.
    c.a = image ? image->color.a : 1.0f;
    const bool dark = GameManager::Instance && GameManager::Instance->darkMode;
    // Hovering counts as well as pressing. A touched black label becomes 1 - 0 = 1 in each
    // channel, so white, with its alpha kept.
    if (dark && dontInvertText && touched) c = {1.0f - c.r, 1.0f - c.g, 1.0f - c.b, c.a};
    MenuText::SetColor(text.Get(), c);
}

} // namespace Korvane::MainMenu
