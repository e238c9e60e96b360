/*
 * Keeps a collider's own settings and its place in the physics world in step. Setters store the
 * new value first and then tell the world, if the collider is in one; a null _world means it is
 * out and the value simply waits. ComputeBodyShape turns the subclass's local shape into the
 * body's frame, and KeepShape with KeptShapeStillHolds lets that result be used again while
 * nothing it came from has changed. Point tests and bounds let the world finish pending
 * attachments before they read the fixture.
 */
#include "engine/physics/Collider2D.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include <box2d/box2d.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Box2DConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/serialize/Reflector.h"

namespace Engine {
namespace {

// Below these the physics engine cannot build the shape.
constexpr float kMinSide = b2_linearSlop;
constexpr float kMinRadius = 1e-4f;

using PhysicsDetail::Finite;

} // namespace

Collider2D::~Collider2D() {
    // Normally the object's deactivation took the collider out already; this
    // is the fallback for a collider torn down while still in the world.
    if (_world) _world->RemoveCollider(*this, /*silent=*/true);
}

bool Collider2D::ShouldBeInWorld() const { return _enabled && gameObject().activeInHierarchy(); }

// Acts only on a difference between wanted and actual presence, so a repeated call changes nothing
// more. With no current world the collider stays out until a later call.
void Collider2D::UpdatePresence() {
    const bool want = ShouldBeInWorld();
    if (want && !_world) {
        if (PhysicsWorld* world = PhysicsWorld::Current()) world->AddCollider(*this);
    } else if (!want && _world) {
        _world->RemoveCollider(*this, /*silent=*/false);
    }
}

void Collider2D::OnHierarchyActiveChanged(bool active) {
    // The object may still report itself active here (a collider destroyed
    // on its own), so the notice decides.
    if (!active) {
        if (_world) _world->RemoveCollider(*this, /*silent=*/false);
        return;
    }
    UpdatePresence();
}

void Collider2D::OnLayerChanged() {
    if (_world) _world->ColliderLayerChanged(*this);
}

void Collider2D::SetEnabled(bool value) {
    if (_enabled == value) return;
    _enabled = value;
    UpdatePresence();
}

void Collider2D::SetIsTrigger(bool value) {
    if (_isTrigger == value) return;
    _isTrigger = value;
    if (_world) _world->ColliderTriggerChanged(*this);
}

void Collider2D::SetOffset(Vector2 value) {
    if (!Finite(value)) {
        Log::Error(std::string(TypeName()) + " on '" + gameObject().name() + "': offset must be finite; got (" +
                   std::to_string(value.x) + ", " + std::to_string(value.y) + ").");
        return;
    }
    if (_offset == value) return;
    _offset = value;
    ShapeChanged();
}

void Collider2D::ShapeChanged() {
    // Counted even while out of the world, so a shape kept earlier is not mistaken for the current
    // one.
    ++_shapeEdits;
    if (_world) _world->ColliderShapeChanged(*this);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    // The cached body counts only once the attachment is done; until then the nearest Rigidbody2D
    // is looked up from this object upwards.
    if (_world && !_pendingAttach) return _body;
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* rb = t->gameObject().GetComponent<Rigidbody2D>()) return rb;
    return nullptr;
}

bool Collider2D::OverlapPoint(Vector2 point) const {
    if (!_world) return false;
    _world->AttachPending();
    return _fixture && _fixture->TestPoint({point.x, point.y});
}

Bounds Collider2D::bounds() const {
    if (!_world) return {};
    _world->AttachPending();
    if (!_fixture) return {};
    const b2AABB& box = _fixture->GetAABB(0);
    Bounds b;
    b.center = {(box.lowerBound.x + box.upperBound.x) * 0.5f, (box.lowerBound.y + box.upperBound.y) * 0.5f,
                transform().position().z};
    b.size = {box.upperBound.x - box.lowerBound.x, box.upperBound.y - box.lowerBound.y, 0.0f};
    return b;
}

