// The tweens of what the render floor owns: sprite tints, the camera's
// background and material properties. The tween runner itself lives on the
// motion floor and knows these types only by name.
#include "engine/motion/Tween.h"

#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace Engine {

Tween Tween::SpriteColor(SpriteRenderer* target, const Color& to, float duration) {
    const Ref<SpriteRenderer> ref(target);
    return ComponentColor(
        target, [ref] { return ref->color; }, [ref](const Color& c) { ref->color = c; }, to, duration);
}

Tween Tween::CameraColor(Camera* target, const Color& to, float duration) {
    const Ref<Camera> ref(target);
    return ComponentColor(
        target, [ref] { return ref->backgroundColor; }, [ref](const Color& c) { ref->backgroundColor = c; }, to,
        duration);
}

Tween Tween::MaterialColor(const std::shared_ptr<Material>& target, const Color& to, float duration) {
    return MaterialColor(target, "_Color", to, duration);
}

Tween Tween::MaterialColor(const std::shared_ptr<Material>& target, const std::string& property, const Color& to,
                           float duration) {
    Material* m = target.get(); // guarded by the weak pointer's liveness test
    return SharedColor(
        target, m, [m, property] { return m->GetColor(property); },
        [m, property](const Color& c) { m->SetColor(property, c); }, to, duration);
}

Tween Tween::MaterialFloat(const std::shared_ptr<Material>& target, const std::string& property, float to,
                           float duration) {
    Material* m = target.get();
    return SharedFloat(
        target, m, [m, property] { return m->GetFloat(property); }, [m, property](float v) { m->SetFloat(property, v); },
        to, duration);
}

} // namespace Engine
