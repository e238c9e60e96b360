#include "engine/audio/AudioDevice.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine {
namespace {

// The mixer's channel counts, so that starts give way as they would there.
constexpr int MixChannels = 32;
constexpr int MaxMixChannels = 256;

// A start on a silent channel: it "plays" while the game's unscaled clock
// runs, for its clip's length (a loop until it is halted).
struct SilentChannel {
    uint64_t serial = 0; // 0: free
    bool loop = false;
    bool paused = false;
    double length = 0;      // seconds
    double played = 0;      // seconds played before the last resume
    double resumedAt = 0;   // unscaled time of the last start or resume
};

struct DeviceState {
    bool open = false;
    std::vector<SilentChannel> channels;
    uint64_t nextSerial = 1;
    uint64_t started = 0;
};

DeviceState& State() {
    static DeviceState state;
    return state;
}

double Now() { return Time::unscaledTimeAsDouble(); }

bool Sounds(const SilentChannel& c) {
    if (c.serial == 0) return false;
    if (c.loop || c.paused) return true;
    const double now = Now();
    // A clock set back (a new run in the same process) ends what played.
    return now >= c.resumedAt && c.played + (now - c.resumedAt) < c.length;
}

SilentChannel* Owned(const AudioChannel& h) {
    DeviceState& s = State();
    if (!s.open || h.channel < 0 || h.channel >= static_cast<int>(s.channels.size())) return nullptr;
    SilentChannel& c = s.channels[h.channel];
    return c.serial == h.serial && Sounds(c) ? &c : nullptr;
}

int FreeChannel(DeviceState& s) {
    for (int i = 0; i < static_cast<int>(s.channels.size()); ++i)
        if (!Sounds(s.channels[i])) return i;
    const int count = static_cast<int>(s.channels.size());
    if (count < MaxMixChannels) {
        s.channels.resize(std::min(count * 2, MaxMixChannels));
        return count;
    }
    int oldest = -1;
    for (int i = 0; i < static_cast<int>(s.channels.size()); ++i)
        if (!s.channels[i].loop && (oldest < 0 || s.channels[i].serial < s.channels[oldest].serial)) oldest = i;
    return oldest;
}

} // namespace

bool AudioDevice::Ensure() {
    DeviceState& s = State();
    if (!s.open) {
        s.open = true;
        s.channels.assign(MixChannels, SilentChannel{});
    }
    return true;
}

void AudioDevice::PreferSilentOutput() {}

bool AudioDevice::IsOpen() { return State().open; }

std::string AudioDevice::DriverName() { return State().open ? "silent" : ""; }

AudioChannel AudioDevice::Start(const AudioClip& clip, bool loop, float) {
    DeviceState& s = State();
    if (clip.samples() == 0 || !Ensure()) return {};
    const int channel = FreeChannel(s);
    if (channel < 0) {
        Log::Warning("Audio: every mixer channel plays a loop; a clip was not played");
        return {};
    }
    SilentChannel& c = s.channels[channel];
    c = SilentChannel{};
    c.serial = s.nextSerial++;
    c.loop = loop;
    c.length = clip.length();
    c.resumedAt = Now();
    ++s.started;
    return {channel, c.serial};
}

bool AudioDevice::IsPlaying(const AudioChannel& h) { return Owned(h) != nullptr; }

bool AudioDevice::IsPaused(const AudioChannel& h) {
    const SilentChannel* c = Owned(h);
    return c && c->paused;
}

void AudioDevice::Halt(const AudioChannel& h) {
    if (SilentChannel* c = Owned(h)) c->serial = 0;
}

void AudioDevice::Pause(const AudioChannel& h) {
    SilentChannel* c = Owned(h);
    if (!c || c->paused) return;
    c->played += Now() - c->resumedAt;
    c->paused = true;
}

void AudioDevice::Resume(const AudioChannel& h) {
    SilentChannel* c = Owned(h);
    if (!c || !c->paused) return;
    c->paused = false;
    c->resumedAt = Now();
}

void AudioDevice::SetVolume(const AudioChannel&, float) {}

void AudioDevice::SetMasterVolume(float) {}

uint64_t AudioDevice::ChannelsStarted() { return State().started; }

int AudioDevice::ChannelsPlaying() {
    const DeviceState& s = State();
    return static_cast<int>(std::count_if(s.channels.begin(), s.channels.end(), Sounds));
}

// Nothing leaves a silent device: a capture is empty (recording the mix is
// the window program's, which `korvane autoplay --record-audio` runs).
void AudioDevice::BeginCapture() { Ensure(); }

std::vector<int16_t> AudioDevice::EndCapture() { return {}; }

bool AudioDevice::Capturing() { return false; }

} // namespace Engine
