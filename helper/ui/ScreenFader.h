#pragma once
// The full-screen cover shown while the game changes scenes: an image on
// the fader's own object that fades in (clear to `fadeColor`) and out
// (`fadeColor` to clear). The fader's root object is kept across scene
// changes, so a cover that came in over one scene goes out over the next.
//
// One fader lives for the whole run: the level manager and the main menu
// make it from their template when none exists yet. `OnCompleted` and
// `IsFading` are shared by all faders.

#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/platform/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/serialize/Reflector.h"
#include "helper/Singleton.h"

namespace Engine {
class Image;
}

namespace GameHelper {

class ScreenFader : public Singleton<ScreenFader> {
public:
    enum class FadeType { FadeIn = 0, FadeOut = 1 };
    using Callback = std::function<void()>;
    // Longest an opaque cover waits for the next scene's pictures (seconds).
    static constexpr float MaxCoverHold = 2.0f;

    bool FadeOnStart = false;
    Engine::Color fadeColor{1.0f, 1.0f, 1.0f, 1.0f};
    float FadeDuration = 1.0f;
    FadeType fadeType = FadeType::FadeOut;
    std::vector<Engine::AssetRef<Engine::Sprite>> FadeImages;
    Engine::Ref<Engine::Image> fader;

    // Run once when the next fade ends, then cleared.
    static inline std::vector<Callback> OnCompleted;
    static bool IsFading() { return _isFading; }

    void Start() override;
    void Reflect(Engine::Reflector& r) override;

    // Without a fader in the run these log an error and do nothing (the
    // callback is not kept either).
    static void StartFade(FadeType type);
    // Replaces what `OnCompleted` holds when a callback is given.
    static void StartFade(FadeType type, float duration, Callback onCompleted = {});
    static void FadeInOut(float fadeInDuration, float fadeOutDuration);

    void ChangeFadeImage(const Engine::AssetRef<Engine::Sprite>& sprite);
    // An index past the end of `FadeImages` is refused with a warning.
    void ChangeFadeImage(int index);

    void Fade(FadeType type, float duration);

    // A fresh run: no callbacks waiting, nothing fading (tests).
    static void ResetForTests();

private:
    Engine::Image* Cover();
    Engine::Routine ColorRoutine(Engine::Color from, Engine::Color to, float duration);
    static bool Exists();

    static inline bool _isFading = false;
};

} // namespace GameHelper

ENGINE_ENUM_NAMES(GameHelper::ScreenFader::FadeType, {"FadeIn", GameHelper::ScreenFader::FadeType::FadeIn},
                  {"FadeOut", GameHelper::ScreenFader::FadeType::FadeOut})
