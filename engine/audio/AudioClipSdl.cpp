#include "engine/audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/AudioDevice.h"
#include "engine/serialize/Validator.h"

namespace Engine {

AudioClip::~AudioClip() {
    if (_chunk) Mix_FreeChunk(_chunk);
}

std::shared_ptr<AudioClip> AudioClip::Decode(const std::filesystem::path& file, std::string& error) {
    if (!AudioDevice::Ensure()) {
        error = "no audio output to decode for";
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
    if (!chunk) {
        error = std::string("cannot decode the sound: ") + Mix_GetError();
        return nullptr;
    }
    if (chunk->alen == 0) {
        Mix_FreeChunk(chunk);
        error = "the sound holds no samples";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->_chunk = chunk;
    clip->_samples = chunk->alen / (sizeof(int16_t) * AudioDevice::OutputChannels);
    return clip;
}

size_t AudioClip::decodedBytes() const { return _chunk ? _chunk->alen : 0; }

std::span<const int16_t> AudioClip::pcm() const {
    if (!_chunk) return {};
    return {reinterpret_cast<const int16_t*>(_chunk->abuf), decodedBytes() / sizeof(int16_t)};
}

} // namespace Engine

namespace {
// `korvane validate` decodes every sound file as the game would, so a clip
// that a scene names but no player could hear is reported with its file.
const Engine::Validator::FileCheck kDecodeCheck = [](const std::filesystem::path& file, const std::string& relative,
                                                     std::vector<std::string>& problems) {
    Engine::AudioDevice::PreferSilentOutput(); // checking plays nothing
    std::string error;
    if (!Engine::AudioClip::Decode(file, error)) problems.push_back(relative + ": " + error);
};
const bool kOggCheck = Engine::Validator::RegisterFileCheck(".ogg", kDecodeCheck);
const bool kWavCheck = Engine::Validator::RegisterFileCheck(".wav", kDecodeCheck);
} // namespace
