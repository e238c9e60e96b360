#pragma once
// Plays an AudioClip from its object. The clip plays on a mixer channel of
// its own; PlayOneShot adds the clip (or another) once more on a further
// channel over whatever the source is doing. Everything the source started
// stops when the source is disabled, its object deactivated or destroyed,
// and a disabled or inactive source does not play.
//
// While the listener is muted no channel starts: a looping clip is kept as
// "playing" and starts when the volume returns; a single play or a one-shot
// asked for while muted is simply not heard.
//
// Designer fields: "clip" (a sound asset path), "loop", "volume" (0..1),
// "playOnAwake".

#include <memory>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/platform/Resources.h"

namespace Engine {

class AudioSource : public Behaviour {
public:
    AudioSource();
    ~AudioSource() override;

    AssetRef<AudioClip> clip;
    bool playOnAwake = true;

    bool loop() const { return _loop; }
    void SetLoop(bool value);
    float volume() const { return _volume; }
    // Clamped to 0..1; applies at once to everything the source plays.
    void SetVolume(float value);

    // Starts the clip from its beginning (restarting it if it plays).
    void Play();
    // The clip (or `other`) once, at the source's volume times `volumeScale`,
    // over whatever the source plays.
    void PlayOneShot(float volumeScale = 1.0f);
    void PlayOneShot(const std::shared_ptr<AudioClip>& other, float volumeScale = 1.0f);
    void Stop();
    void Pause();
    void UnPause();

    // True while Play's clip is under way and not paused (a looping clip
    // waiting for the volume to return counts).
    bool isPlaying() const;
    bool isPaused() const { return _state == State::Paused; }
    // Channels this source holds now (its clip and its one-shots).
    int channelsPlaying() const;

    void Awake() override;
    void OnDisable() override;
    void Reflect(Reflector& r) override;

    // The listener's volume came back from 0.
    static void ListenerUnmuted();

private:
    enum class State { Stopped, Playing, Paused };
    struct OneShot {
        AudioChannel channel;
        float scale;
    };
    void StartMain();
    void HaltAll();
    void Prune();

    bool _loop = false;
    float _volume = 1.0f;
    State _state = State::Stopped;
    AudioChannel _main;
    std::vector<OneShot> _oneShots;
};

} // namespace Engine
