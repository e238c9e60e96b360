/*
 * Supplies Collider2D with a circle whose radius comes from SetRadius or from loading; both accept
 * it only through ValidRadius and call ShapeChanged only when it differs.
 */
#include "engine/physics/CircleCollider2D.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"

namespace Engine {
namespace {
// The finite test is needed besides the comparison, since infinity is also at least 0.
bool ValidRadius(float r) { return std::isfinite(r) && r >= 0.0f; }
} // namespace

void CircleCollider2D::SetRadius(float value) {
    if (!ValidRadius(value)) {
        Log::Error("CircleCollider2D on '" + gameObject().name() + "': radius must be a number of 0 or more; got " +
                   std::to_string(value) + ".");
        return;
    }
    // Setting the same radius every frame therefore costs no ShapeChanged call.
    if (_radius == value) return;
    _radius = value;
    ShapeChanged();
}

Collider2D::LocalShape CircleCollider2D::localShape() const {
    LocalShape s;
    s.circle = true;
    s.center = offset();
    s.radius = _radius;
    return s;
}

void CircleCollider2D::Reflect(Reflector& r) {
    Collider2D::Reflect(r);
    // Loading fills a copy, so a rejected value leaves `_radius` as it was.
    float radius = _radius;
    r.Field("radius", radius);
    if (!r.loading()) return;
    if (ValidRadius(radius)) {
        if (radius != _radius) {
            _radius = radius;
            ShapeChanged();
        }
    } else {
        r.PushPath("radius");
        r.Fail("must be a number of 0 or more");
        r.PopPath();
    }
}

} // namespace Engine

ENGINE_REGISTER_TYPE(Engine::CircleCollider2D, "Engine::CircleCollider2D")
