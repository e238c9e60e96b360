#include "game/traffic/RandomiseCarType.h"

#include "engine/core/Random.h"
#include "engine/core/TypeRegistry.h"
#include "game/traffic/Cars.h"
#include "game/level/GameManager.h"

ENGINE_REGISTER_TYPE(Korvane::RandomiseCarType, "Korvane::RandomiseCarType")

namespace Korvane {

void RandomiseCarType::Start() { _firstVIP = GameManager::ResolvedLevelIndex() == First_VIP_Level; }

bool RandomiseCarType::CanSpawnVIP(const Cars* car) const {
    if (!car) return false;
    const GameManager* manager = GameManager::Instance.Get();
    const bool chaos = manager && manager->ChaosMode();
    if (GameManager::ResolvedLevelIndex() < First_VIP_Level && !chaos) return false;
    // The manager clears the per-run flag on every car it makes, right before
    // this test; the template's own eligibility is what lets a car qualify.
    return car->CanBeVIP || car->TemplateCanBeVIP();
}

void RandomiseCarType::TestCar(Cars* car) {
    const int r = Engine::Random::RangeInclusive(1, 100);
    if (!CanSpawnVIP(car)) return;
    if (r > 100 - VIPSpawnChance - 1 || _firstVIP) {
        car->SetVIP();
        car->ToggleNoAngry(true);
        _firstVIP = false;
    }
}

} // namespace Korvane
