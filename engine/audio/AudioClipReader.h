#pragma once
// Decodes an OGG Vorbis clip kept in its compressed form, a piece at a time,
// into the mixer's format (mono 16-bit at the mixer's rate): what the mixer
// plays of a long clip (music, ambiance) comes from here as it plays, so the
// whole clip is never held decoded. The samples are the very ones decoding
// the whole file gives.
//
// Read goes on from where the last call stopped and starts over after the
// last sample, so a looping clip repeats without a gap; the mixer's channel
// knows the clip's length and ends a single play there. One reader serves
// one play; the mixer's thread reads it while the clip plays.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class AudioClipReader {
public:
    using Bytes = std::shared_ptr<const std::vector<unsigned char>>;

    // A reader at the clip's first sample; nullptr (with the reason in
    // `error`) when the bytes are no Vorbis stream.
    static std::unique_ptr<AudioClipReader> Open(Bytes bytes, std::string& error);
    ~AudioClipReader();
    AudioClipReader(const AudioClipReader&) = delete;
    AudioClipReader& operator=(const AudioClipReader&) = delete;

    // Channels and rate of the stream, and its length in samples per channel.
    int channels() const { return _channels; }
    long rate() const { return _rate; }
    size_t samples() const { return _samples; }

    // Fills `count` samples (silence where the stream is damaged, and the
    // damage is remembered in `failed`).
    void Read(int16_t* out, size_t count);
    bool failed() const { return _failed; }

    // The whole stream at once; false with `error` when part of it does not
    // decode.
    static bool DecodeAll(const Bytes& bytes, std::vector<int16_t>& out, std::string& error);

private:
    struct Decoder;
    AudioClipReader() = default;
    bool Restart(std::string& error);

    Bytes _bytes;
    std::unique_ptr<Decoder> _decoder;
    int _channels = 0;
    long _rate = 0;
    size_t _samples = 0;
    bool _failed = false;
};

} // namespace Engine
