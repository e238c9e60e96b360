/*
 * Gives game code a front for physics queries and settings. Each query looks up the current
 * PhysicsWorld when called and answers with nothing found if there is none; the settings calls go
 * to Physics2DSettings::Current() and need no world. CircleCast, OverlapCircleAll and
 * OverlapCircle are built on CircleCastAll, so they share its hits and their order.
 */
#include "engine/physics/Physics2D.h"

#include "engine/core/Log.h"
#include "engine/physics/Physics2DSettings.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

std::vector<RaycastHit2D> Physics2D::CircleCastAll(Vector2 origin, float radius, Vector2 direction, float distance,
                                                   LayerMask mask) {
    return CircleCastAll(origin, radius, direction, distance, mask.value);
}

std::vector<RaycastHit2D> Physics2D::CircleCastAll(Vector2 origin, float radius, Vector2 direction, float distance,
                                                   int layerMask) {
    PhysicsWorld* world = PhysicsWorld::Current();
    if (!world) return {};
    return world->CircleCastAll(origin, radius, direction, distance, layerMask);
}

int Physics2D::CircleCastNonAlloc(Vector2 origin, float radius, Vector2 direction, std::vector<RaycastHit2D>& results,
                                  float distance, int layerMask) {
    PhysicsWorld* world = PhysicsWorld::Current();
    if (!world) {
        // Without this the caller would read the hits of an earlier call as new ones; clearing
        // keeps the vector's storage for the next query.
        results.clear();
        return 0;
    }
    world->CircleCastAll(origin, radius, direction, distance, layerMask, results);
    return static_cast<int>(results.size());
}

// The filter goes into the world's search, so colliders it turns down reach neither the results
// nor the count.
int Physics2D::OverlapCircleNonAlloc(Vector2 point, float radius, std::vector<RaycastHit2D>& results, int layerMask,
                                     ColliderFilter keep) {
    PhysicsWorld* world = PhysicsWorld::Current();
    if (!world) {
        results.clear();
        return 0;
    }
    world->OverlapCircleWhere(point, radius, layerMask, keep, results);
    return static_cast<int>(results.size());
}

// Collects the full list and takes its first hit, so it costs as much as CircleCastAll; with no
// hit a default RaycastHit2D comes back.
RaycastHit2D Physics2D::CircleCast(Vector2 origin, float radius, Vector2 direction, float distance, LayerMask mask) {
    auto hits = CircleCastAll(origin, radius, direction, distance, mask);
    return hits.empty() ? RaycastHit2D{} : hits.front();
}

// An overlap is asked for as a cast with zero direction and zero distance, so it follows the
// cast's rules for masks and order.
std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vector2 point, float radius, LayerMask mask) {
    std::vector<Collider2D*> out;
    for (const auto& hit : CircleCastAll(point, radius, {0, 0}, 0.0f, mask)) out.push_back(hit.collider);
    return out;
}

Collider2D* Physics2D::OverlapCircle(Vector2 point, float radius, LayerMask mask) {
    return CircleCast(point, radius, {0, 0}, 0.0f, mask).collider;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point, LayerMask mask) {
    PhysicsWorld* world = PhysicsWorld::Current();
    if (!world) return {};
    return world->OverlapPointAll(point, mask.value);
}

// Takes the first of the full list, in the order the world returns it, and null when the list is
// empty.
Collider2D* Physics2D::OverlapPoint(Vector2 point, LayerMask mask) {
    const auto all = OverlapPointAll(point, mask);
    return all.empty() ? nullptr : all.front();
}

void Physics2D::SyncTransforms() {
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->SyncTransforms();
}

Vector2 Physics2D::gravity() { return Physics2DSettings::Current().gravity(); }
void Physics2D::SetGravity(Vector2 g) { Physics2DSettings::Current().SetGravity(g); }
bool Physics2D::queriesHitTriggers() { return Physics2DSettings::Current().queriesHitTriggers(); }
void Physics2D::SetQueriesHitTriggers(bool value) { Physics2DSettings::Current().SetQueriesHitTriggers(value); }

bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) {
    return Physics2DSettings::Current().GetIgnoreLayerCollision(layerA, layerB);
}

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    Physics2DSettings::Current().IgnoreLayerCollision(layerA, layerB, ignore);
}

// The cast carries the mask's bits into an int; layer 31 lands in the sign bit, so a mask holding
// it is negative.
LayerMask Physics2D::GetLayerCollisionMask(int layer) {
    return LayerMask(static_cast<int>(Physics2DSettings::Current().CollisionMask(layer)));
}

void Physics2D::ReloadSettings() { Physics2DSettings::Current().Reload(); }

} // namespace Engine
