/*
 * Remembers the size the scene gave the camera and computes every fit from that stored value,
 * never from the current one, so repeated resizes do not add up. Start stores it, applies the
 * first fit and subscribes to screen resizes; OnDestroy ends the subscription.
 */
#include "helper/ui/CameraResize.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/serialize/Reflector.h"

namespace GameHelper::Utilities {

float CameraResize::FittedSize(float sceneSize, int screenWidth, int screenHeight, bool mainMenu, float targetAspect) {
    if (screenWidth <= 0 || screenHeight <= 0) return sceneSize;
    const float r = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
    // Tested before the target aspect, so a narrow main-menu camera gets its size even without a
    // usable target.
    if (r < 1.4f && mainMenu) return 10.0f;
    // A target of 0 (or less) would zoom to nothing; the scene's size stands.
    if (!(targetAspect > 0.0f)) return sceneSize;
    // With a size of 8 and a target of 0.5625, a 1200x1600 screen has r = 0.75 and q = 1.33,
    // giving 6. The visible width stays the same: 8 * 0.5625 = 6 * 0.75.
    const float q = r / targetAspect;
    return q >= 1.0f ? sceneSize / q : sceneSize;
}

void CameraResize::Start() {
    auto* camera = GetComponent<Engine::Camera>();
    if (!camera) {
        Engine::Log::Warning("CameraResize on '" + gameObject().name() + "' has no camera to fit.");
        return;
    }
    if (!(targetAspect > 0.0f) && !mainMenu)
        Engine::Log::Warning("CameraResize on '" + gameObject().name() + "' has a target aspect of " +
                             std::to_string(targetAspect) + "; the camera keeps its size.");
    // Must be read before Apply, which overwrites the camera's size.
    _sceneSize = camera->orthographicSize;
    _started = true;
    Apply();
    const Engine::Ref<CameraResize> self(this);
    _resizeToken = Engine::Screen::resized().Subscribe([self](int, int) {
        if (self) self->Apply();
    });
}

void CameraResize::OnDestroy() {
    if (_resizeToken) Engine::Screen::resized().Unsubscribe(_resizeToken);
    _resizeToken = 0;
}

void CameraResize::Apply() {
    if (!_started) return;
    if (auto* camera = GetComponent<Engine::Camera>())
        camera->orthographicSize =
            FittedSize(_sceneSize, Engine::Screen::width(), Engine::Screen::height(), mainMenu, targetAspect);
}

void CameraResize::Reflect(Engine::Reflector& r) {
    r.Field("mainMenu", mainMenu);
    r.Field("targetAspect", targetAspect);
}

} // namespace GameHelper::Utilities

ENGINE_REGISTER_TYPE(GameHelper::Utilities::CameraResize, "GameHelper::Utilities::CameraResize")
