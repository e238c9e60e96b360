#pragma once
// Fits the camera's zoom to the screen's shape, once when the camera starts
// and again whenever the window's drawing size changes. With r the screen's
// width over its height: a main-menu camera on a screen narrower than 1.4
// shows an orthographic size of 10; otherwise a screen wider than
// `targetAspect` divides the scene's size by r / targetAspect, and a
// narrower one keeps the scene's size.

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Engine {
class Camera;
}

namespace GameHelper::Utilities {

class CameraResize : public Engine::Behaviour {
public:
    bool mainMenu = false;
    float targetAspect = 9.0f / 16.0f; // width / height

    // The orthographic size for a screen of this shape, from the size the
    // scene gave the camera.
    static float FittedSize(float sceneSize, int screenWidth, int screenHeight, bool mainMenu, float targetAspect);

    void Start() override;
    void OnDestroy() override;
    void Reflect(Engine::Reflector& r) override;

private:
    void Apply();

    float _sceneSize = 0.0f;
    bool _started = false;
    Engine::Event<int, int>::Token _resizeToken = 0;
};

} // namespace GameHelper::Utilities
