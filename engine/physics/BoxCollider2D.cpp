/*
 * Supplies Collider2D with a rectangle whose size comes from SetSize or from loading; both accept
 * it only through ValidSize and call ShapeChanged only when it differs.
 */
#include "engine/physics/BoxCollider2D.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"

namespace Engine {
namespace {
// Zero passes; NaN and infinity do not.
bool ValidSize(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y) && v.x >= 0.0f && v.y >= 0.0f; }
} // namespace

void BoxCollider2D::SetSize(Vector2 value) {
    if (!ValidSize(value)) {
        Log::Error("BoxCollider2D on '" + gameObject().name() + "': size must be two numbers of 0 or more; got (" +
                   std::to_string(value.x) + ", " + std::to_string(value.y) + ").");
        return;
    }
    if (_size == value) return;
    _size = value;
    ShapeChanged();
}

Collider2D::LocalShape BoxCollider2D::localShape() const {
    LocalShape s;
    s.circle = false;
    s.center = offset();
    // Half extents on either side of the centre: a size of 3 by 1 gives 1.5 by 0.5.
    s.halfSize = _size * 0.5f;
    return s;
}

void BoxCollider2D::Reflect(Reflector& r) {
    Collider2D::Reflect(r);
    // Loading fills a copy, so a rejected value leaves `_size` as it was.
    Vector2 size = _size;
    r.Field("size", size);
    if (!r.loading()) return;
    if (ValidSize(size)) {
        if (size != _size) {
            _size = size;
            ShapeChanged();
        }
    } else {
        r.PushPath("size");
        r.Fail("must be two numbers of 0 or more");
        r.PopPath();
    }
}

} // namespace Engine

ENGINE_REGISTER_TYPE(Engine::BoxCollider2D, "Engine::BoxCollider2D")
