/*
 * Lets vorbisfile read compressed bytes held in memory through file-like callbacks, and hands out
 * 16-bit samples. Open keeps a share of the bytes and calls Restart, which builds a fresh decoder
 * at the first sample. Read pulls from that decoder and calls Restart again at the end of the
 * stream, while DecodeAll takes the same path for exactly one pass.
 */
#include "engine/audio/AudioClipReader.h"

#include <algorithm>
#include <cstring>

#include <SDL_endian.h>
#include <vorbis/vorbisfile.h>

namespace Engine {
namespace {

// The compressed bytes as a file for the Vorbis library.
struct MemoryFile {
    const std::vector<unsigned char>* bytes = nullptr;
    size_t position = 0;
};

// Counts like fread, in whole items: with 10 bytes left and a size of 4 it copies 8 bytes and
// returns 2.
size_t ReadMemory(void* out, size_t size, size_t count, void* source) {
    auto& f = *static_cast<MemoryFile*>(source);
    if (size == 0) return 0;
    const size_t left = f.bytes->size() - std::min(f.position, f.bytes->size());
    const size_t items = std::min(count, left / size);
    std::memcpy(out, f.bytes->data() + f.position, items * size);
    f.position += items * size;
    return items;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto& f = *static_cast<MemoryFile*>(source);
    const auto size = static_cast<ogg_int64_t>(f.bytes->size());
    ogg_int64_t to = offset;
    if (whence == SEEK_CUR) to += static_cast<ogg_int64_t>(f.position);
    else if (whence == SEEK_END) to += size;
    // The end itself is a valid target, since vorbisfile seeks there to learn the length; a
    // refused seek leaves the position unchanged.
    if (to < 0 || to > size) return -1;
    f.position = static_cast<size_t>(to);
    return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<MemoryFile*>(source)->position); }

// There is no close callback because the reader owns the bytes, not the decoder.
constexpr ov_callbacks kMemoryCallbacks{ReadMemory, SeekMemory, nullptr, TellMemory};

} // namespace

struct AudioClipReader::Decoder {
    // The open stream keeps a pointer to this member, so a Decoder must stay at one address;
    // Restart moves only the unique_ptr.
    MemoryFile file;
    OggVorbis_File vorbis{};
    bool open = false;
    ~Decoder() {
        if (open) ov_clear(&vorbis);
    }
};

AudioClipReader::~AudioClipReader() = default;

bool AudioClipReader::Restart(std::string& error) {
    auto decoder = std::make_unique<Decoder>();
    decoder->file.bytes = _bytes.get();
    if (ov_open_callbacks(&decoder->file, &decoder->vorbis, nullptr, 0, kMemoryCallbacks) != 0) {
        error = "not an OGG Vorbis stream";
        return false;
    }
    decoder->open = true;
    const vorbis_info* info = ov_info(&decoder->vorbis, -1);
    const ogg_int64_t total = ov_pcm_total(&decoder->vorbis, -1);
    if (!info || total < 0) {
        error = "the Vorbis stream has no length";
        return false;
    }
    _channels = info->channels;
    _rate = info->rate;
    _samples = static_cast<size_t>(total);
    // Replaced only once everything has succeeded, so a failed restart leaves the previous decoder
    // and its fields in place.
    _decoder = std::move(decoder);
    return true;
}

std::unique_ptr<AudioClipReader> AudioClipReader::Open(Bytes bytes, std::string& error) {
    if (!bytes) {
        error = "no bytes to decode";
        return nullptr;
    }
    std::unique_ptr<AudioClipReader> reader(new AudioClipReader());
    reader->_bytes = std::move(bytes);
    if (!reader->Restart(error)) return nullptr;
    return reader;
}

void AudioClipReader::Read(int16_t* out, size_t count) {
    constexpr int BigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
    bool restarted = false; // a stream that gives nothing after a restart is damaged
    while (count > 0 && _decoder && !_failed) {
        int section = 0;
        const int want = static_cast<int>(std::min<size_t>(count, 4096 / sizeof(int16_t)) * sizeof(int16_t));
        const long got = ov_read(&_decoder->vorbis, reinterpret_cast<char*>(out), want, BigEndian, 2, 1, &section);
        if (got > 0) {
            const size_t n = static_cast<size_t>(got) / sizeof(int16_t);
            out += n;
            count -= n;
            restarted = false;
        } else if (got == 0) {
            std::string ignored;
            // Two ends with no sample between them count as failure; otherwise an empty stream
            // would restart forever.
            if (restarted || !Restart(ignored)) _failed = true;
            restarted = true;
        } else if (got != OV_HOLE) {
            // A hole is a gap in the data that decoding can pass, so the loop goes on; other
            // errors end it for good.
            _failed = true;
        }
    }
    if (count > 0) std::fill(out, out + count, int16_t{0});
}

bool AudioClipReader::DecodeAll(const Bytes& bytes, std::vector<int16_t>& out, std::string& error) {
    auto reader = Open(bytes, error);
    if (!reader) return false;
    // Sized to one pass, so Read stops before it wraps: 1000 samples in stereo make 2000 values.
    out.assign(reader->samples() * static_cast<size_t>(std::max(reader->channels(), 1)), 0);
    reader->Read(out.data(), out.size());
    if (reader->failed()) {
        error = "part of the Vorbis stream does not decode";
        return false;
    }
    return true;
}

} // namespace Engine
