#pragma once

#include <cstdint>

#include "engine/serialize/Reflector.h"

namespace Korvane {

enum class CarStatus : int32_t {
    Normal = 0,  // driving or waiting; patience runs
    Angry = 1,   // patience ran out: still drives, no longer scores
    VIP = 2,     // never angry; its crash ends the level while it can fail
    Damaged = 3, // crashed, stands until tapped
    Dead = 4,    // tapped away, fading back to the pool
};

} // namespace Korvane

ENGINE_ENUM_NAMES(Korvane::CarStatus, {"Normal", Korvane::CarStatus::Normal}, {"Angry", Korvane::CarStatus::Angry},
                  {"VIP", Korvane::CarStatus::VIP}, {"Damaged", Korvane::CarStatus::Damaged},
                  {"Dead", Korvane::CarStatus::Dead})
