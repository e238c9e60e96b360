// One level played by the bot, heard through the game's sound events: the
// course of the events follows the level, every event that has a clip starts
// it on the mixer, and a muted game starts nothing while the events go on.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/Haptics.h"
#include "game/bot/AutoplaySession.h"
#include "tests/sound/SoundWorld.h"

namespace SoundTest {
namespace {

using Engine::AudioDevice;
using Korvane::SoundManager;

TEST(PlaythroughTest, ALevelsSoundEventsFollowItsCourseAndAreHeardUnlessMuted) {
    for (const bool muted : {false, true}) {
        SCOPED_TRACE(muted ? "muted" : "sound on");
        TestSupport::UseFreshDataFolder("sound");
        Engine::Prefs::Reload();
        if (muted) Engine::Prefs::SetInt("sound", 0);
        Engine::Haptics::ClearRequested();

        Korvane::Bot::AutoplaySession::Options options;
        options.Level = 3;
        Korvane::Bot::AutoplaySession session(options);
        std::vector<std::string> events;
        int lightEvents = 0, ambianceFrames = 0, frames = 0;
        session.OnFrame = [&](int64_t) {
            const SoundManager* sound = SoundManager::Instance.Get();
            if (!sound) return;
            events = sound->EventNames();
            lightEvents = sound->Count("OnRedLight") + sound->Count("OnYellowLight") + sound->Count("OnGreenLight");
            ++frames;
            if (SoundManager::AmbianceKey() != -1 &&
                !Registry::Instance()->IsPaused(SoundManager::AmbianceKey(), GameSoundType::Music))
                ++ambianceFrames;
        };
        const uint64_t startedBefore = AudioDevice::ChannelsStarted();
        const auto result = session.Run();
        const uint64_t started = AudioDevice::ChannelsStarted() - startedBefore;
        ASSERT_EQ(result.Status, "Success");

        // The goal page comes first (its music fades out behind it), then
        // its start button's click and the level's start.
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 3),
                  (std::vector<std::string>{"OnGoalScreen", "PlayUIForward", "OnLevelStart"}))
            << "the ambiance starts with play";
        EXPECT_EQ(ambianceFrames, frames) << "and plays (for the game, even muted) to the end";
        int reached = 0, entered = 0;
        for (const std::string& e : events) {
            reached += e == "OnCarReachedEnd";
            entered += e.rfind("OnCarEnter(", 0) == 0;
        }
        EXPECT_EQ(reached, result.Delivered);
        EXPECT_GT(lightEvents, 0) << "the bot's taps switch lights, each with its click";
        EXPECT_TRUE(Engine::Haptics::Requested().empty()) << "vibration is off on a fresh install";
        // The end screen stops the effects, plays the result and brings back
        // the music that the goal page paused.
        const auto end = std::find(events.begin(), events.end(), "PlayAtLevelEnd(Success)");
        ASSERT_NE(end, events.end());
        ASSERT_NE(end + 1, events.end());
        EXPECT_EQ(*(end + 1), "OnEndScreen");
        EXPECT_EQ(std::count(events.begin(), events.end(), "OnEndScreen"), 1);
        // Every event starts exactly one clip but OnCarEnter (which hands over
        // to OnCarWhiteEnter) and OnEndScreen (which resumes the paused music).
        EXPECT_EQ(started, muted ? 0u : events.size() - entered - 1);
    }
}

} // namespace
} // namespace SoundTest
