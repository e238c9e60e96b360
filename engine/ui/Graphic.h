#pragma once
// The drawn part of an interface element: a colour (with alpha), a material
// and whether it takes taps. Image and Text derive from it. A graphic needs
// a RectTransform on its object and a Canvas above it to be drawn.
//
//   { "component": "Engine::UI::Image", "color": "#FFFFFFFF", "raycastTarget": true,
//     "material": "materials/UI-Blur" }       // optional; default UI material
//
// The colour a graphic is drawn with is `color` times its tint (the colour
// transition of a button, CrossFadeColor) times the alpha of the canvas
// groups above it.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/platform/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

class Canvas;
class RectTransform;
class UIDrawContext;

class Graphic : public Behaviour {
public:
    Color color = Colors::White;
    bool raycastTarget = true;

    // The material set on this graphic (its own copy when one was given),
    // else the shared one the scene named, else the default.
    std::shared_ptr<Material> material() const;
    void SetMaterial(std::shared_ptr<Material> m) { _material = std::move(m); }
    // What graphics without a material draw with ("materials/UI-Default").
    virtual std::shared_ptr<Material> defaultMaterial() const;

    RectTransform* rectTransform() const;
    Canvas* canvas() const;

    // Eases the tint to `target` (multiplied with `color`) over `duration`
    // seconds; real time when `ignoreTimeScale`.
    void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    Color currentTint() const;

    // The colour this graphic is drawn with now (tint and groups included).
    Color drawColor() const;
    // Alpha of the canvas groups above, as of the last layout.
    float groupAlpha() const { return _groupAlpha; }
    // The screen rectangle the masks above clip this graphic to, if any.
    bool clipped() const { return _clipped; }
    const UIRect& clipRect() const { return _clipRect; }

    // Whether a tap at this screen point hits the graphic.
    virtual bool Raycast(const Vector2& screenPoint) const;
    // Adds the graphic's geometry for this frame.
    virtual void Populate(UIDrawContext&) {}
    // Asks the graphic to rebuild what it caches (text layout) before its
    // next draw.
    virtual void SetVerticesDirty() {}

    void Reflect(Reflector& r) override;

protected:
    friend class CanvasSet;
    AssetRef<Material> _materialAsset;
    std::shared_ptr<Material> _material;
    mutable std::shared_ptr<Material> _defaultMaterial;
    float _groupAlpha = 1.0f;
    bool _clipped = false;
    UIRect _clipRect;

private:
    Color _tintFrom = Colors::White, _tintTo = Colors::White;
    double _tintStart = 0.0;
    float _tintDuration = 0.0f;
    bool _tintUnscaled = true;
};

} // namespace Engine

// Image lived here first; older includes still find it through this header.
#include "engine/ui/Image.h"
