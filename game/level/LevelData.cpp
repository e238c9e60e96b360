/*
 * Describes a level asset to the reflector under three field names and puts its car count into an
 * English goal sentence.
 */
#include "game/level/LevelData.h"

#include "engine/core/TypeRegistry.h"

namespace Korvane {

std::string LevelData::Goal() const {
    return "Safely guide " + std::to_string(CarNeeded) + " cars to their destination.";
}

void LevelData::Reflect(Engine::Reflector& r) {
    r.Field("Location", Location);
    r.Field("CarNeeded", CarNeeded);
    r.Field("SpawnData", SpawnData);
}

} // namespace Korvane

ENGINE_REGISTER_TYPE(Korvane::LevelData, "Korvane::LevelData")
