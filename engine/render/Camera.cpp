#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"

namespace Engine {

void Screen::SetSize(int width, int height) {
    if (width > 0) _width = width;
    if (height > 0) _height = height;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    const float h = static_cast<float>(Screen::height());
    const float w = static_cast<float>(Screen::width());
    const float halfH = orthographicSize;
    const float halfW = orthographicSize * aspect();
    const Vector2 local{(screen.x / w * 2.0f - 1.0f) * halfW, (screen.y / h * 2.0f - 1.0f) * halfH};
    const Vector3 world = transform().TransformPoint({local.x / transform().lossyScale().x,
                                                      local.y / transform().lossyScale().y, 0.0f});
    return {world.x, world.y, transform().position().z + screen.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Vector3 local = transform().InverseTransformPoint(world) * transform().lossyScale();
    const float halfH = orthographicSize;
    const float halfW = orthographicSize * aspect();
    return {(local.x / halfW + 1.0f) * 0.5f * static_cast<float>(Screen::width()),
            (local.y / halfH + 1.0f) * 0.5f * static_cast<float>(Screen::height()), world.z - transform().position().z};
}

Camera* Camera::main() {
    for (GameObject* g : GameObject::FindGameObjectsWithTag("MainCamera"))
        if (auto* c = g->GetComponent<Camera>(); c && c->enabled()) return c;
    return nullptr;
}

void Camera::Reflect(Reflector& r) {
    r.Field("orthographicSize", orthographicSize);
    r.Field("backgroundColor", backgroundColor);
    r.Field("depth", depth);
}

ENGINE_REGISTER_TYPE(Camera, "Engine::Camera")

} // namespace Engine
