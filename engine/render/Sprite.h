#pragma once
// A sprite: a picture (texture file), or a rectangle of one, with its size in
// world units, pivot and nine-slice border. Headless runs only need the size.
//
// "*.sprite.json": { "texture": "sprites/cars/car.svg", "size": [w, h],
//                    "pixelsPerUnit": 100, "pivot": [0.5, 0.5],
//                    "rect": [x, y, w, h], "border": [left, bottom, right, top] }
// Only "texture" is required. "rect" picks part of the picture (pixels,
// origin at its top-left corner), for sprite sheets; "size" defaults to the
// rectangle's or the picture's size. A bare ".png" or ".svg" is a sprite of
// the whole picture.

#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Engine {

class Sprite : public Object {
public:
    std::string texturePath;      // file under the assets folder
    Vector2 pixelSize{0, 0};      // 0 when not known
    float pixelsPerUnit = 100.0f;
    Vector2 pivot{0.5f, 0.5f};
    // Part of the picture, in its own pixels from the top-left; a zero size
    // means the whole picture.
    glm::vec4 rect{0, 0, 0, 0};
    // Nine-slice border in pixels: left, bottom, right, top.
    glm::vec4 border{0, 0, 0, 0};

    Vector2 worldSize() const { return pixelSize / pixelsPerUnit; }
    bool hasRect() const { return rect.z > 0 && rect.w > 0; }
};

} // namespace Engine
