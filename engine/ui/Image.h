#pragma once
// A picture in the interface: a sprite (or a plain rectangle of `color`
// without one) filling its RectTransform.
//
//   { "component": "Engine::UI::Image", "sprite": "sprites/ui/bar",
//     "color": "#FFFFFF", "type": "Filled", "fillMethod": "Horizontal",
//     "fillOrigin": 0, "fillAmount": 0.25 }
//
// Simple stretches the sprite over the rectangle (`preserveAspect` fits it
// inside instead). Sliced keeps the sprite file's nine-slice border
// ("border" in its .sprite.json, in the picture's pixels) and stretches the
// middle; `fillCenter` false leaves the middle out. Tiled repeats the
// sprite at its own size. Filled shows `fillAmount` (0..1) of the picture:
// Horizontal or Vertical from the side `fillOrigin` names, or Radial90/
// 180/360 sweeping from the corner or edge it names (see fillOrigin),
// clockwise unless `fillClockwise` is false.

#include "engine/ui/Graphic.h"

namespace Engine {

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    AssetRef<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial90: the
    // corner 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right.
    // Radial180 and Radial360: 0 bottom, 1 left, 2 top, 3 right.
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool fillCenter = true;
    bool preserveAspect = false;

    float fillAmount() const { return _fillAmount; }
    void SetFillAmount(float v) { _fillAmount = Mathf::Clamp01(v); }

    void Populate(UIDrawContext& ctx) override;
    void Reflect(Reflector& r) override;

    // The scale to rasterise the sprite's picture at for rectangle `r` as
    // this image draws it on the screen now.
    float RasterScale(const Sprite& s, const UIRect& r) const;

private:
    float _fillAmount = 1.0f;
};

} // namespace Engine
