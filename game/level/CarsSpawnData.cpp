/*
 * Turns one uniform whole number into a car type index, and an index into its template. The range
 * of the draw grows with the list, so that Main and each further kind own a block of one hundred
 * numbers.
 */
#include "game/level/CarsSpawnData.h"

#include <stdexcept>

#include <spdlog/fmt/fmt.h>

#include "engine/core/Random.h"
#include "engine/core/TypeRegistry.h"

namespace Korvane {

std::string CarsSpawnData::Other::ToString() const {
    const Engine::Prefab* carTemplate = CarTemplate.Get();
    if (!carTemplate) return "Korvane::CarsSpawnData::Other";
    return fmt::format("{}({})", carTemplate->name(), Probabilty);
}

void CarsSpawnData::Other::Reflect(Engine::Reflector& r) {
    r.Field("CarTemplate", CarTemplate);
    r.Field("Probabilty", Probabilty);
}

int CarsSpawnData::CarTypeFromDraw(int r) const {
    if (r <= 100) return 0;
    // With two further kinds, r = 250 gives k = 3, the second entry and fraction 0.5, so type 2
    // needs a weight of at least 0.5. A block's last number, such as 200, has fraction 0.
    const int k = (r + 99) / 100; // ceil(r / 100), 2 .. N + 1
    const Other& candidate = otherCars.at(static_cast<size_t>(k - 2));
    // Single precision on purpose: the fractions compare against the
    // designers' float weights exactly as stored.
    const float fraction = static_cast<float>(r % 100) / 100.0f;
    return fraction <= candidate.Probabilty ? k - 1 : 0;
}

int CarsSpawnData::RandomCarType() const {
    const int kinds = static_cast<int>(otherCars.size());
    return CarTypeFromDraw(Engine::Random::RangeInclusive(1, 100 * kinds + 100));
}

const Engine::AssetRef<Engine::Prefab>& CarsSpawnData::TemplateOf(int typeIndex) const {
    // Negative indices also give Main; one past the list makes at() throw.
    if (typeIndex <= 0) return Main;
    return otherCars.at(static_cast<size_t>(typeIndex - 1)).CarTemplate;
}

void CarsSpawnData::Reflect(Engine::Reflector& r) {
    r.Field("Main", Main);
    r.Field("otherCars", otherCars);
}

} // namespace Korvane

ENGINE_REGISTER_TYPE(Korvane::CarsSpawnData, "Korvane::CarsSpawnData")
