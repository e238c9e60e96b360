#pragma once
// An orthographic 2D camera: what part of the world fills the screen, and
// the colour behind everything. Screen points are pixels from the bottom-left
// corner of the window.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine {

class Screen {
public:
    static int width() { return _width; }
    static int height() { return _height; }
    static void SetSize(int width, int height);

private:
    static inline int _width = 540;
    static inline int _height = 960;
};

class Camera : public Behaviour {
public:
    // Half the height of the view in world units.
    float orthographicSize = 5.0f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    int depth = 0;

    float aspect() const { return Screen::height() > 0 ? static_cast<float>(Screen::width()) / Screen::height() : 1.0f; }
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;

    // The enabled camera on an active object tagged "MainCamera", else null.
    static Camera* main();

    void Reflect(Reflector& r) override;
};

} // namespace Engine
