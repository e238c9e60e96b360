#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <box2d/b2_distance.h>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Box2DConvert.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2DSettings.h"
#include "engine/physics/Rigidbody2D.h"

namespace Engine {
namespace {

// One surface for everything: some grip, no bounce.
constexpr float kFriction = 0.4f;
constexpr float kMaxCastDistance = 1.0e5f;

// The world last asked for, so the per-query lookup stays cheap.
PhysicsWorld* gLastWorld = nullptr;

using PhysicsDetail::Finite;
using PhysicsDetail::FromB2;
using PhysicsDetail::ToB2;

// Room a fixture gets in the overlap grid: none for one that only moves
// when it is set somewhere.
float MarginOf(const b2Body& body) {
    return body.GetType() == b2_staticBody ? 0.0f : OverlapGrid::MovingMargin;
}

// How many objects ahead the passes over every collider or body fetch.
constexpr size_t kAhead = 8;

bool InMask(int layerMask, int layer) {
    return layer >= 0 && layer < 32 && ((static_cast<uint32_t>(layerMask) >> layer) & 1u) != 0;
}

// True when every point of `box` lies farther than `radius` (and a margin
// well above the distance routine's rounding) from `centre`.
bool OutOfReach(const b2AABB& box, Vector2 centre, float radius) {
    constexpr float kMargin = 0.01f;
    const float dx = std::max({box.lowerBound.x - centre.x, 0.0f, centre.x - box.upperBound.x});
    const float dy = std::max({box.lowerBound.y - centre.y, 0.0f, centre.y - box.upperBound.y});
    const float reach = radius + kMargin;
    return dx * dx + dy * dy > reach * reach;
}

template <class F>
class FixtureQuery final : public b2QueryCallback {
public:
    explicit FixtureQuery(F& visit) : _visit(visit) {}
    bool ReportFixture(b2Fixture* fixture) override {
        _visit(fixture);
        return true;
    }

private:
    F& _visit;
};

template <class F>
void QueryBox(const b2World& world, const b2AABB& box, F&& visit) {
    FixtureQuery<F> query(visit);
    world.QueryAABB(&query, box);
}

} // namespace

ENGINE_DEFAULT_SUBSYSTEM([](Runtime& rt) { rt.AddSubsystem(std::make_unique<PhysicsWorld>()); })

PhysicsWorld::PhysicsWorld()
    : _world(std::make_unique<b2World>(b2Vec2(0.0f, -9.81f))),
      _runtime(Runtime::HasCurrent() ? &Runtime::Current() : nullptr) {
    _world->SetContactListener(this);
    _world->SetContactFilter(this);
}

PhysicsWorld::~PhysicsWorld() {
    // Scenes are torn down before subsystems, so this is only for components
    // that somehow outlive their world: they forget it rather than dangle.
    for (Collider2D* c : _colliders) {
        c->_world = nullptr;
        c->_fixture = nullptr;
        c->_overlapSlot = -1;
        c->_staticBody = nullptr;
        c->_body = nullptr;
        c->_pendingAttach = false;
    }
    for (Rigidbody2D* rb : _bodies) {
        rb->_world = nullptr;
        rb->_b2 = nullptr;
        rb->_colliders.clear();
    }
    _world.reset();
    if (gLastWorld == this) gLastWorld = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() {
    if (!Runtime::HasCurrent()) return nullptr;
    Runtime& rt = Runtime::Current();
    if (gLastWorld && gLastWorld->_runtime == &rt) return gLastWorld;
    gLastWorld = rt.GetSubsystem<PhysicsWorld>();
    return gLastWorld;
}

void PhysicsWorld::BeginFrame() { _unloadingScenes.clear(); }

void PhysicsWorld::SceneUnloading(Scene& scene) { _unloadingScenes.insert(scene.handle()); }

void PhysicsWorld::FixedStep() { Step(Time::fixedDeltaTime()); }

void PhysicsWorld::Step(float seconds) {
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) return;
    Flush();
    PrepareStep(seconds);
    const Physics2DSettings& settings = Physics2DSettings::Current();
    _world->SetGravity(ToB2(settings.gravity()));
    _stepping = true;
    _world->Step(seconds, settings.velocityIterations(), settings.positionIterations());
    _stepping = false;
    _overlapsStale = true;
    WriteBack();
    ResolveCarried();
    Dispatch(std::move(_events));
    _events.clear();
}

void PhysicsWorld::StepBox2DOnly(float seconds) {
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) return;
    const Physics2DSettings& settings = Physics2DSettings::Current();
    _stepping = true;
    _world->Step(seconds, settings.velocityIterations(), settings.positionIterations());
    _stepping = false;
    _overlapsStale = true;
}

void PhysicsWorld::SyncTransforms() {
    Flush();
    PrepareStep(0.0f);
}

// ----- keeping the world in step with the scene -----

void PhysicsWorld::Flush() {
    Physics2DSettings& settings = Physics2DSettings::Current();
    if (const int generation = settings.matrixGeneration(); generation != _matrixGeneration) {
        _matrixGeneration = generation;
        for (int layer = 0; layer < 32; ++layer) _matrix[static_cast<size_t>(layer)] = settings.CollisionMask(layer);
        RefilterAll();
    }
    AttachPending();
}

