#pragma once
// How big a canvas's reference pixel is on this screen. With
// ScaleWithScreenSize the layout is made for `referenceResolution` and
// scaled to the screen: `matchWidthOrHeight` 0 follows the width, 1 the
// height, values between blend the two (in log scale), so one layout fits
// phones from 16:9 to 21:9 and the desktop window. ConstantPixelSize keeps
// `scaleFactor` screen pixels per reference pixel.
//
//   { "component": "Engine::UI::CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
//     "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5 }

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine {

class CanvasScaler : public Behaviour {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    Vector2 referenceResolution{800, 600};
    float matchWidthOrHeight = 0.0f;
    float scaleFactor = 1.0f;

    // Screen pixels per reference pixel on a screen of this size.
    float ScaleFor(float screenWidth, float screenHeight) const;

    void Reflect(Reflector& r) override;
};

} // namespace Engine
