// The game's clips as data: every clip a scene or the sound prefab names is
// there and decodes, every sound file decodes, levels stay below -1 dBFS and
// the loops repeat without a jump.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Paths.h"
#include "tests/sound/SoundWorld.h"

namespace SoundTest {
namespace {

using Engine::AudioClip;

class ClipsTest : public SoundWorld {};

double PeakDbfs(const AudioClip& clip) {
    int peak = 0;
    for (const int16_t s : clip.Samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return 20.0 * std::log10(std::max(peak, 1) / 32768.0);
}

// Every clip path the game's sound managers of every scene in the build name.
std::set<std::string> ClipsNamedByTheScenes(Engine::Runtime& rt) {
    std::set<std::string> paths;
    const int scenes = Engine::SceneManager::sceneCountInBuildSettings();
    for (int i = 0; i < scenes; ++i) {
        Engine::SceneManager::LoadScene(i);
        rt.Step(1.0f / 60.0f);
        for (Engine::GameObject* root : rt.activeScene().GetRootGameObjects())
            for (auto* sound : root->GetComponentsInChildren<Korvane::SoundManager>(true))
                for (const auto& [field, clip] : sound->ClipFields()) {
                    EXPECT_FALSE(clip->path().empty()) << "scene " << i << ": " << field << " names no clip";
                    paths.insert(clip->path());
                }
    }
    return paths;
}

TEST_F(ClipsTest, EveryClipTheScenesNameExistsAndDecodes) {
    const std::set<std::string> paths = ClipsNamedByTheScenes(*Rt);
    ASSERT_GE(paths.size(), 30u) << "the level scenes carry the sound prefab";
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const auto clip = Engine::Resources::Load<AudioClip>(path);
        ASSERT_TRUE(clip) << "missing or undecodable";
        EXPECT_GT(clip->length(), 0.01f);
    }
}

TEST_F(ClipsTest, EverySoundFileDecodesAndPeaksBelowMinusOneDbfs) {
    const auto folder = Engine::Paths::AssetsPath() / "sounds";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".ogg" && entry.path().extension() != ".wav") continue;
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        std::string error;
        const auto clip = AudioClip::Decode(entry.path(), error);
        ASSERT_TRUE(clip) << error;
        EXPECT_LT(PeakDbfs(*clip), -1.0);
    }
    EXPECT_GT(files, 0);
}

TEST_F(ClipsTest, LoopsJoinWithoutAJump) {
    for (const char* path : {"sounds/MenuMusic", "sounds/RushHourMusic", "sounds/StreetAmbiance", "sounds/Siren"}) {
        SCOPED_TRACE(path);
        const auto clip = Engine::Resources::Load<AudioClip>(path);
        ASSERT_TRUE(clip);
        const auto pcm = clip->Samples();
        ASSERT_GT(pcm.size(), 1000u);
        // The step from the last sample back to the first is no larger than
        // the steps the clip itself takes 99.9 % of the time.
        std::vector<int> steps;
        steps.reserve(pcm.size());
        for (size_t i = 1; i < pcm.size(); ++i) steps.push_back(std::abs(pcm[i] - pcm[i - 1]));
        std::sort(steps.begin(), steps.end());
        const int usual = steps[steps.size() * 999 / 1000];
        EXPECT_LE(std::abs(pcm.front() - pcm.back()), usual);
    }
}

} // namespace
} // namespace SoundTest
