#pragma once
// A pressable interface element. Put it beside an Image (its target
// graphic, found on the same object when not named):
//
//   { "component": "Engine::UI::Button", "interactable": true,
//     "transition": "ColorTint", "targetGraphic": "Menu/Play",
//     "colors": { "normalColor": "#FFFFFF", "pressedColor": "#C8C8C8",
//                 "disabledColor": "#C8C8C880", "fadeDuration": 0.1 },
//     "onClick": [ { "target": "Menu", "component": "Korvane::...", "method": "Play" } ] }
//
// A click (press and release on the button, no drag between) runs onClick;
// code adds handlers with onClick.AddListener(...). A button that is not
// interactable (or sits under a canvas group that is not) shows the disabled
// tint and runs nothing, but still takes the tap so the map below never
// sees it. Pointer enter/exit/down/up are raised as events too, for the
// components that react to a press before its release.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/UIEvent.h"

namespace Engine {

class Graphic;

class Button : public Behaviour,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler,
               public IPointerClickHandler {
public:
    enum class Transition { None, ColorTint };
    struct ColorBlock {
        Color normalColor = Colors::White;
        Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
        Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
        Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
        float colorMultiplier = 1.0f;
        float fadeDuration = 0.1f;
        void Reflect(Reflector& r);
    };
    enum class State { Normal, Highlighted, Pressed, Disabled };

    Transition transition = Transition::ColorTint;
    Ref<Graphic> targetGraphic;
    ColorBlock colors;
    UIEvent onClick;
    Event<PointerEventData&> onPointerDown, onPointerUp, onPointerEnter, onPointerExit;

    bool interactable() const { return _interactable; }
    void SetInteractable(bool value);
    // Interactable, and every canvas group above lets it be.
    bool IsInteractable() const;
    State currentState() const { return _state; }

    // Runs the click as a tap would (when interactable).
    void Press();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnPointerClick(PointerEventData& data) override;
    void Reflect(Reflector& r) override;

private:
    void ApplyState(bool instant);
    State Evaluate() const;

    bool _interactable = true;
    bool _pressed = false;
    bool _hovered = false;
    State _state = State::Normal;
    bool _applied = false;
};

} // namespace Engine