void PhysicsWorld::AttachWaiting() {
    // Queries need the shapes, not the collision matrix, so they come here
    // directly.
    if (!_pending.empty()) {
        const auto pending = std::move(_pending);
        _pending.clear();
        for (Collider2D* c : pending) {
            if (!c->_pendingAttach) continue;
            c->_pendingAttach = false;
            Attach(*c);
        }
    }
    if (!_massDirty.empty()) {
        const auto dirty = std::move(_massDirty);
        _massDirty.clear();
        for (Rigidbody2D* rb : dirty) {
            if (!rb->_massDirty) continue;
            rb->_massDirty = false;
            RecomputeMass(*rb);
        }
    }
}

Rigidbody2D* PhysicsWorld::NearestBody(const Collider2D& c) {
    for (const Transform* t = &c.transform(); t; t = t->parent())
        for (const auto& component : t->gameObject().components())
            if (auto* rb = FastCast<Rigidbody2D>(component.get()); rb && rb->_b2) return rb;
    return nullptr;
}

void PhysicsWorld::AddCollider(Collider2D& c) {
    if (c._world) return;
    c._world = this;
    c._transform = &c.transform();
    c._layer = c.gameObject().layer();
    c._worldIndex = _colliders.size();
    _colliders.push_back(&c);
    _colliderTransforms.push_back(c._transform);
    // Attached at the next step or query, once the whole object (and its
    // body, wherever it sits in the component list) has woken up.
    c._pendingAttach = true;
    _pending.push_back(&c);
}

void PhysicsWorld::RemoveCollider(Collider2D& c, bool silent) {
    if (c._world != this) return;
    std::vector<PendingEvent> exits;
    std::vector<PendingEvent> discarded;
    if (c._pendingAttach) {
        c._pendingAttach = false;
        std::erase(_pending, &c);
    }
    Detach(c, silent ? &discarded : &exits);
    // Touches carried over an earlier rebuild end now too.
    for (auto it = _carried.begin(); it != _carried.end();) {
        if (it->second.a.Get() != &c && it->second.b.Get() != &c) {
            ++it;
            continue;
        }
        if (it->second.trigger) {
            PendingEvent e;
            e.kind = PendingEvent::Kind::TriggerExit;
            e.a = it->second.a;
            e.b = it->second.b;
            exits.push_back(std::move(e));
        }
        it = _carried.erase(it);
    }
    Collider2D* last = _colliders.back();
    _colliders[c._worldIndex] = last;
    _colliderTransforms[c._worldIndex] = last->_transform;
    last->_worldIndex = c._worldIndex;
    _colliders.pop_back();
    _colliderTransforms.pop_back();
    c._world = nullptr;
    // The collider has left: the triggers it was in (and those that were in
    // it) hear it go now; it hears nothing itself, as it is out of the world.
    if (!silent) DispatchRemoval(std::move(exits));
}

void PhysicsWorld::Attach(Collider2D& c) {
    if (Rigidbody2D* rb = NearestBody(c)) {
        c._body = rb;
        c._bodyIndex = rb->_colliders.size();
        rb->_colliders.push_back(&c);
        BodyMassChanged(*rb);
    } else {
        const Transform& t = c.transform();
        const Vector3 p = t.position();
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position.Set(p.x, p.y);
        def.angle = t.rotationZ() * Mathf::Deg2Rad;
        c._staticBody = _world->CreateBody(&def);
    }
    CreateFixture(c);
}

void PhysicsWorld::Detach(Collider2D& c, std::vector<PendingEvent>* removalExits) {
    DestroyFixture(c, removalExits);
    if (Rigidbody2D* rb = c._body) {
        auto& list = rb->_colliders;
        Collider2D* last = list.back();
        list[c._bodyIndex] = last;
        last->_bodyIndex = c._bodyIndex;
        list.pop_back();
        BodyMassChanged(*rb);
        c._body = nullptr;
    }
    if (c._staticBody) {
        _world->DestroyBody(c._staticBody);
        c._staticBody = nullptr;
    }
}

void PhysicsWorld::DestroyFixture(Collider2D& c, std::vector<PendingEvent>* removalExits) {
    if (!c._fixture) return;
    b2Body* body = c._fixture->GetBody();
    // Box2D ends the fixture's touches from inside DestroyFixture; EndContact
    // files them as exits (leaving) or as carried touches (a rebuild).
    _overlaps.Remove(c._overlapSlot);
    c._overlapSlot = -1;
    _removalSink = removalExits;
    body->DestroyFixture(c._fixture);
    _removalSink = nullptr;
    c._fixture = nullptr;
    if (c._body) BodyMassChanged(*c._body);
}

