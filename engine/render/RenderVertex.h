#pragma once
// One vertex of the 2D geometry the renderer draws: world position, texture
// coordinate and the tint (straight alpha, 0..255 a channel).

#include <cstdint>

namespace Engine {

struct RenderVertex {
    float x = 0, y = 0;
    float u = 0, v = 0;
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

} // namespace Engine
