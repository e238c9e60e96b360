/*
 * Feeds a lane with cars and answers geometric questions about it. A spawn chain keeps itself
 * going: CreateAfter waits, SpawnAttempt asks IsFull, has the game manager make a car if there is
 * room, then calls CreateAfter again. The geometry comes either from a spline or from the straight
 * line between the lane and its first child, as Mode selects. Awake must find the spline before
 * Start measures it, since stop points are worked out from that length.
 */
#include "game/traffic/Path.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/motion/Spline.h"
#include "game/traffic/Cars.h"
#include "game/level/Constant.h"
#include "game/level/GameManager.h"

ENGINE_REGISTER_TYPE(Korvane::Path, "Korvane::Path")

namespace Korvane {
namespace {

// A zero vector comes back as zero, which avoids a division by zero when both ends of a direction
// coincide.
Engine::Vector2 Normalized(Engine::Vector2 v) {
    const float length = glm::length(v);
    return length > 0.0f ? v / length : Engine::Vector2{0.0f, 0.0f};
}

} // namespace

void Path::Reflect(Engine::Reflector& r) {
    r.Field("Mode", Mode);
    r.Field("SpawnDelay", SpawnDelay);
    r.Field("CountPoint", CountPoint);
}

void Path::Awake() {
    if (Mode == FollowMode::Spline) spline = GetComponent<Engine::Spline>();
}

void Path::Start() {
    if (!_isControlled) CreateAfter(0.0f);

    if (CountPoint) {
        _laneCheck.clear();
        for (Engine::CircleCollider2D* circle : GetComponentsInChildren<Engine::CircleCollider2D>(true)) {
            _laneCheck.emplace_back(circle);
            // A circle at the lane's origin sits where the car appears and
            // would report every new car as a queued one.
            if (circle->transform().localPosition() == Engine::Vector3{0.0f, 0.0f, 0.0f})
                Engine::Log::Error("Lane Check : " + circle->gameObject().name() +
                                   " May pose a Spawn Error. Please Check it.");
        }
    }

    // World length of one percent of the route: a spline 50 units long gives 0.5.
    if (Mode == FollowMode::Spline)
        if (const Engine::Spline* s = spline.Get()) _distancePerUnit = s->GetLength() * 0.01f;
}

void Path::SetIsControlled(bool value) {
    _isControlled = value;
    if (!value) CreateAfter(0.0f);
}

void Path::InitSelfSpawn() { CreateAfter(0.0f); }

void Path::CreateAfter(float time) {
    // The callback holds a Ref instead of a bare pointer because the lane may be gone when the
    // wait ends; SpawnAttempt checks for that.
    const Engine::Ref<Path> self(this);
    GameHelper::Helper::Instance()->WaitAndDo(time, [self] { SpawnAttempt(self); });
}

void Path::SpawnAttempt(Engine::Ref<Path> lane) {
    Path* self = lane.Get();
    if (!self) return;
    const GameManager* manager = GameManager::Instance.Get();
    // Returning here schedules nothing, so the chain ends; SetIsControlled(false) or InitSelfSpawn
    // starts a new one.
    if (!manager || !manager->LevelActive() || self->_isControlled) return;
    if (!self->IsFull()) self->CreateCar();
    // A full lane only skips its car; the next attempt is still scheduled after a random delay.
    self->CreateAfter(Engine::Random::Range(self->SpawnDelay.Minimum, self->SpawnDelay.Maximum));
}

bool Path::IsFull() {
    CheckFull();
    return _isFull;
}

// One vehicle in one check circle is enough to make the lane full. Lanes that don't count points
// are never full.
void Path::CheckFull() {
    _isFull = false;
    if (!CountPoint) return;
    const GameManager* manager = GameManager::Instance.Get();
    const Engine::LayerMask mask = manager ? manager->VehicleMask : Engine::LayerMask(0);
    for (const auto& entry : _laneCheck) {
        const Engine::CircleCollider2D* circle = entry.Get();
        if (!circle) continue;
        const Engine::Vector3 p = circle->transform().position();
        // The zero direction gives the cast no path to sweep, so it tests the circle where it
        // stands.
        for (const auto& hit : Engine::Physics2D::CircleCastAll({p.x, p.y}, circle->radius(), {0.0f, 0.0f}, 1.0f, mask))
            if (hit.collider && hit.collider->gameObject().CompareTag(Constant::Tags::Vehicle)) {
                _isFull = true;
                return;
            }
    }
}

Engine::Vector3 Path::EntrancePosition() const {
    if (Mode == FollowMode::Spline)
        if (const Engine::Spline* s = spline.Get()) return s->GetPosition(0.0f);
    // Also the fallback for a Spline lane whose spline is missing.
    return transform().position();
}

Cars* Path::CreateCar() {
    GameManager* manager = GameManager::Instance.Get();
    if (!manager) return nullptr;
    return manager->CreateCar(this, EntrancePosition());
}

void Path::CorrectDirection(Engine::Vector2& direction) const {
    Engine::Vector3 from{0.0f, 0.0f, 0.0f};
    Engine::Vector3 to{0.0f, 0.0f, 0.0f};
    if (Mode == FollowMode::Child) {
        from = transform().position();
        // A Child lane without a child has no direction: a design error.
        if (transform().childCount() > 0) to = transform().GetChild(0)->position();
        else to = from;
    } else if (const Engine::Spline* s = spline.Get()) {
        from = s->GetPosition(0.0f);
        // Two percent along the route is close enough to the start to give the entry heading. With
        // no spline both points stay zero, and so does the direction.
        to = s->GetPosition(0.02f);
    }
    const Engine::Vector2 d = Normalized({to.x - from.x, to.y - from.y});
    direction.x = d.x;
    direction.y = d.y;
}

Engine::Vector2 Path::GetPointDistanceAway(Engine::Vector3 position, float distance, float percentage) const {
    if (Mode == FollowMode::Child) {
        Engine::Vector2 d{0.0f, 0.0f};
        CorrectDirection(d);
        // Steps straight back against the lane's direction: from (5, 0) heading (1, 0), a distance
        // of 2 gives (3, 0).
        return Engine::Vector2{position.x, position.y} - d * distance;
    }
    const Engine::Spline* s = spline.Get();
    if (!s) return {position.x, position.y};
    // A percentage of 0 means no known progress, so the whole spline is searched; otherwise the
    // search is centred on that progress, converted to 0..1.
    const float t = percentage != 0.0f
                        ? s->GetNearestPointTWindowed(position, NearestPointDivisions, percentage * 0.01f)
                        : s->GetNearestPointT(position, NearestPointDivisions);
    // A spline of no length has no distance to walk back along.
    const float back = _distancePerUnit > 0.0f ? distance / _distancePerUnit : 0.0f;
    // Works in percent, then returns to 0..1: with 0.5 units per percent, a distance of 2 is 4
    // percent, so t = 0.30 becomes 0.26.
    const Engine::Vector3 p = s->GetPosition((t * 100.0f - back) * 0.01f);
    return {p.x, p.y};
}

} // namespace Korvane