void PhysicsWorld::CreateFixture(Collider2D& c) {
    b2Body* body = c._body ? c._body->_b2 : c._staticBody;
    c.KeepShape(c.ComputeBodyShape());
    if (!body) return;
    if (!c._shape.usable) {
        if (!c._warnedUnusable)
            Log::Warning(std::string(c.TypeName().empty() ? "Collider2D" : c.TypeName()) + " on '" +
                         c.gameObject().Path() + "' is too small to collide (after its object's scale); it takes " +
                         "no part in physics until it grows.");
        c._warnedUnusable = true;
        return;
    }
    c._warnedUnusable = false;
    b2PolygonShape polygon;
    b2CircleShape circle;
    b2FixtureDef def;
    if (c._shape.circle) {
        circle.m_p = ToB2(c._shape.center);
        circle.m_radius = c._shape.radius;
        def.shape = &circle;
    } else {
        b2Vec2 corners[4];
        for (size_t i = 0; i < 4; ++i) corners[i] = ToB2(c._shape.corners[i]);
        polygon.Set(corners, 4);
        def.shape = &polygon;
    }
    def.isSensor = c._isTrigger;
    // Bodies weigh their set mass; the density only spreads it, and triggers
    // carry none.
    def.density = c._isTrigger ? 0.0f : 1.0f;
    def.friction = kFriction;
    def.restitution = 0.0f;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    c._fixture = body->CreateFixture(&def);
    c._overlapSlot = _overlaps.Insert(c._fixture, c._layer, MarginOf(*body));
    if (c._body) BodyMassChanged(*c._body);
}

void PhysicsWorld::ApplyShape(Collider2D& c) {
    // A collider on its body's own object keeps its shape through every
    // move and turn: only its values or its object's scale change it (the
    // shape worked out again would be the same, to the bit).
    if (c._fixture && c.KeptShapeStillHolds()) return;
    const Collider2D::BodyShape shape = c.ComputeBodyShape();
    if (shape == c._shape && (c._fixture || !shape.usable)) {
        c.KeepShape(c._shape);
        return;
    }
    b2Body* body = c._body ? c._body->_b2 : c._staticBody;
    if (!body) return;
    if (c._fixture && shape.usable && shape.circle == c._shape.circle) {
        // Same kind of shape: edit it in place, so touches carry on untouched.
        b2Shape* target = c._fixture->GetShape();
        if (shape.circle) {
            auto* circle = static_cast<b2CircleShape*>(target);
            circle->m_p = ToB2(shape.center);
            circle->m_radius = shape.radius;
        } else {
            b2Vec2 corners[4];
            for (size_t i = 0; i < 4; ++i) corners[i] = ToB2(shape.corners[i]);
            static_cast<b2PolygonShape*>(target)->Set(corners, 4);
        }
        c.KeepShape(shape);
        ResyncProxies(*body);
        if (c._body) BodyMassChanged(*c._body);
    } else {
        DestroyFixture(c, nullptr);
        CreateFixture(c);
    }
    if (body->GetType() != b2_staticBody) body->SetAwake(true);
}

void PhysicsWorld::Reattach(Collider2D& c) {
    Detach(c, nullptr);
    if (!c._pendingAttach) {
        c._pendingAttach = true;
        _pending.push_back(&c);
    }
}

void PhysicsWorld::ColliderShapeChanged(Collider2D& c) {
    if (c._world != this || c._pendingAttach) return;
    ApplyShape(c);
}

void PhysicsWorld::ColliderTriggerChanged(Collider2D& c) {
    if (c._world != this || c._pendingAttach) return;
    // A sensor flag cannot change under a live touch without confusing what
    // that touch is, so the fixture is rebuilt and its touches carried over.
    DestroyFixture(c, nullptr);
    CreateFixture(c);
    b2Body* body = c._body ? c._body->_b2 : c._staticBody;
    if (body && body->GetType() != b2_staticBody) body->SetAwake(true);
}

void PhysicsWorld::ColliderLayerChanged(Collider2D& c) {
    if (c._world != this) return;
    c._layer = c.gameObject().layer();
    if (!c._fixture) return;
    _overlaps.SetLayer(c._overlapSlot, c._layer);
    c._fixture->Refilter();
    ResyncProxies(*c._fixture->GetBody());
}

void PhysicsWorld::RefilterAll() {
    for (Collider2D* c : _colliders) {
        if (!c->_fixture) continue;
        c->_fixture->Refilter();
        ResyncProxies(*c->_fixture->GetBody());
    }
}

void PhysicsWorld::ResyncProxies(b2Body& body) {
    // Moving a body to where it is makes Box2D refresh its broad-phase boxes
    // and look for new touches at the start of the next step instead of the
    // one after.
    body.SetTransform(body.GetPosition(), body.GetAngle());
    BodyMoved(body);
}

void PhysicsWorld::BodyMoved(b2Body& body) {
    const float margin = MarginOf(body);
    for (b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext())
        if (const Collider2D* c = ColliderOf(f)) _overlaps.Refresh(c->_overlapSlot, margin);
}

void PhysicsWorld::RefreshMovingOverlaps() {
    if (!_overlapsStale) return;
    _overlapsStale = false;
    // Only bodies that are not static move in a step: their fixtures are
    // the ones filed with a margin.
    _overlaps.RefreshMoving(OverlapGrid::MovingMargin);
}

