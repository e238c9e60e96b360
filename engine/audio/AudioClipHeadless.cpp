#include "engine/audio/AudioClip.h"

#include "engine/audio/SoundFileLength.h"

namespace Engine {

AudioClip::~AudioClip() = default;

// The silent device plays a clip for its length and needs nothing else of it.
std::shared_ptr<AudioClip> AudioClip::Decode(const std::filesystem::path& file, std::string& error) {
    const auto samples = SoundFileLength::MixerSamples(file, error);
    if (!samples) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->_samples = *samples;
    return clip;
}

size_t AudioClip::heldBytes() const { return 0; }

std::vector<int16_t> AudioClip::Samples() const { return {}; }

} // namespace Engine
