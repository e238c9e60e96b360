#pragma once
// A pointer event of the interface and the handler interfaces components
// implement to hear one. The event system calls the first active, enabled
// behaviour implementing the interface on the tapped element or the nearest
// object above it; buttons, lists and the game's special buttons hear taps
// this way.

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Engine {

class GameObject;

struct PointerEventData {
    Vector2 position{0, 0};      // screen pixels, origin bottom-left
    Vector2 pressPosition{0, 0}; // where the press began
    Vector2 delta{0, 0};         // movement since the last frame
    Ref<GameObject> pointerEnter;         // the top-most element under the pointer
    Ref<GameObject> pointerPress;         // what heard the press (down/up/click)
    Ref<GameObject> pointerCurrentRaycast; // the element the press landed on
    Ref<GameObject> pointerDrag;          // what hears the drag
    bool dragging = false;
    bool eligibleForClick = false;
    float pressTime = 0.0f; // real time of the press
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
// A press and release on the same element (no drag in between).
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
// Drags start once the pointer has moved EventSystem::dragThreshold pixels
// from where it was pressed; a drag cancels the click of a button it began on.
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};

} // namespace Engine