void PhysicsWorld::AddBody(Rigidbody2D& rb) {
    if (rb._world) return;
    rb._world = this;
    rb._transform = &rb.transform();
    rb._worldIndex = _bodies.size();
    _bodies.push_back(&rb);
    _bodyTransforms.push_back(rb._transform);

    const Transform& t = rb.transform();
    const Vector3 p = t.position();
    b2BodyDef def;
    def.type = ToB2(rb._bodyType);
    def.position.Set(p.x, p.y);
    def.angle = t.rotationZ() * Mathf::Deg2Rad;
    def.linearVelocity = ToB2(rb._velocity);
    def.angularVelocity = rb._angularVelocity * Mathf::Deg2Rad;
    def.linearDamping = rb._drag;
    def.angularDamping = rb._angularDrag;
    def.gravityScale = rb._gravityScale;
    def.fixedRotation = rb._freezeRotation;
    def.bullet = rb._collisionDetection == CollisionDetectionMode2D::Continuous;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
    rb._b2 = _world->CreateBody(&def);
    rb._syncedPosition = {def.position.x, def.position.y};
    rb._syncedAngle = def.angle;
    BodyMassChanged(rb);

    // Colliders below that had settled on a body further up (or stood
    // static) belong to this one now.
    for (Collider2D* c : rb.gameObject().GetComponentsInChildren<Collider2D>())
        if (c->_world == this && !c->_pendingAttach && c->_body != &rb && NearestBody(*c) == &rb) Reattach(*c);
}

void PhysicsWorld::RemoveBody(Rigidbody2D& rb, bool silent) {
    if (rb._world != this) return;
    if (rb._b2) {
        rb._velocity = FromB2(rb._b2->GetLinearVelocity());
        rb._angularVelocity = rb._b2->GetAngularVelocity() * Mathf::Rad2Deg;
    }
    // Its colliders wait to settle on whatever body is left above them (or
    // to stand static); those going out of the world with it leave when
    // their own object's notice arrives, which turns the carried touches
    // into exits.
    std::vector<PendingEvent> discarded;
    const auto colliders = rb._colliders;
    for (Collider2D* c : colliders) {
        Detach(*c, silent ? &discarded : nullptr);
        if (!c->_pendingAttach) {
            c->_pendingAttach = true;
            _pending.push_back(c);
        }
    }
    if (rb._b2) _world->DestroyBody(rb._b2);
    rb._b2 = nullptr;
    if (rb._massDirty) {
        rb._massDirty = false;
        std::erase(_massDirty, &rb);
    }
    Rigidbody2D* last = _bodies.back();
    _bodies[rb._worldIndex] = last;
    _bodyTransforms[rb._worldIndex] = last->_transform;
    last->_worldIndex = rb._worldIndex;
    _bodies.pop_back();
    _bodyTransforms.pop_back();
    rb._world = nullptr;
}

void PhysicsWorld::BodyTypeChanged(Rigidbody2D& rb) {
    if (!rb._b2) return;
    // Box2D ends the body's touches here; they are carried to the next step.
    rb._b2->SetType(ToB2(rb._bodyType));
    BodyMoved(*rb._b2);
    BodyMassChanged(rb);
}

void PhysicsWorld::BodyMassChanged(Rigidbody2D& rb) {
    if (rb._massDirty || !rb._b2) return;
    rb._massDirty = true;
    _massDirty.push_back(&rb);
}

void PhysicsWorld::RecomputeMass(Rigidbody2D& rb) {
    b2Body* body = rb._b2;
    if (!body || body->GetType() != b2_dynamicBody) return;
    body->ResetMassData();
    bool solid = false;
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) solid = solid || !f->IsSensor();
    b2MassData data;
    body->GetMassData(&data);
    if (solid && data.mass > 0.0f) {
        // Same layout, set weight: the inertia scales with the mass.
        const float ratio = rb._mass / data.mass;
        data.mass = rb._mass;
        data.I *= ratio;
    } else {
        data.mass = rb._mass;
        data.center.SetZero();
        data.I = 0.0f;
    }
    body->SetMassData(&data);
}

