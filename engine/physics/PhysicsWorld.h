#pragma once
// The physics of one Runtime: a Box2D world with the bodies and colliders of
// its scenes. Every Runtime gets one (ENGINE_DEFAULT_SUBSYSTEM); game code
// reaches it through Physics2D and the components.
//
// One fixed step (after every behaviour's FixedUpdate):
//   1. colliders that came into the world since the last step are attached to
//      their bodies, and bodies and static colliders whose Transforms were
//      moved by game code are teleported to them;
//   2. the Box2D world steps by Time::fixedDeltaTime();
//   3. moving bodies write their pose back to their Transforms;
//   4. the trigger and collision messages the step produced are delivered, in
//      the order Box2D reported them. Nothing of the game runs inside Box2D,
//      so receivers may create, destroy, switch and move objects freely.
//
// A message reaches every behaviour (enabled or not) on the collider's object
// and, when the body sits on another object, on the body's object, while
// that collider is still in the world, not marked for destruction and its
// scene is not being unloaded. A receiver destroyed by an earlier one in the
// same batch is skipped.
//
// Box2D rules that stay visible: two colliders only touch (triggers
// included) when at least one of them belongs to a dynamic body; colliders
// of one body never touch each other; and a step finds touches at its start,
// from the poses the previous step left, so a body that comes to overlap a
// zone in one step is reported after the next one.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <box2d/box2d.h>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/physics/ColliderFilter.h"
#include "engine/physics/OverlapGrid.h"
#include "engine/physics/RaycastHit2D.h"

namespace Engine {

class Collider2D;
class Rigidbody2D;
class Scene;
class Transform;

class PhysicsWorld final : public Subsystem, private b2ContactListener, private b2ContactFilter {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The current Runtime's world, or null when there is none.
    static PhysicsWorld* Current();

    void BeginFrame() override;
    void FixedStep() override;
    void SceneUnloading(Scene& scene) override;

    // One step of `seconds` as the frame loop makes it (tools, benchmarks).
    void Step(float seconds);
    // Box2D's own step of the bodies as they stand, without our layer's
    // work around it (no transform sync, no write-back, no messages: the
    // touches it finds wait for the next whole step to deliver them, so a
    // car still hears the zone that sends it off the map). Benchmarks weigh
    // a whole step against it.
    void StepBox2DOnly(float seconds);
    // Brings colliders that came into the world in, and moves bodies and
    // colliders to Transforms changed by game code, without stepping.
    void SyncTransforms();

    // Queries (see Physics2D for the order of the results).
    std::vector<RaycastHit2D> CircleCastAll(Vector2 origin, float radius, Vector2 direction, float distance,
                                            int layerMask);
    // The same hits written over `hits` (its room is kept from call to call).
    void CircleCastAll(Vector2 origin, float radius, Vector2 direction, float distance, int layerMask,
                       std::vector<RaycastHit2D>& hits);
    // The overlap of the circle at `origin` (a cast with no travel) of only
    // the colliders `keep` accepts, written over `hits`.
    void OverlapCircleWhere(Vector2 origin, float radius, int layerMask, ColliderFilter keep,
                            std::vector<RaycastHit2D>& hits);
    std::vector<Collider2D*> OverlapPointAll(Vector2 point, int layerMask);
    // Overlaps (casts with no travel) read the overlap grid; switched off,
    // they walk Box2D's tree of the whole world instead, with the same
    // answers (tests and benchmarks weigh one against the other).
    void SetUseOverlapGrid(bool on) { _useOverlapGrid = on; }
    bool useOverlapGrid() const { return _useOverlapGrid; }

    int bodyCount() const { return static_cast<int>(_bodies.size()); }
    int colliderCount() const { return static_cast<int>(_colliders.size()); }
    // Touches carried over a rebuild of a collider that the next step has not
    // confirmed yet (tests).
    int carriedTouchCount() const { return static_cast<int>(_carried.size()); }

