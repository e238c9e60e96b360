/*
 * Drives one pooled car from spawn to its return to the pool. Each physics step looks ahead for
 * something to stop for, aims at the route, works out a speed factor and hands the velocity to the
 * body; the look passes its result on through Moving, StopPosition and _obstacle. Waiting, set by
 * the look, lets the frame update run two patience timers that end in anger. Trigger zones score
 * the car, change its layers and send it back, while a collision makes it a wreck that a tap fades
 * out. _carStatus decides which of these still apply.
 */
#include "game/traffic/Cars.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/motion/Spline.h"
#include "engine/motion/Tween.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/serialize/Reflector.h"
#include "game/level/Constant.h"
#include "game/road/EffectsManager.h"
#include "game/hazards/ExtraVehicle.h"
#include "game/level/GameManager.h"
#include "game/road/LayerChanger.h"
#include "game/traffic/Path.h"
#include "game/road/Shadow.h"
#include "game/sound/SoundManager.h"
#include "game/traffic/TrafficLight.h"
#include "helper/Helper.h"
#include "helper/QuickReference2D.h"

ENGINE_REGISTER_TYPE(Korvane::Cars, "Korvane::Cars")

namespace Korvane {
namespace {

constexpr float RadToDeg = 57.29578f;
// The status icon's own scale, restored after it shrank away.
constexpr float StatusIconScale = 3.0f;
constexpr float StatusShrinkTime = 0.25f;
constexpr float ShadowFadeTime = 0.25f;
// Easing towards full speed only creeps closer to 1, so from here on it jumps to exactly 1.
constexpr float SpeedSnapUp = 0.98f;
// A factor this small counts as standing still and becomes exactly 0.
constexpr float SpeedSnapDown = 0.02f;
const Engine::Color ClearWhite{1.0f, 1.0f, 1.0f, 0.0f};

SoundManager* Sound() { return SoundManager::Instance.Get(); }
GameManager* Manager() { return GameManager::Instance.Get(); }

// Unsigned angle in degrees between two vectors; 0 when either has no length.
float UnsignedAngle(Engine::Vector2 a, Engine::Vector2 b) {
    const float la = glm::length(a);
    const float lb = glm::length(b);
    if (la <= 0.0f || lb <= 0.0f) return 0.0f;
    // Rounding can push the quotient just past 1 for parallel vectors, and acos would then give
    // NaN.
    const float c = Engine::Mathf::Clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
    return std::acos(c) * RadToDeg;
}

// The light component may sit on the zone's own object or on one above it; null when neither has
// one.
TrafficLight* LightOf(const Engine::GameObject& object) {
    if (TrafficLight* light = object.GetComponent<TrafficLight>()) return light;
    return object.GetComponentInParent<TrafficLight>(true);
}

} // namespace

void Cars::Reflect(Engine::Reflector& r) {
    // A template that may be promoted to the VIP says so here; the per-run
    // flag itself starts clear on every spawn.
    r.Field("CanBeVIP", _templateCanBeVIP);
}

// ---- Creation and reset ------------------------------------------------------

void Cars::Awake() {
    // The status icon must be the first child. Its scale is kept so that the spawn reset can undo
    // a shrink.
    if (transform().childCount() > 0) {
        const Engine::GameObject& icon = transform().GetChild(0)->gameObject();
        Status = icon.GetComponent<Engine::Animator>();
        _statusSprite = icon.GetComponent<Engine::SpriteRenderer>();
        _iconScale = icon.transform().localScale();
    }
    const GameHelper::QuickReference2D qr(gameObject());
    _body = qr.rigidBody;
    _sprite = qr.spriteRenderer;
    _box = qr.boxCollider;
    shadow = GetComponentInChildren<Shadow>(true);

    // The timers run one after the other: the end of the first shows the warning, the end of the
    // second makes the car angry.
    _timer1 = UtilityMethods::WaitingClass(Wait1Time, [this] { OnFirstWaitDone(); });
    _timer2 = UtilityMethods::WaitingClass(Wait2Time, [this] { GetAngry(); });

    // Remembered because layer changer zones can move the car to another layer; the spawn reset
    // compares against it.
    _spawnLayer = gameObject().layer();
    SetSortingOrder(Constant::LayerOrder::Car_Road);
    // Half the box length plus a margin of 0.1, in local units: a box 2 long gives 1.1, so the
    // front point lies just outside the car's own box.
    mySize = (_box ? _box->size().x * 0.5f : 0.0f) + 0.1f;
    // The search circle's centre lies one radius ahead of the front point, so the circle begins at
    // the front and reaches two radii ahead.
    raycastOffset = ObstacleSearchCircleRadius;
}

void Cars::OnEnable() { ResetForSpawn(); }

// Runs each time the component is enabled and needs what Awake collected. Whatever the level
// chooses for a single car, such as SetVIP or SetCountPoint, has to come after it, because the
// status, CountPoint and the sprite's colour all go back to their defaults here.
void Cars::ResetForSpawn() {
    _carStatus = CarStatus::Normal;
    // In percent of the route, so the first target lies 1 percent along it rather than at its
    // start.
    splinePercent = 1.0f;
    SpeedMul = 1.0f;
    Moving = true;
    StopForOtherCars = true;
    Waiting = false;
    CrossedRoadEnd = false;
    CountPoint = true;
    QuickAngry = false;
    NoAngry = false;
    CanBeVIP = false;
    _obstacle.Reset();
    if (const Path* lane = CurrentPath.Get()) lane->CorrectDirection(direction);

    // A copy that last drove over a bridge would otherwise come back drawn
    // and colliding on the bridge level.
    if (gameObject().layer() != _spawnLayer) {
        gameObject().SetLayer(_spawnLayer);
        SetSortingOrder(Constant::LayerOrder::Car_Road);
        if (const Shadow* s = shadow.Get())
            if (Engine::MeshRenderer* shadowRenderer = s->meshRenderer())
                shadowRenderer->sortingOrder = Constant::LayerOrder::Shadow_Road;
    }

    if (Engine::Animator* icon = Status.Get()) icon->ResetTrigger(Constant::Animations::CarStatus::Waiting);
    if (Engine::SpriteRenderer* iconSprite = _statusSprite.Get()) iconSprite->color = Engine::Colors::White;
    if (Engine::SpriteRenderer* sprite = _sprite.Get()) sprite->color = Engine::Colors::White;
    // The second timer needs no reset here, since StartWaiting resets both before either counts
    // again.
    _timer1.Reset();
    if (Engine::BoxCollider2D* box = _box.Get()) {
        box->SetIsTrigger(false);
        box->SetEnabled(true);
    }
    if (Engine::Rigidbody2D* body = _body.Get()) body->Sleep();
    if (Shadow* s = shadow.Get()) s->FixAplha();
    if (Engine::Animator* icon = Status.Get()) {
        icon->Play(Constant::Animations::CarStatus::Null, 0, 0.0f);
        // A shrink still running from the copy's last life must not finish
        // on the new car.
        Engine::Tween::KillTweensOf(&icon->transform());
        icon->transform().SetLocalScale(_iconScale);
    }
}

// ---- Reading ------------------------------------------------------------------

Engine::Vector2 Cars::CarFront() const {
    // The car's local x axis points forward. TransformPoint also applies the object's scale, so
    // mySize stays in local units.
    const Engine::Vector3 p = transform().TransformPoint({mySize, 0.0f, 0.0f});
    return {p.x, p.y};
}

Engine::Vector2 Cars::CarBack() const {
    const Engine::Vector3 p = transform().TransformPoint({-mySize, 0.0f, 0.0f});
    return {p.x, p.y};
}

void Cars::SetSortingOrder(int order) {
    if (Engine::SpriteRenderer* sprite = _sprite.Get()) sprite->sortingOrder = order;
    // One above the car's sprite, so the icon is drawn over it.
    if (Engine::SpriteRenderer* iconSprite = _statusSprite.Get()) iconSprite->sortingOrder = order + 1;
}

// ---- Frame and physics step -------------------------------------------------------

void Cars::Update() {
    UpdatePatience();
    // The icon stays upright; while the car keeps its heading the icon's
    // turn already undoes it and is left alone.
    if (Engine::Animator* icon = Status.Get()) {
        Engine::Transform& t = icon->transform();
        const Engine::Transform* parent = t.parent();
        // The local turn that cancels the parent's: under a car at 90 degrees the icon needs -90.
        const float upright = parent ? 0.0f - parent->rotationZ() : 0.0f;
        if (t.localRotationZ() != upright) t.SetRotationZ(0.0f);
    }
}

void Cars::FixedUpdate() {
    // The look comes first because the speed step uses the Moving and StopPosition it sets. A car
    // that does not count skips it, so lights and queues do not stop it here.
    if (CountPoint) LookAhead();
    UpdateDirection();
    // The route may have just ended: the car coasts on from here.
    if (!enabled()) return;
    UpdateSpeed();
    // A wreck's velocity and rotation are left to the physics, so the push from the crash is not
    // overwritten.
    if (_carStatus != CarStatus::Damaged && _carStatus != CarStatus::Dead) ApplyVelocity();
}

void Cars::UpdateDirection() {
    const Path* lane = CurrentPath.Get();
    if (!lane) return;
    if (lane->Mode == Path::FollowMode::Child) {
        lane->CorrectDirection(direction);
        return;
    }
    const Engine::Spline* route = lane->spline.Get();
    if (!route) return;
    // GetPosition takes a fraction of the route, while splinePercent runs up to 100: 25 percent
    // becomes 0.25.
    const Engine::Vector3 target = route->GetPosition(splinePercent * 0.01f);
    const Engine::Vector3 position = transform().position();
    direction = {target.x - position.x, target.y - position.y};
    // Once close enough, the target moves on by SplinePrecision, at most once per physics step.
    // The car still aims at the old target in this step and turns to the new one in the next.
    if (glm::length(direction) <= WaypointPrecision) {
        splinePercent += SplinePrecision;
        if (splinePercent >= RouteEndPercent) {
            // The body keeps its last velocity; the zones still see the car
            // and return it to the pool at the map's edge.
            SetEnabled(false);
            return;
        }
    }
    direction = Engine::Normalized(direction);
}

// Two modes: a free car eases up to full speed over time, a held one takes its factor straight
// from the distance to StopPosition.
void Cars::UpdateSpeed() {
    const float step = Engine::Time::fixedDeltaTime();
    if (Moving) {
        if (SpeedMul == 1.0f) return;
        // Closes a share of the gap to 1: from 0.5 with a share of 0.1 the factor becomes 0.55.
        // The cap of 1 keeps a long step from overshooting.
        SpeedMul += (1.0f - SpeedMul) * std::min(1.0f, AcceraltionDamp * step);
        if (SpeedMul >= SpeedSnapUp) SpeedMul = 1.0f;
        return;
    }
    // Once stopped, the car stays stopped until Moving is set again, even if it is pushed away
    // from its stop point.
    if (SpeedMul == 0.0f) return;
    const Engine::Vector2 front = CarFront();
    const Engine::Vector2 toStop = StopPosition - front;
    const Engine::Vector3 forward = transform().right();
    const float angle = UnsignedAngle(toStop, {forward.x, forward.y});
    // The distance in world units is itself the factor: 0.4 short of the stop gives 0.4 of Speed,
    // and 1 or more gives full speed. A stop point beside or behind the front, at 90 degrees or
    // more, means the car has gone past it and halts at once.
    float factor = angle < 90.0f ? glm::length(toStop) : 0.0f;
    factor = Engine::Mathf::Clamp01(factor);
    if (factor <= SpeedSnapDown) factor = 0.0f;
    SpeedMul = factor;
}

// A small ring of results, keyed by the exact bits of the angle; a miss overwrites the entry
// stored longest ago. It returns a copy because SteeredRotation holds two results at once, and the
// second call may overwrite the slot the first one came from.
Cars::HalfTurn Cars::HalfTurnOf(float degrees) {
    uint32_t bits = 0;
    std::memcpy(&bits, &degrees, sizeof bits);
    for (const HalfTurn& h : _halfTurns)
        if (h.known && h.bits == bits) return h;
    HalfTurn& h = _halfTurns[_nextHalfTurn];
    _nextHalfTurn = (_nextHalfTurn + 1) % _halfTurns.size();
    // A quaternion about one axis holds the cosine and sine of half the angle: 90 degrees gives
    // 0.707 for both.
    const float a = degrees * 0.5f / RadToDeg;
    h.bits = bits;
    h.known = true;
    h.w = std::cos(a);
    h.z = std::sin(a);
    return h;
}

// The rotation a normalised quaternion blend gives between two angles about
// the screen axis, taking the shorter way round (as a turn of a rigid body
// between two orientations does). The halves' cosines and sines are kept
// per angle: most steps steer from the same heading, often to the same.
float Cars::SteeredRotation(float fromDegrees, float toDegrees, float t) {
    // A car keeping its heading asks for the same blend step after step.
    const std::array<uint32_t, 3> key{std::bit_cast<uint32_t>(fromDegrees), std::bit_cast<uint32_t>(toDegrees),
                                      std::bit_cast<uint32_t>(t)};
    if (_lastSteerKnown && key == _lastSteerKey) return _lastSteer;
    const HalfTurn from = HalfTurnOf(fromDegrees);
    const HalfTurn to = HalfTurnOf(toDegrees);
    const float aw = from.w, az = from.z;
    float bw = to.w, bz = to.z;
    // A quaternion and its negative are the same rotation; a negative dot product means the blend
    // would go the long way round. From 170 to -170 degrees the product is about -0.98, so the
    // target is negated and the halfway blend gives 180 instead of 0.
    if (aw * bw + az * bz < 0.0f) {
        bw = -bw;
        bz = -bz;
    }
    const float w = aw + (bw - aw) * t;
    const float z = az + (bz - az) * t;
    _lastSteerKey = key;
    // atan2 needs only the ratio of z to w, so the blend is not normalised first. Doubling means
    // the result can lie outside -180 to 180.
    _lastSteer = 2.0f * std::atan2(z, w) * RadToDeg;
    _lastSteerKnown = true;
    return _lastSteer;
}

void Cars::ApplyVelocity() {
    const Engine::Vector2 velocity = direction * Speed * SpeedMul;
    // The heading of the direction, kept while the direction stays the same.
    if (!_headingKnown || std::memcmp(&direction, &_headingOf, sizeof direction) != 0) {
        _heading = std::atan2(direction.y, direction.x) * RadToDeg;
        _headingOf = direction;
        _headingKnown = true;
    }
    const float target = _heading;
    // The share of the turn made in this step, at most all of it. The velocity follows the
    // direction at once, while the car's rotation catches up over several steps.
    const float t = std::min(1.0f, Engine::Time::fixedDeltaTime() * TurnDamp);
    if (Engine::Rigidbody2D* body = _body.Get()) {
        body->SetVelocity(velocity);
        // With a body, the physics moves and turns the car; without one it is only turned here and
        // does not travel.
        body->SetRotation(SteeredRotation(transform().rotationZ(), target, t));
    } else {
        transform().SetRotationZ(SteeredRotation(transform().rotationZ(), target, t));
    }
}

// Looks for a reason to stop in a circle ahead. A free car takes the first hit that holds it as
// its obstacle; a held car checks only that obstacle, and drives on once it no longer holds or has
// left the circle.
void Cars::LookAhead() {
    const GameManager* manager = Manager();
    const Engine::Vector3 forward3 = transform().right();
    const Engine::Vector2 forward{forward3.x, forward3.y};
    const Engine::Vector2 front = CarFront();
    const Engine::Vector2 centre = front + forward * raycastOffset;
    const int layer = gameObject().layer();
    // The car's own layer, so cars on a bridge and on the road below do not stop for each other,
    // plus the layers of the lights. The range check keeps the shift valid.
    int mask = (layer >= 0 && layer < 32) ? (1 << layer) : 0;
    if (manager) mask |= manager->TrafficLightMask.value;

    const auto lightHolds = [&](const Engine::GameObject& object, TrafficLight*& light) {
        if (!object.CompareTag(Constant::Tags::TrafficLight)) return false;
        light = LightOf(object);
        if (!light || light->isGreen()) return false;
        const Engine::Vector3 lp = object.transform().position();
        // A light nearer to the front than MinTrafficLightDis no longer holds the car: it is
        // already too far along to stop, and a car held until then is let go.
        return Engine::Distance(front, Engine::Vector2{lp.x, lp.y}) > MinTrafficLightDis;
    };
    const auto waitingCar = [&](const Engine::GameObject& object) -> Cars* {
        if (!StopForOtherCars || !object.CompareTag(Constant::Tags::Vehicle)) return nullptr;
        Cars* other = object.GetComponent<Cars>();
        // Only a car that is itself waiting holds the next one, so a queue grows backwards from
        // the car at the light; a moving car ahead is ignored.
        return other && other->Waiting ? other : nullptr;
    };

    // Only what the walk below can act on is measured: while the car is
    // held, its obstacle; otherwise a waiting car or a light that holds.
    // Every other hit is passed over there, so leaving it out of the look
    // changes nothing (the hits that remain keep their order).
    Engine::GameObject* obstacle = _obstacle.Get();
    const Engine::GameObject* self = &gameObject();
    auto matters = [&](const Engine::Collider2D& collider) {
        const Engine::GameObject& object = collider.gameObject();
        if (&object == self) return false;
        // A held car is not distracted by others: a second light or car in the circle counts only
        // after the first obstacle is dropped.
        if (obstacle) return &object == obstacle;
        if (waitingCar(object)) return true;
        TrafficLight* light = nullptr;
        return lightHolds(object, light);
    };
    // One look at a time, on the main thread: the hits' room is kept.
    static std::vector<Engine::RaycastHit2D> hits;
    Engine::Physics2D::OverlapCircleNonAlloc(centre, ObstacleSearchCircleRadius, hits, mask,
                                             Engine::ColliderFilter::Of(matters));

    for (const auto& hit : hits) {
        if (!hit.collider) continue;
        Engine::GameObject& object = hit.collider->gameObject();
        if (&object == &gameObject()) continue;
        if (!obstacle) {
            if (Cars* other = waitingCar(object)) {
                _obstacle = &object;
                // Worked out once, when the car is first held; later steps brake towards the same
                // point even if the other car rolls on.
                StopPosition = GetCorrectStopLoc(*other);
                StartWaiting();
                Moving = false;
                return;
            }
            TrafficLight* light = nullptr;
            if (lightHolds(object, light)) {
                const Engine::Transform* stop = light->StopPosition.Get();
                // A light without a stop point of its own is stopped for at its object's position.
                const Engine::Vector3 sp = stop ? stop->position() : object.transform().position();
                StopPosition = {sp.x, sp.y};
                _obstacle = &object;
                StartWaiting();
                Moving = false;
                return;
            }
            continue;
        }
        if (&object != obstacle) continue;
        if (waitingCar(object)) {
            // Leaving a light's zone may have ended the waiting while the car ahead still stands,
            // so it starts again; for a car already waiting this does nothing.
            StartWaiting();
            return;
        }
        TrafficLight* light = nullptr;
        if (lightHolds(object, light)) return;
        break;
    }
    // Reached when nothing holds the car, including when there are no hits. Waiting stays set: it
    // ends in the zone behind the light, so patience keeps running while a queue creeps forward.
    Moving = true;
    _obstacle.Reset();
}

// Where the front should halt behind another car. If the gap is already DistanceBetweenCars or
// less, the answer is the front's own position; the distance is then 0 and UpdateSpeed stops the
// car in the same step. Without a path the other car's back is used.
Engine::Vector2 Cars::GetCorrectStopLoc(const Cars& other) const {
    const Engine::Vector2 otherBack = other.CarBack();
    const Engine::Vector2 front = CarFront();
    if (Engine::Distance(front, otherBack) <= DistanceBetweenCars) return front;
    const Path* lane = CurrentPath.Get();
    if (!lane) return otherBack;
    return lane->GetPointDistanceAway({otherBack.x, otherBack.y, 0.0f}, DistanceBetweenCars, splinePercent);
}

// ---- Patience ----------------------------------------------------------------

void Cars::StartWaiting() {
    // The look may call this step after step; restarting the timers each time would keep the car
    // from ever getting angry.
    if (Waiting) return;
    _timer1.Reset();
    _timer2.Reset();
    Waiting = true;
}

void Cars::UpdatePatience() {
    // Only a Normal car loses patience, so a VIP never does and an angry car does not get angry
    // twice.
    if (_carStatus != CarStatus::Normal || !Waiting || NoAngry) return;
    if (!_timer1.Done()) {
        // QuickAngry cuts short only the first wait; the second timer still has to run.
        if (QuickAngry) _timer1.FinishNow();
        _timer1.Update();
    } else {
        _timer2.Update();
    }
}

void Cars::OnFirstWaitDone() {
    if (Engine::Animator* icon = Status.Get()) {
        // Clears a Moving trigger that EndWaiting may have left, so it does not compete with the
        // warning.
        icon->ResetTrigger(Constant::Animations::CarStatus::Moving);
        icon->SetTrigger(Constant::Animations::CarStatus::Waiting);
    }
    if (SoundManager* sound = Sound()) sound->OnWaitTimer();
    _timer2.Reset();
}

void Cars::GetAngry() {
    _timer1.Reset();
    _timer2.Reset();
    if (SoundManager* sound = Sound()) sound->OnCarAngry();
    if (GameManager* manager = Manager()) manager->OnCarAngry();
    // From now on the patience timers stand still and the finish zone no longer scores this car,
    // though it drives on as before.
    _carStatus = CarStatus::Angry;
}

void Cars::EndWaiting() {
    if (Waiting && _carStatus == CarStatus::Normal)
        if (Engine::Animator* icon = Status.Get()) {
            // The tween can outlast the icon, so its callback looks the icon up again instead of
            // keeping a plain pointer.
            const Engine::Ref<Engine::Animator> iconRef(icon);
            Engine::Tween::LocalScale(&icon->transform(), {0.0f, 0.0f, 0.0f}, StatusShrinkTime).OnComplete([iconRef] {
                if (Engine::Animator* shrunk = iconRef.Get()) {
                    shrunk->transform().SetLocalScale({StatusIconScale, StatusIconScale, StatusIconScale});
                    shrunk->ResetTrigger(Constant::Animations::CarStatus::Waiting);
                    shrunk->SetTrigger(Constant::Animations::CarStatus::Moving);
                }
            });
        }
    Waiting = false;
}

// ---- Zones ---------------------------------------------------------------------

void Cars::OnTriggerEnter2D(Engine::Collider2D& other) {
    Engine::GameObject& zone = other.gameObject();
    if (zone.CompareTag(Constant::Tags::LayerChanger)) {
        if (const LayerChanger* changer = zone.GetComponent<LayerChanger>()) {
            changer->ChangeCarLayer(this);
            const Shadow* s = shadow.Get();
            changer->ChangeShadowLayer(s ? s->meshRenderer() : nullptr);
            changer->ChangeCarCollisionLayer(this);
        }
        return;
    }
    if (zone.CompareTag(Constant::Tags::TickState) && CountPoint) {
        if (_carStatus == CarStatus::Normal)
            if (Engine::Animator* icon = Status.Get()) icon->SetTrigger(Constant::Animations::CarStatus::Tick);
        // A VIP scores like a Normal car but shows no tick; angry cars and wrecks pass through
        // without scoring.
        if (_carStatus == CarStatus::Normal || _carStatus == CarStatus::VIP) {
            if (GameManager* manager = Manager()) manager->OnCarFinish(this);
            if (SoundManager* sound = Sound()) sound->OnCarReachedEnd();
        }
    }
}

void Cars::OnTriggerExit2D(Engine::Collider2D& other) {
    Engine::GameObject& zone = other.gameObject();
    if (zone.CompareTag(Constant::Tags::RoadEnd)) {
        // The car leaves a road end zone twice: the first time it has come onto the map, the
        // second time it has driven off it and goes back to the pool.
        if (!CrossedRoadEnd) {
            CrossedRoadEnd = true;
            if (SoundManager* sound = Sound()) sound->OnCarEnter(CountPoint);
        } else if (GameManager* manager = Manager()) {
            manager->DestroyCar(this);
        }
        return;
    }
    if (zone.CompareTag(Constant::Tags::TrafficLightLeave)) {
        // The wait ends only once the car is past the light, not when it starts to roll.
        EndWaiting();
        if (TrafficLight* light = LightOf(zone)) light->OnCarPass();
        return;
    }
    if (zone.CompareTag(Constant::Tags::TrafficLight)) {
        if (TrafficLight* light = LightOf(zone)) {
            light->OnCarPass();
            light->OnCarExitLight();
        }
        if (SoundManager* sound = Sound()) sound->OnCarWhitePass();
    }
}

// ---- Crashes and clearing ----------------------------------------------------------

void Cars::OnCollisionEnter2D(const Engine::Collision2D& collision) { Crash(collision); }

void Cars::Crash(const Engine::Collision2D& collision) {
    // A wreck counts once; a cleared one fading away is a trigger and counts
    // no more either.
    if (_carStatus == CarStatus::Damaged || _carStatus == CarStatus::Dead) return;
    // Tested before the status becomes Damaged below, which would hide that this was a VIP. The
    // VIP's own report comes in addition to the general one.
    if (_carStatus == CarStatus::VIP) {
        if (GameManager* manager = Manager()) manager->VIPCrashed();
        if (SoundManager* sound = Sound()) sound->OnPoliceCarHit();
    }
    if (GameManager* manager = Manager()) manager->OnCarHit();
    if (SoundManager* sound = Sound()) sound->OnCarCrash();

    if (Engine::Animator* icon = Status.Get()) icon->Play(Constant::Animations::CarStatus::Crashed_Start, 0, 0.0f);
    Moving = false;
    _carStatus = CarStatus::Damaged;

    if (!collision.contacts.empty())
        if (Engine::Rigidbody2D* body = _body.Get()) {
            const Engine::ContactPoint2D& contact = collision.contacts.front();
            const Engine::Vector3 local = transform().InverseTransformPoint({contact.point.x, contact.point.y, 0.0f});
            body->AddForceAtPosition(contact.normal * OnHitTorque, {local.x, local.y}, Engine::ForceMode2D::Impulse);
        }

    // The object with the body comes first, since the collider that was hit may belong to one of
    // its children; a collider without a body stands for itself.
    Engine::GameObject* other = collision.rigidbody ? &collision.rigidbody->gameObject()
                                                    : (collision.collider ? &collision.collider->gameObject() : nullptr);
    if (other && other->CompareTag(Constant::Tags::ExtraVehicle))
        if (ExtraVehicle* hazard = other->GetComponentInParent<ExtraVehicle>(true)) hazard->GotHit();
}

void Cars::TapDown() {
    // Only a wreck reacts, and it becomes Dead straight away, so a second tap during the fade
    // starts nothing.
    if (_carStatus != CarStatus::Damaged) return;
    StartFading();
    _carStatus = CarStatus::Dead;
}

void Cars::StartFading() {
    // As a trigger the fading wreck no longer blocks other cars; the spawn reset makes it solid
    // again.
    if (Engine::BoxCollider2D* box = _box.Get()) box->SetIsTrigger(true);
    if (EffectsManager* effects = EffectsManager::Instance.Get()) effects->CreatePulse(transform().position(), false);
    if (SoundManager* sound = Sound()) sound->OnCrashedCarClean();
    if (Engine::Animator* icon = Status.Get()) icon->Play(Constant::Animations::CarStatus::Crashed_Start, 0, 0.0f);

    // The fade may outlast the car, so its end checks that the car still exists before returning
    // it.
    const Engine::Ref<Cars> self(this);
    const auto backToPool = [self] {
        if (Cars* car = self.Get())
            if (GameManager* manager = Manager()) manager->DestroyCar(car);
    };
    // The end of the sprite's fade returns the car; without a sprite there is no fade to wait for
    // and it goes back at once.
    if (_sprite) GameHelper::Helper::ChangeSpriteColor(_sprite, ClearWhite, FadeOutTime, backToPool);
    else backToPool();
    // Carries no callback, so the car is returned just once.
    if (_statusSprite) GameHelper::Helper::ChangeSpriteColor(_statusSprite, ClearWhite, FadeOutTime);
    if (const Shadow* s = shadow.Get())
        if (s->material) {
            // Only the opacity goes: the shadow keeps its tint for the copy's
            // next life, where the spawn reset brings the opacity back.
            GameHelper::Helper::ChangeMaterialColor(s->material, UtilityMethods::SetAlpha(s->material->color(), 0.0f),
                                                    ShadowFadeTime);
        }
}

// ---- Commands from the level -------------------------------------------------------------

void Cars::SetVIP() {
    if (Engine::Animator* icon = Status.Get()) {
        icon->SetTrigger(Constant::Animations::CarStatus::VIP);
        _carStatus = CarStatus::VIP;
    } else {
        Engine::Log::Error("'Status' Null therefore setting carStatus to Normal");
    }
    // The VIP's driving sound is left out in chaos mode; with no manager in the scene it still
    // plays.
    const GameManager* manager = Manager();
    if (!(manager && manager->ChaosMode()))
        if (SoundManager* sound = Sound()) sound->OnPoliceCarMove(this);
}

// Beyond the colour, this decides whether the car looks ahead, scores at the finish and enters
// with the white car's sound.
void Cars::SetCountPoint(bool value) {
    CountPoint = value;
    if (Engine::SpriteRenderer* sprite = _sprite.Get()) {
        const GameManager* manager = Manager();
        sprite->color = value ? Engine::Colors::White : (manager ? manager->BlackCarsColor : Engine::Colors::White);
    }
}

void Cars::TurnOff() {
    // With its box off the car meets no further zones, so the road end no longer returns it to the
    // pool. At the end of a route the box stays on for exactly that. The spawn reset switches it
    // on again.
    if (Engine::BoxCollider2D* box = _box.Get()) box->SetEnabled(false);
    SetEnabled(false);
}

} // namespace Korvane
