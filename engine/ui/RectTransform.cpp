/*
 * Turns anchors, pivot, offset and size into a rectangle around the pivot and a local position for
 * the Transform, then does the same for the children. A parent must be laid out before its
 * children, because each child measures itself against the parent's _rect. Corner and hit tests
 * combine that stored rectangle with the Transform's current matrices.
 */
#include "engine/ui/RectTransform.h"

#include <glm/mat4x4.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"

namespace Engine {

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    const glm::mat4 m = transform().localToWorldMatrix();
    const Vector2 lo = _rect.min(), hi = _rect.max();
    const Vector2 local[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
    for (int i = 0; i < 4; ++i) {
        const glm::vec4 w = m * glm::vec4(local[i], 0.0f, 1.0f);
        corners[i] = {w.x, w.y, w.z};
    }
}

Vector2 RectTransform::ScreenToLocal(const Vector2& screen) const {
    const glm::vec4 l = transform().worldToLocalMatrix() * glm::vec4(screen, 0.0f, 1.0f);
    return {l.x, l.y};
}

bool RectTransform::ContainsScreenPoint(const Vector2& screen) const {
    // An element flattened to zero on either axis covers no area, and its matrix has no inverse to
    // bring the point back through.
    const Vector3 s = transform().lossyScale();
    if (s.x == 0.0f || s.y == 0.0f) return false;
    return _rect.Contains(ScreenToLocal(screen));
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = axis == Axis::Horizontal ? 0 : 1;
    // The anchors' span in the parent is what the last layout saw.
    const float span = _rect.size()[i] - sizeDelta[i];
    // With a width of 300 and a sizeDelta of -40 the span is 340, so asking for 200 stores -140.
    sizeDelta[i] = size - span;
}

void RectTransform::Layout(const UIRect& parent) {
    LayoutSelf(parent);
    LayoutChildren();
}

void RectTransform::LayoutSelf(const UIRect& parent) {
    const Vector2 refMin = parent.min() + anchorMin * parent.size();
    const Vector2 refMax = parent.min() + anchorMax * parent.size();
    const Vector2 size = (refMax - refMin) + sizeDelta;
    // Along x, a parent from -200 to 200 with anchors 0 and 1, pivot 0.25, no offset and sizeDelta
    // -40 gives size 360, position -100 and a rectangle starting at -90.
    const Vector2 at = refMin + (refMax - refMin) * pivot + anchoredPosition;
    _rect = UIRect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    Transform& t = transform();
    const Vector3 lp = t.localPosition();
    // Writes only on a change, and carries z over because layout works in x and y alone.
    if (lp.x != at.x || lp.y != at.y) t.SetLocalPosition({at.x, at.y, lp.z});
}

void RectTransform::LayoutChildren() {
    for (Transform* child : transform().children()) {
        GameObject& g = child->gameObject();
        // A child without a RectTransform ends the walk on its branch.
        if (auto* rt = g.GetComponent<RectTransform>()) rt->Layout(_rect);
    }
}

void RectTransform::Reflect(Reflector& r) {
    r.Field("anchorMin", anchorMin);
    r.Field("anchorMax", anchorMax);
    r.Field("pivot", pivot);
    r.Field("anchoredPosition", anchoredPosition);
    r.Field("sizeDelta", sizeDelta);
    if (!r.loading()) return;
    auto outside = [](const Vector2& v) { return v.x < 0 || v.y < 0 || v.x > 1 || v.y > 1; };
    if (outside(anchorMin) || outside(anchorMax)) {
        r.Fail("anchors must lie between 0 and 1 (anchorMin " + std::to_string(anchorMin.x) + ", " +
               std::to_string(anchorMin.y) + "; anchorMax " + std::to_string(anchorMax.x) + ", " +
               std::to_string(anchorMax.y) + ")");
        anchorMin = glm::clamp(anchorMin, Vector2{0, 0}, Vector2{1, 1});
        anchorMax = glm::clamp(anchorMax, Vector2{0, 0}, Vector2{1, 1});
    }
    // Tested after the clamp, on values already within 0 to 1. Raising anchorMax to anchorMin
    // leaves a zero span on the offending axis instead of a negative one.
    if (anchorMin.x > anchorMax.x || anchorMin.y > anchorMax.y) {
        r.Fail("anchorMin lies beyond anchorMax (" + std::to_string(anchorMin.x) + ", " + std::to_string(anchorMin.y) +
               " > " + std::to_string(anchorMax.x) + ", " + std::to_string(anchorMax.y) + ")");
        anchorMax = glm::max(anchorMin, anchorMax);
    }
}

ENGINE_REGISTER_TYPE(RectTransform, "Engine::UI::RectTransform")

} // namespace Engine
