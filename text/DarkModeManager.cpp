/*
 * Switches the theme by writing or animating properties of shared materials and the camera
 * background. SetDarkMode first cancels the coroutines held in _running, then either writes the
 * end values directly or starts one coroutine per target on the GameHelper::Helper instance and
 * keeps the handles for the next cancel. The text tweens raise and lower tweenText through
 * callbacks, and while it is set Update rebuilds the meshes of the texts gathered at the start.
 */
#include "text/DarkModeManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"
#include "helper/Helper.h"

namespace Korvane {
namespace {
constexpr const char* kInverted = "_Inverted";
constexpr const char* kColor = "_Color";
} // namespace

// Finished coroutines stay in _running until the next switch, hence the IsRunning test. tweenText
// is cleared here because a stopped tween does not reach its onComplete, and Update would go on
// rebuilding meshes.
void DarkModeManager::StopAnimations() {
    if (!_running.empty()) {
        GameHelper::Helper* host = GameHelper::Helper::Instance();
        for (const auto& c : _running)
            if (c.IsRunning() && host) host->StopCoroutine(c);
        _running.clear();
    }
    tweenText = false;
}

void DarkModeManager::SetDarkMode(bool value, bool instant) {
    const float target = value ? 1.0f : 0.0f;
    const Engine::Color blur = value ? darkModeBlurColor : LightColor;
    const Engine::Color background = value ? darkModeCameraColor : LightColor;
    // Whatever an earlier switch still animates would overwrite this one.
    StopAnimations();

    // Needs no coroutine host. References that are not set are skipped one by one, so the rest
    // still switch.
    if (instant) {
        if (auto m = invertMaterial.shared()) m->SetFloat(kInverted, target);
        for (const auto& ref : textMaterials)
            if (auto m = ref.shared()) m->SetFloat(kInverted, target);
        if (auto m = blurMaterial.shared()) m->SetColor(kColor, blur);
        if (gameCamera) gameCamera->backgroundColor = background;
        return;
    }

    GameHelper::Helper* host = GameHelper::Helper::Instance();
    if (!host) return;
    if (auto m = invertMaterial.shared())
        _running.push_back(host->StartCoroutine(TweenFloat(m, kInverted, target, SwitchDuration, {}, {})));
    // The coroutines run on the helper and can outlast this component, so the callbacks hold a
    // checked reference instead of a bare this.
    const Engine::Ref<DarkModeManager> self(this);
    for (const auto& ref : textMaterials) {
        auto m = ref.shared();
        if (!m) continue;
        // Each text material gets its own pair of callbacks on the one flag: with three materials
        // the texts are gathered three times, and the first tween to finish clears tweenText.
        auto onStart = [self] {
            if (self) {
                self->CollectTextComponents();
                self->tweenText = true;
            }
        };
        auto onComplete = [self] {
            if (self) self->tweenText = false;
        };
        _running.push_back(host->StartCoroutine(TweenFloat(m, kInverted, target, SwitchDuration, onStart, onComplete)));
    }
    if (auto m = blurMaterial.shared())
        _running.push_back(host->StartCoroutine(TweenColor(m, kColor, blur, SwitchDuration)));
    if (gameCamera)
        _running.push_back(GameHelper::Helper::ChangeCameraColor(gameCamera, background, SwitchDuration, {}, false));
}

// Looks through every component because RefreshableText is a separate interface, reachable only by
// a cross-cast. Disabled behaviours are left out; a component that is no Behaviour has no enabled
// state and is kept.
void DarkModeManager::CollectTextComponents() {
    textComponents.clear();
    for (Engine::GameObject* root : Engine::SceneManager::GetActiveScene().GetRootGameObjects())
        for (Engine::Component* c : root->GetComponentsInChildren<Engine::Component>())
            if (auto* text = dynamic_cast<RefreshableText*>(c)) {
                const auto* b = dynamic_cast<Engine::Behaviour*>(c);
                if (!b || b->enabled()) textComponents.emplace_back(text);
            }
}

void DarkModeManager::Update() {
    if (!tweenText) return;
    for (const auto& text : textComponents)
        if (RefreshableText* t = text.Get()) t->ForceMeshUpdate();
}

// The parameters are taken by value because the coroutine outlives the call: references would
// dangle after the first co_await. The shared pointer also keeps the material alive until the
// tween ends.
Engine::Routine DarkModeManager::TweenFloat(std::shared_ptr<Engine::Material> material, std::string property, float to,
                                            float duration, std::function<void()> onStart,
                                            std::function<void()> onComplete) {
    // Starts from the value the property has when the switch is asked for.
    const float from = material->GetFloat(property);
    if (onStart) onStart();
    float elapsed = 0.0f;
    while (elapsed < duration) {
        co_await Engine::NextFrame{};
        elapsed += Engine::Time::unscaledDeltaTime();
        // The ratio is clamped because the interpolation is not: at 0.98 s plus a 0.05 s frame it
        // would be 1.03 and overshoot the target.
        material->SetFloat(property, Engine::Mathf::LerpUnclamped(from, to, std::min(1.0f, elapsed / duration)));
    }
    // Sets the exact end value, also when duration is zero and the loop never ran. The callback
    // follows, so tweenText drops only once that value is in place.
    material->SetFloat(property, to);
    if (onComplete) onComplete();
}

Engine::Routine DarkModeManager::TweenColor(std::shared_ptr<Engine::Material> material, std::string property,
                                            Engine::Color to, float duration) {
    const Engine::Color from = material->GetColor(property);
    float elapsed = 0.0f;
    while (elapsed < duration) {
        co_await Engine::NextFrame{};
        elapsed += Engine::Time::unscaledDeltaTime();
        material->SetColor(property, Engine::Lerp(from, to, elapsed / duration));
    }
    // The last ratio in the loop can exceed 1, so the exact colour is written once more at the
    // end.
    material->SetColor(property, to);
}

// textComponents and _running are left out: they are working state that a switch fills again.
void DarkModeManager::Reflect(Engine::Reflector& r) {
    r.Field("invertMaterial", invertMaterial);
    r.Field("textMaterials", textMaterials);
    r.Field("gameCamera", gameCamera);
    r.Field("blurMaterial", blurMaterial);
    r.Field("darkModeBlurColor", darkModeBlurColor);
    r.Field("darkModeCameraColor", darkModeCameraColor);
    r.Field("tweenText", tweenText);
}

} // namespace Korvane

ENGINE_REGISTER_TYPE(Korvane::DarkModeManager, "Korvane::DarkModeManager")
