#pragma once
// The rectangle of an interface element, laid out against its parent's.
//
// In a scene file, beside the object's own "position"/"rotation"/"scale":
//   { "component": "Engine::UI::RectTransform",
//     "anchorMin": [0, 1], "anchorMax": [1, 1],   // fractions of the parent
//     "pivot": [0.5, 1],                            // fraction of this rect
//     "anchoredPosition": [0, -40],                 // pivot from its anchor point
//     "sizeDelta": [-40, 120] }                     // size beyond the anchors' span
// Anchors at one point give a fixed size (sizeDelta is the size); anchors
// apart stretch with the parent (sizeDelta adds to the span). Units are the
// canvas's reference pixels (see CanvasScaler).
//
// The canvas lays its tree out every frame before drawing and before taps
// are tested: each element's object Transform gets the pivot's position in
// its parent's space, so Transform::position() of an interface element is
// its pivot in screen pixels. The object's own local scale and rotation
// apply around the pivot. Move elements through anchoredPosition; a
// position written straight into the Transform lasts until the next layout.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine {

struct UIRect {
    float x = 0, y = 0, width = 0, height = 0;
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(const Vector2& p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

class RectTransform final : public Component {
public:
    enum class Axis { Horizontal, Vertical };

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};

    // This element's rectangle in its own space (the pivot at the origin),
    // as of the last layout.
    const UIRect& rect() const { return _rect; }
    // Bottom-left, top-left, top-right, bottom-right, in screen pixels.
    void GetWorldCorners(Vector3 corners[4]) const;
    // Whether a point in screen pixels lies inside the rectangle (rotation
    // and scale included).
    bool ContainsScreenPoint(const Vector2& screen) const;
    // Screen pixels -> this element's own space.
    Vector2 ScreenToLocal(const Vector2& screen) const;

    // Keeps the anchors and gives the element this size along one axis.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // Lays this element out inside `parentRect` (its parent's own space),
    // then its children.
    void Layout(const UIRect& parentRect);
    // This element alone, its children left as they are (the canvas walks
    // its tree from a kept list, parents before their children).
    void LayoutSelf(const UIRect& parentRect);
    // Lays the children out inside this element's current rectangle.
    void LayoutChildren();
    // Canvases set their own rectangle from the screen.
    void SetRootRect(const UIRect& rect) { _rect = rect; }

    void Reflect(Reflector& r) override;

private:
    UIRect _rect{-50, -50, 100, 100};
};

} // namespace Engine