void PhysicsWorld::PrepareStep(float seconds) {
    _changed.clear();
    // Colliders first: a moved child changes its body's shape, a moved
    // static collider moves its own body.
    // Most objects stand still between steps: the flags are fetched a few
    // objects ahead so their reads overlap instead of waiting in turn.
    const size_t colliders = _colliders.size();
    for (size_t i = 0; i < colliders; ++i) {
        if (i + kAhead < colliders) __builtin_prefetch(&_colliderTransforms[i + kAhead]->hasChanged);
        Transform& t = *_colliderTransforms[i];
        if (!t.hasChanged) continue;
        Collider2D* c = _colliders[i];
        _changed.push_back(&t);
        if (b2Body* own = c->_staticBody) {
            const Vector3 p = t.position();
            const float angle = t.rotationZ() * Mathf::Deg2Rad;
            if (own->GetPosition().x != p.x || own->GetPosition().y != p.y || own->GetAngle() != angle) {
                own->SetTransform({p.x, p.y}, angle);
                BodyMoved(*own);
            }
        }
        ApplyShape(*c);
    }
    const size_t bodies = _bodies.size();
    for (size_t i = 0; i < bodies; ++i) {
        if (i + kAhead < bodies) {
            __builtin_prefetch(&_bodyTransforms[i + kAhead]->hasChanged);
            __builtin_prefetch(&_bodies[i + kAhead]->_hasMovePosition);
        }
        Rigidbody2D* rb = _bodies[i];
        b2Body* body = rb->_b2;
        Transform& t = *_bodyTransforms[i];
        if (t.hasChanged) {
            _changed.push_back(&t);
            const Vector3 p = t.position();
            const float angle = t.rotationZ() * Mathf::Deg2Rad;
            if (body->GetPosition().x != p.x || body->GetPosition().y != p.y || body->GetAngle() != angle) {
                body->SetTransform({p.x, p.y}, angle);
                BodyMoved(*body);
                if (body->GetType() != b2_staticBody) body->SetAwake(true);
                rb->_syncedPosition = {p.x, p.y};
                rb->_syncedAngle = angle;
            }
        }
        if (seconds <= 0.0f) continue;
        if (rb->_hasMovePosition) {
            // Box2D moves a body at most b2_maxTranslation a step; a longer
            // move (or one of a static body) is a teleport.
            if (body->GetType() == b2_staticBody ||
                (ToB2(rb->_movePosition) - body->GetPosition()).Length() >= 0.99f * b2_maxTranslation) {
                body->SetTransform(ToB2(rb->_movePosition), body->GetAngle());
                BodyMoved(*body);
                if (body->GetType() != b2_staticBody) body->SetAwake(true);
                rb->_hasMovePosition = false;
            } else {
                rb->_velocityBeforeMove = FromB2(body->GetLinearVelocity());
                b2Vec2 v = ToB2(rb->_movePosition) - body->GetPosition();
                v *= 1.0f / seconds;
                body->SetLinearVelocity(v);
                body->SetAwake(true);
            }
        }
        if (rb->_hasMoveRotation) {
            const float target = rb->_moveRotation * Mathf::Deg2Rad;
            if (body->GetType() == b2_staticBody || std::fabs(target - body->GetAngle()) >= 0.99f * b2_maxRotation) {
                body->SetTransform(body->GetPosition(), target);
                BodyMoved(*body);
                if (body->GetType() != b2_staticBody) body->SetAwake(true);
                rb->_hasMoveRotation = false;
            } else {
                rb->_angularVelocityBeforeMove = body->GetAngularVelocity();
                body->SetAngularVelocity((target - body->GetAngle()) / seconds);
                body->SetAwake(true);
            }
        }
    }
    for (Transform* t : _changed) t->hasChanged = false;
}

void PhysicsWorld::WriteBack() {
    const size_t bodies = _bodies.size();
    for (size_t i = 0; i < bodies; ++i) {
        // Each body's own record two rounds ahead, its Box2D body one round.
        if (i + 2 * kAhead < bodies) {
            __builtin_prefetch(&_bodies[i + 2 * kAhead]->_b2);
            __builtin_prefetch(&_bodies[i + 2 * kAhead]->_hasMovePosition);
        }
        if (i + kAhead < bodies) {
            const char* ahead = reinterpret_cast<const char*>(_bodies[i + kAhead]->_b2);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
        }
        Rigidbody2D* rb = _bodies[i];
        b2Body* body = rb->_b2;
        if (rb->_hasMovePosition) {
            body->SetLinearVelocity(ToB2(rb->_velocityBeforeMove));
            rb->_hasMovePosition = false;
        }
        if (rb->_hasMoveRotation) {
            body->SetAngularVelocity(rb->_angularVelocityBeforeMove);
            rb->_hasMoveRotation = false;
        }
        if (body->GetType() == b2_staticBody) continue;
        const b2Vec2 p = body->GetPosition();
        const float angle = body->GetAngle();
        if (p.x == rb->_syncedPosition.x && p.y == rb->_syncedPosition.y && angle == rb->_syncedAngle) continue;
        rb->_syncedPosition = {p.x, p.y};
        rb->_syncedAngle = angle;
        Transform& t = *rb->_transform;
        t.SetPositionAndRotation({p.x, p.y, t.position().z}, angle * Mathf::Rad2Deg);
        // The body moved its object, not game code.
        t.hasChanged = false;
        for (Collider2D* c : rb->_colliders) c->_transform->hasChanged = false;
    }
}

// ----- touches -----

PhysicsWorld::PairKey PhysicsWorld::KeyOf(const Collider2D& a, const Collider2D& b) {
    const int64_t x = a.GetInstanceID(), y = b.GetInstanceID();
    return x < y ? PairKey{x, y} : PairKey{y, x};
}

Collider2D* PhysicsWorld::ColliderOf(b2Fixture* f) {
    return f ? reinterpret_cast<Collider2D*>(f->GetUserData().pointer) : nullptr;
}

bool PhysicsWorld::LayersTouch(const Collider2D& a, const Collider2D& b) const {
    return ((_matrix[static_cast<size_t>(a._layer)] >> b._layer) & 1u) != 0;
}

bool PhysicsWorld::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
    const Collider2D* a = ColliderOf(fa);
    const Collider2D* b = ColliderOf(fb);
    return a && b && LayersTouch(*a, *b);
}

