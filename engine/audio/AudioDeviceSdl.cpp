#include "engine/audio/AudioDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>

#include <SDL.h>
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipReader.h"
#include "engine/audio/MixerLibrary.h"
#include "engine/core/Log.h"

namespace Engine {
namespace {

constexpr int MixChannels = 32;
constexpr int MaxMixChannels = 256;
constexpr int ChunkSamples = 1024;

// The stream of a streamed clip's play on one channel. The mixer's thread
// reads it while the channel plays; it is set only while the channel is idle
// and dropped when the play ends (the mixer lets go of the channel's
// effects then, or at the next start on the channel).
struct ChannelStream {
    std::unique_ptr<AudioClipReader> reader;
};

struct DeviceState {
    bool tried = false;
    bool open = false;
    const MixerLibrary* mix = nullptr; // set while open
    std::string driver;
    std::vector<uint64_t> serials; // the serial of the last start on each channel
    std::vector<bool> loops;       // whether that start loops
    std::vector<std::unique_ptr<ChannelStream>> streams; // one per channel, never moved
    uint64_t nextSerial = 1;
    uint64_t started = 0;
    float master = 1.0f;

    std::mutex captureLock;
    bool capturing = false;
    std::vector<int16_t> captured;
};

DeviceState& State() {
    static DeviceState state;
    return state;
}

// The mixer's functions; only while the device is open.
const MixerLibrary& Mix() { return *State().mix; }

int ToMixVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

void CloseAtExit() {
    DeviceState& s = State();
    if (!s.open) return;
    Mix().SetPostMix(nullptr, nullptr);
    Mix().HaltChannel(-1);
    Mix().CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.open = false;
}

// Called on the audio thread with the finished mix.
void SDLCALL CaptureMix(void*, Uint8* stream, int len) {
    DeviceState& s = State();
    std::lock_guard lock(s.captureLock);
    if (!s.capturing) return;
    const auto* samples = reinterpret_cast<const int16_t*>(stream);
    s.captured.insert(s.captured.end(), samples, samples + len / static_cast<int>(sizeof(int16_t)));
}

// The mixer hands each channel's next piece, copied from the chunk (silence
// for a streamed clip), through the channel's effects before it applies the
// channel's volume and mixes it: the stream writes the clip's samples there.
void SDLCALL StreamInto(int, void* piece, int bytes, void* stream) {
    auto& s = *static_cast<ChannelStream*>(stream);
    if (s.reader) s.reader->Read(static_cast<int16_t*>(piece), static_cast<size_t>(bytes) / sizeof(int16_t));
}

void SDLCALL StreamDone(int, void* stream) { static_cast<ChannelStream*>(stream)->reader.reset(); }

void SizeStreams(DeviceState& s) {
    while (s.streams.size() < s.serials.size()) s.streams.push_back(std::make_unique<ChannelStream>());
}

bool OpenMixer(const MixerLibrary& mix) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // No format changes allowed: SDL converts to whatever the device takes,
    // so the mix, the decoded clips and a capture all share one format.
    if (mix.OpenAudioDevice(AudioDevice::Frequency, AUDIO_S16SYS, AudioDevice::OutputChannels, ChunkSamples, nullptr, 0) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

bool Owns(const AudioChannel& h) {
    const DeviceState& s = State();
    return s.open && h.channel >= 0 && h.channel < static_cast<int>(s.serials.size()) && s.serials[h.channel] == h.serial;
}

// A channel that plays nothing, growing the mixer when every one is busy.
// With the mixer at its largest, the single clip that started longest ago
// gives way (loops are music and sirens: they keep their channels).
int FreeChannel(DeviceState& s) {
    for (int i = 0; i < static_cast<int>(s.serials.size()); ++i)
        if (!Mix().Playing(i)) return i;
    const int count = static_cast<int>(s.serials.size());
    if (count < MaxMixChannels) {
        const int grown = Mix().AllocateChannels(std::min(count * 2, MaxMixChannels));
        s.serials.resize(grown, 0);
        s.loops.resize(grown, false);
        SizeStreams(s);
        if (count < grown) return count;
    }
    int oldest = -1;
    for (int i = 0; i < static_cast<int>(s.serials.size()); ++i)
        if (!s.loops[i] && (oldest < 0 || s.serials[i] < s.serials[oldest])) oldest = i;
    if (oldest >= 0) Mix().HaltChannel(oldest);
    return oldest;
}

} // namespace

bool AudioDevice::Ensure() {
    DeviceState& s = State();
    if (s.tried) return s.open;
    s.tried = true;
    const MixerLibrary* mix = MixerLibrary::Get();
    if (!mix) {
        Log::Warning("Audio: the sound mixer is missing (" + MixerLibrary::Problem() + "); the game is silent");
        return false;
    }
    if (!OpenMixer(*mix)) {
        const std::string reason = SDL_GetError();
        Log::Info("Audio: no sound device (" + reason + "); playing on the dummy driver");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        if (!OpenMixer(*mix)) {
            Log::Warning(std::string("Audio: the dummy driver failed too (") + SDL_GetError() + "); the game is silent");
            return false;
        }
    }
    s.open = true;
    s.mix = mix;
    const char* driver = SDL_GetCurrentAudioDriver();
    s.driver = driver ? driver : "";
    s.serials.assign(mix->AllocateChannels(MixChannels), 0);
    s.loops.assign(s.serials.size(), false);
    SizeStreams(s);
    mix->MasterVolume(ToMixVolume(s.master));
    mix->SetPostMix(CaptureMix, nullptr);
    std::atexit(CloseAtExit);
    return true;
}

void AudioDevice::PreferSilentOutput() {
    const DeviceState& s = State();
    if (s.tried || std::getenv("SDL_AUDIODRIVER")) return;
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
}

bool AudioDevice::IsOpen() { return State().open; }

std::string AudioDevice::DriverName() { return State().driver; }

AudioChannel AudioDevice::Start(const AudioClip& clip, bool loop, float volume) {
    DeviceState& s = State();
    Mix_Chunk* chunk = clip.chunk();
    if (!chunk || !Ensure()) return {};
    const int channel = FreeChannel(s);
    if (channel < 0) {
        Log::Warning("Audio: every mixer channel plays a loop; a clip was not played");
        return {};
    }
    // The volume first: the channel is idle, so no sound leaves it at the
    // volume of its previous clip.
    Mix().Volume(channel, ToMixVolume(volume));
    // Whatever stream an earlier play left on the channel goes; a streamed
    // clip's own starts at its first sample.
    Mix().UnregisterAllEffects(channel);
    if (clip.streamed()) {
        std::string error;
        ChannelStream& stream = *s.streams[channel];
        stream.reader = AudioClipReader::Open(clip.compressed(), error);
        if (!stream.reader || !Mix().RegisterEffect(channel, StreamInto, StreamDone, &stream)) {
            stream.reader.reset();
            Log::Warning("Audio: a streamed clip could not start: " + (error.empty() ? std::string(SDL_GetError()) : error));
            return {};
        }
    }
    if (Mix().PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        Log::Warning(std::string("Audio: a clip could not start: ") + SDL_GetError());
        Mix().UnregisterAllEffects(channel);
        return {};
    }
    ++s.started;
    s.serials[channel] = s.nextSerial++;
    s.loops[channel] = loop;
    return {channel, s.serials[channel]};
}

bool AudioDevice::IsPlaying(const AudioChannel& h) { return Owns(h) && Mix().Playing(h.channel) != 0; }

bool AudioDevice::IsPaused(const AudioChannel& h) { return IsPlaying(h) && Mix().Paused(h.channel) != 0; }

void AudioDevice::Halt(const AudioChannel& h) {
    if (Owns(h)) Mix().HaltChannel(h.channel);
}

void AudioDevice::Pause(const AudioChannel& h) {
    if (IsPlaying(h)) Mix().Pause(h.channel);
}

void AudioDevice::Resume(const AudioChannel& h) {
    if (IsPlaying(h)) Mix().Resume(h.channel);
}

void AudioDevice::SetVolume(const AudioChannel& h, float volume) {
    if (Owns(h)) Mix().Volume(h.channel, ToMixVolume(volume));
}

void AudioDevice::SetMasterVolume(float volume) {
    DeviceState& s = State();
    s.master = std::clamp(volume, 0.0f, 1.0f);
    if (s.open) Mix().MasterVolume(ToMixVolume(s.master));
}

uint64_t AudioDevice::ChannelsStarted() { return State().started; }

int AudioDevice::ChannelsPlaying() { return State().open ? Mix().Playing(-1) : 0; }

void AudioDevice::BeginCapture() {
    Ensure();
    DeviceState& s = State();
    std::lock_guard lock(s.captureLock);
    s.captured.clear();
    s.capturing = true;
}

std::vector<int16_t> AudioDevice::EndCapture() {
    DeviceState& s = State();
    std::lock_guard lock(s.captureLock);
    s.capturing = false;
    return std::move(s.captured);
}

bool AudioDevice::Capturing() {
    DeviceState& s = State();
    std::lock_guard lock(s.captureLock);
    return s.capturing;
}

} // namespace Engine
