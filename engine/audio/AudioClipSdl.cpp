#include "engine/audio/AudioClip.h"

#include <sys/mman.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include <SDL.h>

#include "engine/audio/AudioClipReader.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/MixerLibrary.h"
#include "engine/serialize/Validator.h"

namespace Engine {
namespace {

bool IsOgg(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".ogg";
}

AudioClip::Bytes ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    auto bytes = std::make_shared<std::vector<unsigned char>>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.bad() ? nullptr : bytes;
}

} // namespace

AudioClip::~AudioClip() {
    // A chunk exists only where the mixer was loaded.
    if (_chunk) MixerLibrary::Get()->FreeChunk(_chunk); // halts the channels playing it first
    if (_silence) munmap(_silence, _silenceBytes);
}

std::shared_ptr<AudioClip> AudioClip::Decode(const std::filesystem::path& file, std::string& error) {
    if (!AudioDevice::Ensure()) {
        error = "no audio output to decode for";
        return nullptr;
    }
    // A long Vorbis clip that needs no conversion stays compressed. What the
    // mixer plays of it is a chunk of the clip's length whose bytes are
    // never written: pages of zeros the system maps from its one zero page,
    // so they take no memory; the stream puts the samples over them as the
    // channel plays (AudioDevice).
    if (IsOgg(file)) {
        std::string ignored;
        if (Bytes bytes = ReadBytes(file)) {
            const auto reader = AudioClipReader::Open(bytes, ignored);
            if (reader && reader->channels() == AudioDevice::OutputChannels && reader->rate() == AudioDevice::Frequency &&
                reader->samples() >= static_cast<size_t>(StreamSeconds * AudioDevice::Frequency)) {
                const size_t length = reader->samples() * sizeof(int16_t) * AudioDevice::OutputChannels;
                void* silence = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
                if (silence != MAP_FAILED) {
                    Mix_Chunk* chunk = MixerLibrary::Get()->QuickLoad_RAW(static_cast<Uint8*>(silence), static_cast<Uint32>(length));
                    if (chunk) {
                        auto clip = std::make_shared<AudioClip>();
                        clip->_chunk = chunk;
                        clip->_samples = reader->samples();
                        clip->_compressed = std::move(bytes);
                        clip->_silence = silence;
                        clip->_silenceBytes = length;
                        return clip;
                    }
                    munmap(silence, length);
                }
            }
        }
    }
    const MixerLibrary& mix = *MixerLibrary::Get(); // open, as the device is
    Mix_Chunk* chunk = mix.LoadWAV(file.string().c_str());
    if (!chunk) {
        error = std::string("cannot decode the sound: ") + SDL_GetError();
        return nullptr;
    }
    if (chunk->alen == 0) {
        mix.FreeChunk(chunk);
        error = "the sound holds no samples";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->_chunk = chunk;
    clip->_samples = chunk->alen / (sizeof(int16_t) * AudioDevice::OutputChannels);
    return clip;
}

size_t AudioClip::heldBytes() const {
    if (_compressed) return _compressed->size();
    return _chunk ? _chunk->alen : 0;
}

std::vector<int16_t> AudioClip::Samples() const {
    if (_compressed) {
        std::vector<int16_t> out;
        std::string ignored;
        AudioClipReader::DecodeAll(_compressed, out, ignored);
        return out;
    }
    if (!_chunk) return {};
    const auto* first = reinterpret_cast<const int16_t*>(_chunk->abuf);
    return {first, first + _chunk->alen / sizeof(int16_t)};
}

} // namespace Engine

namespace {
// `korvane validate` decodes every sound file as the game would, so a clip
// that a scene names but no player could hear is reported with its file (a
// streamed clip is decoded to its end here, as playing it would).
const Engine::Validator::FileCheck kDecodeCheck = [](const std::filesystem::path& file, const std::string& relative,
                                                     std::vector<std::string>& problems) {
    Engine::AudioDevice::PreferSilentOutput(); // checking plays nothing
    std::string error;
    const auto clip = Engine::AudioClip::Decode(file, error);
    if (!clip) problems.push_back(relative + ": " + error);
    else if (clip->streamed()) {
        std::vector<int16_t> samples;
        if (!Engine::AudioClipReader::DecodeAll(clip->compressed(), samples, error)) problems.push_back(relative + ": " + error);
    }
};
const bool kOggCheck = Engine::Validator::RegisterFileCheck(".ogg", kDecodeCheck);
const bool kWavCheck = Engine::Validator::RegisterFileCheck(".wav", kDecodeCheck);
} // namespace
