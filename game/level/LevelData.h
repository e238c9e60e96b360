#pragma once
// A level's designer data: its city, how many cars the player must bring
// home, and the car kinds its lanes produce.

#include <cstdint>
#include <string>

#include "engine/platform/Resources.h"
#include "engine/serialize/Reflector.h"
#include "game/level/CarsSpawnData.h"

namespace Korvane {

class LevelData : public Engine::ScriptableObject {
public:
    std::string Location; // message key of the city name
    int32_t CarNeeded = 20;
    Engine::AssetRef<CarsSpawnData> SpawnData;

    // The untranslated goal sentence; the goal screen builds its own.
    std::string Goal() const;

    void Reflect(Engine::Reflector& r) override;
};

} // namespace Korvane
