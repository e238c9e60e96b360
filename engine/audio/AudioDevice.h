#pragma once
// The one sound output of the process. In the window program: SDL_mixer
// opened on the system's device, or on SDL's dummy driver when there is none
// (logged once), so that sound never stops the game (AudioDeviceSdl.cpp). In
// the headless program: a silent device that plays each start for its clip's
// length in the game's unscaled time, with the same channels, handles and
// counts, and records nothing (AudioDeviceHeadless.cpp). Every clip plays on a mixer channel; a start
// hands out a handle (channel and serial) that only controls that one start,
// so a source never stops a channel that another source has taken over.
//
// The mix is mono 16-bit at 44.1 kHz; clips are converted to it when they
// are decoded, so a clip's memory is its decoded length in that form.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Engine {

class AudioClip;

struct AudioChannel {
    int channel = -1;
    uint64_t serial = 0;
    explicit operator bool() const { return channel >= 0; }
};

class AudioDevice {
public:
    static constexpr int Frequency = 44100;
    static constexpr int OutputChannels = 1;

    // Opens the mixer on first use. False only when even the dummy driver
    // could not be opened; everything then plays nothing.
    static bool Ensure();
    // Headless runs (bots, screenshots) mix on SDL's dummy driver instead of
    // the speakers, unless SDL_AUDIODRIVER names a driver. Before Ensure only.
    static void PreferSilentOutput();
    static bool IsOpen();
    // "pulseaudio", "alsa", "dummy", "disk", ... ("" while closed).
    static std::string DriverName();

    // Starts `clip` on a free channel at `volume` (0..1); `loop` repeats it
    // until stopped. When every channel is busy the oldest single clip gives
    // way; an empty handle when the mixer is closed or holds only loops.
    static AudioChannel Start(const AudioClip& clip, bool loop, float volume);
    // True while that start still plays (paused counts as playing).
    static bool IsPlaying(const AudioChannel& handle);
    static bool IsPaused(const AudioChannel& handle);
    static void Halt(const AudioChannel& handle);
    static void Pause(const AudioChannel& handle);
    static void Resume(const AudioChannel& handle);
    static void SetVolume(const AudioChannel& handle, float volume);

    // The mixer's master volume (0..1), applied on top of every channel.
    static void SetMasterVolume(float volume);

    // Starts since the process began, and channels playing now.
    static uint64_t ChannelsStarted();
    static int ChannelsPlaying();

    // Records the mix as it leaves the mixer, from now until EndCapture.
    static void BeginCapture();
    static std::vector<int16_t> EndCapture();
    static bool Capturing();
    // Mono 16-bit samples at Frequency as a WAV file.
    static bool WriteWav(const std::filesystem::path& file, const std::vector<int16_t>& samples, std::string& error);
};

} // namespace Engine
