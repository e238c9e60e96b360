/*
 * Scrolls a column vertically under the pointer and eases the entry nearest the viewport's centre
 * onto that centre. A drag moves the content directly and records a speed; on release a slow list
 * goes to SnapTo, while a fast one is left for Update to glide, slow down and snap. Positions come
 * from TargetFor, which measures live rectangles, so the layout must be current before anything is
 * measured. Update does nothing while `_dragging` is set.
 */
#include "engine/ui/ScrollSnap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

// Rebuilt on every call, so added or removed children are noticed without a signal. Entries that
// resolve to null are skipped, which moves later ones down an index.
std::vector<RectTransform*> ScrollSnap::Elements() const {
    std::vector<RectTransform*> out;
    if (_explicit) {
        for (const auto& e : _elements)
            if (RectTransform* r = e.Get()) out.push_back(r);
        return out;
    }
    if (RectTransform* c = content.Get())
        for (Transform* child : c->transform().children())
            if (auto* r = child->gameObject().GetComponent<RectTransform>()) out.push_back(r);
    return out;
}

int ScrollSnap::elementCount() const { return static_cast<int>(Elements().size()); }

// Even an empty list sets `_explicit`, and nothing here clears it, so from then on the content's
// children are ignored.
void ScrollSnap::SetElements(std::vector<RectTransform*> elements) {
    _elements.clear();
    for (RectTransform* e : elements) _elements.emplace_back(e);
    _explicit = true;
}

float ScrollSnap::LocalPerScreen() const {
    // Content moves in its parent's units; pointer deltas come in screen pixels.
    RectTransform* c = content.Get();
    const Transform* parent = c ? c->transform().parent() : nullptr;
    const float s = parent ? std::fabs(parent->lossyScale().y) : 1.0f;
    // A parent scale of 2 gives 0.5 units per pixel; a scale near zero falls back to 1 instead of
    // dividing by it.
    return s > 1e-6f ? 1.0f / s : 1.0f;
}

// Adds the distance from the entry's centre to the viewport's to the current position. Content at
// 100, an entry 50 pixels below the centre and a parent scale of 2 give 100 + 50 * 0.5 = 125. With
// no entries it returns the current position, so there is no distance to go.
float ScrollSnap::TargetFor(int index) const {
    RectTransform* c = content.Get();
    const auto elements = Elements();
    auto* viewport = GetComponent<RectTransform>();
    if (!c || elements.empty() || !viewport) return c ? c->anchoredPosition.y : 0.0f;
    index = std::clamp(index, 0, static_cast<int>(elements.size()) - 1);
    const RectTransform* e = elements[static_cast<size_t>(index)];
    const glm::vec4 centre = e->transform().localToWorldMatrix() * glm::vec4(e->rect().center(), 0.0f, 1.0f);
    const glm::vec4 target = viewport->transform().localToWorldMatrix() * glm::vec4(viewport->rect().center(), 0.0f, 1.0f);
    return c->anchoredPosition.y + (target.y - centre.y) * LocalPerScreen();
}

