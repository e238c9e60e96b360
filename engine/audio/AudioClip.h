#pragma once
// A sound asset: an OGG Vorbis or WAV file under the assets folder, found by
// its resource path without extension ("sounds/LightGreen"). It is decoded
// once, when first loaded, into the mixer's format and shared by everything
// that plays it, so starting it later reads no file.
//
// The window program decodes with SDL_mixer (AudioClipSdl.cpp). The headless
// program plays on a silent device and decodes nothing: its clips know only
// their length, read from the file's headers (AudioClipHeadless.cpp).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "engine/core/Object.h"

struct Mix_Chunk;

namespace Engine {

class AudioClip : public Object {
public:
    ~AudioClip() override;

    // Decodes a file; nullptr (with the reason in `error`) when it cannot.
    static std::shared_ptr<AudioClip> Decode(const std::filesystem::path& file, std::string& error);

    // The mixer's copy; null where nothing is decoded.
    Mix_Chunk* chunk() const { return _chunk; }
    // Seconds at the mixer's rate.
    float length() const;
    size_t samples() const { return _samples; }
    // Bytes the decoded sound takes.
    size_t decodedBytes() const;
    // The decoded samples, in the mixer's format (empty where nothing is
    // decoded).
    std::span<const int16_t> pcm() const;
    const std::string& resourcePath() const { return _resourcePath; }

private:
    Mix_Chunk* _chunk = nullptr;
    size_t _samples = 0; // per output channel, at the mixer's rate
    std::string _resourcePath;
    friend struct AudioClipLoader;
};

} // namespace Engine
