#pragma once
// A 2D physics body. It moves its object's Transform and everything below
// it; colliders on the object and its children (down to the next body) are
// its shape.
//
// The body and the Transform stay in step both ways: moving the object from
// game code teleports the body at the next physics step, and after each step
// a moving body writes its pose back to the Transform. Velocities, forces and
// the body's pose act on the physics engine at once. While the object is
// inactive the body is out of the world; its velocity is kept for when it
// comes back.
//
// As in Box2D, a kinematic or static body touches only dynamic bodies
// (triggers included): a kinematic vehicle is seen by the cars it meets, not
// by the zones it crosses.
//
// Mass is set, not computed: the body weighs `mass` however large its
// colliders are (triggers add nothing); the colliders' layout gives the centre
// of mass and the spread for turning. Angles are degrees, counter-clockwise;
// angular velocity is degrees per second.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class b2Body;

namespace Engine {

class Collider2D;
class PhysicsWorld;
class Transform;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D { Force, Impulse };
enum class CollisionDetectionMode2D { Discrete, Continuous };

class Rigidbody2D : public Component {
public:
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return _bodyType; }
    void SetBodyType(RigidbodyType2D type);
    bool isKinematic() const { return _bodyType == RigidbodyType2D::Kinematic; }
    float mass() const { return _mass; }
    void SetMass(float kilograms);
    // Linear damping.
    float drag() const { return _drag; }
    void SetDrag(float value);
    float angularDrag() const { return _angularDrag; }
    void SetAngularDrag(float value);
    float gravityScale() const { return _gravityScale; }
    void SetGravityScale(float value);
    bool freezeRotation() const { return _freezeRotation; }
    void SetFreezeRotation(bool value);
    // Continuous keeps a fast body from passing through thin colliders.
    CollisionDetectionMode2D collisionDetectionMode() const { return _collisionDetection; }
    void SetCollisionDetectionMode(CollisionDetectionMode2D mode);

    Vector2 velocity() const;
    void SetVelocity(Vector2 v);
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    // The body's pose in the physics world (the Transform follows it after
    // each step). Setting them teleports body and Transform together.
    Vector2 position() const;
    void SetPosition(Vector2 p);
    float rotation() const;
    void SetRotation(float degrees);
    // Moves the body to a pose over the next physics step, pushing what is in
    // the way (for kinematic bodies: moving platforms, scripted vehicles).
    // A move beyond what one step can carry (2 units, a quarter turn) is a
    // teleport instead.
    void MovePosition(Vector2 target);
    void MoveRotation(float degrees);

    Vector2 worldCenterOfMass() const;

    void Sleep();
    void WakeUp();
    bool IsAwake() const;
    bool IsSleeping() const { return !IsAwake(); }

    // Forces act over the next step; impulses change the velocity at once.
    // Only dynamic bodies react.
    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
    // At a world point, so an off-centre push also turns the body.
    void AddForceAtPosition(Vector2 force, Vector2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    // The colliders that make up this body's shape right now.
    const std::vector<Collider2D*>& attachedColliders() const { return _colliders; }
    bool isInWorld() const { return _world != nullptr; }

    void Reflect(Reflector& r) override;
    void OnHierarchyActiveChanged(bool active) override;

private:
    friend class PhysicsWorld;

    void UpdatePresence();
    void ApplySettings();

    // What every step reads of every body first, on the line after the
    // component's own fields (an object starts a line): its Box2D body, its
    // object's transform, the waiting moves and the pose last written back.
    b2Body* _b2 = nullptr;
    Transform* _transform = nullptr; // cached while in the world
    bool _hasMovePosition = false;   // MovePosition/MoveRotation targets for the next step
    bool _hasMoveRotation = false;
    bool _massDirty = false;
    // The pose last written to (or read from) the Transform.
    Vector2 _syncedPosition{0, 0};
    float _syncedAngle = 0.0f; // radians
    std::vector<Collider2D*> _colliders;
    Vector2 _movePosition{0, 0};
    float _moveRotation = 0.0f;
    Vector2 _velocityBeforeMove{0, 0};
    float _angularVelocityBeforeMove = 0.0f;

    RigidbodyType2D _bodyType = RigidbodyType2D::Dynamic;
    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    float _gravityScale = 1.0f;
    bool _freezeRotation = false;
    CollisionDetectionMode2D _collisionDetection = CollisionDetectionMode2D::Discrete;
    // Kept while out of the world.
    Vector2 _velocity{0, 0};
    float _angularVelocity = 0.0f; // degrees per second

    PhysicsWorld* _world = nullptr;
    size_t _worldIndex = 0;
};

} // namespace Engine