int ScrollSnap::Nearest() const {
    RectTransform* c = content.Get();
    const auto elements = Elements();
    if (!c || elements.empty()) return 0;
    int best = 0;
    float bestDistance = 1e30f;
    for (int i = 0; i < static_cast<int>(elements.size()); ++i) {
        const float d = std::fabs(TargetFor(i) - c->anchoredPosition.y);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void ScrollSnap::Move(float y) {
    RectTransform* c = content.Get();
    if (!c) return;
    c->anchoredPosition.y = y;
    // Lay the list out now, so what is measured next sees the move.
    if (auto* parent = c->transform().parent())
        if (auto* pr = parent->gameObject().GetComponent<RectTransform>()) c->Layout(pr->rect());
}

void ScrollSnap::UpdateSelection() {
    const int now = Nearest();
    if (now == _selected) return;
    // Stored before the event fires, so a listener that asks SelectedIndex() gets the new entry.
    _selected = now;
    OnSelectionChanged.Invoke(now);
}

void ScrollSnap::GoToScreen(int index) {
    // Brings the rectangles up to date first; TargetFor would otherwise measure an old layout.
    Canvas::ForceUpdateCanvases();
    const int count = elementCount();
    if (count == 0) return;
    index = std::clamp(index, 0, count - 1);
    _velocity = 0;
    _snapping = false;
    _dragging = false;
    _snapTarget = index;
    Move(TargetFor(index));
    UpdateSelection();
}

void ScrollSnap::SnapTo(int index) {
    _snapTarget = std::clamp(index, 0, std::max(0, elementCount() - 1));
    _snapping = true;
    _velocity = 0;
}

void ScrollSnap::Start() {
    _started = true;
    GoToScreen(startingIndex);
}

void ScrollSnap::OnEnable() {
    // Back on, the list settles on the entry nearest the centre.
    _snapping = false;
    _velocity = 0;
}

void ScrollSnap::OnDisable() {
    _dragging = false;
    _velocity = 0;
}

void ScrollSnap::OnPointerDown(PointerEventData&) {
    // A finger on a gliding list stops it where it is.
    _velocity = 0;
    _snapping = false;
}

void ScrollSnap::OnBeginDrag(PointerEventData&) {
    _dragging = true;
    _snapping = false;
    _velocity = 0;
}

void ScrollSnap::OnDrag(PointerEventData& data) {
    RectTransform* c = content.Get();
    if (!_dragging || !c) return;
    const float dy = data.delta.y * LocalPerScreen();
    // Past either end the list follows at half pace.
    const float lo = std::min(TargetFor(0), TargetFor(elementCount() - 1));
    const float hi = std::max(TargetFor(0), TargetFor(elementCount() - 1));
    const float y = c->anchoredPosition.y;
    const bool outside = (y < lo && dy < 0) || (y > hi && dy > 0);
    Move(y + (outside ? dy * 0.5f : dy));
    // The floor on the frame time keeps the division finite when no time has passed. From a speed
    // of 0, a reading of 1000 blends to 800.
    const float dt = std::max(Time::unscaledDeltaTime(), 1e-4f);
    // A smoothed speed, so one uneven frame does not decide the fling.
    _velocity = Mathf::LerpUnclamped(_velocity, dy / dt, 0.8f);
    UpdateSelection();
}

void ScrollSnap::OnEndDrag(PointerEventData&) {
    _dragging = false;
    if (!inertia) _velocity = 0;
    if (std::fabs(_velocity) < snapVelocityThreshold) SnapTo(Nearest());
}

void ScrollSnap::Update() {
    RectTransform* c = content.Get();
    if (!c || _dragging || elementCount() == 0) return;
    const float dt = Time::unscaledDeltaTime();
    if (dt <= 0) return;
    const float lo = std::min(TargetFor(0), TargetFor(elementCount() - 1));
    const float hi = std::max(TargetFor(0), TargetFor(elementCount() - 1));
    float y = c->anchoredPosition.y;
    if (!_snapping && _velocity != 0.0f) {
        y += _velocity * dt;
        // Raising to the power of dt makes the slowdown independent of frame rate: at 0.135, a
        // speed of 1000 is 135 after one second.
        _velocity *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
        if (y < lo || y > hi) {
            y = std::clamp(y, lo, hi);
            _velocity = 0;
        }
        Move(y);
        if (std::fabs(_velocity) < snapVelocityThreshold) SnapTo(Nearest());
    } else if (!_snapping) {
        SnapTo(Nearest());
    }
    if (_snapping) {
        const float target = TargetFor(_snapTarget);
        // With a positive snapSpeed the step cannot overshoot: 12 at 1/60 s covers about 18% of
        // the remaining distance.
        const float k = 1.0f - std::exp(-snapSpeed * dt);
        float next = y + (target - y) * k;
        // Within half a unit it lands exactly on the target, since the easing alone would only
        // approach it.
        if (std::fabs(target - next) < 0.5f) {
            next = target;
            _snapping = false;
            _velocity = 0;
        }
        if (next != y) Move(next);
    }
    UpdateSelection();
}

void ScrollSnap::Reflect(Reflector& r) {
    r.Field("content", content);
    r.Field("startingIndex", startingIndex);
    r.Field("inertia", inertia);
    r.Field("decelerationRate", decelerationRate);
    r.Field("snapSpeed", snapSpeed);
    r.Field("snapVelocityThreshold", snapVelocityThreshold);
}

ENGINE_REGISTER_TYPE(ScrollSnap, "Engine::UI::ScrollSnap")

} // namespace Engine
