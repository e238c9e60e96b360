#pragma once
// One registered sound: a clip bound to an audio source on some object. The
// entry writes the source's volume (its own volume times the registry's
// mixing volume of its type) and looping; everything else goes through the
// play operations.

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "helper/sound/GameSoundType.h"

namespace GameHelper::Sound {

class GameSounds {
public:
    GameSounds(std::shared_ptr<Engine::AudioClip> clip, GameSoundType type, float volume = 1.0f, bool toLoop = false,
               bool toPersist = false);

    const GameSoundType Type;
    const std::shared_ptr<Engine::AudioClip> Clip;
    const bool Persist;

    // The source playing the clip; empty until the entry is attached (and
    // once its object is gone).
    Engine::AudioSource* AudioSource() const { return _audioSource.Get(); }

    bool Loop() const { return _loop; }
    void SetLoop(bool value);
    float Volume() const { return _volume; }
    // Clamped to 0..1 and applied to the source at once.
    void SetVolume(float value);
    void UpdateVolume();

    // The object carrying the source, or nullptr.
    Engine::GameObject* AttachedTo() const;
    // Adds a source for the clip to `attachTo`.
    void SetAudioSource(Engine::GameObject* attachTo);

    void Play();
    void PlayOneShot();
    void Stop();
    void Pause();
    void Resume();
    void Restart();

    // Both entries hold the same clip.
    bool Compare(const GameSounds& other) const { return Clip == other.Clip; }

private:
    Engine::Ref<Engine::AudioSource> _audioSource;
    bool _loop = false;
    float _volume = 1.0f;
};

} // namespace GameHelper::Sound
