/*
 * Turns a screen size into a canvas scale, either fixed or blended from the width and height
 * ratios to the reference resolution.
 */
#include "engine/ui/CanvasScaler.h"

#include <cmath>

#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"

ENGINE_ENUM_NAMES(Engine::CanvasScaler::ScaleMode, {"ConstantPixelSize", Engine::CanvasScaler::ScaleMode::ConstantPixelSize},
                  {"ScaleWithScreenSize", Engine::CanvasScaler::ScaleMode::ScaleWithScreenSize})

namespace Engine {

float CanvasScaler::ScaleFor(float w, float h) const {
    if (!enabled() || uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    // The logarithms below need positive ratios, so an unusable size falls back to 1.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1.0f;
    const float logW = std::log2(w / referenceResolution.x);
    const float logH = std::log2(h / referenceResolution.y);
    const float t = Mathf::Clamp01(matchWidthOrHeight);
    // Blending logarithms treats doubling and halving as equal opposites: a width ratio of 2 and a
    // height ratio of 0.5 at match 0.5 give 1, where a plain average would give 1.25.
    return std::exp2(logW + (logH - logW) * t);
}

void CanvasScaler::Reflect(Reflector& r) {
    r.Field("uiScaleMode", uiScaleMode);
    r.Field("referenceResolution", referenceResolution);
    r.Field("matchWidthOrHeight", matchWidthOrHeight);
    r.Field("scaleFactor", scaleFactor);
    if (r.loading() && (referenceResolution.x <= 0 || referenceResolution.y <= 0)) {
        r.Fail("referenceResolution must be positive");
        referenceResolution = {800, 600};
    }
}

ENGINE_REGISTER_TYPE(CanvasScaler, "Engine::UI::CanvasScaler")

} // namespace Engine
