/*
 * Converts points between screen, viewport and world space, builds the matching view and
 * projection matrices, and finds the main camera. Screen conversions go through viewport space,
 * and the shared Screen size sets both the pixel scale and the aspect. The point conversions and
 * the matrices use the same half extents and turn, so they must change together.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"

namespace Engine {

void Screen::SetSize(int width, int height) {
    // Each side falls back on its own: SetSize(0, 800) at 540x960 gives 540x800.
    const int w = width > 0 ? width : _width;
    const int h = height > 0 ? height : _height;
    if (w == _width && h == _height) return;
    // Stored before the event, so listeners that read Screen see the new size.
    _width = w;
    _height = h;
    resized().Invoke(w, h);
}

Event<int, int>& Screen::resized() {
    static Event<int, int> event;
    return event;
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) {
    return {screen.x / static_cast<float>(Screen::width()), screen.y / static_cast<float>(Screen::height()), screen.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) {
    return {viewport.x * static_cast<float>(Screen::width()), viewport.y * static_cast<float>(Screen::height()), viewport.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const float halfH = orthographicSize;
    const float halfW = orthographicSize * aspect();
    // With size 5 at 540x960, halfW is 2.8125, so viewport (1, 0.5) becomes local (2.8125, 0)
    // before the turn.
    const Vector2 local{(viewport.x * 2.0f - 1.0f) * halfW, (viewport.y * 2.0f - 1.0f) * halfH};
    const Vector2 turned = Rotate(local, transform().rotationZ());
    const Vector3 eye = transform().position();
    return {eye.x + turned.x, eye.y + turned.y, eye.z + viewport.z};
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector3 eye = transform().position();
    // Undoes ViewportToWorldPoint in reverse order: the position comes off first, then the turn.
    const Vector2 local = Rotate(Vector2{world.x - eye.x, world.y - eye.y}, -transform().rotationZ());
    const float halfH = orthographicSize;
    const float halfW = orthographicSize * aspect();
    return {(local.x / halfW + 1.0f) * 0.5f, (local.y / halfH + 1.0f) * 0.5f, world.z - eye.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::mat4 Camera::worldToCameraMatrix() const {
    const Vector3 eye = transform().position();
    glm::mat4 m = glm::rotate(glm::mat4(1.0f), -transform().rotationZ() * Mathf::Deg2Rad, glm::vec3(0, 0, 1));
    // glm multiplies on the right, so a point is first moved by -eye and then turned.
    return glm::translate(m, -eye);
}

glm::mat4 Camera::projectionMatrix() const {
    const float halfH = orthographicSize;
    const float halfW = orthographicSize * aspect();
    // Depth plays no part in a 2D frame; the whole z range is kept.
    return glm::ortho(-halfW, halfW, -halfH, halfH, -1.0e6f, 1.0e6f);
}

Camera* Camera::main() {
    // Asked for many times a frame (taps, the bot, screen-shape fitting):
    // keep the last answer while it still holds rather than search the scene.
    static Ref<Camera> cached;
    // The search's conditions are tested again, since the camera may have been disabled, retagged
    // or marked for destruction since the last call.
    if (Camera* c = cached.Get();
        c && c->enabled() && c->gameObject().activeInHierarchy() && c->CompareTag("MainCamera") && !c->IsDestroyPending())
        return c;
    // Left empty when the search finds nothing, so the next call searches again.
    cached.Reset();
    for (GameObject* g : GameObject::FindGameObjectsWithTag("MainCamera"))
        if (auto* c = g->GetComponent<Camera>(); c && c->enabled()) {
            cached = c;
            return c;
        }
    return nullptr;
}

void Camera::Reflect(Reflector& r) {
    r.Field("orthographicSize", orthographicSize);
    r.Field("backgroundColor", backgroundColor);
    r.Field("depth", depth);
}

ENGINE_REGISTER_TYPE(Camera, "Engine::Camera")

} // namespace Engine
