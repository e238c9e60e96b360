#pragma once
// One point where two solid colliders touch, as seen from one of them.

#include "engine/core/Math.h"

namespace Engine {

class Collider2D;

struct ContactPoint2D {
    Vector2 point{0, 0};
    // Unit normal pointing away from the other collider, towards this one.
    Vector2 normal{0, 0};
    // Negative while the shapes overlap.
    float separation = 0.0f;
    Collider2D* collider = nullptr;      // the other collider
    Collider2D* otherCollider = nullptr; // this side's collider
};

} // namespace Engine
