/*
 * Works out what a graphic is drawn with: its material, its colour and its hit area. The tint is
 * not stepped each frame; CrossFadeColor stores both ends, the start time and the clock, and
 * currentTint computes the value when asked.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "engine/serialize/Reflector.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

std::shared_ptr<Material> Graphic::material() const {
    if (_material) return _material;
    if (auto shared = _materialAsset.shared()) return shared;
    return defaultMaterial();
}

// Cached after the first success. A project without the UI material gets the renderer's default.
std::shared_ptr<Material> Graphic::defaultMaterial() const {
    if (!_defaultMaterial) {
        if (Resources::Exists<Material>("materials/UI-Default"))
            _defaultMaterial = Resources::Load<Material>("materials/UI-Default");
        if (!_defaultMaterial) _defaultMaterial = Renderer::DefaultMaterial();
    }
    return _defaultMaterial;
}

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }
Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(true); }

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha) {
    Color to = target;
    if (!useAlpha) to.a = currentTint().a;
    // Must be read before the fields below change, since currentTint uses them. A fade started
    // midway through another thus continues from the colour on screen.
    _tintFrom = currentTint();
    _tintTo = to;
    _tintUnscaled = ignoreTimeScale;
    _tintStart = ignoreTimeScale ? Time::unscaledTimeAsDouble() : Time::timeAsDouble();
    _tintDuration = duration > 0 ? duration : 0.0f;
}

// Shares the one tint with CrossFadeColor, so a colour fade still running stops at its present
// red, green and blue.
void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    Color to = currentTint();
    to.a = alpha;
    CrossFadeColor(to, duration, ignoreTimeScale, true);
}

Color Graphic::currentTint() const {
    // A duration of zero means the target applies at once, and avoids dividing by zero below.
    if (_tintDuration <= 0.0f) return _tintTo;
    const double now = _tintUnscaled ? Time::unscaledTimeAsDouble() : Time::timeAsDouble();
    // Subtracted in double, then narrowed, to keep precision late in a long run. Start 10,
    // duration 0.2 and now 10.05 give 0.25.
    const float t = static_cast<float>((now - _tintStart) / _tintDuration);
    return Lerp(_tintFrom, _tintTo, t);
}

Color Graphic::drawColor() const {
    Color c = color * currentTint();
    c.a *= _groupAlpha;
    return c;
}

bool Graphic::Raycast(const Vector2& screenPoint) const {
    const RectTransform* rt = rectTransform();
    return rt && rt->ContainsScreenPoint(screenPoint);
}

void Graphic::Reflect(Reflector& r) {
    r.Field("color", color);
    r.Field("raycastTarget", raycastTarget);
    // Names the shared asset; a material given through SetMaterial is not reflected.
    r.Field("material", _materialAsset);
}

} // namespace Engine
