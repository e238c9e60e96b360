#pragma once
// A sound asset: an OGG Vorbis or WAV file under the assets folder, found by
// its resource path without extension ("sounds/LightGreen"). A short clip is
// decoded once, when first loaded, into the mixer's format and shared by
// everything that plays it, so starting it later reads no file. A long one
// (music, ambiance: StreamSeconds and more) in the mixer's own rate and
// channels stays in memory compressed, and each play decodes it as it goes
// (AudioClipReader): the same samples without holding them all.
//
// The window program decodes with SDL_mixer (AudioClipSdl.cpp). The headless
// program plays on a silent device and decodes nothing: its clips know only
// their length, read from the file's headers (AudioClipHeadless.cpp).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

struct Mix_Chunk;

namespace Engine {

class AudioClip : public Object {
public:
    using Bytes = std::shared_ptr<const std::vector<unsigned char>>;
    // Clips at least this long are kept compressed and decoded as they play.
    static constexpr float StreamSeconds = 2.0f;

    ~AudioClip() override;

    // Decodes a file (or reads a long one's headers); nullptr (with the
    // reason in `error`) when it cannot.
    static std::shared_ptr<AudioClip> Decode(const std::filesystem::path& file, std::string& error);

    // What the mixer plays: the decoded samples, or for a streamed clip a
    // chunk of silence of the clip's length that the stream fills as it
    // plays. Null where nothing is decoded.
    Mix_Chunk* chunk() const { return _chunk; }
    // The compressed file of a streamed clip (null for a decoded one).
    const Bytes& compressed() const { return _compressed; }
    bool streamed() const { return _compressed != nullptr; }
    // Seconds at the mixer's rate.
    float length() const;
    size_t samples() const { return _samples; }
    // Bytes the clip keeps in memory: its decoded samples, or its
    // compressed file when streamed.
    size_t heldBytes() const;
    // All the samples, in the mixer's format (a streamed clip is decoded for
    // the call); empty where nothing is decoded.
    std::vector<int16_t> Samples() const;
    const std::string& resourcePath() const { return _resourcePath; }

private:
    Mix_Chunk* _chunk = nullptr;
    size_t _samples = 0; // per output channel, at the mixer's rate
    Bytes _compressed;
    void* _silence = nullptr; // the streamed chunk's pages (see AudioClipSdl.cpp)
    size_t _silenceBytes = 0;
    std::string _resourcePath;
    friend struct AudioClipLoader;
};

} // namespace Engine
