#include "game/hazards/ControlExtraVehicleSpawn.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"
#include "engine/serialize/SceneBuilder.h"

ENGINE_REGISTER_TYPE(Korvane::ControlExtraVehicleSpawn, "Korvane::ControlExtraVehicleSpawn")

namespace Korvane {
namespace {

// Every IVehicleMove on `object` and its active descendants, depth first,
// this object first. Activity is judged by the objects' own switches below
// the spawner, so the answer does not hang on how far a waking tree has
// been marked active when the spawner wakes.
void CollectVehicles(Engine::GameObject& object, std::vector<Engine::Ref<IVehicleMove>>& out) {
    if (!object.activeSelf()) return;
    for (const auto& c : object.components())
        if (auto* vehicle = dynamic_cast<IVehicleMove*>(c.get()); vehicle && !c->IsDestroyPending())
            out.emplace_back(vehicle);
    for (Engine::Transform* child : object.transform().children()) CollectVehicles(child->gameObject(), out);
}

} // namespace

void ControlExtraVehicleSpawn::Awake() {
    _toControl.clear();
    CollectVehicles(gameObject(), _toControl);
    for (const auto& vehicle : _toControl) vehicle->SetIsControlled(true);

    if (_toControl.empty()) {
        Engine::Log::Error("No IVehicleMove component as child. Turning the script off.");
        SetEnabled(false);
        return;
    }

    if (!CreateCopy) return;
    Engine::GameObject* first = _toControl.front()->GetVehicleObject();
    if (!first) return;
    // A copy of the spawner's own object would hold a spawner that copies
    // itself again as it wakes, without end.
    if (first == &gameObject()) {
        Engine::Log::Error("ControlExtraVehicleSpawn '" + gameObject().Path() +
                           "' cannot copy a vehicle that sits on its own object; no copies made.");
        return;
    }
    for (int32_t i = 0; i < copiesCount; ++i) {
        Engine::GameObject* copy = Engine::Instantiate(*first, &transform());
        if (!copy) continue;
        copy->transform().SetLocalPosition(first->transform().localPosition());
        IVehicleMove* vehicle = copy->GetComponent<IVehicleMove>();
        if (!vehicle) continue;
        vehicle->SetIsControlled(true);
        _toControl.emplace_back(vehicle);
    }
}

void ControlExtraVehicleSpawn::Start() { SpawnCycle(); }

void ControlExtraVehicleSpawn::SpawnCycle() {
    const float pause = Engine::Random::Range(TimeDelayRange.Minimum, TimeDelayRange.Maximum);

    if (!_toControl.empty()) {
        if (SpawnAlternate) {
            if (_nextSpawnIndex < 0 || _nextSpawnIndex >= static_cast<int32_t>(_toControl.size())) _nextSpawnIndex = 0;
            if (IVehicleMove* vehicle = _toControl[static_cast<size_t>(_nextSpawnIndex)].Get())
                vehicle->StartMoving(0.0f);
            _nextSpawnIndex = GameHelper::Helper::CycleNumber(_nextSpawnIndex + 1, 0,
                                                               static_cast<int32_t>(_toControl.size()) - 1);
        } else {
            for (const auto& entry : _toControl) {
                IVehicleMove* vehicle = entry.Get();
                if (vehicle && !vehicle->Busy()) {
                    vehicle->StartMoving(0.0f);
                    break;
                }
            }
        }
    }

    // The cycles run on the scene's routine host, so they go on while the
    // spawner's own object is switched off and end with the scene. A spawner
    // that has gone away ends its cycles.
    Engine::Ref<ControlExtraVehicleSpawn> self(this);
    GameHelper::Helper::Instance()->WaitAndDo(pause, [self] {
        if (ControlExtraVehicleSpawn* spawner = self.Get()) spawner->SpawnCycle();
    });
}

void ControlExtraVehicleSpawn::Reflect(Engine::Reflector& r) {
    r.Field("TimeDelayRange", TimeDelayRange);
    r.Field("SpawnAlternate", SpawnAlternate);
    r.Field("CreateCopy", CreateCopy);
    r.Field("copiesCount", copiesCount);
}

} // namespace Korvane
