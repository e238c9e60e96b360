#pragma once
// The length of a sound file, read from its headers without decoding it:
// an OGG Vorbis stream's sample rate and its last page's granule position,
// a WAV file's format and data chunks. Given in samples at the mixer's rate
// (AudioDevice::Frequency), as a decoded clip counts them.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace Engine {

class SoundFileLength {
public:
    // Empty, with the reason in `error`, for a file that is neither.
    static std::optional<size_t> MixerSamples(const std::filesystem::path& file, std::string& error);
};

} // namespace Engine
