#pragma once
// An invisible zone laid across a road at each end of a bridge section. A car
// entering it takes the drawing order and the collision layer of the zone's
// road level, so bridge traffic draws above and never touches the traffic
// underneath. The zone's object carries a box collider and the tag "Change";
// the car calls the three operations when its collider meets the zone.

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/serialize/Reflector.h"

namespace Engine {
class Renderer;
}

namespace Korvane {

class Cars;

class LayerChanger : public Engine::Behaviour {
public:
    enum class RoadType { Road = 0, Bridge = 1 };

    // The level that cars passing through move onto.
    RoadType roadType = RoadType::Road;
    // The car collision layer of that level, filled in when the zone starts.
    Engine::LayerMask CollisionLayer;

    void ChangeCarLayer(Cars* c) const;
    void ChangeShadowLayer(Engine::Renderer* shadowRenderer) const;
    void ChangeCarCollisionLayer(Cars* c) const;
    // The index of the highest set bit of a positive mask; -1 for 0 or below.
    static int LayermaskToLayer(int mask);
    static int LayermaskToLayer(Engine::LayerMask mask) { return LayermaskToLayer(mask.value); }

    void Start() override;
    void Reflect(Engine::Reflector& r) override;
};

} // namespace Korvane

ENGINE_ENUM_NAMES(Korvane::LayerChanger::RoadType, {"Road", Korvane::LayerChanger::RoadType::Road},
                  {"Bridge", Korvane::LayerChanger::RoadType::Bridge})
