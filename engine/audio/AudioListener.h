#pragma once
// The listener's master volume: everything heard is multiplied by it. At 0
// nothing new starts; looping sources that were asked to play meanwhile are
// started when the volume comes back, so music returns at once.

namespace Engine {

class AudioListener {
public:
    static float volume();
    static void SetVolume(float volume);
};

} // namespace Engine
