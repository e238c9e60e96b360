#include "game/hazards/Tram.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"
#include "game/sound/SoundManager.h"
#include "helper/Helper.h"

ENGINE_REGISTER_TYPE(Korvane::Tram, "Korvane::Tram")

namespace Korvane {
namespace {

constexpr float RadToDeg = 57.29578f;

float Heading(const Engine::Vector3& v) { return std::atan2(v.y, v.x) * RadToDeg; }

} // namespace

void Tram::Start() {
    if (!_isControlled) StartMoving(RandomTime());
}

float Tram::RandomTime() const { return Engine::Random::Range(TramSpawnDelay.Minimum, TramSpawnDelay.Maximum); }

void Tram::StartMoving(float delay) {
    // Unlike the other hazards the tram reads as busy only once its parts
    // set off.
    Engine::Ref<Tram> self(this);
    GameHelper::Helper::Instance()->WaitAndDo(delay, [self] {
        if (Tram* tram = self.Get()) tram->BeginRun();
    });
}

void Tram::BeginRun() {
    // The start delay outlives the tram's own object being switched off (the
    // map is hidden after the level ends): a tram that is not on the map
    // simply does not run.
    if (!gameObject().activeInHierarchy()) return;
    if (!path) {
        Engine::Log::Error("Tram '" + gameObject().Path() + "' has no track (path) and cannot run.");
        return;
    }
    if (!(speed > 0.0f)) {
        Engine::Log::Error("Tram '" + gameObject().Path() + "' needs a speed above 0 to run; it has " +
                           std::to_string(speed) + ".");
        return;
    }
    // A tram started again while its previous run is under way gets a fresh
    // start: the old run's parts must not go on steering (or end the new
    // run) beside the new ones.
    StopAllCoroutines();
    StartCoroutine(SpawnRoutine(Engine::Ref<Tram>(this)));
    if (SoundManager* sound = SoundManager::Instance.Get()) sound->OnTramMove();
}

Engine::Routine Tram::SpawnRoutine(Engine::Ref<Tram> tram) {
    if (!tram) co_return;
    tram->_isBusy = true;
    const float partDelay = tram->DistanceBetweenTramParts / tram->speed;
    const int parts = tram->transform().childCount();
    for (int i = 0; i < parts; ++i) {
        Tram* t = tram.Get();
        if (!t) co_return;
        if (i >= t->transform().childCount()) break;
        Engine::Ref<Engine::Transform> part(t->transform().GetChild(i));
        t->StartCoroutine(PartRoutine(tram, part, i == parts - 1));
        if (i < parts - 1) co_await Engine::WaitForSeconds{partDelay};
    }
}

Engine::Routine Tram::PartRoutine(Engine::Ref<Tram> tram, Engine::Ref<Engine::Transform> part, bool isLast) {
    if (!tram || !part || !tram->path) co_return;
    {
        const Engine::Spline& track = *tram->path;
        const Engine::Vector3 start = track.GetPosition(0.0f);
        part->SetPosition({start.x, start.y, part->position().z});
    }
    float progress = SplinePrecision;
    {
        Engine::Vector3 toTarget = tram->path->GetPosition(progress / 100.0f) - part->position();
        toTarget.z = 0.0f;
        part->SetRotationZ(Heading(toTarget));
    }

    while (progress <= 100.0f) {
        Tram* t = tram.Get();
        Engine::Transform* p = part.Get();
        if (!t || !p || !t->path) co_return;
        const float step = Engine::Time::fixedDeltaTime();

        const Engine::Vector3 position = p->position();
        Engine::Vector3 v = t->path->GetPosition(progress * 0.01f) - position;
        v.z = 0.0f;
        const float distance = glm::length(v);
        if (distance <= WaypointPrecision) progress += SplinePrecision;
        if (distance > 0.0f) {
            v /= distance;
            p->SetPosition(position + v * t->speed * step);
            const float current = p->rotationZ();
            const float turn = Engine::Mathf::Clamp01(step * TurnDamp);
            p->SetRotationZ(current + Engine::Mathf::DeltaAngle(current, Heading(v)) * turn);
        }
        co_await Engine::FixedStep{};
    }

    if (Tram* t = tram.Get()) t->PartFinished(isLast);
}

void Tram::PartFinished(bool isLast) {
    if (!isLast) return;
    _isBusy = false;
    if (!_isControlled) StartMoving(RandomTime());
}

void Tram::GotHit() {
    if (SoundManager* sound = SoundManager::Instance.Get()) sound->OnTramHit();
}

void Tram::Reflect(Engine::Reflector& r) {
    r.Field("path", path);
    r.Field("TramSpawnDelay", TramSpawnDelay);
    r.Field("speed", speed);
    r.Field("DistanceBetweenTramParts", DistanceBetweenTramParts);
}

} // namespace Korvane
