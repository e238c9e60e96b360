#include "engine/audio/SoundFileLength.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace Engine {
namespace {

// Sound files larger than this are not game sounds.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint64_t Le64(const unsigned char* p) { return uint64_t(Le32(p)) | uint64_t(Le32(p + 4)) << 32; }

size_t AtMixerRate(uint64_t frames, uint32_t rate) {
    if (rate == static_cast<uint32_t>(AudioDevice::Frequency)) return static_cast<size_t>(frames);
    return static_cast<size_t>((frames * AudioDevice::Frequency + rate / 2) / rate);
}

// Pages start with "OggS", version 0, a header-type byte, the 64-bit granule
// position and, at byte 26, the segment count and table. The first packet of
// a Vorbis stream is its identification header: "\x01vorbis", a version, the
// channel count and the sample rate. The granule position of the stream's
// last page is the number of sample frames it decodes to.
std::optional<size_t> OggSamples(const std::vector<unsigned char>& d, std::string& error) {
    uint32_t rate = 0;
    uint64_t frames = 0;
    bool sawLast = false;
    size_t at = 0;
    while (at + 27 <= d.size()) {
        if (std::memcmp(&d[at], "OggS", 4) != 0 || d[at + 4] != 0) {
            error = "a broken Ogg page at byte " + std::to_string(at);
            return std::nullopt;
        }
        const unsigned char type = d[at + 5];
        const uint64_t granule = Le64(&d[at + 6]);
        const size_t segments = d[at + 26];
        if (at + 27 + segments > d.size()) break;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += d[at + 27 + i];
        const size_t start = at + 27 + segments;
        if (start + body > d.size()) break;
        if (rate == 0) {
            if (body < 16 || std::memcmp(&d[start], "\x01vorbis", 7) != 0) {
                error = "not an Ogg Vorbis stream";
                return std::nullopt;
            }
            rate = Le32(&d[start + 12]);
            if (rate == 0) {
                error = "the Vorbis stream names no sample rate";
                return std::nullopt;
            }
        }
        if (granule != UINT64_MAX) frames = granule;
        at = start + body;
        if (type & 0x04) {
            sawLast = true;
            break;
        }
    }
    // A stream cut short plays up to its last whole page, as a decoder
    // reads it.
    if (rate == 0 || (!sawLast && frames == 0)) {
        error = "the Ogg stream is cut short";
        return std::nullopt;
    }
    return AtMixerRate(frames, rate);
}

// "RIFF" size "WAVE", then chunks of a four-letter name and a 32-bit size:
// "fmt " gives the channels, rate and sample width, "data" the samples.
std::optional<size_t> WavSamples(const std::vector<unsigned char>& d, std::string& error) {
    if (d.size() < 12 || std::memcmp(&d[8], "WAVE", 4) != 0) {
        error = "not a WAV file";
        return std::nullopt;
    }
    uint16_t channels = 0, bits = 0;
    uint32_t rate = 0;
    size_t at = 12;
    while (at + 8 <= d.size()) {
        const uint32_t size = Le32(&d[at + 4]);
        const size_t body = at + 8;
        if (std::memcmp(&d[at], "fmt ", 4) == 0 && size >= 16 && body + 16 <= d.size()) {
            channels = Le16(&d[body + 2]);
            rate = Le32(&d[body + 4]);
            bits = Le16(&d[body + 14]);
        } else if (std::memcmp(&d[at], "data", 4) == 0) {
            if (channels == 0 || rate == 0 || bits == 0 || bits % 8 != 0) {
                error = "the WAV file's format comes after its samples or names none";
                return std::nullopt;
            }
            const size_t bytes = std::min<size_t>(size, d.size() - body);
            return AtMixerRate(bytes / (static_cast<size_t>(channels) * (bits / 8)), rate);
        }
        at = body + size + (size & 1);
    }
    error = "the WAV file has no samples";
    return std::nullopt;
}

} // namespace

std::optional<size_t> SoundFileLength::MixerSamples(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(file, ec);
    if (ec) {
        error = "no such file";
        return std::nullopt;
    }
    if (bytes > kMaxFileBytes) {
        error = "the sound file is too large (" + std::to_string(bytes) + " bytes)";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) {
        error = "cannot read the sound file";
        return std::nullopt;
    }
    std::optional<size_t> samples;
    if (data.size() >= 4 && std::memcmp(data.data(), "OggS", 4) == 0) samples = OggSamples(data, error);
    else if (data.size() >= 4 && std::memcmp(data.data(), "RIFF", 4) == 0) samples = WavSamples(data, error);
    else error = "not an OGG Vorbis or WAV file";
    if (samples && *samples == 0) {
        error = "the sound holds no samples";
        return std::nullopt;
    }
    return samples;
}

} // namespace Engine
