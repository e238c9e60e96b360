#pragma once
// What an Animator reports about the state one of its layers is in.

#include <cstdint>
#include <string_view>

#include "engine/anim/AnimatorHash.h"

namespace Engine {

struct AnimatorStateInfo {
    int32_t shortNameHash = 0; // StringToHash(state name)
    int32_t fullPathHash = 0;  // StringToHash(layer name + "." + state name)
    int32_t tagHash = 0;
    // Whole part: loops completed; fraction: progress through the current
    // loop. Keeps growing past 1 in a single-shot state too.
    float normalizedTime = 0.0f;
    float length = 0.0f;          // seconds of one pass at speed 1
    float speed = 0.0f;           // the state's own speed
    float speedMultiplier = 1.0f; // the animator's speed
    bool loop = false;

    // Empty for a layer without a state (no controller).
    bool valid() const { return shortNameHash != 0 || fullPathHash != 0; }
    // True for the state's short name or its "Layer.State" path.
    bool IsName(std::string_view name) const {
        const int32_t h = StringToHash(name);
        return valid() && (h == shortNameHash || h == fullPathHash);
    }
    bool IsTag(std::string_view tag) const { return valid() && !tag.empty() && StringToHash(tag) == tagHash; }
};

} // namespace Engine
