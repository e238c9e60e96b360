#pragma once
// A lane: the route cars drive from the map's edge to their exit, either a
// spline curve or the straight line from the lane's object through its first
// child. A lane makes cars on its own at random intervals unless a lane group
// drives it. Before a counting lane makes a car it checks the small circles
// at its entrance, so a new car never appears on top of a queued one.
//
// The spawning loop runs on the helper host, so switching the lane object off
// does not stop it; the first attempt after the level has ended (or after a
// group took the lane over) ends it for good.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/serialize/Reflector.h"
#include "helper/Helper.h"

namespace Engine {
class CircleCollider2D;
class Spline;
} // namespace Engine

namespace Korvane {

class Cars;

class Path : public Engine::Behaviour {
public:
    enum class FollowMode { Spline = 0, Child = 1 };

    // Resolution of the nearest-point search when looking back along a spline.
    static constexpr int NearestPointDivisions = 200;

    FollowMode Mode = FollowMode::Spline;
    // Seconds between two spawn attempts of a lone lane.
    GameHelper::Helper::Range SpawnDelay;
    // Cars of this lane count toward the goal and are white; cars of a
    // non-counting lane are tinted background traffic.
    bool CountPoint = true;
    // The route in Spline mode, taken from the lane's own object.
    Engine::Ref<Engine::Spline> spline;

    // A lane group drives this lane's spawning. Writing false starts the
    // lane's own loop (a second one if the first is still scheduled).
    bool IsControlled() const { return _isControlled; }
    void SetIsControlled(bool value);
    // The group's hand-over: marks the lane without starting or stopping anything.
    void MarkControlled(bool value) { _isControlled = value; }
    // Starts the lane's own spawning now.
    void InitSelfSpawn();
    // Runs the entrance check, then answers its result.
    bool IsFull();
    // Asks the level manager for a car at the entrance; null when none was made.
    Cars* CreateCar();
    // The lane's unit starting direction (x and y written).
    void CorrectDirection(Engine::Vector2& direction) const;
    // The point `distance` world units before `position` along the route;
    // `percentage` (a car's progress, 0..100) narrows the search on a spline.
    Engine::Vector2 GetPointDistanceAway(Engine::Vector3 position, float distance, float percentage = 0.0f) const;

    // The route's entrance: the lane object in Child mode, the spline's start otherwise.
    Engine::Vector3 EntrancePosition() const;
    // World length of one hundredth of the spline (0 before the first frame).
    float DistancePerUnit() const { return _distancePerUnit; }
    // The entrance circles gathered at the first frame of a counting lane.
    const std::vector<Engine::Ref<Engine::CircleCollider2D>>& LaneCheck() const { return _laneCheck; }

    void Awake() override;
    void Start() override;
    void Reflect(Engine::Reflector& r) override;

private:
    void CreateAfter(float time);
    static void SpawnAttempt(Engine::Ref<Path> lane);
    void CheckFull();

    bool _isControlled = false;
    bool _isFull = false;
    std::vector<Engine::Ref<Engine::CircleCollider2D>> _laneCheck;
    float _distancePerUnit = 0.0f;
};

} // namespace Korvane

ENGINE_ENUM_NAMES(Korvane::Path::FollowMode, {"Spline", Korvane::Path::FollowMode::Spline},
                  {"Child", Korvane::Path::FollowMode::Child})