    // ----- used by the components -----
    void AddCollider(Collider2D& c);
    // `silent`: no messages (the collider is being torn down).
    void RemoveCollider(Collider2D& c, bool silent);
    void ColliderShapeChanged(Collider2D& c);
    void ColliderTriggerChanged(Collider2D& c);
    void ColliderLayerChanged(Collider2D& c);
    void AddBody(Rigidbody2D& rb);
    void RemoveBody(Rigidbody2D& rb, bool silent);
    void BodyTypeChanged(Rigidbody2D& rb);
    void BodyMassChanged(Rigidbody2D& rb);
    // A body was moved directly (SetTransform): its fixtures' entries in the
    // overlap grid follow.
    void BodyMoved(b2Body& body);
    // Refilters after settings changes, attaches waiting colliders and
    // settles masses; steps call it first.
    void Flush();
    // Attaches waiting colliders and settles masses; queries call it first
    // (almost always with nothing waiting, which is answered here).
    void AttachPending() {
        if (!_pending.empty() || !_massDirty.empty()) AttachWaiting();
    }
    static Rigidbody2D* NearestBody(const Collider2D& c);

private:
    struct PendingEvent {
        enum class Kind { TriggerEnter, TriggerExit, CollisionEnter };
        Kind kind = Kind::TriggerEnter;
        Ref<Collider2D> a, b;
        int pointCount = 0;
        std::array<Vector2, 2> points{};
        std::array<float, 2> separations{};
        Vector2 normal{0, 0}; // from a towards b
        Vector2 velocityA{0, 0}, velocityB{0, 0};
    };
    struct CarriedTouch {
        Ref<Collider2D> a, b;
        bool trigger = false;
    };
    struct CastCandidate {
        RaycastHit2D hit;
        float gap; // distance from the circle's centre to the collider, for overlaps
        int64_t id;
    };
    using PairKey = std::pair<int64_t, int64_t>;
    static PairKey KeyOf(const Collider2D& a, const Collider2D& b);

    // b2ContactListener / b2ContactFilter
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

    void AttachWaiting();
    void Attach(Collider2D& c);
    // Takes the collider off its body (or its own static body). Touches that
    // end go to `removalExits` when given (the collider is leaving the
    // world), else they are carried over to the next step.
    void Detach(Collider2D& c, std::vector<PendingEvent>* removalExits);
    void DestroyFixture(Collider2D& c, std::vector<PendingEvent>* removalExits);
    void CreateFixture(Collider2D& c);
    void ApplyShape(Collider2D& c);
    void Reattach(Collider2D& c);
    void RecomputeMass(Rigidbody2D& rb);
    void RefilterAll();
    void PrepareStep(float seconds);
    void WriteBack();
    void ResolveCarried();
    bool StillTouching(const Collider2D& a, const Collider2D& b) const;
    bool LayersTouch(const Collider2D& a, const Collider2D& b) const;
    void Dispatch(std::vector<PendingEvent>&& events);
    void DispatchRemoval(std::vector<PendingEvent>&& exits);
    void Deliver(const PendingEvent& e, bool toA);
    bool CanHear(const Collider2D& c) const;
    void ResyncProxies(b2Body& body);
    void Cast(Vector2 origin, float radius, Vector2 direction, float distance, int layerMask, ColliderFilter keep,
              std::vector<RaycastHit2D>& hits);
    // Brings the overlap grid's entries of moving bodies up to date after a
    // step (queries call it first).
    void RefreshMovingOverlaps();
    static Collider2D* ColliderOf(b2Fixture* f);

    std::unique_ptr<b2World> _world;
    Runtime* _runtime; // the world this one belongs to
    std::vector<Rigidbody2D*> _bodies;
    std::vector<Transform*> _bodyTransforms; // beside _bodies
    std::vector<Collider2D*> _colliders;
    std::vector<Transform*> _colliderTransforms; // beside _colliders: the passes read only these
    std::vector<Collider2D*> _pending;
    std::vector<Rigidbody2D*> _massDirty;
    std::vector<PendingEvent> _events;
    std::deque<PendingEvent> _batch;
    std::map<PairKey, CarriedTouch> _carried;
    std::vector<PendingEvent>* _removalSink = nullptr;
    std::vector<Transform*> _changed;
    std::vector<CastCandidate> _castScratch; // no game code runs during a query
    // Every fixture's box for overlap queries (a step leaves the moving ones
    // to be refreshed at the next query).
    OverlapGrid _overlaps;
    bool _overlapsStale = false;
    bool _useOverlapGrid = true;
    std::set<int> _unloadingScenes;
    std::array<uint32_t, 32> _matrix{};
    int _matrixGeneration = -1;
    bool _stepping = false;
    bool _delivering = false;
};

} // namespace Engine
