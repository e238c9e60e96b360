/*
 * Holds the one master volume, clamps each change and passes it to the device.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"

namespace Engine {
namespace {
float& Master() {
    static float master = 1.0f;
    return master;
}
} // namespace

float AudioListener::volume() { return Master(); }

void AudioListener::SetVolume(float value) {
    const float before = Master();
    Master() = std::clamp(value, 0.0f, 1.0f);
    AudioDevice::SetMasterVolume(Master());
    // Runs after the store above, since StartMain reads volume() again and starts nothing at 0.
    if (before == 0.0f && Master() > 0.0f) AudioSource::ListenerUnmuted();
}

} // namespace Engine
