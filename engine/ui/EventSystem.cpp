/*
 * Turns one pointer's state per frame into enter, exit, press, drag, release and click calls on
 * interface components. Process refreshes the canvases, finds the topmost hit, updates hover, then
 * handles press, drag and release in that order, so a single frame can carry a whole tap. What a
 * press began with is kept in one shared state until the release, and the static queries read that
 * same state.
 */
#include "engine/ui/EventSystem.h"

#include <exception>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasSet.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"

namespace Engine {
namespace {

struct State {
    PointerEventData data;
    bool pressed = false;     // a press is in progress
    bool pressTaken = false;  // ...and it began on the interface
    bool overUI = false;
    std::vector<Ref<GameObject>> hovered; // the entered object and its parents
    Vector2 last{0, 0};
};
State gState;

template <class I>
I* HandlerOn(GameObject& g) {
    for (const auto& c : g.components()) {
        auto* b = FastCast<Behaviour>(c.get());
        if (!b || !b->isActiveAndEnabled() || b->IsDestroyPending()) continue;
        if (auto* i = FastCast<I>(b)) return i;
    }
    return nullptr;
}

// The first object from `start` upwards with a handler of I.
template <class I>
GameObject* FindHandler(GameObject* start) {
    for (GameObject* g = start; g; g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr)
        if (HandlerOn<I>(*g)) return g;
    return nullptr;
}

// Looks the handler up again at the moment of sending, so a component switched off since the
// target was chosen hears nothing. A standard exception is logged and stops here, so the remaining
// events of the frame still go out.
template <class I>
void Send(GameObject* target, const std::function<void(I&)>& call, const char* what) {
    if (!target) return;
    I* handler = HandlerOn<I>(*target);
    if (!handler) return;
    try {
        call(*handler);
    } catch (const std::exception& e) {
        Log::Error(std::string("Interface ") + what + " on '" + target->Path() + "' failed: " + e.what());
    }
}

// Compares the chain from the hit object up to its root with last frame's chain. Moving from one
// button to its sibling exits the first and enters the second, while their shared parent hears
// nothing. Exits run from the innermost object outwards, enters from the outermost inwards.
void UpdateHover(GameObject* top) {
    std::vector<Ref<GameObject>> now;
    for (GameObject* g = top; g; g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr)
        now.emplace_back(g);
    auto contains = [](const std::vector<Ref<GameObject>>& list, GameObject* g) {
        for (const auto& r : list)
            if (r.Get() == g) return true;
        return false;
    };
    // The loops below run over local copies, and the shared state is already the new one when
    // handlers are called.
    const auto before = gState.hovered;
    gState.hovered = now;
    gState.data.pointerEnter = top;
    for (const auto& r : before)
        if (GameObject* g = r.Get(); g && !contains(now, g))
            Send<IPointerExitHandler>(g, [](IPointerExitHandler& h) { h.OnPointerExit(gState.data); }, "exit");
    for (auto it = now.rbegin(); it != now.rend(); ++it)
        if (GameObject* g = it->Get(); g && !contains(before, g))
            Send<IPointerEnterHandler>(g, [](IPointerEnterHandler& h) { h.OnPointerEnter(gState.data); }, "enter");
}

} // namespace

std::vector<GameObject*> EventSystem::RaycastAll(const Vector2& screen) {
    std::vector<GameObject*> hits;
    const auto& entries = CanvasSet::Current();
    // Entries and graphics are stored in drawing order, so both are walked backwards to put the
    // topmost hit first.
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        if (!e->raycaster || !e->raycaster->isActiveAndEnabled()) continue;
        const bool skipClear = e->raycaster->ignoreTransparent;
        for (size_t i = e->graphics.size(); i-- > 0;) {
            Graphic* g = e->graphics[i];
            if (!g->raycastTarget || !e->blocksRaycasts[i] || !g->isActiveAndEnabled()) continue;
            if (skipClear && g->drawColor().a < 0.01f) continue;
            if (g->clipped() && !g->clipRect().Contains(screen)) continue;
            if (g->Raycast(screen)) hits.push_back(&g->gameObject());
        }
    }
    return hits;
}

