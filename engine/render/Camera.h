#pragma once
// An orthographic 2D camera: what part of the world fills the screen, and
// the colour behind everything. Screen points are pixels from the bottom-left
// corner of the window; viewport points run from (0, 0) there to (1, 1) at
// the top-right. The camera looks along +z: a point's z in screen or
// viewport space is its distance in front of the camera.

#include <glm/mat4x4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace Engine {

class Screen {
public:
    static int width() { return _width; }
    static int height() { return _height; }
    // Sizes of 0 or below are ignored. Raises resized() when the size changes.
    static void SetSize(int width, int height);
    // (width, height), after every change of the window's drawing size.
    static Event<int, int>& resized();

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
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    static Vector3 ScreenToViewportPoint(const Vector3& screen);
    static Vector3 ViewportToScreenPoint(const Vector3& viewport);

    // World to the camera's own frame (its position and turn; its scale
    // plays no part), and the camera's frame to clip space.
    glm::mat4 worldToCameraMatrix() const;
    glm::mat4 projectionMatrix() const;

    // The enabled camera on an active object tagged "MainCamera", else null.
    static Camera* main();

    void Reflect(Reflector& r) override;
};

} // namespace Engine
