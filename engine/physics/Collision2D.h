#pragma once
// What OnCollisionEnter2D hands a behaviour: the collider it ran into, that
// collider's body, and where and how hard they met. Valid during the call;
// keep a Ref to anything needed later.

#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/ContactPoint2D.h"

namespace Engine {

class Collider2D;
class GameObject;
class Rigidbody2D;
class Transform;

struct Collision2D {
    Collider2D* collider = nullptr;       // the other collider
    Collider2D* otherCollider = nullptr;  // this side's collider
    Rigidbody2D* rigidbody = nullptr;     // the other collider's body (null for a static collider)
    Rigidbody2D* otherRigidbody = nullptr; // this side's body
    // Points of the contact, normals pointing from the other collider towards
    // this one (so a push along a normal moves this side away).
    std::vector<ContactPoint2D> contacts;
    // Velocity of the other body minus this side's, as they met.
    Vector2 relativeVelocity{0, 0};

    // The other collider's object and transform.
    GameObject* gameObject() const;
    Transform* transform() const;
    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint2D& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

} // namespace Engine