void PhysicsWorld::BeginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (!a || !b) return;
    const bool trigger = fa->IsSensor() || fb->IsSensor();
    if (const auto it = _carried.find(KeyOf(*a, *b)); it != _carried.end()) {
        const CarriedTouch carried = it->second;
        _carried.erase(it);
        // The same touch as before the rebuild: nothing new to say.
        if (carried.trigger == trigger) return;
        if (carried.trigger) {
            PendingEvent exit;
            exit.kind = PendingEvent::Kind::TriggerExit;
            exit.a = carried.a;
            exit.b = carried.b;
            _events.push_back(std::move(exit));
        }
    }
    PendingEvent e;
    e.kind = trigger ? PendingEvent::Kind::TriggerEnter : PendingEvent::Kind::CollisionEnter;
    e.a = a;
    e.b = b;
    if (!trigger) {
        b2WorldManifold world;
        contact->GetWorldManifold(&world);
        e.pointCount = std::min(contact->GetManifold()->pointCount, 2);
        for (int i = 0; i < e.pointCount; ++i) {
            e.points[static_cast<size_t>(i)] = FromB2(world.points[i]);
            e.separations[static_cast<size_t>(i)] = world.separations[i];
        }
        e.normal = FromB2(world.normal);
        e.velocityA = FromB2(fa->GetBody()->GetLinearVelocity());
        e.velocityB = FromB2(fb->GetBody()->GetLinearVelocity());
    }
    _events.push_back(std::move(e));
}

void PhysicsWorld::EndContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (!a || !b) return;
    const bool trigger = fa->IsSensor() || fb->IsSensor();
    if (!_stepping && !_removalSink) {
        // A rebuild outside the step (sensor flag, body type, re-attachment):
        // the next step tells whether the touch really ended.
        _carried[KeyOf(*a, *b)] = CarriedTouch{a, b, trigger};
        return;
    }
    if (!trigger) return; // solid contacts report their start only
    PendingEvent e;
    e.kind = PendingEvent::Kind::TriggerExit;
    e.a = a;
    e.b = b;
    (_removalSink ? *_removalSink : _events).push_back(std::move(e));
}

bool PhysicsWorld::StillTouching(const Collider2D& a, const Collider2D& b) const {
    const b2Body* ba = a._fixture->GetBody();
    const b2Body* bb = b._fixture->GetBody();
    if (ba == bb) return false;
    if (ba->GetType() != b2_dynamicBody && bb->GetType() != b2_dynamicBody) return false;
    if (!LayersTouch(a, b)) return false;
    return b2TestOverlap(a._fixture->GetShape(), 0, b._fixture->GetShape(), 0, ba->GetTransform(), bb->GetTransform());
}

void PhysicsWorld::ResolveCarried() {
    // Touches carried over a rebuild that the step did not take up again:
    // still overlapping (Box2D has not looked at a sleeping pair yet) means
    // still touching; otherwise they ended.
    for (auto it = _carried.begin(); it != _carried.end();) {
        const Collider2D* a = it->second.a.Get();
        const Collider2D* b = it->second.b.Get();
        if (a && b && a->_world == this && b->_world == this && a->_fixture && b->_fixture && StillTouching(*a, *b)) {
            ++it;
            continue;
        }
        if (it->second.trigger && a && b) {
            PendingEvent e;
            e.kind = PendingEvent::Kind::TriggerExit;
            e.a = it->second.a;
            e.b = it->second.b;
            _events.push_back(std::move(e));
        }
        it = _carried.erase(it);
    }
}

// ----- messages -----

void PhysicsWorld::Dispatch(std::vector<PendingEvent>&& events) {
    for (auto& e : events) _batch.push_back(std::move(e));
    // Messages raised while delivering (an object switched off in a
    // callback) join the end of the running batch instead of nesting.
    if (_delivering) return;
    struct Delivering {
        bool& flag;
        explicit Delivering(bool& f) : flag(f) { flag = true; }
        ~Delivering() { flag = false; }
    } delivering(_delivering);
    while (!_batch.empty()) {
        const PendingEvent e = std::move(_batch.front());
        _batch.pop_front();
        Deliver(e, true);
        Deliver(e, false);
    }
}

void PhysicsWorld::DispatchRemoval(std::vector<PendingEvent>&& exits) {
    if (!_delivering) {
        Dispatch(std::move(exits));
        return;
    }
    // Switched off by a receiver: the message being delivered finishes
    // first, then the exits go before the rest of the batch. A touch whose
    // start is still waiting in the batch is dropped together with its end,
    // so nobody hears a collider leave before it arrived.
    std::vector<PendingEvent> keep;
    for (auto& exit : exits) {
        const auto pending = std::find_if(_batch.begin(), _batch.end(), [&](const PendingEvent& e) {
            return e.kind == PendingEvent::Kind::TriggerEnter &&
                   ((e.a == exit.a && e.b == exit.b) || (e.a == exit.b && e.b == exit.a));
        });
        if (pending != _batch.end()) {
            _batch.erase(pending);
            continue;
        }
        keep.push_back(std::move(exit));
    }
    _batch.insert(_batch.begin(), std::make_move_iterator(keep.begin()), std::make_move_iterator(keep.end()));
}

bool PhysicsWorld::CanHear(const Collider2D& c) const {
    return c._world == this && !c.IsDestroyPending() && !c.gameObject().IsDestroyPending() &&
           !_unloadingScenes.contains(c.gameObject().scene().handle());
}

