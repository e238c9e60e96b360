#pragma once
// Clips everything below it to its own rectangle: the parts of the entries
// of a scrolling list that lie outside the list's viewport are neither drawn
// nor tapped.
//
//   { "component": "Engine::UI::RectMask2D" }
//
// Clipping is by the rectangle's screen bounds; quads that are not rotated
// are cut exactly, other geometry is drawn whole when it reaches inside.

#include "engine/core/Component.h"

namespace Engine {

class RectMask2D : public Behaviour {
public:
    void Reflect(Reflector&) override {}
};

} // namespace Engine
