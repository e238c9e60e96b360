#pragma once
// Which car templates a level's lanes produce, and the weighted draw that
// picks one. A car type is a type index: 0 is `Main`, i >= 1 is
// `otherCars[i - 1]`.
//
// The draw gives every further kind an equal share of 1/(N+1) of all draws
// and lets it keep those whose fraction does not exceed its `Probabilty`;
// everything else falls back to `Main`. Because the fraction 0 always
// qualifies, even a weight of 0 keeps one draw in a hundred.

#include <string>
#include <vector>

#include "engine/platform/Resources.h"
#include "engine/serialize/Prefab.h"
#include "engine/serialize/Reflector.h"

namespace Korvane {

class CarsSpawnData : public Engine::ScriptableObject {
public:
    struct Other {
        Engine::AssetRef<Engine::Prefab> CarTemplate;
        float Probabilty = 0.0f; // meant within 0..1

        // "Taxi(0.5)"; the record's own type name when it has no template.
        std::string ToString() const;
        void Reflect(Engine::Reflector& r);
    };

    Engine::AssetRef<Engine::Prefab> Main;
    std::vector<Other> otherCars;

    // The type index for a draw `r` from 1 to 100 * N + 100 (N = size of
    // `otherCars`). Throws std::out_of_range for an r above that.
    int CarTypeFromDraw(int r) const;
    // Draws r from the run's random source.
    int RandomCarType() const;
    // The template of a type index (0 is `Main`).
    const Engine::AssetRef<Engine::Prefab>& TemplateOf(int typeIndex) const;

    void Reflect(Engine::Reflector& r) override;
};

} // namespace Korvane
