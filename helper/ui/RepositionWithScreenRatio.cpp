/*
 * Turns the screen's height over width into a blend factor and sets the object's world position
 * from it. Start places the object and subscribes to resizes, and each resize computes the
 * position afresh from the two designed spots.
 */
#include "helper/ui/RepositionWithScreenRatio.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/serialize/Reflector.h"

namespace GameHelper::UI {

float RepositionWithScreenRatio::Blend(int screenWidth, int screenHeight) {
    // A screen without a size would divide by zero; it counts as fully at `positionAt160by90`.
    if (screenWidth <= 0 || screenHeight <= 0) return 1.0f;
    const float ratio = static_cast<float>(screenHeight) / static_cast<float>(screenWidth);
    // A 2000x1000 screen has ratio 0.5, so t = 0.039 / 0.101, about 0.39. Ratios from 0.562 up,
    // including upright screens, clamp to 1.
    return Engine::Mathf::Clamp01(std::max(0.0f, ratio - 0.461f) / 0.101f);
}

Engine::Vector3 RepositionWithScreenRatio::PositionFor(int screenWidth, int screenHeight) const {
    return positionAt195by90 + (positionAt160by90 - positionAt195by90) * Blend(screenWidth, screenHeight);
}

void RepositionWithScreenRatio::Start() {
    Apply();
    const Engine::Ref<RepositionWithScreenRatio> self(this);
    _resizeToken = Engine::Screen::resized().Subscribe([self](int, int) {
        if (self) self->Apply();
    });
}

void RepositionWithScreenRatio::OnDestroy() {
    if (_resizeToken) Engine::Screen::resized().Unsubscribe(_resizeToken);
    _resizeToken = 0;
}

void RepositionWithScreenRatio::Apply() {
    transform().SetPosition(PositionFor(Engine::Screen::width(), Engine::Screen::height()));
}

void RepositionWithScreenRatio::Reflect(Engine::Reflector& r) {
    r.Field("positionAt160by90", positionAt160by90);
    r.Field("positionAt195by90", positionAt195by90);
}

} // namespace GameHelper::UI

ENGINE_REGISTER_TYPE(GameHelper::UI::RepositionWithScreenRatio, "GameHelper::UI::RepositionWithScreenRatio")