void PhysicsWorld::Deliver(const PendingEvent& e, bool toA) {
    const Ref<Collider2D>& selfRef = toA ? e.a : e.b;
    const Ref<Collider2D>& otherRef = toA ? e.b : e.a;
    Collider2D* self = selfRef.Get();
    Collider2D* other = otherRef.Get();
    if (!self || !other || !CanHear(*self)) return;

    // The receivers are the behaviours of the collider's object and, for a
    // collider on a child, of the body's object, as they stand now; a
    // receiver that an earlier one removes or destroys is skipped. Up to a
    // dozen are gathered on the stack: a message allocates nothing.
    constexpr size_t kInline = 12;
    std::array<Behaviour*, kInline> inlineReceivers{};
    std::vector<Behaviour*> moreReceivers;
    size_t count = 0;
    const auto collect = [&](const GameObject& g) {
        for (Behaviour* b : g.behaviours()) {
            if (b->IsDestroyPending()) continue;
            if (count < kInline) inlineReceivers[count] = b;
            else moreReceivers.push_back(b);
            ++count;
        }
    };
    GameObject& selfObject = self->gameObject();
    GameObject* bodyObject =
        self->_body && &self->_body->gameObject() != &selfObject ? &self->_body->gameObject() : nullptr;
    collect(selfObject);
    if (bodyObject) collect(*bodyObject);
    const Ref<GameObject> selfObjectRef(&selfObject);
    const Ref<GameObject> bodyObjectRef(bodyObject);
    const auto stillAttached = [&](Behaviour* b) {
        const auto has = [b](const GameObject* g) {
            const auto& list = g->behaviours();
            return std::find(list.begin(), list.end(), b) != list.end();
        };
        return (selfObjectRef && has(selfObjectRef.Get())) || (bodyObjectRef && has(bodyObjectRef.Get()));
    };

    for (size_t r = 0; r < count; ++r) {
        // An earlier receiver may have destroyed or switched off either side.
        if (!selfRef || !otherRef || !CanHear(*self)) return;
        Behaviour* b = r < kInline ? inlineReceivers[r] : moreReceivers[r - kInline];
        if (!stillAttached(b) || b->IsDestroyPending()) continue;
        switch (e.kind) {
        case PendingEvent::Kind::TriggerEnter:
            Runtime::Guard("OnTriggerEnter2D", *b, [b, other] { b->OnTriggerEnter2D(*other); });
            break;
        case PendingEvent::Kind::TriggerExit:
            Runtime::Guard("OnTriggerExit2D", *b, [b, other] { b->OnTriggerExit2D(*other); });
            break;
        case PendingEvent::Kind::CollisionEnter: {
            Collision2D collision;
            collision.collider = other;
            collision.otherCollider = self;
            collision.rigidbody = other->_body;
            collision.otherRigidbody = self->_body;
            // Box2D's normal points from a to b; each side sees it pointing
            // at itself.
            const Vector2 normal = toA ? -e.normal : e.normal;
            for (size_t i = 0; i < static_cast<size_t>(e.pointCount); ++i)
                collision.contacts.push_back({e.points[i], normal, e.separations[i], other, self});
            collision.relativeVelocity = toA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
            Runtime::Guard("OnCollisionEnter2D", *b, [b, &collision] { b->OnCollisionEnter2D(collision); });
            break;
        }
        }
    }
}

// ----- queries -----

std::vector<RaycastHit2D> PhysicsWorld::CircleCastAll(Vector2 origin, float radius, Vector2 direction,
                                                      float distance, int layerMask) {
    std::vector<RaycastHit2D> hits;
    CircleCastAll(origin, radius, direction, distance, layerMask, hits);
    return hits;
}

void PhysicsWorld::CircleCastAll(Vector2 origin, float radius, Vector2 direction, float distance, int layerMask,
                                 std::vector<RaycastHit2D>& hits) {
    Cast(origin, radius, direction, distance, layerMask, ColliderFilter{}, hits);
}

void PhysicsWorld::OverlapCircleWhere(Vector2 origin, float radius, int layerMask, ColliderFilter keep,
                                      std::vector<RaycastHit2D>& hits) {
    Cast(origin, radius, {0.0f, 0.0f}, 0.0f, layerMask, keep, hits);
}

