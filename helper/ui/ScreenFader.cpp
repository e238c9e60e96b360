#include "helper/ui/ScreenFader.h"

#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/PictureLoading.h"
#include "engine/ui/Graphic.h"

ENGINE_REGISTER_TYPE(GameHelper::ScreenFader, "GameHelper::ScreenFader")

namespace GameHelper {

namespace {
constexpr Engine::Color Clear{0.0f, 0.0f, 0.0f, 0.0f};
} // namespace

void ScreenFader::Reflect(Engine::Reflector& r) {
    r.Field("FadeOnStart", FadeOnStart);
    r.Field("fadeColor", fadeColor);
    r.Field("FadeDuration", FadeDuration);
    r.Field("fadeType", fadeType);
    r.Field("FadeImages", FadeImages);
    r.Field("fader", fader);
}

void ScreenFader::Start() {
    // The whole tree the cover sits in (its canvas) outlives scene changes.
    Engine::Transform* root = &transform();
    while (root->parent()) root = root->parent();
    Engine::GameObject::DontDestroyOnLoad(&root->gameObject());
    fader = GetComponent<Engine::Image>();
    if (FadeOnStart) Fade(fadeType, FadeDuration);
}

Engine::Image* ScreenFader::Cover() {
    if (!fader) fader = GetComponent<Engine::Image>();
    return fader.Get();
}

bool ScreenFader::Exists() {
    if (Instance) return true;
    Engine::Log::Error("Please Add The ScreenFader To The Scene Before using It");
    return false;
}

void ScreenFader::StartFade(FadeType type) {
    if (!Exists()) return;
    Instance->Fade(type, Instance->FadeDuration);
}

void ScreenFader::StartFade(FadeType type, float duration, Callback onCompleted) {
    if (!Exists()) return;
    Instance->Fade(type, duration);
    if (onCompleted) OnCompleted = {std::move(onCompleted)};
}

void ScreenFader::FadeInOut(float fadeInDuration, float fadeOutDuration) {
    StartFade(FadeType::FadeIn, fadeInDuration,
              [fadeOutDuration] { StartFade(FadeType::FadeOut, fadeOutDuration); });
}

void ScreenFader::ChangeFadeImage(const Engine::AssetRef<Engine::Sprite>& sprite) {
    if (Engine::Image* cover = Cover()) cover->sprite = sprite;
}

void ScreenFader::ChangeFadeImage(int index) {
    if (index < 0 || index >= static_cast<int>(FadeImages.size())) {
        Engine::Log::Warning("ScreenFader: index value greater than array size");
        return;
    }
    ChangeFadeImage(FadeImages[static_cast<size_t>(index)]);
}

void ScreenFader::Fade(FadeType type, float duration) {
    if (type == FadeType::FadeIn)
        StartCoroutine(ColorRoutine(Clear, fadeColor, duration));
    else
        StartCoroutine(ColorRoutine(fadeColor, Clear, duration));
}

// Every channel moves, so a white cover also brightens from black while it
// comes in. The colour is written only while t < 1: the last frame shows the
// colour of the last t below 1, not `to` itself. A second fade does not stop
// a running one; both write every frame until each ends.
//
// A cover that goes out from opaque (after a scene switch) hides the whole new
// scene at first: the renderer decodes the pictures that scene lacks in the
// background meanwhile, and the cover stays opaque until they are in (at most
// MaxCoverHold seconds), so no frame waits for them and the scene is seen whole.
Engine::Routine ScreenFader::ColorRoutine(Engine::Color from, Engine::Color to, float duration) {
    float t = 0.0f;
    if (Engine::Image* cover = Cover()) cover->color = from;
    _isFading = true;
    bool holding = from.a >= 1.0f && Cover();
    float heldFor = 0.0f;
    while (t < 1.0f) {
        if (Engine::Image* cover = Cover()) cover->color = from + (to - from) * t;
        if (holding) Engine::PictureLoading::SetScreenCovered(true);
        t += duration > 0.0f ? Engine::Time::deltaTime() / duration : 1.0f;
        co_await Engine::EndOfFrame{};
        if (!holding) continue;
        if (Engine::PictureLoading::Decoding() && heldFor < MaxCoverHold) {
            heldFor += Engine::Time::unscaledDeltaTime();
            t = 0.0f; // opaque again next frame
            continue;
        }
        holding = false;
        Engine::PictureLoading::SetScreenCovered(false);
    }
    _isFading = false;
    if (!OnCompleted.empty()) {
        // Taken out first: a callback may start the next fade and register
        // what must run after that one.
        std::vector<Callback> callbacks = std::move(OnCompleted);
        OnCompleted.clear();
        for (auto& callback : callbacks)
            if (callback) callback();
    }
}

void ScreenFader::ResetForTests() {
    OnCompleted.clear();
    Engine::PictureLoading::SetScreenCovered(false);
    _isFading = false;
}

} // namespace GameHelper
