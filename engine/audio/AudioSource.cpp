#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"

namespace Engine {
namespace {
std::vector<AudioSource*>& Sources() {
    static std::vector<AudioSource*> sources;
    return sources;
}

bool Muted() { return AudioListener::volume() <= 0.0f; }
} // namespace

AudioSource::AudioSource() { Sources().push_back(this); }

AudioSource::~AudioSource() {
    HaltAll();
    auto& all = Sources();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void AudioSource::SetLoop(bool value) {
    if (_loop == value) return;
    _loop = value;
    // The mixer fixes looping when a channel starts: a clip under way takes
    // the new setting by starting over, as the player cannot tell.
    if (_state == State::Playing && AudioDevice::IsPlaying(_main)) StartMain();
}

void AudioSource::SetVolume(float value) {
    _volume = std::clamp(value, 0.0f, 1.0f);
    AudioDevice::SetVolume(_main, _volume);
    for (const OneShot& s : _oneShots) AudioDevice::SetVolume(s.channel, _volume * s.scale);
}

void AudioSource::StartMain() {
    AudioDevice::Halt(_main);
    _main = {};
    if (Muted()) return;
    AudioClip* c = clip.Get();
    if (!c) return;
    _main = AudioDevice::Start(*c, _loop, _volume);
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        // It would sound on with nothing left to stop it.
        Log::Warning("AudioSource on '" + gameObject().name() + "': a disabled or inactive source cannot play");
        return;
    }
    if (!clip) {
        Log::Info("AudioSource on '" + gameObject().name() + "': no clip to play");
        _state = State::Stopped;
        return;
    }
    // A single play that nobody can hear is dropped; a loop waits for the
    // volume to return.
    if (Muted() && !_loop) {
        Stop();
        return;
    }
    _state = State::Playing;
    StartMain();
}

void AudioSource::PlayOneShot(float volumeScale) { PlayOneShot(clip.shared(), volumeScale); }

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& other, float volumeScale) {
    if (!other) {
        Log::Info("AudioSource on '" + gameObject().name() + "': no clip to play once");
        return;
    }
    if (Muted()) return;
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on '" + gameObject().name() + "': a disabled or inactive source cannot play");
        return;
    }
    Prune();
    const float scale = std::clamp(volumeScale, 0.0f, 1.0f);
    if (AudioChannel ch = AudioDevice::Start(*other, false, _volume * scale)) {
        _oneShots.push_back({ch, scale});
        // A one-shot started while the source is paused waits with it.
        if (_state == State::Paused) AudioDevice::Pause(ch);
    }
}

void AudioSource::Stop() {
    HaltAll();
    _state = State::Stopped;
}

void AudioSource::Pause() {
    AudioDevice::Pause(_main);
    for (const OneShot& s : _oneShots) AudioDevice::Pause(s.channel);
    if (_state == State::Playing) _state = State::Paused;
}

void AudioSource::UnPause() {
    AudioDevice::Resume(_main);
    for (const OneShot& s : _oneShots) AudioDevice::Resume(s.channel);
    if (_state != State::Paused) return;
    _state = State::Playing;
    // A loop asked for while muted has no channel yet.
    if (_loop && !_main) StartMain();
}

bool AudioSource::isPlaying() const {
    if (_state != State::Playing) return false;
    if (AudioDevice::IsPlaying(_main)) return true;
    // A loop held back by the muted listener still plays, as far as the game
    // is concerned.
    return _loop && !_main && Muted();
}

int AudioSource::channelsPlaying() const {
    int n = AudioDevice::IsPlaying(_main) ? 1 : 0;
    for (const OneShot& s : _oneShots) n += AudioDevice::IsPlaying(s.channel) ? 1 : 0;
    return n;
}

void AudioSource::Awake() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Reflect(Reflector& r) {
    r.Field("clip", clip);
    r.Field("loop", _loop);
    r.Field("volume", _volume);
    r.Field("playOnAwake", playOnAwake);
    if (r.loading()) _volume = std::clamp(_volume, 0.0f, 1.0f);
}

void AudioSource::ListenerUnmuted() {
    for (AudioSource* s : Sources())
        if (s->_state == State::Playing && s->_loop && !AudioDevice::IsPlaying(s->_main)) s->StartMain();
}

void AudioSource::HaltAll() {
    AudioDevice::Halt(_main);
    _main = {};
    for (const OneShot& s : _oneShots) AudioDevice::Halt(s.channel);
    _oneShots.clear();
}

void AudioSource::Prune() {
    std::erase_if(_oneShots, [](const OneShot& s) { return !AudioDevice::IsPlaying(s.channel); });
}

} // namespace Engine

ENGINE_REGISTER_TYPE(Engine::AudioSource, "Engine::AudioSource")
