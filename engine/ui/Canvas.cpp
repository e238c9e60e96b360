/*
 * Keeps a list of the canvases in existence and fits a canvas to the screen. Layout takes the
 * scale from the scaler, sets the transform and root rect, then lays out the elements below from a
 * list regathered only when the subtree stamp changes. CanvasSet finds canvases through All and
 * calls Layout on the top ones as it walks.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/serialize/Reflector.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/CanvasSet.h"
#include "engine/ui/RectTransform.h"

namespace Engine {
namespace {
// Built on first use, so a canvas constructed during static initialisation still finds the list
// ready.
std::vector<Canvas*>& Live() {
    static std::vector<Canvas*> live;
    return live;
}
} // namespace

Canvas::Canvas() { Live().push_back(this); }

Canvas::~Canvas() {
    auto& live = Live();
    const auto it = std::find(live.begin(), live.end(), this);
    // The last canvas takes the freed slot, so removal reorders the list.
    if (it == live.end()) return;
    *it = live.back();
    live.pop_back();
}

const std::vector<Canvas*>& Canvas::All() { return Live(); }

Canvas* Canvas::rootCanvas() const {
    Canvas* top = const_cast<Canvas*>(this);
    // Does not stop at the first canvas found: the outermost one wins, enabled or not.
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) top = c;
    return top;
}

bool Canvas::isRootCanvas() const { return rootCanvas() == this; }

void Canvas::Layout() {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const auto* scaler = GetComponent<CanvasScaler>();
    _scaleFactor = scaler ? scaler->ScaleFor(w, h) : 1.0f;
    // The screen size is divided by this below, so it must stay positive.
    if (_scaleFactor <= 0.0f) _scaleFactor = 1.0f;
    // The canvas covers the screen: its centre at the screen's centre, one
    // reference pixel `scaleFactor` screen pixels wide.
    // A plain object above the canvas (a folder of the scene) does not move it.
    Transform& t = transform();
    const Vector3 p{w * 0.5f, h * 0.5f, 0.0f};
    if (t.position() != p) t.SetPosition(p);
    if (t.rotationZ() != 0.0f) t.SetRotationZ(0.0f);
    Vector3 s{_scaleFactor, _scaleFactor, 1.0f};
    // Divides out the scale inherited from above: a factor of 1.5 under a parent scaled by 2 gives
    // a local scale of 0.75. A zero parent scale cannot be divided out and is left alone.
    if (const Transform* parent = t.parent()) {
        const Vector3 ps = parent->lossyScale();
        if (ps.x != 0 && ps.y != 0) s = Vector3{s.x / ps.x, s.y / ps.y, 1.0f};
    }
    if (t.localScale() != s) t.SetLocalScale(s);
    auto* rt = GetComponent<RectTransform>();
    if (!rt) rt = gameObject().AddComponent<RectTransform>();
    const float cw = w / _scaleFactor, ch = h / _scaleFactor;
    rt->sizeDelta = {cw, ch};
    rt->anchorMin = rt->anchorMax = rt->pivot = Vector2{0.5f, 0.5f};
    rt->anchoredPosition = {0, 0};
    rt->SetRootRect(UIRect{-cw * 0.5f, -ch * 0.5f, cw, ch});
    // As rt->LayoutChildren() would, from the kept list: the tree's shape
    // is what decides who is laid out against whom.
    if (const uint64_t stamp = t.subtreeStamp(); stamp != _layoutStamp) {
        _layoutNodes.clear();
        GatherLayout(t, -1);
        _layoutStamp = t.subtreeStamp();
    }
    // Parents come before their children in the list, so one forward pass finds each parent's rect
    // already worked out.
    for (const LayoutNode& n : _layoutNodes)
        n.rect->LayoutSelf(n.parent < 0 ? rt->rect() : _layoutNodes[static_cast<size_t>(n.parent)].rect->rect());
}

void Canvas::GatherLayout(const Transform& under, int parent) {
    for (Transform* child : under.children()) {
        auto* rt = child->gameObject().GetComponent<RectTransform>();
        if (!rt) continue;
        _layoutNodes.push_back({rt, parent});
        GatherLayout(*child, static_cast<int>(_layoutNodes.size()) - 1);
    }
}

void Canvas::ForceUpdateCanvases() { CanvasSet::Update(); }

void Canvas::Reflect(Reflector& r) {
    r.Field("sortingOrder", sortingOrder);
    r.Field("overrideSorting", overrideSorting);
}

ENGINE_REGISTER_TYPE(Canvas, "Engine::UI::Canvas")

} // namespace Engine
