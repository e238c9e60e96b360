#pragma once
// Switches a level between the light and the dark theme. The theme is not a
// second set of pictures: the map's sprites and the interface texts are
// drawn with materials whose shaders read "_Inverted" (0 light, 1 dark), so
// the switch drives that property on the shared materials, the "_Color" of
// the menus' blur backdrop and the game camera's background. The level
// manager decides when and to which theme; this only carries it out, at
// once or over one second of real time (so it also plays while the game is
// paused).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"

namespace Korvane {

class DarkModeManager : public Engine::Behaviour {
public:
    // An interface text that can rebuild its geometry from its current
    // material values without reading its text again. Text components
    // implement it so the manager can refresh them during an animated
    // switch.
    class RefreshableText {
    public:
        virtual ~RefreshableText() = default;
        virtual void ForceMeshUpdate() = 0;
    };

    static constexpr float SwitchDuration = 1.0f;
    static constexpr Engine::Color LightColor{1, 1, 1, 1};

    Engine::AssetRef<Engine::Material> invertMaterial;
    std::vector<Engine::AssetRef<Engine::Material>> textMaterials;
    Engine::Ref<Engine::Camera> gameCamera;
    Engine::AssetRef<Engine::Material> blurMaterial;
    Engine::Color darkModeBlurColor{0.5f, 0.5f, 0.5f, 1.0f};
    Engine::Color darkModeCameraColor{0.5f, 0.5f, 0.5f, 1.0f};
    // True while a text-material animation runs.
    bool tweenText = false;
    // The texts refreshed every frame while tweenText is set, gathered when
    // the text animation starts.
    std::vector<Engine::Ref<RefreshableText>> textComponents;

    // Dark theme for `value` true, light for false; `instant` skips the
    // one-second animation. A new switch replaces one still animating.
    void SetDarkMode(bool value, bool instant = false);

    void Update() override;
    void Reflect(Engine::Reflector& r) override;

private:
    void StopAnimations();
    void CollectTextComponents();
    static Engine::Routine TweenFloat(std::shared_ptr<Engine::Material> material, std::string property, float to,
                                      float duration, std::function<void()> onStart, std::function<void()> onComplete);
    static Engine::Routine TweenColor(std::shared_ptr<Engine::Material> material, std::string property,
                                      Engine::Color to, float duration);

    std::vector<Engine::Coroutine> _running;
};

} // namespace Korvane
