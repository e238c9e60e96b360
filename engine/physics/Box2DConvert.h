#pragma once
// Small conversions between our types and Box2D's, shared by the physics
// sources (never included by game code).

#include <cmath>

#include <box2d/box2d.h>

#include "engine/core/Math.h"
#include "engine/physics/Rigidbody2D.h"

namespace Engine::PhysicsDetail {

inline b2Vec2 ToB2(Vector2 v) { return {v.x, v.y}; }
inline Vector2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

inline b2BodyType ToB2(RigidbodyType2D type) {
    switch (type) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    case RigidbodyType2D::Dynamic: break;
    }
    return b2_dynamicBody;
}

inline bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

} // namespace Engine::PhysicsDetail