void PhysicsWorld::Cast(Vector2 origin, float radius, Vector2 direction, float distance, int layerMask,
                        ColliderFilter keep, std::vector<RaycastHit2D>& hits) {
    hits.clear();
    if (!Finite(origin) || !std::isfinite(radius) || radius < 0.0f) {
        Log::Error("CircleCast: the origin must be finite and the radius 0 or more; got origin (" +
                   std::to_string(origin.x) + ", " + std::to_string(origin.y) + "), radius " +
                   std::to_string(radius) + ".");
        return;
    }
    AttachPending();
    const float length = Finite(direction) ? Magnitude(direction) : 0.0f;
    const bool sweep = length > 1e-6f && distance > 0.0f; // NaN distance: no sweep
    const Vector2 dir = sweep ? direction / length : Vector2{0, 0};
    const float travel = sweep ? std::min(distance, kMaxCastDistance) : 0.0f;
    const Vector2 end = origin + dir * travel;
    const bool hitTriggers = Physics2DSettings::Current().queriesHitTriggers();

    b2AABB box;
    box.lowerBound.Set(std::min(origin.x, end.x) - radius, std::min(origin.y, end.y) - radius);
    box.upperBound.Set(std::max(origin.x, end.x) + radius, std::max(origin.y, end.y) + radius);
    b2Transform start;
    start.Set(ToB2(origin), 0.0f);
    const b2Vec2 centre(0.0f, 0.0f);
    b2CircleShape circle;
    circle.m_radius = radius;

    std::vector<CastCandidate>& found = _castScratch;
    found.clear();
    // The exact test of a candidate that is in the mask and within reach.
    const auto test = [&](b2Fixture* f) {
        const b2Transform& xf = f->GetBody()->GetTransform();

        b2DistanceInput in;
        in.proxyA.Set(&centre, 1, 0.0f);
        in.proxyB.Set(f->GetShape(), 0);
        in.transformA = start;
        in.transformB = xf;
        in.useRadii = true;
        b2SimplexCache cache;
        cache.count = 0;
        b2DistanceOutput out;
        b2Distance(&out, &cache, &in);
        if (out.distance <= radius) {
            Collider2D* c = ColliderOf(f);
            RaycastHit2D hit;
            hit.collider = c;
            hit.centroid = origin;
            if (out.distance <= 0.0f) {
                hit.point = origin;
                hit.normal = -dir;
            } else {
                hit.point = FromB2(out.pointB);
                hit.normal = Normalized(origin - hit.point);
            }
            found.push_back({hit, out.distance, c->GetInstanceID()});
            return;
        }
        if (!sweep) return;
        b2ShapeCastInput cast;
        cast.proxyA.Set(f->GetShape(), 0);
        cast.proxyB.Set(&circle, 0);
        cast.transformA = xf;
        cast.transformB = start;
        cast.translationB = ToB2(dir * travel);
        b2ShapeCastOutput result;
        if (!b2ShapeCast(&result, &cast) || result.lambda > 1.0f) return;
        Collider2D* c = ColliderOf(f);
        RaycastHit2D hit;
        hit.collider = c;
        hit.point = FromB2(result.point);
        hit.normal = FromB2(result.normal);
        hit.fraction = result.lambda;
        hit.distance = result.lambda * travel;
        hit.centroid = origin + dir * hit.distance;
        found.push_back({hit, 0.0f, c->GetInstanceID()});
    };
    if (sweep || !_useOverlapGrid) {
        QueryBox(*_world, box, [&](b2Fixture* f) {
            const Collider2D* c = ColliderOf(f);
            if (!c || (f->IsSensor() && !hitTriggers) || !InMask(layerMask, c->_layer)) return;
            // Most candidates of an overlap only come near the circle's box:
            // the fixture's own box (which holds the whole shape, skin
            // included) lies farther from the centre than the radius with
            // room to spare, so the exact distance would say "no" too.
            if (!sweep && OutOfReach(f->GetAABB(0), origin, radius)) return;
            if (!keep(*c)) return;
            test(f);
        });
    } else {
        // An overlap reads the grid: it holds every fixture whose box comes
        // within the radius (and the reach test's margin) of the centre,
        // which is every fixture the exact test can accept. The grid has
        // already kept to the mask and the trigger setting, and it keeps
        // each fixture's own box, so the reach test reads no fixture.
        RefreshMovingOverlaps();
        constexpr float kGridReach = 0.02f;
        b2AABB near = box;
        near.lowerBound -= b2Vec2(kGridReach, kGridReach);
        near.upperBound += b2Vec2(kGridReach, kGridReach);
        _overlaps.Query(near, layerMask, hitTriggers, [&](b2Fixture* f, const b2AABB& own) {
            if (OutOfReach(own, origin, radius)) return;
            if (keep.keep && !keep(*ColliderOf(f))) return;
            test(f);
        });
    }
    std::sort(found.begin(), found.end(), [](const CastCandidate& x, const CastCandidate& y) {
        if (x.hit.distance != y.hit.distance) return x.hit.distance < y.hit.distance;
        if (x.gap != y.gap) return x.gap < y.gap;
        return x.id < y.id;
    });
    hits.reserve(found.size());
    for (const auto& f : found) hits.push_back(f.hit);
}

std::vector<Collider2D*> PhysicsWorld::OverlapPointAll(Vector2 point, int layerMask) {
    std::vector<Collider2D*> out;
    if (!Finite(point)) return out;
    AttachPending();
    const bool hitTriggers = Physics2DSettings::Current().queriesHitTriggers();
    b2AABB box;
    box.lowerBound = ToB2(point);
    box.upperBound = ToB2(point);
    QueryBox(*_world, box, [&](b2Fixture* f) {
        Collider2D* c = ColliderOf(f);
        if (!c || (f->IsSensor() && !hitTriggers) || !InMask(layerMask, c->_layer)) return;
        if (f->TestPoint(ToB2(point))) out.push_back(c);
    });
    std::sort(out.begin(), out.end(),
              [](const Collider2D* x, const Collider2D* y) { return x->GetInstanceID() < y->GetInstanceID(); });
    return out;
}

} // namespace Engine