void EventSystem::Process(bool down, bool held, bool up, const Vector2& position) {
    // In a world nothing draws, a frame in which the pointer does nothing
    // needs no interface laid out: only drawing and the tap test read the
    // layout, and the tap test lays it out afresh on the frame of a tap.
    // (Hovering over a button only tints it, for the eye.)
    if (!down && !held && !up && !gState.pressed && Runtime::HasCurrent() && Runtime::Current().nothingDraws()) return;
    // Must come before RaycastAll, which reads the entries of the last update.
    CanvasSet::Update();
    PointerEventData& d = gState.data;
    d.delta = position - gState.last;
    d.position = position;
    gState.last = position;
    const auto hits = RaycastAll(position);
    GameObject* top = hits.empty() ? nullptr : hits.front();
    gState.overUI = top != nullptr;
    UpdateHover(top);

    if (down) {
        gState.pressed = true;
        gState.pressTaken = top != nullptr;
        d.pressPosition = position;
        // The pointer may have jumped here from where it was last seen, and that jump is not a
        // drag movement.
        d.delta = {0, 0};
        d.pressTime = Time::unscaledTime();
        d.dragging = false;
        d.eligibleForClick = true;
        d.pointerCurrentRaycast = top;
        // An element that handles only clicks still becomes the pressed object, since the click
        // below is matched against it.
        GameObject* press = FindHandler<IPointerDownHandler>(top);
        if (!press) press = FindHandler<IPointerClickHandler>(top);
        d.pointerPress = press;
        d.pointerDrag = FindHandler<IDragHandler>(top);
        Send<IPointerDownHandler>(press, [](IPointerDownHandler& h) { h.OnPointerDown(gState.data); }, "press");
    }

    // The release frame counts too, so a quick swipe whose movement arrives together with the
    // release still becomes a drag.
    if (gState.pressed && (held || up)) {
        GameObject* drag = d.pointerDrag.Get();
        // Measured from the press position rather than from the last frame, so slow movement adds
        // up to the threshold.
        if (drag && !d.dragging && glm::length(position - d.pressPosition) >= dragThreshold) {
            d.dragging = true;
            Send<IBeginDragHandler>(drag, [](IBeginDragHandler& h) { h.OnBeginDrag(gState.data); }, "drag start");
            // Dragging a list by one of its buttons does not press the button.
            if (GameObject* press = d.pointerPress.Get(); press && press != drag) {
                // The button gets its release now, and clearing pointerPress keeps the real
                // release from sending it a second one. An object that is both pressed and dragged
                // keeps its press, but can no longer be clicked.
                Send<IPointerUpHandler>(press, [](IPointerUpHandler& h) { h.OnPointerUp(gState.data); }, "release");
                d.pointerPress = nullptr;
            }
            d.eligibleForClick = false;
        }
        if (d.dragging && drag && d.delta != Vector2{0, 0})
            Send<IDragHandler>(drag, [](IDragHandler& h) { h.OnDrag(gState.data); }, "drag");
    }

    if (up && gState.pressed) {
        gState.pressed = false;
        GameObject* press = d.pointerPress.Get();
        // Sent to the pressed object wherever the pointer is now, and before the click.
        Send<IPointerUpHandler>(press, [](IPointerUpHandler& h) { h.OnPointerUp(gState.data); }, "release");
        // A click needs the release over the element that heard the press.
        if (press && d.eligibleForClick && FindHandler<IPointerClickHandler>(top) == press)
            Send<IPointerClickHandler>(press, [](IPointerClickHandler& h) { h.OnPointerClick(gState.data); }, "click");
        // The drag fields are cleared only after this call, so the drag end handler can still read
        // them.
        if (d.dragging)
            if (GameObject* drag = d.pointerDrag.Get())
                Send<IEndDragHandler>(drag, [](IEndDragHandler& h) { h.OnEndDrag(gState.data); }, "drag end");
        d.dragging = false;
        d.pointerPress = nullptr;
        d.pointerDrag = nullptr;
    } else if (!held && !up && gState.pressed) {
        // The press ended without a release we saw (the window lost input).
        gState.pressed = false;
        d.dragging = false;
    }
}

// Keeps its answer after the release, until the next press or a Reset.
bool EventSystem::PointerPressTaken() { return gState.pressTaken; }
bool EventSystem::IsPointerOverGameObject() { return gState.overUI; }
const PointerEventData& EventSystem::pointer() { return gState.data; }
// Forgets press, hover and position at once, without sending exit or release events.
void EventSystem::Reset() { gState = State{}; }

} // namespace Engine
