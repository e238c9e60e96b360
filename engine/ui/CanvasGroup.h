#pragma once
// Fades and silences a whole subtree at once: `alpha` multiplies the alpha
// of every graphic below (nested groups multiply), `interactable` false
// greys out and disables the buttons below, `blocksRaycasts` false lets taps
// fall through the subtree as if it were not there. `ignoreParentGroups`
// starts the chain afresh at this group.
//
//   { "component": "Engine::UI::CanvasGroup", "alpha": 0.5, "interactable": true,
//     "blocksRaycasts": true }

#include "engine/core/Component.h"

namespace Engine {

class CanvasGroup : public Behaviour {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The combined effect of every enabled group on `object` and above.
    struct Effect {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect EffectOn(const GameObject& object);

    void Reflect(Reflector& r) override;
};

} // namespace Engine
