/*
 * Gives the resource system its loader for .ogg and .wav files, which decodes a clip and labels
 * it, and turns a clip's sample count into seconds.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioDevice.h"
#include "engine/platform/Resources.h"

namespace Engine {

struct AudioClipLoader {
    static Resources::LoadResult Load(const std::filesystem::path& file, const std::string& resourcePath) {
        std::string error;
        auto clip = AudioClip::Decode(file, error);
        if (!clip) return {nullptr, error};
        clip->_resourcePath = resourcePath;
        clip->SetName(file.filename().string());
        return {clip, ""};
    }
};

// The count is per channel, so 88200 samples give 2 seconds.
float AudioClip::length() const { return static_cast<float>(samples()) / AudioDevice::Frequency; }

} // namespace Engine

ENGINE_REGISTER_ASSET(Engine::AudioClip, (std::vector<std::string>{".ogg", ".wav"}), Engine::AudioClipLoader::Load)
