// The run's sound registry: keys, entries, mixing volumes, the stored sound
// switch and what a scene change forgets.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "tests/sound/SoundWorld.h"

namespace SoundTest {
namespace {

using Engine::AudioClip;
using Engine::AudioDevice;
using Engine::AudioListener;

// Checks the helper registry directly, without the game's manager on top. Play calls return a key,
// and later calls use that key together with the kind, music or sound, to find the entry; the
// entry in turn leads to the audio source that plays. The tests compare these three levels, entry,
// source and mixer channel, because each can be right while another is wrong. The registry belongs
// to the fixture's Runtime, while the master volume is static and is therefore reset in TearDown.
class RegistryTest : public SoundWorld {
protected:
    static std::shared_ptr<AudioClip> Clip(const char* path) { return Engine::Resources::Load<AudioClip>(path); }
    void TearDown() override {
        AudioListener::SetVolume(1.0f);
        SoundWorld::TearDown();
    }
};

TEST_F(RegistryTest, TheStoredSoundSwitchIsTheMasterVolume) {
    struct Case {
        const char* name;
        int stored; // -1: no key
        float master;
        int storedAfter;
    };
    const Case cases[] = {{"first launch", -1, 1.0f, 1}, {"sound off", 0, 0.0f, 0}, {"sound on", 1, 1.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old Runtime goes first and the preference is set before the new one exists, because
        // the registry takes its master volume from the stored switch when it is created. A
        // registry left from the last case would hide the new value.
        Rt.reset();
        Engine::Prefs::DeleteAll();
        if (c.stored >= 0) Engine::Prefs::SetInt("sound", c.stored);
        Rt = std::make_unique<Engine::Runtime>();
        Rt->CreateScene("Sound");
        Registry* registry = Registry::Instance();
        EXPECT_EQ(registry->gameObject().name(), "GameHelper.SoundManager");
        EXPECT_EQ(Registry::GlobalVolume(), c.master);
        // On a first launch the registry also writes the switch, so the missing key has become 1;
        // a stored 0 or 1 stays as it was.
        EXPECT_EQ(Engine::Prefs::GetInt("sound", -1), c.storedAfter);
    }
}

TEST_F(RegistryTest, TheSameClipTwiceIsOneEntryWithOneSourcePlayingTwice) {
    Registry* registry = Registry::Instance();
    const auto horn = Clip("sounds/Horn1");
    // Both calls must give one key: the clip finds its existing entry, and the second play takes
    // another channel on the same source instead of adding a source.
    const int32_t first = registry->PlaySound(horn);
    const int32_t second = registry->PlaySound(horn);
    EXPECT_EQ(first, second);
    EXPECT_EQ(registry->SoundEntries().size(), 1u);
    const auto sources = registry->gameObject().GetComponents<Engine::AudioSource>();
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0]->channelsPlaying(), 2) << "the second play overlaps the first";
}

TEST_F(RegistryTest, ASecondPlayOfTheSameMusicUpdatesTheEntryButKeepsItsPersistence) {
    Registry* registry = Registry::Instance();
    const auto music = Clip("sounds/MenuMusic");
    const int32_t key = registry->PlayMusic(music, 0.5f, true, true);
    // Volume and loop are taken from this second call, but persistence stays true although false
    // is passed, so music meant to outlive a scene cannot lose that by being played again.
    EXPECT_EQ(registry->PlayMusic(music, 0.8f, false, false), key);
    ASSERT_EQ(registry->MusicEntries().size(), 1u);
    const auto* entry = registry->GetGameSound(key, GameSoundType::Music);
    EXPECT_FLOAT_EQ(entry->Volume(), 0.8f);
    EXPECT_FALSE(entry->Loop());
    EXPECT_TRUE(entry->Persist);

    // Volumes are clamped to 1, so 1.7 is stored as 1.0. With the music mixing volume at 0.5 the
    // source then gets 1.0 * 0.5 = 0.5, while the entry still reports 1.0.
    registry->SetVolume(1.7f, key, GameSoundType::Music);
    EXPECT_EQ(registry->GetVolume(key, GameSoundType::Music), 1.0f);
    registry->SetGlobalMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(entry->AudioSource()->volume(), 0.5f) << "entry volume times the music mixing volume";
    EXPECT_EQ(registry->GetVolume(key, GameSoundType::Music), 1.0f) << "GetVolume is the entry's own";

    registry->StopMusic(key);
    EXPECT_TRUE(registry->IsPaused(key, GameSoundType::Music)) << "a stopped entry counts as paused";
}

TEST_F(RegistryTest, AnUnknownKeyIsLoggedAndChangesNothing) {
    Registry* registry = Registry::Instance();
    const int32_t key = registry->PlayMusic(Clip("sounds/MenuMusic"), 1.0f, true, true);
    Engine::Log::Capture log;
    // Only one music entry exists, so the next number is certainly unused. Keys count per kind:
    // the valid music key below finds nothing among the sounds.
    registry->PauseMusic(key + 1);
    registry->SetVolume(0.2f, key, GameSoundType::Sound); // the key is music's
    EXPECT_EQ(log.Count("no music entry with the key"), 1);
    EXPECT_EQ(log.Count("no sound entry with the key"), 1);
    EXPECT_FALSE(registry->IsPaused(key, GameSoundType::Music));
    EXPECT_EQ(registry->GetVolume(key, GameSoundType::Music), 1.0f);
}

TEST_F(RegistryTest, ASceneChangeForgetsAllButPersistentMusicWhichPlaysOn) {
    Registry* registry = Registry::Instance();
    const int32_t kept = registry->PlayMusic(Clip("sounds/MenuMusic"), 1.0f, true, true);
    registry->PlayMusic(Clip("sounds/RushHourMusic"), 1.0f, true, false);
    registry->PlaySound(Clip("sounds/Horn1"));
    Engine::GameObject* speaker = Engine::GameObject::Create("Speaker");
    Engine::GameObject::DontDestroyOnLoad(speaker); // outlives the scene, loses its entry
    registry->PlaySound(speaker, Clip("sounds/Siren"), 1.0f, true);
    Engine::AudioSource* keptSource = registry->GetGameSound(kept, GameSoundType::Music)->AudioSource();
    // Taken after all four plays, so any later difference would mean that the change restarted
    // something.
    const uint64_t started = AudioDevice::ChannelsStarted();

    // Of the four entries only the first is persistent music. The speaker survives as an object,
    // which shows that the source is removed because its entry is dropped, not because its object
    // dies.
    Rt->DeliverSceneChanged(Rt->CreateScene("Next"));
    Step();

    EXPECT_EQ(registry->MusicEntries().size(), 1u);
    EXPECT_TRUE(registry->MusicEntries().contains(kept));
    EXPECT_TRUE(registry->SoundEntries().empty());
    EXPECT_TRUE(speaker->GetComponents<Engine::AudioSource>().empty()) << "a dropped entry's source is destroyed";
    EXPECT_EQ(registry->gameObject().GetComponents<Engine::AudioSource>().size(), 1u);
    EXPECT_TRUE(keptSource->isPlaying());
    EXPECT_EQ(AudioDevice::ChannelsStarted(), started) << "the kept music was not restarted";
    EXPECT_EQ(AudioDevice::ChannelsPlaying(), 1);
}

} // namespace
} // namespace SoundTest
