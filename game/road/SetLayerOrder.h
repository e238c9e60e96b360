#pragma once
// Gives a map sprite the drawing order of its kind, so that roads, bridges,
// lights, their markers and aeroplanes stack correctly. It works when the
// scene is edited (OnValidate); the orders it sets are stored with the scene
// and nothing happens at play time.

#include "engine/core/Component.h"
#include "engine/serialize/Reflector.h"

namespace Korvane {

class SetLayerOrder : public Engine::Behaviour {
public:
    enum class SpriteType {
        Road = 0,
        Bridge = 1,
        TrafficLight_Road = 2,
        TrafficLight_Bridge = 3,
        TrafficLight_Wave = 4,
        Airplane = 5,
    };

    SpriteType type = SpriteType::Road;

    // Sets the order of the sprite renderer on this object; a marker goes one
    // below the sprite of the sibling just before it. False when there is
    // nothing to set (no sprite renderer, or a marker without such a sibling).
    bool OnValidate();

    void Reflect(Engine::Reflector& r) override;
};

} // namespace Korvane

ENGINE_ENUM_NAMES(Korvane::SetLayerOrder::SpriteType, {"Road", Korvane::SetLayerOrder::SpriteType::Road},
                  {"Bridge", Korvane::SetLayerOrder::SpriteType::Bridge},
                  {"TrafficLight_Road", Korvane::SetLayerOrder::SpriteType::TrafficLight_Road},
                  {"TrafficLight_Bridge", Korvane::SetLayerOrder::SpriteType::TrafficLight_Bridge},
                  {"TrafficLight_Wave", Korvane::SetLayerOrder::SpriteType::TrafficLight_Wave},
                  {"Airplane", Korvane::SetLayerOrder::SpriteType::Airplane})
