/*
 * Keeps a body's settings in fields and mirrors them onto a Box2D body while one exists. Setters
 * store the value first and then pass it on, so a change made out of the world is kept in the
 * field. Getters for pose and velocity ask Box2D when they can and otherwise fall back to the
 * Transform or the stored velocity. Changes of type, mass or pose also go through PhysicsWorld.
 * Degrees are turned into radians at the Box2D calls.
 */
#include "engine/physics/Rigidbody2D.h"

#include <cmath>

#include <box2d/box2d.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Box2DConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/serialize/Reflector.h"

ENGINE_ENUM_NAMES(Engine::RigidbodyType2D, {"Dynamic", Engine::RigidbodyType2D::Dynamic},
                  {"Kinematic", Engine::RigidbodyType2D::Kinematic}, {"Static", Engine::RigidbodyType2D::Static})
ENGINE_ENUM_NAMES(Engine::CollisionDetectionMode2D, {"Discrete", Engine::CollisionDetectionMode2D::Discrete},
                  {"Continuous", Engine::CollisionDetectionMode2D::Continuous})

namespace Engine {
namespace {

using PhysicsDetail::Finite;
using PhysicsDetail::ToB2;

} // namespace

// A body still in a world is taken out here, so the world is not left holding a component that is
// gone.
Rigidbody2D::~Rigidbody2D() {
    if (_world) _world->RemoveBody(*this, /*silent=*/true);
}

// Acts only when the object's active state and its presence in a world disagree, so calling it
// again is harmless. With no current world the body stays out until a later call.
void Rigidbody2D::UpdatePresence() {
    const bool want = gameObject().activeInHierarchy();
    if (want && !_world) {
        if (PhysicsWorld* world = PhysicsWorld::Current()) world->AddBody(*this);
    } else if (!want && _world) {
        _world->RemoveBody(*this, /*silent=*/false);
    }
}

// Going inactive trusts the flag passed in; going active asks the hierarchy again through
// UpdatePresence.
void Rigidbody2D::OnHierarchyActiveChanged(bool active) {
    if (!active) {
        if (_world) _world->RemoveBody(*this, /*silent=*/false);
        return;
    }
    UpdatePresence();
}

void Rigidbody2D::ApplySettings() {
    if (!_b2) return;
    if (_b2->GetType() != ToB2(_bodyType)) {
        _world->BodyTypeChanged(*this);
    }
    _b2->SetLinearDamping(_drag);
    _b2->SetAngularDamping(_angularDrag);
    _b2->SetGravityScale(_gravityScale);
    _b2->SetFixedRotation(_freezeRotation);
    _b2->SetBullet(_collisionDetection == CollisionDetectionMode2D::Continuous);
    // Has to come last: Box2D works out mass anew from the fixtures when the type or the fixed
    // rotation changes, which would replace the mass set here.
    _world->BodyMassChanged(*this);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (_bodyType == type) return;
    _bodyType = type;
    // The call passes only the body, so `_bodyType` must already hold the new type.
    if (_b2) _world->BodyTypeChanged(*this);
}

void Rigidbody2D::SetMass(float kilograms) {
    // Zero, negative, infinite and NaN masses are refused with an error, and the previous mass
    // stays.
    if (!std::isfinite(kilograms) || kilograms <= 0.0f) {
        Log::Error("Rigidbody2D on '" + gameObject().name() + "': mass must be above 0; got " +
                   std::to_string(kilograms) + ".");
        return;
    }
    _mass = kilograms;
    if (_b2) _world->BodyMassChanged(*this);
}

void Rigidbody2D::SetDrag(float value) {
    // Bad values are replaced rather than refused: -2 and NaN both become 0, without an error.
    _drag = std::isfinite(value) ? std::max(0.0f, value) : 0.0f;
    if (_b2) _b2->SetLinearDamping(_drag);
}

void Rigidbody2D::SetAngularDrag(float value) {
    _angularDrag = std::isfinite(value) ? std::max(0.0f, value) : 0.0f;
    if (_b2) _b2->SetAngularDamping(_angularDrag);
}

void Rigidbody2D::SetGravityScale(float value) {
    _gravityScale = std::isfinite(value) ? value : 0.0f;
    if (_b2) {
        _b2->SetGravityScale(_gravityScale);
        // Box2D does not apply gravity to a sleeping body, so a resting one would ignore the new
        // scale until something else woke it.
        _b2->SetAwake(true);
    }
}

void Rigidbody2D::SetFreezeRotation(bool value) {
    _freezeRotation = value;
    if (_b2) {
        _b2->SetFixedRotation(value);
        // Fixing or freeing rotation makes Box2D recompute the mass data, so the set mass must be
        // applied again afterwards.
        _world->BodyMassChanged(*this);
    }
}

void Rigidbody2D::SetCollisionDetectionMode(CollisionDetectionMode2D mode) {
    _collisionDetection = mode;
    if (_b2) _b2->SetBullet(mode == CollisionDetectionMode2D::Continuous);
}

Vector2 Rigidbody2D::velocity() const {
    // The stored value serves only outside the world; inside, collisions and forces change Box2D's
    // own velocity without touching the field.
    if (!_b2) return _velocity;
    const b2Vec2 v = _b2->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vector2 v) {
    if (!Finite(v)) {
        Log::Error("Rigidbody2D on '" + gameObject().name() + "': velocity must be finite.");
        return;
    }
    _velocity = v;
    if (_b2) _b2->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::angularVelocity() const {
    return _b2 ? _b2->GetAngularVelocity() * Mathf::Rad2Deg : _angularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!std::isfinite(degreesPerSecond)) return;
    _angularVelocity = degreesPerSecond;
    // The field keeps degrees while Box2D takes radians: 90 degrees per second is passed on as
    // about 1.571.
    if (_b2) _b2->SetAngularVelocity(degreesPerSecond * Mathf::Deg2Rad);
}

Vector2 Rigidbody2D::position() const {
    if (!_b2) {
        const Vector3 p = transform().position();
        return {p.x, p.y};
    }
    const b2Vec2 p = _b2->GetPosition();
    return {p.x, p.y};
}

float Rigidbody2D::rotation() const { return _b2 ? _b2->GetAngle() * Mathf::Rad2Deg : transform().rotationZ(); }

void Rigidbody2D::SetPosition(Vector2 p) {
    if (!Finite(p)) return;
    Transform& t = transform();
    // The body is 2D, so the object's own z is carried over.
    t.SetPosition({p.x, p.y, t.position().z});
    if (_b2) {
        _b2->SetTransform({p.x, p.y}, _b2->GetAngle());
        if (_world) _world->BodyMoved(*_b2);
        _b2->SetAwake(true);
        // Recorded as already in step with the Transform, so this teleport is not mistaken for a
        // separate move by game code.
        _syncedPosition = p;
    }
}

void Rigidbody2D::SetRotation(float degrees) {
    if (!std::isfinite(degrees)) return;
    transform().SetRotationZ(degrees);
    if (_b2) {
        _b2->SetTransform(_b2->GetPosition(), degrees * Mathf::Deg2Rad);
        if (_world) _world->BodyMoved(*_b2);
        _b2->SetAwake(true);
        // Kept in radians, unlike the degrees of the public methods.
        _syncedAngle = degrees * Mathf::Deg2Rad;
    }
}

void Rigidbody2D::MovePosition(Vector2 target) {
    if (!Finite(target)) return;
    // Nothing moves yet: the target waits for the next step, and a second call before then
    // replaces it. The flag is needed because (0, 0) is a valid target.
    _hasMovePosition = true;
    _movePosition = target;
}

void Rigidbody2D::MoveRotation(float degrees) {
    if (!std::isfinite(degrees)) return;
    _hasMoveRotation = true;
    _moveRotation = degrees;
}

Vector2 Rigidbody2D::worldCenterOfMass() const {
    if (!_b2) return position();
    // Colliders still waiting to be attached would otherwise be left out of the centre.
    if (_world) _world->AttachPending();
    const b2Vec2 c = _b2->GetWorldCenter();
    return {c.x, c.y};
}

void Rigidbody2D::Sleep() {
    if (_b2) _b2->SetAwake(false);
}

void Rigidbody2D::WakeUp() {
    if (_b2) _b2->SetAwake(true);
}

// A body out of the world counts as not awake, so IsSleeping() is true for it.
bool Rigidbody2D::IsAwake() const { return _b2 && _b2->IsAwake(); }

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    // Out of the world a force is dropped, not saved for later as a velocity is.
    if (!_b2 || !Finite(force)) return;
    // With mass 2, an impulse of 10 adds 5 units per second at once; a force of 10 adds 5 units
    // per second for each second it acts. Both wake the body, and neither turns it, since they act
    // at the centre.
    if (mode == ForceMode2D::Impulse) _b2->ApplyLinearImpulseToCenter({force.x, force.y}, true);
    else _b2->ApplyForceToCenter({force.x, force.y}, true);
}

