// The game's sound events over the real clips: music fades of the goal page
// and the end screen, the siren of the VIP car, mute, missing clips and the
// haptic pulses.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/platform/Haptics.h"
#include "game/traffic/Cars.h"
#include "tests/sound/SoundWorld.h"

namespace SoundTest {
namespace {

using Engine::AudioDevice;
using Engine::Haptics;
using Korvane::EndGameInfo;
using Korvane::SoundManager;

// Drives the game's sound manager through its event methods and checks the effect in the helper
// registry, the mixer's channel counters and the haptics request list. A test gets its manager
// from MakeSound, fires events and then runs frames with Step or Advance, because fades only move
// while frames run. Music is read back through MusicVolume and MusicPaused, which look up the
// registry entry under the manager's current music key. ChannelsStarted only makes sense as a
// difference, so tests take its value before the events and compare afterwards.
class GameSoundTest : public SoundWorld {
protected:
    void TearDown() override {
        // The master volume is static and not part of the fixture, so it is put back to full here;
        // otherwise a test that mutes could leave the next one silent.
        Engine::AudioListener::SetVolume(1.0f);
        SoundWorld::TearDown();
    }
    // The clip that the registry's last sound entry holds, by resource path.
    static std::vector<std::string> SoundClips() {
        std::vector<std::string> out;
        // Every entry is listed, not just one, so a case that expects a single clip also fails
        // when its event leaves a second entry behind.
        for (const auto& [key, entry] : Registry::Instance()->SoundEntries()) out.push_back(entry->Clip->resourcePath());
        return out;
    }
};

TEST_F(GameSoundTest, TheGoalPageFadesTheMusicOutOverFiveRealSecondsAndPausesIt) {
    SoundManager* sound = MakeSound();
    Engine::Time::SetTimeScale(0.0f); // the goal page fades whatever the game's clock does
    sound->OnGoalScreen();
    ASSERT_NE(SoundManager::MusicKey(), -1);
    // No frame has run since the event, so the fade must still stand at its starting point, the
    // top of the range.
    EXPECT_FLOAT_EQ(MusicVolume(), sound->MusicVolume.Maximum);

    // At 4.8 of 5 seconds a straight-line fade has 0.2 / 5 = 4 % of its way left: under a tenth of
    // the maximum, yet not at the minimum, so the pause must not have come.
    Advance(4.8f);
    EXPECT_GT(MusicVolume(), sound->MusicVolume.Minimum);
    EXPECT_LT(MusicVolume(), sound->MusicVolume.Maximum * 0.1f);
    EXPECT_FALSE(MusicPaused());

    // 4.8 + 0.3 = 5.1 seconds, just past the end. The volume is compared exactly, so the fade has
    // to land on the minimum and not merely come near it.
    Advance(0.3f);
    EXPECT_EQ(MusicVolume(), sound->MusicVolume.Minimum);
    EXPECT_TRUE(MusicPaused());
}

TEST_F(GameSoundTest, TheEndScreenResumesThePausedMusicAndFadesItUpOverThreeGameSeconds) {
    SoundManager* sound = MakeSound();
    sound->OnGoalScreen();
    Advance(5.2f);
    ASSERT_TRUE(MusicPaused());
    const uint64_t started = AudioDevice::ChannelsStarted();

    Engine::Time::SetTimeScale(0.0f);
    Step();
    sound->OnEndScreen();
    EXPECT_FALSE(MusicPaused());
    EXPECT_EQ(AudioDevice::ChannelsStarted(), started) << "resumed where it paused, not restarted";
    // Two real seconds pass at time scale 0. Unlike the goal page's fade, this one counts game
    // time, so the volume may not move, although the music is already running again.
    Advance(2.0f);
    EXPECT_EQ(MusicVolume(), sound->MusicVolume.Minimum) << "game time stands still";
    Engine::Time::SetTimeScale(1.0f);
    Advance(2.0f);
    EXPECT_GT(MusicVolume(), sound->MusicVolume.Minimum);
    EXPECT_LT(MusicVolume(), sound->MusicVolume.Maximum);
    // With the scale back at 1, the fade has had 2.0 game seconds at the checks above and 3.1
    // after this, so it is seen once on its way and once finished.
    Advance(1.1f);
    EXPECT_EQ(MusicVolume(), sound->MusicVolume.Maximum);
}

TEST_F(GameSoundTest, OfTwoFadesInARowOnlyTheSecondRuns) {
    SoundManager* sound = MakeSound();
    sound->OnGoalScreen(); // fade out, then pause
    Step();
    sound->OnEndScreen(); // fade back up: the pause must never come
    // Six seconds outlast both the five-second fade out and the three-second fade up, so a first
    // fade that was still alive would have paused the music by now.
    Advance(6.0f);
    EXPECT_FALSE(MusicPaused());
    EXPECT_EQ(MusicVolume(), sound->MusicVolume.Maximum);
}

TEST_F(GameSoundTest, TheVipSirenLoopsOnTheCarAndStopsWhenASceneChangeRemovesIt) {
    SoundManager* sound = MakeSound();
    const auto prefab = Engine::Resources::Load<Engine::Prefab>("prefabs/cars/CarSedan");
    ASSERT_TRUE(prefab);
    auto* car = Engine::Instantiate(*prefab)->GetComponent<Korvane::Cars>();
    ASSERT_NE(car, nullptr);
    Step();
    car->SetVIP();

    // The siren's source sits on the car's own object, not on the registry's, which is why
    // removing it has to reach beyond the registry.
    const auto sirens = car->gameObject().GetComponents<Engine::AudioSource>();
    ASSERT_EQ(sirens.size(), 1u);
    EXPECT_TRUE(sirens[0]->loop());
    EXPECT_EQ(sirens[0]->clip.Get(), sound->Car_Police.Get());
    Advance(1.5f); // longer than the clip: it loops
    EXPECT_TRUE(sirens[0]->isPlaying());
    EXPECT_EQ(Registry::Instance()->SoundEntries().size(), 1u);

    Rt->DeliverSceneChanged(Rt->CreateScene("Next"));
    // The channel and the entry are checked one frame after the change, so the removal may take
    // until the end of that frame.
    Step();
    EXPECT_EQ(AudioDevice::ChannelsPlaying(), 0);
    EXPECT_TRUE(Registry::Instance()->SoundEntries().empty());
}

TEST_F(GameSoundTest, MutedEventsStartNoChannelAndUnmutingBringsTheAmbianceBack) {
    SoundManager* sound = MakeSound();
    SoundManager::Mute();
    EXPECT_EQ(Engine::AudioListener::volume(), 0.0f);
    // The default of -1 tells a stored 0 from a key that was never written: muting has to save the
    // switch, not only turn the volume down.
    EXPECT_EQ(Engine::Prefs::GetInt("sound", -1), 0);
    const uint64_t started = AudioDevice::ChannelsStarted();
    // The level start happens while muted, so the ambiance gets no channel here but must be
    // remembered; UnMute below relies on that to start it without a new event.
    sound->OnLevelStart();
    sound->OnRedLight();
    sound->OnCarCrash();
    sound->PlayAtLevelEnd(EndGameInfo::EndGameStatus::Success);
    EXPECT_EQ(AudioDevice::ChannelsStarted(), started);
    EXPECT_EQ(AudioDevice::ChannelsPlaying(), 0);

    SoundManager::UnMute();
    EXPECT_EQ(AudioDevice::ChannelsPlaying(), 1) << "the ambiance loop is heard at once";
    sound->OnRedLight();
    EXPECT_EQ(AudioDevice::ChannelsPlaying(), 2);
}

TEST_F(GameSoundTest, EachEventPlaysTheClipOfItsRow) {
    struct Case {
        const char* name;
        void (*event)(SoundManager&);
        std::vector<std::string> clips;
    };
    const Case cases[] = {
        {"level won", [](SoundManager& s) { s.PlayAtLevelEnd(EndGameInfo::EndGameStatus::Success); }, {"sounds/Success"}},
        {"VIP crashed", [](SoundManager& s) { s.PlayAtLevelEnd(EndGameInfo::EndGameStatus::VIPCrashed); }, {"sounds/Failure"}},
        {"level lost", [](SoundManager& s) { s.PlayAtLevelEnd(EndGameInfo::EndGameStatus::Failure); }, {"sounds/Failure"}},
        {"uncounted car enters", [](SoundManager& s) { s.OnCarEnter(false); }, {}},
        {"counted car enters", [](SoundManager& s) { s.OnCarEnter(true); }, {"sounds/EngineHum"}},
        {"star missed", [](SoundManager& s) { s.PlayRHStar(false); }, {"sounds/StarNo"}},
        {"Rush Hour star", [](SoundManager& s) { s.PlayRHStar(true); }, {"sounds/StarRushHour"}},
        {"green light", [](SoundManager& s) { s.OnGreenLight(); }, {"sounds/LightGreen"}},
        {"train", [](SoundManager& s) { s.OnTrainMove(); }, {"sounds/Train"}},
    };
    SoundManager* sound = MakeSound();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Delivering the scene that is already active drops the entries without loading anything,
        // so one manager can serve all the cases. Without it, SoundClips would add up the clips of
        // earlier rows.
        Rt->DeliverSceneChanged(Rt->activeScene()); // forget the sound entries of the last case
        c.event(*sound);
        EXPECT_EQ(SoundClips(), c.clips);
    }
}

TEST_F(GameSoundTest, AMissingClipIsLoggedAndPlaysNothing) {
    SoundManager* sound = MakeSound();
    // Two ways to lack a clip: this field names a path that loads nothing, the cleared one below
    // names no path at all. Each has its own log message, and neither may start a channel.
    sound->Status_Timer = SoundManager::Clip("sounds/NoSuchTick");
    sound->Status_Crash.clear();
    const uint64_t started = AudioDevice::ChannelsStarted();
    Engine::Log::Capture log;
    sound->OnWaitTimer();
    sound->OnCarCrash();
    EXPECT_EQ(AudioDevice::ChannelsStarted(), started);
    EXPECT_TRUE(log.Contains("Sound Manager:: Status_Timer clip 'sounds/NoSuchTick' is missing; nothing plays."));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Sound Manager:: Status_Crash holds no clip"));
    EXPECT_EQ(sound->Count("OnCarCrash"), 1) << "the event itself still happens";
}

TEST_F(GameSoundTest, HapticPulsesOnlyWithVibrationSwitchedOn) {
    const auto pulsesOf = [this](bool vibrate) {
        // The switch has to be written before MakeSound, since the manager reads it in the frame
        // that MakeSound steps; changing it later would test the old setting.
        Engine::Prefs::SetInt("vibrate", vibrate ? 1 : 0);
        SoundManager* sound = MakeSound();
        // Cleared after the manager is built, so the list holds only what the five events below
        // ask for.
        Haptics::ClearRequested();
        sound->OnCarCrash();
        sound->OnPoliceCarHit();
        sound->OnRedLight();
        sound->PlayUIBackward();
        sound->OnTrainMove(); // no pulse of its own
        return Haptics::Requested();
    };
    EXPECT_TRUE(pulsesOf(false).empty());
    // The order is that of the calls: crash, police car, red light, back button. The train adds no
    // fifth pulse.
    const std::vector<Haptics::Kind> expected = {Haptics::Kind::Failure, Haptics::Kind::HeavyImpact,
                                                 Haptics::Kind::LightImpact, Haptics::Kind::Selection};
    EXPECT_EQ(pulsesOf(true), expected);
}

TEST_F(GameSoundTest, TheGameCompletePageSilencesTheMusicForItsJingleThenRestoresFullVolume) {
    SoundManager* sound = MakeSound();
    sound->OnEndScreen();
    // 3.2 seconds carry the end screen's three-second fade to its end, so the drop to 0 below
    // comes from the game complete page and not from a fade still rising.
    Advance(3.2f);
    sound->OnGameCompletePage();
    EXPECT_EQ(MusicVolume(), 0.0f);
    // The wait is derived from the jingle's own length, so replacing the clip does not break the
    // test.
    Advance(sound->GameComplete->length() + 0.1f);
    EXPECT_EQ(MusicVolume(), 1.0f) << "1, not the music range's maximum";
}

TEST_F(GameSoundTest, TheFirstMainMenuStartsTheMusicFromSilenceAndFadesItInOverFourSeconds) {
    SoundManager* sound = MakeSound();
    Engine::Log::Capture log;
    sound->OnMainMenuStart();
    // Exactly one such line shows that the manager asked about the music once, before any had been
    // played.
    EXPECT_EQ(log.Count("Sound Manager:: Music has not been played yet.\nReturning False"), 1);
    EXPECT_EQ(MusicVolume(), 0.0f);
    Advance(4.1f);
    EXPECT_EQ(MusicVolume(), sound->MusicVolume.Maximum);
}

} // namespace
} // namespace SoundTest
