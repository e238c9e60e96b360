#include "engine/audio/SoundFileLength.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <algorithm>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace Engine {
namespace {

// Sound files larger than this are not game sounds.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;
// What is read of a file: its start, and for Ogg its end, where the last
// page is (a page is at most 65307 bytes).
constexpr std::uintmax_t kHeadBytes = 8u << 10;
constexpr std::uintmax_t kTailBytes = 2 * 65536u;
constexpr std::uintmax_t kShortTailBytes = 16u << 10;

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
struct OggPage {
    bool valid = false;
    bool last = false;
    uint64_t granule = 0;
    size_t bodyStart = 0, bodySize = 0, end = 0;
};

OggPage ReadPage(const std::vector<unsigned char>& d, size_t at) {
    OggPage p;
    if (at + 27 > d.size() || std::memcmp(&d[at], "OggS", 4) != 0 || d[at + 4] != 0) return p;
    const size_t segments = d[at + 26];
    if (at + 27 + segments > d.size()) return p;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += d[at + 27 + i];
    p.bodyStart = at + 27 + segments;
    p.bodySize = body;
    p.end = p.bodyStart + body;
    if (p.end > d.size()) return p;
    p.valid = true;
    p.last = (d[at + 5] & 0x04) != 0;
    p.granule = Le64(&d[at + 6]);
    return p;
}

// Walks the pages from `at`; the granule position of the last one that
// closes a packet, when the walk reaches the stream's last page or the end of
// the bytes; 0 when `at` is no page boundary.
uint64_t LastGranule(const std::vector<unsigned char>& d, size_t at) {
    uint64_t frames = 0;
    while (at < d.size()) {
        const OggPage p = ReadPage(d, at);
        if (!p.valid) return 0;
        if (p.granule != UINT64_MAX) frames = p.granule;
        if (p.last) break;
        at = p.end;
    }
    return frames;
}

std::optional<size_t> OggSamples(const std::vector<unsigned char>& head, const std::vector<unsigned char>& tail,
                                 std::string& error) {
    const OggPage first = ReadPage(head, 0);
    if (!first.valid || first.bodySize < 16 || std::memcmp(&head[first.bodyStart], "\x01vorbis", 7) != 0) {
        error = "not an Ogg Vorbis stream";
        return std::nullopt;
    }
    const uint32_t rate = Le32(&head[first.bodyStart + 12]);
    if (rate == 0) {
        error = "the Vorbis stream names no sample rate";
        return std::nullopt;
    }
    // The tail starts anywhere: the first place from which whole pages run
    // to its end is a page boundary. (A stream cut short plays up to its last
    // whole page, as a decoder reads it.)
    uint64_t frames = 0;
    for (size_t at = 0; at + 4 <= tail.size() && frames == 0; ++at)
        if (tail[at] == 'O' && std::memcmp(&tail[at], "OggS", 4) == 0) frames = LastGranule(tail, at);
    if (frames == 0) {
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
    const auto read = [&in](std::uintmax_t from, std::uintmax_t count) {
        std::vector<unsigned char> out(static_cast<size_t>(count));
        in.seekg(static_cast<std::streamoff>(from));
        in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count));
        out.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
        in.clear();
        return out;
    };
    // A WAV's chunks, or an Ogg stream's first page, lie at the start; an Ogg
    // stream's length in its last page, at the end.
    const std::vector<unsigned char> head = read(0, std::min<std::uintmax_t>(bytes, kHeadBytes));
    std::optional<size_t> samples;
    if (head.size() >= 4 && std::memcmp(head.data(), "OggS", 4) == 0) {
        // The last page is most often short: a few kilobytes of the end
        // first, and the most a last page can need only when they are not enough.
        if (bytes > kShortTailBytes) samples = OggSamples(head, read(bytes - kShortTailBytes, kShortTailBytes), error);
        if (!samples) {
            error.clear();
            const std::uintmax_t tailBytes = std::min<std::uintmax_t>(bytes, kTailBytes);
            samples = OggSamples(head, read(bytes - tailBytes, tailBytes), error);
        }
    } else if (head.size() >= 4 && std::memcmp(head.data(), "RIFF", 4) == 0) {
        samples = WavSamples(bytes <= kHeadBytes ? head : read(0, bytes), error);
    } else {
        error = "not an OGG Vorbis or WAV file";
    }
    if (samples && *samples == 0) {
        error = "the sound holds no samples";
        return std::nullopt;
    }
    return samples;
}

} // namespace Engine