// Points are scaled per axis, turned by the angle between object and body, then shifted by relPos.
// With the body at (10, 0) turned by 180 degrees and the object at (10, 2), the difference (0, 2)
// becomes a relPos of (0, -2).
Collider2D::BodyShape Collider2D::ComputeBodyShape() const {
    const LocalShape local = localShape();
    const Transform& t = transform();
    const Vector3 lossy = t.lossyScale();
    const Vector2 scale{lossy.x, lossy.y};
    // The shape's place in its body's frame: the object's offset from the
    // body's object, turned into the body's axes. A collider on the body's
    // own object (or a static one, whose body stands where it does) sits at
    // the frame's origin.
    Vector2 relPos{0, 0};
    float relRot = 0.0f;
    if (_body && &_body->gameObject() != &gameObject()) {
        const Transform& bt = _body->transform();
        const Vector3 bp = bt.position();
        const Vector3 cp = t.position();
        const float br = bt.rotationZ();
        relPos = Rotate(Vector2{cp.x - bp.x, cp.y - bp.y}, -br);
        relRot = t.rotationZ() - br;
    }
    const auto place = [&](Vector2 v) {
        const Vector2 scaled = v * scale;
        return relPos + (relRot != 0.0f ? Rotate(scaled, relRot) : scaled);
    };

    BodyShape shape;
    shape.circle = local.circle;
    if (local.circle) {
        shape.center = place(local.center);
        // The absolute values keep a mirrored scale from giving a negative radius: 0.5 at scale
        // (2, -3) becomes 1.5.
        shape.radius = local.radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
        shape.usable = Finite(shape.center) && std::isfinite(shape.radius) && shape.radius >= kMinRadius;
        return shape;
    }
    const Vector2 h = local.halfSize;
    shape.corners = {place(local.center + Vector2{-h.x, -h.y}), place(local.center + Vector2{h.x, -h.y}),
                     place(local.center + Vector2{h.x, h.y}), place(local.center + Vector2{-h.x, h.y})};
    // Corners 1 and 3 are both neighbours of corner 0, so the two distances are the box's width
    // and height after scaling.
    shape.usable = std::all_of(shape.corners.begin(), shape.corners.end(), Finite) &&
                   Distance(shape.corners[0], shape.corners[1]) >= kMinSide &&
                   Distance(shape.corners[0], shape.corners[3]) >= kMinSide;
    return shape;
}

bool Collider2D::ShapeIsOwn() const { return !_body || &_body->gameObject() == &gameObject(); }

namespace {

// Stricter than comparing floats: 0.0 and -0.0 differ here, while a NaN matches the same NaN bits.
bool SameBits(Vector2 a, Vector2 b) {
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y);
}

} // namespace

// A collider on an object below its body also depends on both transforms, which the key does not
// record, so its shape is stored unkeyed and KeptShapeStillHolds answers false for it.
void Collider2D::KeepShape(const BodyShape& shape) {
    _shape = shape;
    _shapeKeyed = ShapeIsOwn();
    if (!_shapeKeyed) return;
    _shapeEditsKept = _shapeEdits;
    const Vector3 lossy = transform().lossyScale();
    _shapeScale = {lossy.x, lossy.y};
}

bool Collider2D::KeptShapeStillHolds() const {
    // ShapeIsOwn is asked again because _body may have changed since the shape was kept.
    if (!_shapeKeyed || !_shape.usable || !ShapeIsOwn()) return false;
    if (_shapeEdits != _shapeEditsKept) return false;
    const Vector3 lossy = transform().lossyScale();
    return SameBits(Vector2{lossy.x, lossy.y}, _shapeScale);
}

void Collider2D::Reflect(Reflector& r) {
    bool trigger = _isTrigger;
    Vector2 offset = _offset;
    bool on = _enabled;
    r.Field("enabled", on);
    r.Field("isTrigger", trigger);
    r.Field("offset", offset);
    if (!r.loading()) return;
    // Loaded values go through the setters so the world hears of them; a non-finite offset fails
    // under its own path and the old one stays.
    SetEnabled(on);
    SetIsTrigger(trigger);
    if (Finite(offset)) {
        SetOffset(offset);
    } else {
        r.PushPath("offset");
        r.Fail("must be finite numbers");
        r.PopPath();
    }
}

} // namespace Engine
