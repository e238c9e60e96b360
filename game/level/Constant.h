#pragma once
// The game's fixed vocabulary: sprite drawing orders, animation state and
// trigger ids, object tags, the car collision layers and the fade pictures.
// The names bind: animator assets, scene tags and the project's layer
// settings must use exactly these.

#include <cstdint>
#include <string_view>

#include "engine/anim/AnimatorHash.h"
#include "engine/core/Layers.h"

namespace Korvane {

// A layer mask named after one physics layer, built the first time it is
// read: the project settings load lazily from the assets folder, so it
// cannot be computed while statics are initialised. It follows the settings
// if they are loaded again. A layer name the settings lack gives an empty mask.
class LayerMaskByName {
public:
    constexpr explicit LayerMaskByName(std::string_view layerName) : _layerName(layerName) {}

    std::string_view layerName() const { return _layerName; }
    Engine::LayerMask mask() const;
    int value() const { return mask().value; }
    operator Engine::LayerMask() const { return mask(); }

private:
    std::string_view _layerName;
    mutable int _generation = -1;
    mutable Engine::LayerMask _mask;
};

struct Constant {
    Constant() = delete;

    // Sorting orders within the map's one sorting layer; higher draws on top.
    // A car's status icon always sits one above its car.
    struct LayerOrder {
        static constexpr int Road = 1;
        static constexpr int Bridge = 11;
        static constexpr int Car_Road = 6;
        static constexpr int Car_Bridge = 16;
        static constexpr int Shadow_Road = Road + 1;
        static constexpr int Shadow_Bridge = Bridge + 1;
        static constexpr int Status_Road = Car_Road + 1;
        static constexpr int Status_Bridge = Car_Bridge + 1;
        static constexpr int TrafficLight_Road = Road + 9;
        static constexpr int TrafficLight_Bridge = Bridge + 9;
        static constexpr int Airplane = TrafficLight_Bridge + 1;
    };

    struct Animations {
        static constexpr int32_t Light_Yellow = Engine::StringToHash("Yellow");
        static constexpr int32_t Light_Red = Engine::StringToHash("Red");
        static constexpr int32_t Light_Green = Engine::StringToHash("Green");
        static constexpr int32_t TrainLight_Toggle = Engine::StringToHash("Toggle");

        struct CarStatus {
            static constexpr int32_t Null = Engine::StringToHash("Null");
            static constexpr int32_t Moving = Engine::StringToHash("Moving");
            static constexpr int32_t Waiting = Engine::StringToHash("Waiting");
            static constexpr int32_t VIP = Engine::StringToHash("VIP");
            static constexpr int32_t Breakdown = Engine::StringToHash("Breadown");
            static constexpr int32_t Breadown_Start = Engine::StringToHash("Status_Breakdown_Start");
            static constexpr int32_t Breakdown_Tag = Engine::StringToHash("Status_Breakdown_Tag");
            static constexpr int32_t Crashed = Engine::StringToHash("Crashed");
            static constexpr int32_t Crashed_Start = Engine::StringToHash("Status_Crash_Start");
            static constexpr int32_t Tick = Engine::StringToHash("NearEnd");
        };

        struct UI {
            static constexpr int32_t Progress_Gain = Engine::StringToHash("Progress_Gain");
            static constexpr int32_t Progress_Lose = Engine::StringToHash("Progress_Lose");
            static constexpr int32_t UI_Cross = Engine::StringToHash("Cross");
        };
    };

    struct Tags {
        static constexpr std::string_view Vehicle = "Vehicle";
        static constexpr std::string_view ExtraVehicle = "ExtraVehicle";
        static constexpr std::string_view LayerChanger = "Change";
        static constexpr std::string_view RoadEnd = "RoadEnd";
        static constexpr std::string_view TrafficLight = "TrafficLight";
        static constexpr std::string_view TrafficLightLeave = "TrafficLight_Leave";
        static constexpr std::string_view TrafficLightCenter = "TrafficLight_Center";
        static constexpr std::string_view TrafficLightSee = "TrafficLight_See";
        static constexpr std::string_view TickState = "NearEnd";
        static constexpr std::string_view CarZoom = "CarZoom";
    };

    // Cars on the road level use the first layer, cars on a bridge the
    // second; a car looks ahead only on its own.
    struct LayerMasks {
        static inline const LayerMaskByName CollisionLayer1{"CarCollisionLayer1"};
        static inline const LayerMaskByName CollisionLayer2{"CarCollisionLayer2"};
    };

    // Pictures the screen fader can show during a scene change.
    struct FadeImages {
        static constexpr int White = 0;
        static constexpr int Purple = 1;
        static constexpr int Green = 2;
        static constexpr int Orange = 3;
        static constexpr int Black = 4;
    };
};

} // namespace Korvane
