#pragma once
// A sprite: a picture (texture file) with its size in world units and pivot.
// The renderer turns the file into a texture; headless runs only need the
// size.

#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Engine {

class Sprite : public Object {
public:
    std::string texturePath;      // file under the assets folder
    Vector2 pixelSize{0, 0};      // 0 when not known yet
    float pixelsPerUnit = 100.0f;
    Vector2 pivot{0.5f, 0.5f};

    Vector2 worldSize() const { return pixelSize / pixelsPerUnit; }
};

} // namespace Engine