void Rigidbody2D::AddForceAtPosition(Vector2 force, Vector2 worldPoint, ForceMode2D mode) {
    if (!_b2 || !Finite(force) || !Finite(worldPoint)) return;
    // The centre of mass must reflect the current colliders.
    _world->AttachPending();
    if (mode == ForceMode2D::Impulse) _b2->ApplyLinearImpulse({force.x, force.y}, {worldPoint.x, worldPoint.y}, true);
    else _b2->ApplyForce({force.x, force.y}, {worldPoint.x, worldPoint.y}, true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (!_b2 || !std::isfinite(torque)) return;
    if (mode == ForceMode2D::Impulse) _b2->ApplyAngularImpulse(torque, true);
    else _b2->ApplyTorque(torque, true);
}

void Rigidbody2D::Reflect(Reflector& r) {
    // Loading goes into a copy so that a bad value never reaches `_mass`: a loaded -3 is reported
    // and the earlier mass stays.
    float mass = _mass;
    r.Field("bodyType", _bodyType);
    r.Field("mass", mass);
    r.Field("drag", _drag);
    r.Field("angularDrag", _angularDrag);
    r.Field("gravityScale", _gravityScale);
    r.Field("freezeRotation", _freezeRotation);
    r.Field("collisionDetectionMode", _collisionDetection);
    if (!r.loading()) return;
    if (std::isfinite(mass) && mass > 0.0f) {
        _mass = mass;
    } else {
        r.PushPath("mass");
        r.Fail("must be above 0; got " + std::to_string(mass));
        r.PopPath();
    }
    // The drags were loaded straight into their fields, so a bad one is reported and then
    // overwritten with 0.
    for (auto [name, value] : {std::pair<const char*, float*>{"drag", &_drag}, {"angularDrag", &_angularDrag}}) {
        if (std::isfinite(*value) && *value >= 0.0f) continue;
        r.PushPath(name);
        r.Fail("must be 0 or more; got " + std::to_string(*value));
        r.PopPath();
        *value = 0.0f;
    }
    if (!std::isfinite(_gravityScale)) _gravityScale = 1.0f;
    // Brings a live Box2D body in line with the loaded values; without one it does nothing.
    ApplySettings();
}

} // namespace Engine

ENGINE_REGISTER_TYPE(Engine::Rigidbody2D, "Engine::Rigidbody2D")
