#pragma once
// The snapping vertical list (the level list, the language page). Put it on
// the list's viewport (a RectTransform with a raycast target, such as a
// clear Image, so a drag between entries is heard) and name the moving
// column as `content`; the entries are the content's children in order,
// unless code hands over its own list with SetElements.
//
//   { "component": "Engine::UI::ScrollSnap", "content": "List/Content",
//     "startingIndex": 0, "decelerationRate": 0.135, "snapSpeed": 12 }
//
// The player drags the column; let go, it glides on and slows down
// (`decelerationRate` of its speed is left after one second), then eases
// the entry nearest the viewport's centre onto the centre. SelectedIndex()
// is that entry at every moment, and OnSelectionChanged fires when it
// changes. GoToScreen(i) centres an entry at once. Switching the component
// off freezes the list and stops it hearing drags; switching it on again
// lets it move (its scroll area goes on and off with it). Drags starting on
// an entry's button move the list and do not press the button. Times are
// real time, so the list moves while the game is paused.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEventData.h"

namespace Engine {

class RectTransform;

class ScrollSnap : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler, public IPointerDownHandler {
public:
    Ref<RectTransform> content;
    int startingIndex = 0;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float snapSpeed = 12.0f;          // how fast the nearest entry eases in (per second)
    float snapVelocityThreshold = 300.0f; // reference pixels per second where gliding ends

    Event<int> OnSelectionChanged;

    int SelectedIndex() const { return _selected; }
    int elementCount() const;
    // The entries in order; replaces the content's children.
    void SetElements(std::vector<RectTransform*> elements);
    // Centres entry `index` (clamped) at once.
    void GoToScreen(int index);
    // Eases entry `index` to the centre.
    void SnapTo(int index);
    bool dragging() const { return _dragging; }
    float velocity() const { return _velocity; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnPointerDown(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void Reflect(Reflector& r) override;

private:
    std::vector<RectTransform*> Elements() const;
    // The content's anchored y that centres entry i.
    float TargetFor(int index) const;
    int Nearest() const;
    void Move(float y);
    void UpdateSelection();
    float LocalPerScreen() const;

    std::vector<Ref<RectTransform>> _elements;
    bool _explicit = false;
    bool _dragging = false;
    bool _snapping = false;
    int _snapTarget = 0;
    float _velocity = 0; // content's anchored y per second
    int _selected = 0;
    bool _started = false;
};

} // namespace Engine
