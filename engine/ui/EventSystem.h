#pragma once
// Routes the primary pointer to the interface: every frame, before any
// behaviour's Update, the input floor hands over the pointer and the event
// system finds the top-most raycast target under it (highest canvas first,
// then the element drawn last), sends enter/exit, down/up, click and drag to
// the handlers (PointerEventData.h), and remembers whether the interface
// took the press.
//
// The map's tap code asks PointerPressTaken() and leaves a press alone that
// landed on a button, a page or any other raycast target, so a tap on the
// pause button never also switches the light under it.

#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/PointerEventData.h"

namespace Engine {

class GameObject;

class EventSystem {
public:
    // Pixels the pointer moves before a press becomes a drag.
    static inline float dragThreshold = 10.0f;

    // One frame of the primary pointer (see InputState): pressed this frame,
    // held (or pressed) now, released this frame, position in screen pixels.
    static void Process(bool down, bool held, bool up, const Vector2& position);

    // Whether the press in progress, or the one made or released this frame,
    // began on an interface element.
    static bool PointerPressTaken();
    // Whether the pointer is over an interface element now.
    static bool IsPointerOverGameObject();

    // The raycast targets under a screen point, top-most first (canvases are
    // laid out as of the last update).
    static std::vector<GameObject*> RaycastAll(const Vector2& screen);

    // The pointer's state as of the last Process().
    static const PointerEventData& pointer();

    // Forgets the pointer (a new world, a scene switch in tests).
    static void Reset();
};

} // namespace Engine
