#pragma once
// A set of interface graphics that fade in or out together (the chaos page,
// the game-complete page).

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"

namespace Korvane {

class FadeUIGroup : public Engine::Behaviour {
public:
    float FadeDuration = 1.0f;
    std::vector<Engine::Ref<Engine::Graphic>> UIList;

    // To opaque white / to white with alpha 0, over FadeDuration.
    void FadeIn();
    void FadeOut();
    // Every graphic takes `color` at once.
    void SetUIColor(const Engine::Color& color);

    void Reflect(Engine::Reflector& r) override;

private:
    void Fade(const Engine::Color& fadeToColor);
};

} // namespace Korvane
