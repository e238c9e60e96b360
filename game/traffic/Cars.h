#pragma once
// A car: a 2D physics body that drives its lane's route at a fixed top speed,
// looks a short way ahead for a closed light or a held-up car, slows to a
// stop in front of it and speeds up again when the way clears. It also keeps
// the car's condition (CarStatus), its two-stage patience while it is held,
// the status icon above it, and its reports to the level manager: arrival,
// anger, crashes and leaving the map. A crashed car stands as a wreck until a
// tap clears it; it then fades out and goes back to the object pool.
//
// The car object carries a dynamic body, a box collider (its outline, local x
// pointing forward) and a sprite; its first child is the status icon (sprite
// and animator); a Shadow sits somewhere below it.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/traffic/CarStatus.h"
#include "game/level/UtilityMethods.h"

namespace Engine {
class Animator;
class BoxCollider2D;
class GameObject;
class Rigidbody2D;
class SpriteRenderer;
} // namespace Engine

namespace Korvane {

class Path;
class Shadow;
class TrafficLight;

class Cars : public Engine::Behaviour {
public:
    // ---- Tuning (seconds, world units, percent of the route) ---------------
    static constexpr float Speed = 3.0f;
    static constexpr float AcceraltionDamp = 2.0f;
    static constexpr float TurnDamp = 12.0f;
    static constexpr float SplinePrecision = 1.0f;
    static constexpr float WaypointPrecision = 0.3f;
    static constexpr float MinTrafficLightDis = 0.0f;
    static constexpr float DistanceBetweenCars = 0.5f;
    static constexpr float OnHitTorque = 0.1f;
    static constexpr float FadeOutTime = 0.5f;
    static constexpr float Wait1Time = 10.0f;
    static constexpr float Wait2Time = 9.9f;
    static constexpr float ObstacleSearchCircleRadius = 0.5f;
    // Progress at which a spline car has finished its route.
    static constexpr float RouteEndPercent = 100.3f;
    // How far the look-ahead circle's centre lies in front of the car front;
    // set when any car is created.
    static inline float raycastOffset = 0.0f;

    // ---- State -------------------------------------------------------------
    // The car's lane, set by the level manager before the car is enabled.
    Engine::Ref<Path> CurrentPath;
    // The car may drive; false while an obstacle holds it.
    bool Moving = true;
    bool QuickAngry = false;
    bool NoAngry = false;
    // The car stops behind held-up cars.
    bool StopForOtherCars = true;
    // The status icon's animator (first child).
    Engine::Ref<Engine::Animator> Status;
    Engine::Ref<Shadow> shadow;
    // Speed factor, 0..1.
    float SpeedMul = 1.0f;
    // Distance from the car's centre to its front and back, local units.
    float mySize = 0.0f;
    // Unit direction of travel.
    Engine::Vector2 direction{1.0f, 0.0f};
    // Where the car front must stop.
    Engine::Vector2 StopPosition{0.0f, 0.0f};
    // Held up: set when the car stops, cleared when it passes a light's leave zone.
    bool Waiting = false;
    // The car belongs to a counting lane.
    bool CountPoint = true;
    // Eligible for the VIP promotion in this run.
    bool CanBeVIP = false;
    // The car has crossed the map edge once (it is on the map).
    bool CrossedRoadEnd = false;

    // ---- Reading -----------------------------------------------------------
    CarStatus CurrentCarStatus() const { return _carStatus; }
    float SplinePercent() const { return splinePercent; }
    void SetSplinePercent(float value) { splinePercent = value; }
    // The car's local points (mySize, 0) and (-mySize, 0) in world space.
    Engine::Vector2 CarFront() const;
    Engine::Vector2 CarBack() const;
    // The light or car this car is stopped for, or null.
    Engine::GameObject* Obstacle() const { return _obstacle.Get(); }
    // The template's own VIP eligibility, which survives the car's creation.
    bool TemplateCanBeVIP() const { return _templateCanBeVIP; }
    Engine::Rigidbody2D* Body() const { return _body.Get(); }
    Engine::SpriteRenderer* Sprite() const { return _sprite.Get(); }
    Engine::BoxCollider2D* BoxCollider() const { return _box.Get(); }
    Engine::SpriteRenderer* StatusSprite() const { return _statusSprite.Get(); }

    // ---- Commands ----------------------------------------------------------
    // The car sprite draws at `order`, the status icon at `order` + 1.
    void SetSortingOrder(int order);
    void StartMoving() { Moving = true; }
    void StopMoving() { Moving = false; }
    void ToggleStopForOtherCars(bool value) { StopForOtherCars = value; }
    void ToggleQuickAngry(bool value) { QuickAngry = value; }
    void ToggleNoAngry(bool value) { NoAngry = value; }
    // A tap on a wreck starts its fade and makes it Dead; anything else is ignored.
    void TapDown();
    void SetVIP();
    // Counting cars are white, the others take the level's tint.
    void SetCountPoint(bool value);
    // The level has ended: the car's collider and behaviour stop.
    void TurnOff();

    // ---- Engine calls ------------------------------------------------------
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter2D(Engine::Collider2D& other) override;
    void OnTriggerExit2D(Engine::Collider2D& other) override;
    void OnCollisionEnter2D(const Engine::Collision2D& collision) override;
    void Reflect(Engine::Reflector& r) override;

private:
    void ResetForSpawn();
    void LookAhead();
    void UpdateDirection();
    void UpdateSpeed();
    void ApplyVelocity();
    Engine::Vector2 GetCorrectStopLoc(const Cars& other) const;
    void StartWaiting();
    void EndWaiting();
    void UpdatePatience();
    void OnFirstWaitDone();
    void GetAngry();
    void StartFading();
    void Crash(const Engine::Collision2D& collision);

    CarStatus _carStatus = CarStatus::Normal;
    float splinePercent = 1.0f;
    bool _templateCanBeVIP = false;
    // The physics layer and icon scale the car was made with, restored on
    // every spawn.
    int _spawnLayer = 0;
    Engine::Vector3 _iconScale{1.0f, 1.0f, 1.0f};
    UtilityMethods::WaitingClass _timer1{Wait1Time};
    UtilityMethods::WaitingClass _timer2{Wait2Time};
    Engine::Ref<Engine::GameObject> _obstacle;
    // The car object's quick references (body, sprite, outline).
    Engine::Ref<Engine::Rigidbody2D> _body;
    Engine::Ref<Engine::SpriteRenderer> _sprite;
    Engine::Ref<Engine::BoxCollider2D> _box;
    Engine::Ref<Engine::SpriteRenderer> _statusSprite;
    // The last few angles the steering worked a rotation out of, with the
    // cosine and sine of their halves (a car keeps its heading and its
    // target for many steps); and the last heading worked out of a
    // direction.
    struct HalfTurn {
        uint32_t bits = 0;
        bool known = false;
        float w = 1.0f, z = 0.0f;
    };
    std::array<HalfTurn, 2> _halfTurns{};
    size_t _nextHalfTurn = 0;
    // The last blend asked for (its angles and step, to the bit) and its answer.
    std::array<uint32_t, 3> _lastSteerKey{};
    float _lastSteer = 0.0f;
    bool _lastSteerKnown = false;
    Engine::Vector2 _headingOf{0.0f, 0.0f};
    float _heading = 0.0f;
    bool _headingKnown = false;
    float SteeredRotation(float fromDegrees, float toDegrees, float t);
    HalfTurn HalfTurnOf(float degrees);
};

} // namespace Korvane
