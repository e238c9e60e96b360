#pragma once
// Queries and settings of the 2D physics, for the world of the current Runtime.
//
// Casts and overlaps see the physics as of the last step (plus colliders that
// came into the world or changed shape since): a Transform moved by game code
// counts from the next step, or at once after SyncTransforms(). They report
// triggers unless queriesHitTriggers is off, and only colliders whose
// object's layer is in the mask.
//
// Order of the hits, the same for the same world every time:
//   1. nearest first along the cast: by the distance the circle travelled
//      before touching, so every collider that already overlaps the starting
//      circle comes first (distance 0);
//   2. among those at the same distance, the collider whose nearest point
//      lies closest to the circle's centre (0 when the centre is inside it);
//   3. remaining ties: the collider created first (lower instance id).
// So "the first hit" of an overlap is the collider nearest to its centre.
//
// Collision matrix: which layers touch is in Physics2DSettings (the file
// "ProjectSettings/Physics2DSettings.json"); this project keeps
// "CarCollisionLayer1" (cars on the road) and "CarCollisionLayer2" (cars on a
// bridge) apart while each touches itself and every other layer. Changes made
// here (IgnoreLayerCollision, ReloadSettings) reach every world at its next
// step or query.

#include <limits>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/physics/ColliderFilter.h"
#include "engine/physics/RaycastHit2D.h"

namespace Engine {

class Collider2D;

class Physics2D {
public:
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int AllLayers = ~0;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // Every collider a circle of `radius` touches while moving from `origin`
    // along `direction` for `distance`. With direction zero (or distance 0)
    // this is the overlap of the circle at `origin`. Distances beyond 100000
    // units are cut to that.
    static std::vector<RaycastHit2D> CircleCastAll(Vector2 origin, float radius, Vector2 direction,
                                                   float distance = Infinity,
                                                   LayerMask mask = LayerMask(DefaultRaycastLayers));
    static std::vector<RaycastHit2D> CircleCastAll(Vector2 origin, float radius, Vector2 direction, float distance,
                                                   int layerMask);
    // CircleCastAll's hits written over `results`, which keeps its room from
    // call to call (no allocation once it has grown); returns their number.
    static int CircleCastNonAlloc(Vector2 origin, float radius, Vector2 direction, std::vector<RaycastHit2D>& results,
                                  float distance, int layerMask);
    // The hits of the overlap of the circle at `point` (CircleCastNonAlloc
    // with no travel) whose colliders `keep` accepts, in the same order,
    // written over `results`; returns their number. The others are never
    // measured, so a caller that would skip most hits asks for less work.
    static int OverlapCircleNonAlloc(Vector2 point, float radius, std::vector<RaycastHit2D>& results, int layerMask,
                                     ColliderFilter keep);
    // The first of CircleCastAll's hits, or a hit that tests false.
    static RaycastHit2D CircleCast(Vector2 origin, float radius, Vector2 direction, float distance = Infinity,
                                   LayerMask mask = LayerMask(DefaultRaycastLayers));
    // Colliders touching the circle, in the order above.
    static std::vector<Collider2D*> OverlapCircleAll(Vector2 point, float radius,
                                                     LayerMask mask = LayerMask(DefaultRaycastLayers));
    static Collider2D* OverlapCircle(Vector2 point, float radius, LayerMask mask = LayerMask(DefaultRaycastLayers));
    // Colliders containing the point, the one created first first.
    static std::vector<Collider2D*> OverlapPointAll(Vector2 point, LayerMask mask = LayerMask(DefaultRaycastLayers));
    static Collider2D* OverlapPoint(Vector2 point, LayerMask mask = LayerMask(DefaultRaycastLayers));

    // Moves bodies and colliders to Transforms changed since the last step.
    static void SyncTransforms();

    static Vector2 gravity();
    static void SetGravity(Vector2 g);
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    // In memory until the next ReloadSettings.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    // The layers that layer `layer` touches.
    static LayerMask GetLayerCollisionMask(int layer);
    // Reads Physics2DSettings.json again (tests, asset reloads).
    static void ReloadSettings();
};

} // namespace Engine
