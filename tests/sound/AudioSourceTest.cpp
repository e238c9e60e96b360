// Sources on the mixer: one-shots over a playing clip, the listener's mute,
// and sources that stop with their object.
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "tests/sound/SoundWorld.h"

namespace SoundTest {
namespace {

using Engine::AudioDevice;
using Engine::AudioListener;
using Engine::AudioSource;

// The fixture gives each test real sources on the mixer. Tests look at them in two ways: through
// the source's own state, and through the device-wide channel counters, which cover every source
// at once and are therefore mostly compared with a value read just beforehand.
class AudioSourceTest : public SoundWorld {
protected:
    AudioSource* MakeSource(const std::string& clip, bool loop) {
        auto* source = Engine::GameObject::Create("Speaker")->AddComponent<AudioSource>();
        source->clip = Engine::AssetRef<Engine::AudioClip>(clip);
        source->SetLoop(loop);
        return source;
    }
    void TearDown() override {
        // The listener volume is static and shared by all sources, so it is restored here even
        // when a test stops early while muted; otherwise later tests would start silent.
        AudioListener::SetVolume(1.0f);
        SoundWorld::TearDown();
    }
};

TEST_F(AudioSourceTest, AOneShotPlaysOverTheClipAndStopEndsBoth) {
    AudioSource* source = MakeSource("sounds/Siren", true);
    source->Play();
    ASSERT_TRUE(source->isPlaying());
    source->PlayOneShot(Engine::Resources::Load<Engine::AudioClip>("sounds/Horn1"));
    // One channel for the looping clip and one for the one-shot.
    EXPECT_EQ(source->channelsPlaying(), 2);
    EXPECT_TRUE(source->isPlaying()) << "the one-shot does not replace the clip";

    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());

    source->Stop();
    EXPECT_EQ(source->channelsPlaying(), 0);
    EXPECT_FALSE(source->isPlaying());
}

// The loop polls every 10 ms, at most 100 times, so a clip of 0.08 s has about a second to finish
// and the test leaves as soon as it does. Stepping frames would not replace the sleep.
TEST_F(AudioSourceTest, ASingleClipEndsOnItsOwn) {
    AudioSource* source = MakeSource("sounds/UIForward", false); // 0.08 s
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    // The dummy driver mixes in real time.
    for (int i = 0; i < 100 && source->isPlaying(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, TheSourceStopsWithItsObject) {
    struct Case {
        const char* name;
        // Takes the source out of play in one particular way; the checks after it are the same for
        // all cases.
        std::function<void(AudioSource&)> remove;
    };
    const Case cases[] = {
        {"object deactivated", [](AudioSource& s) { s.gameObject().SetActive(false); }},
        {"parent deactivated",
         [](AudioSource& s) {
             // The source's own object is not switched off here: the change reaches it only
             // through its new parent.
             Engine::GameObject* parent = Engine::GameObject::Create("Parent");
             s.transform().SetParent(&parent->transform());
             parent->SetActive(false);
         }},
        {"source disabled", [](AudioSource& s) { s.SetEnabled(false); }},
        {"object destroyed", [](AudioSource& s) { Engine::Object::Destroy(&s.gameObject()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioSource* source = MakeSource("sounds/Siren", true);
        source->Play();
        source->PlayOneShot();
        // Read from the device, not the source, because in the last case the source no longer
        // exists when the count is compared.
        const int before = AudioDevice::ChannelsPlaying();
        // Both the loop and the one-shot must have started, or the drop of two below would prove
        // nothing.
        ASSERT_GE(before, 2);
        c.remove(*source);
        Step(); // destruction happens at the end of the frame
        EXPECT_EQ(AudioDevice::ChannelsPlaying(), before - 2);
    }
}

TEST_F(AudioSourceTest, AnInactiveSourceDoesNotPlay) {
    AudioSource* source = MakeSource("sounds/Siren", true);
    source->gameObject().SetActive(false);
    // A running total also catches a channel that starts and ends at once, which a count of
    // playing channels could miss.
    const uint64_t started = AudioDevice::ChannelsStarted();
    source->Play();
    source->PlayOneShot();
    EXPECT_EQ(AudioDevice::ChannelsStarted(), started) << "nothing could stop it again";
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, MutedNothingStartsAndALoopReturnsWithTheVolume) {
    AudioSource* once = MakeSource("sounds/LightRed", false);
    AudioSource* loop = MakeSource("sounds/StreetAmbiance", true);
    AudioListener::SetVolume(0.0f);
    const uint64_t started = AudioDevice::ChannelsStarted();

    once->Play();
    once->PlayOneShot();
    loop->Play();
    EXPECT_EQ(AudioDevice::ChannelsStarted(), started) << "no channel starts while muted";
    EXPECT_EQ(AudioDevice::ChannelsPlaying(), 0);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_TRUE(loop->isPlaying()) << "a loop still counts as playing";

    AudioListener::SetVolume(1.0f);
    // No frame is stepped after the volume change, so the loop has to get its channel within
    // SetVolume itself.
    EXPECT_EQ(loop->channelsPlaying(), 1) << "the loop is heard at once";
    EXPECT_EQ(once->channelsPlaying(), 0) << "a single play asked for while muted stays unheard";
}

TEST_F(AudioSourceTest, AMissingClipPlaysNothingAndSaysSo) {
    // Capturing begins before the source is made, so a message counts whether it comes from
    // assigning the clip or from playing it.
    Engine::Log::Capture log;
    AudioSource* source = MakeSource("sounds/NoSuchClip", false);
    const uint64_t started = AudioDevice::ChannelsStarted();
    source->Play();
    source->PlayOneShot();
    EXPECT_EQ(AudioDevice::ChannelsStarted(), started);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log.Contains("NoSuchClip"));
    EXPECT_TRUE(log.Contains("no clip to play"));
}

} // namespace
} // namespace SoundTest

namespace SoundTest {
namespace {

TEST_F(AudioSourceTest, WhenEveryChannelIsBusyTheOldestSingleClipGivesWay) {
    AudioSource* siren = MakeSource("sounds/Siren", true);
    siren->Play();
    AudioSource* train = MakeSource("sounds/LongTrain", false); // 6 s: none ends during the test
    Engine::Log::Capture log;
    // Taken after the siren has started, so the difference counts the 300 one-shots alone.
    const uint64_t started = AudioDevice::ChannelsStarted();
    for (int i = 0; i < 300; ++i) train->PlayOneShot();
    EXPECT_EQ(AudioDevice::ChannelsStarted(), started + 300) << "every start is heard";
    EXPECT_TRUE(siren->isPlaying()) << "a loop keeps its channel";
    // Giving up a channel is normal operation and must not log an audio warning.
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Warning, "Audio:"));
}

} // namespace
} // namespace SoundTest
