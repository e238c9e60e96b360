/*
 * Moves a registry music entry's volume in a straight line from its present value to a final one,
 * using a routine that StartFade launches on this component.
 */
#include "game/sound/FadeMusic.h"

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "helper/sound/SoundManager.h"

ENGINE_REGISTER_TYPE(Korvane::FadeMusic, "Korvane::FadeMusic")

namespace Korvane {
namespace {
using Registry = GameHelper::Sound::SoundManager;
using GameHelper::Sound::GameSoundType;
} // namespace

void FadeMusic::StartFade(int32_t id, float finalVolume, float duration, Callback onCompletedCallback,
                          bool ignoreTimeScale) {
    // Tested before the stop, so a call without a track leaves a running fade alone.
    if (id == -1) return;
    StopAllCoroutines();
    StartCoroutine(Fade(id, finalVolume, duration, std::move(onCompletedCallback), ignoreTimeScale));
}

Engine::Routine FadeMusic::Fade(int32_t id, float finalVolume, float duration, Callback onCompletedCallback,
                                bool ignoreTimeScale) {
    const float start = Registry::Instance()->GetVolume(id, GameSoundType::Music);
    float t = 0.0f;
    // From 0.2 to 1.0 in 2 s with frames of 0.5 s, t runs 0, 0.25, 0.5, 0.75 and the volume 0.2,
    // 0.4, 0.6, 0.8.
    while (t < 1.0f) {
        Registry::Instance()->SetVolume(start + (finalVolume - start) * t, id, GameSoundType::Music);
        const float frame = ignoreTimeScale ? Engine::Time::unscaledDeltaTime() : Engine::Time::deltaTime();
        // A fade of no length ends at once.
        t = duration > 0.0f ? t + frame / duration : 1.0f;
        if (t < 1.0f) co_await Engine::NextFrame{};
    }
    // Sets the exact end value, since t may step past 1, and does so before the callback, which
    // may stop or pause the track.
    Registry::Instance()->SetVolume(finalVolume, id, GameSoundType::Music);
    if (onCompletedCallback) onCompletedCallback();
}

} // namespace Korvane
