#pragma once
// Base of the 2D colliders. A collider belongs to the nearest Rigidbody2D on
// its own object or above it; with none it is static, fixed where its object
// stands (moving the object moves it, at the next physics step).
//
// A collider takes part in physics while it is enabled and its object is
// active. Switching it off, deactivating its object or destroying it takes it
// out of the world at once: every trigger it was inside, and every trigger
// that was inside it, hears OnTriggerExit2D on the spot, while the collider's
// own object hears nothing (it has left). Coming back into a trigger is an
// OnTriggerEnter2D for both sides at the next physics step.
//
// isTrigger, offset and the shape's own size may change at any time; the next
// step and every query from then on use the new values. A trigger that turns
// solid (or back) while touching something ends that touch as what it was and
// begins it as what it is at the next step; touches that stay of the same kind
// (a car inside a zone) carry on without new messages.

#include <array>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Bounds.h"

class b2Body;
class b2Fixture;

namespace Engine {

class PhysicsWorld;
class Rigidbody2D;
class Transform;

class Collider2D : public Component {
public:
    ~Collider2D() override;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool value);
    bool isTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool value);
    // Centre of the shape in the object's local space.
    Vector2 offset() const { return _offset; }
    void SetOffset(Vector2 value);

    // The body this collider moves with; null for a static collider.
    Rigidbody2D* attachedRigidbody() const;
    // Whether a world point lies inside the shape (false while out of the world).
    bool OverlapPoint(Vector2 point) const;
    // The shape's world-space box; empty while out of the world.
    Bounds bounds() const;
    // Enabled, active, not being destroyed, and so part of a physics world.
    bool isInWorld() const { return _world != nullptr; }

    void Reflect(Reflector& r) override;
    void OnHierarchyActiveChanged(bool active) override;
    void OnLayerChanged() override;

protected:
    // The shape in the object's local space, before the object's scale.
    struct LocalShape {
        bool circle = false;
        Vector2 center{0, 0};
        Vector2 halfSize{0.5f, 0.5f}; // boxes
        float radius = 0.5f;          // circles
    };
    virtual LocalShape localShape() const = 0;
    // Subclasses call this when their shape's own values change.
    void ShapeChanged();

private:
    friend class PhysicsWorld;

    // The shape as placed in its body's frame, as last given to the physics engine.
    struct BodyShape {
        bool circle = false;
        bool usable = false; // false for a shape too small to collide
        std::array<Vector2, 4> corners{};
        Vector2 center{0, 0};
        float radius = 0.0f;
        friend bool operator==(const BodyShape&, const BodyShape&) = default;
    };

    bool ShouldBeInWorld() const;
    BodyShape ComputeBodyShape() const;
    // True when the shape in the body's frame comes from the collider's own
    // values and its object's scale alone.
    bool ShapeIsOwn() const;
    // Remembers what the kept shape was worked out from.
    void KeepShape(const BodyShape& shape);
    // True when the kept shape is usable and was worked out from the same
    // values and scale as the collider has now, to the bit.
    bool KeptShapeStillHolds() const;
    void UpdatePresence();

    // Owned by the world while the collider is in it. First what every
    // step reads of every collider, on the line after the component's own
    // fields (an object starts a line).
    b2Fixture* _fixture = nullptr;
    b2Body* _staticBody = nullptr; // the collider's own body when it has no Rigidbody2D
    Rigidbody2D* _body = nullptr;
    Transform* _transform = nullptr; // cached while in the world
    PhysicsWorld* _world = nullptr;

    bool _enabled = true;
    bool _isTrigger = false;
    Vector2 _offset{0, 0};

    size_t _worldIndex = 0;
    int _layer = 0;                  // the object's layer, kept in step by OnLayerChanged
    bool _pendingAttach = false;
    size_t _bodyIndex = 0; // place in _body's list of colliders
    int _overlapSlot = -1; // the fixture's entry in the world's OverlapGrid
    BodyShape _shape;
    // What `_shape` was worked out from when it depended on nothing else:
    // the collider's own values and its object's scale (a collider on its
    // body's own object, or a static one, sits at its body's origin). The
    // own values are only ever written through ShapeChanged(), which counts
    // the edits: the same count means the same values, to the bit, without
    // asking the subclass for them again.
    uint64_t _shapeEdits = 0;
    uint64_t _shapeEditsKept = 0;
    Vector2 _shapeScale{1, 1};
    bool _shapeKeyed = false;
    Vector2 _scaleUsed{1, 1};
    bool _warnedUnusable = false;
};

} // namespace Engine
