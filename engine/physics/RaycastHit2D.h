#pragma once
// One result of a cast. Tests true when something was hit.

#include "engine/core/Math.h"

namespace Engine {

class Collider2D;
class Rigidbody2D;
class Transform;

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    // The point of the collider's surface that was touched; for a collider
    // already overlapping the circle at the start, its point nearest to the
    // origin (the origin itself when the origin lies inside it).
    Vector2 point{0, 0};
    // Surface normal at `point`, pointing back towards the cast.
    Vector2 normal{0, 0};
    // Where the cast shape's centre was when it touched.
    Vector2 centroid{0, 0};
    float distance = 0.0f;
    float fraction = 0.0f;

    explicit operator bool() const { return collider != nullptr; }
    Transform* transform() const;
    Rigidbody2D* rigidbody() const;
};

} // namespace Engine
