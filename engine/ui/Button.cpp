/*
 * Turns pointer events and the interactable flags into one visual state, and clicks into onClick.
 * The pointer handlers only record pressed and hovered; Evaluate derives the state from them, and
 * ApplyState fades the target graphic to the matching colour when that state changes. Update
 * repeats this every frame, so changes that send no event are picked up too.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

ENGINE_ENUM_NAMES(Engine::Button::Transition, {"None", Engine::Button::Transition::None},
                  {"ColorTint", Engine::Button::Transition::ColorTint})

namespace Engine {

void Button::ColorBlock::Reflect(Reflector& r) {
    r.Field("normalColor", normalColor);
    r.Field("highlightedColor", highlightedColor);
    r.Field("pressedColor", pressedColor);
    r.Field("disabledColor", disabledColor);
    r.Field("colorMultiplier", colorMultiplier);
    r.Field("fadeDuration", fadeDuration);
}

void Button::SetInteractable(bool value) {
    if (_interactable == value) return;
    _interactable = value;
    // A press must not outlive the switch-off, or the button would come back looking pressed.
    if (!value) _pressed = false;
    ApplyState(false);
}

bool Button::IsInteractable() const { return _interactable && CanvasGroup::EffectOn(gameObject()).interactable; }

// The order is the priority: a button both hovered and pressed shows Pressed, and one that is not
// interactable shows Disabled whatever the pointer does.
Button::State Button::Evaluate() const {
    if (!IsInteractable()) return State::Disabled;
    if (_pressed) return State::Pressed;
    if (_hovered) return State::Highlighted;
    return State::Normal;
}

void Button::ApplyState(bool instant) {
    const State s = Evaluate();
    // Without this test, Update would start the fade afresh each frame. `_applied` is false until
    // a state has been shown since the last disable, so the first one gets through even if it
    // equals the old `_state`.
    if (_applied && s == _state && !instant) return;
    _state = s;
    _applied = true;
    if (transition != Transition::ColorTint) return;
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    Color c = colors.normalColor;
    switch (s) {
    case State::Normal: c = colors.normalColor; break;
    case State::Highlighted: c = colors.highlightedColor; break;
    case State::Pressed: c = colors.pressedColor; break;
    case State::Disabled: c = colors.disabledColor; break;
    }
    c *= colors.colorMultiplier;
    g->CrossFadeColor(c, instant ? 0.0f : colors.fadeDuration, true);
}

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::Awake() {
    // A graphic set beforehand, for example by the scene file, is kept.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Button::OnEnable() { ApplyState(true); }

void Button::OnDisable() {
    _pressed = false;
    _hovered = false;
    _applied = false;
    // White takes the state's tint off the graphic, at once, since no Update follows to finish a
    // change of state.
    if (transition == Transition::ColorTint)
        if (Graphic* g = targetGraphic.Get()) g->CrossFadeColor(Colors::White, 0.0f, true);
}

// A CanvasGroup can change IsInteractable() without telling the button, so the state is polled.
void Button::Update() { ApplyState(false); }

void Button::OnPointerDown(PointerEventData& data) {
    // A disabled button ignores the press but still passes the event to its listeners.
    if (IsInteractable()) _pressed = true;
    ApplyState(false);
    onPointerDown.Invoke(data);
}

void Button::OnPointerUp(PointerEventData& data) {
    _pressed = false;
    ApplyState(false);
    onPointerUp.Invoke(data);
}

void Button::OnPointerEnter(PointerEventData& data) {
    // Recorded even while disabled, so a button enabled under the pointer turns Highlighted
    // straight away.
    _hovered = true;
    ApplyState(false);
    onPointerEnter.Invoke(data);
}

void Button::OnPointerExit(PointerEventData& data) {
    _hovered = false;
    ApplyState(false);
    onPointerExit.Invoke(data);
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Reflect(Reflector& r) {
    // Written straight to the field, without SetInteractable; the colour follows at the next
    // ApplyState.
    r.Field("interactable", _interactable);
    r.Field("transition", transition);
    r.Field("targetGraphic", targetGraphic);
    r.Field("colors", colors);
    r.Field("onClick", onClick);
}

ENGINE_REGISTER_TYPE(Button, "Engine::UI::Button")

} // namespace Engine
