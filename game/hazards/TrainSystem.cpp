/*
 * Runs the crossing as a chain of delayed calls and frame updates. A request to start waits out
 * its delay, then the train is shown, put at the start and the lights are switched; Update carries
 * it to the end, where it is hidden again. Unless the crossing is controlled, each arrival
 * schedules the next run. The busy flag spans the wait as well as the run, while trainMoving
 * covers the run alone.
 */
#include "game/hazards/TrainSystem.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/serialize/Reflector.h"
#include "game/level/Constant.h"
#include "game/sound/SoundManager.h"
#include "helper/Helper.h"

ENGINE_REGISTER_TYPE(Korvane::TrainSystem, "Korvane::TrainSystem")

namespace Korvane {
namespace {

constexpr float RadToDeg = 57.29578f;
// The lights stay on this much longer than the tail needs to pass Light2.
constexpr float LightsOffMargin = 0.25f;
// A run ends once the train is this close (squared) to the end point.
constexpr float ArrivalSqrDistance = 1.0f;

} // namespace

void TrainSystem::Start() {
    // A spawner may already have asked for a run before this first frame;
    // that request must still read as busy once the train is hidden.
    const bool runRequested = _isBusy;
    ToggleTrain(false);
    _isBusy = runRequested;
    if (!_isControlled) StartMoving(GetRandomTime());

    if (Train) {
        if (auto* box = Train->GetComponent<Engine::BoxCollider2D>()) _trainSize = box->size().x;
    }

    // Turns the train to face the end point, using only x and y: an end straight above the start
    // gives 90 degrees. Points that coincide there leave the rotation as it is, which avoids
    // dividing by zero.
    if (Train && StartPoint && EndPoint) {
        const Engine::Vector3 diff = EndPoint->position() - StartPoint->position();
        const float length = std::sqrt(diff.x * diff.x + diff.y * diff.y);
        if (length > 0.0f) {
            const Engine::Vector3 d = diff / length;
            Train->SetRotationZ(std::atan2(d.y, d.x) * RadToDeg);
        }
    }
}

void TrainSystem::StartMoving(float delay) {
    _isBusy = true;
    // Held weakly: a crossing removed from the map before its run falls due
    // simply never runs.
    Engine::Ref<TrainSystem> self(this);
    GameHelper::Helper::Instance()->WaitAndDo(delay, [self] {
        if (TrainSystem* train = self.Get()) train->StartMovingTrain();
    });
}

void TrainSystem::StartMovingTrain() {
    ToggleTrain(true);
    ToggleLights();
    if (SoundManager* sound = SoundManager::Instance.Get()) sound->OnTrainMove();

    if (!Train || !StartPoint) return;
    Train->SetLocalPosition(StartPoint->localPosition());

    if (!Light2) return;
    // Needs the train already placed at the start, because the tail is worked out from its current
    // position. A tail 30 units from Light2 gives 30 / 15 + 0.25 = 2.25 seconds until the second
    // toggle.
    const Engine::Vector3 tail = TrainEnd();
    const Engine::Vector3 light = Light2->transform().position();
    const float distance = glm::length(light - tail);
    const float lightsOn = distance / Speed + LightsOffMargin;
    Engine::Ref<TrainSystem> self(this);
    GameHelper::Helper::Instance()->WaitAndDo(lightsOn, [self] {
        if (TrainSystem* train = self.Get()) train->ToggleLights();
    });
}

void TrainSystem::Update() {
    if (!trainMoving || !Train || !StartPoint || !EndPoint) return;
    Engine::Vector3 along = EndPoint->localPosition() - StartPoint->localPosition();
    const float length = glm::length(along);
    if (length > 0.0f) along /= length;
    Train->SetLocalPosition(Train->localPosition() + along * Speed * Engine::Time::deltaTime());

    const Engine::Vector3 left = Train->localPosition() - EndPoint->localPosition();
    if (glm::dot(left, left) < ArrivalSqrDistance) {
        // Hiding the train clears the busy flag and StartMoving sets it again, so in the opposite
        // order a scheduled run would read as free during its delay.
        ToggleTrain(false);
        if (!_isControlled) StartMoving(GetRandomTime());
    }
}

// Showing the train leaves the busy flag alone, since StartMoving has set it before the delay.
void TrainSystem::ToggleTrain(bool val) {
    trainMoving = val;
    if (Train) Train->gameObject().SetActive(val);
    if (!val) _isBusy = false;
}

// Sends the same trigger for on and off, so the outcome depends on the state the lights are in.
void TrainSystem::ToggleLights() {
    if (Light1) Light1->SetTrigger(Constant::Animations::TrainLight_Toggle);
    if (Light2) Light2->SetTrigger(Constant::Animations::TrainLight_Toggle);
}

// The tail lies half a length behind the train's origin on its local x axis, so a length of 8
// gives local x = -4, and the transform then applies the train's rotation. Without a train the
// crossing's own position is returned.
Engine::Vector3 TrainSystem::TrainEnd() const {
    if (!Train) return transform().position();
    return Train->TransformPoint({-0.5f * _trainSize, 0.0f, 0.0f});
}

float TrainSystem::GetRandomTime() const { return Engine::Random::Range(RandomTime.Minimum, RandomTime.Maximum); }

void TrainSystem::GotHit() {
    if (SoundManager* sound = SoundManager::Instance.Get()) sound->OnTrainHit();
}

void TrainSystem::Reflect(Engine::Reflector& r) {
    r.Field("Train", Train);
    r.Field("StartPoint", StartPoint);
    r.Field("EndPoint", EndPoint);
    r.Field("Light1", Light1);
    r.Field("Light2", Light2);
    r.Field("RandomTime", RandomTime);
}

} // namespace Korvane
