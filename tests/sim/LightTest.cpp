// Traffic lights: the lamp and the open flag after taps made through the
// player's tap path, the one-car pass reports, the level-end deactivation,
// the colour-blind animation swap and the pause of the double-tap window.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "tests/sim/TrafficWorld.h"

using namespace TrafficTest;
using Korvane::TrafficLight;
using State = TrafficLight::State;

namespace {

// Taps a light and reports cars to it in a simulated world, then checks that the logical state,
// the open flag, the sounds and the shown lamp agree. Taps go either through TapLight, which
// follows the player's path and its start-up wait, or straight to OnTapDown when the light's own
// rules are the subject. Time moves only through Step and Seconds, so taps with neither between
// them fall within the double-tap window. Sounds pile up until they are cleared, so set-up taps
// have to be cleared away before the sounds under test are read.
class LightTest : public TrafficWorld {
protected:
    // The light events recorded since the last call.
    std::vector<std::string> LightSounds() {
        std::vector<std::string> out;
        for (const std::string& e : Sound->EventNames())
            if (e == "OnRedLight" || e == "OnYellowLight" || e == "OnGreenLight") out.push_back(e);
        // Wipes the sounds that were filtered out as well, so a second call straight afterwards
        // returns an empty list.
        Sound->ClearEvents();
        return out;
    }
    // Times count from the start of the call and must ascend by at least a frame, or the wait
    // passed to Seconds turns negative.
    void TapsAt(const std::vector<float>& times) {
        float now = 0.0f;
        for (float t : times) {
            Seconds(t - now);
            TapLight(Light);
            // Charges one frame to the tap itself: for {0.0, 0.2} the second wait is 0.2 s less a
            // frame, which keeps later taps from drifting.
            now = t + Frame;
        }
    }
};

TEST_F(LightTest, TapsSwitchTheLampAndTheOpenFlag) {
    struct Case {
        const char* name;
        bool doubleTapMode;
        std::vector<float> taps; // seconds after the first
        State state;
        // Compared with isGreen(), which holds for an open yellow light too, so this means open to
        // cars and not the lamp's colour.
        bool open;
        std::vector<std::string> sounds;
    };
    // The window lies between the two spacings used: 0.2 s makes a double tap, 0.6 s does not. In
    // normal mode {0, 0.6} therefore runs red, yellow, red, while a third tap inside the window
    // leaves green alone and makes no sound.
    const std::vector<Case> cases = {
        {"one tap", false, {0.0f}, State::Yellow, true, {"OnYellowLight"}},
        {"two taps within the window", false, {0.0f, 0.2f}, State::Green, true, {"OnYellowLight", "OnGreenLight"}},
        {"two taps 0.6 s apart", false, {0.0f, 0.6f}, State::Red, false, {"OnYellowLight", "OnRedLight"}},
        {"three taps within the window", false, {0.0f, 0.1f, 0.2f}, State::Green, true,
         {"OnYellowLight", "OnGreenLight"}},
        {"a double tap, then a late tap", false, {0.0f, 0.2f, 1.0f}, State::Red, false,
         {"OnYellowLight", "OnGreenLight", "OnRedLight"}},
        {"double-tap mode, one tap", true, {0.0f}, State::Red, false, {}},
        {"double-tap mode, two taps within the window", true, {0.0f, 0.2f}, State::Green, true, {"OnGreenLight"}},
        {"double-tap mode, two taps 0.6 s apart", true, {0.0f, 0.6f}, State::Red, false, {}},
        {"double-tap mode keeps green on a late tap", true, {0.0f, 0.2f, 1.0f}, State::Green, true,
         {"OnGreenLight"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Light = MakeLight("Light", {0.0f, 0.0f});
        // Set before the first frame, so the light starts in the mode under test.
        Light->OnlyDoubleTapMode = c.doubleTapMode;
        Step();
        Seconds(0.6f); // the manager takes taps from half a second after its start
        Sound->ClearEvents();
        TapsAt(c.taps);
        Step(); // the lamp animator takes its trigger
        EXPECT_EQ(Light->currentState, c.state);
        EXPECT_EQ(Light->isGreen(), c.open);
        EXPECT_EQ(LightSounds(), c.sounds);
        const char* lamp = c.state == State::Red ? "Red" : (c.state == State::Yellow ? "Yellow" : "Green");
        EXPECT_TRUE(Shows(Light->Light.Get(), lamp));
        Engine::Object::Destroy(&Light->gameObject());
        Step();
    }
}

TEST_F(LightTest, AYellowLightLetsOneCarPassThenTurnsRed) {
    Light = MakeLight("Light", {0.0f, 0.0f});
    Step();
    // A direct call skips the manager's half-second wait, so one frame after creation is enough.
    Light->OnTapDown();
    Sound->ClearEvents();

    // The first car leaving the queue closes the light behind it; the lamp
    // still shows yellow until it has left the light's zone.
    Light->OnCarPass();
    EXPECT_FALSE(Light->isGreen());
    EXPECT_EQ(Light->currentState, State::Yellow);
    Light->OnCarExitLight();
    EXPECT_EQ(Light->currentState, State::Red);
    // The pass and the exit together make one sound, and it belongs to the exit, when the lamp
    // turns red.
    EXPECT_EQ(LightSounds(), std::vector<std::string>{"OnRedLight"});

    // A green light and a red one ignore passing cars.
    Seconds(1.0f);
    // The second that has just passed ends the earlier tap's window, so these two count as a new
    // double tap: red to yellow to green.
    Light->OnTapDown();
    Light->OnTapDown();
    ASSERT_TRUE(Light->IsGreen());
    Light->OnCarPass();
    Light->OnCarExitLight();
    EXPECT_TRUE(Light->isGreen());
    EXPECT_EQ(Light->currentState, State::Green);
    Seconds(1.0f);
    Light->OnTapDown();
    ASSERT_EQ(Light->currentState, State::Red);
    Sound->ClearEvents();
    // The light is red already, so a late exit report must not play the red sound again.
    Light->OnCarExitLight();
    EXPECT_TRUE(LightSounds().empty());
}

TEST_F(LightTest, DeactivatingClosesAnOpenLightAndStopsTaps) {
    struct Case {
        const char* name;
        // Made with no time between them: 0 leaves red, 1 gives yellow and 2 is a double tap to
        // green.
        int taps;
        bool firstCarPassed;
        State after;
        std::vector<std::string> sounds;
    };
    const std::vector<Case> cases = {
        {"red", 0, false, State::Red, {}},
        {"open yellow", 1, false, State::Red, {"OnRedLight"}},
        {"green", 2, false, State::Red, {"OnRedLight"}},
        // Closed already: not open, so it is left showing yellow.
        {"closed yellow", 1, true, State::Yellow, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Light = MakeLight("Light", {0.0f, 0.0f});
        Step();
        for (int i = 0; i < c.taps; ++i) Light->OnTapDown();
        if (c.firstCarPassed) Light->OnCarPass();
        Sound->ClearEvents();
        // Without this the later check that the wave is hidden could pass on a wave that was never
        // shown.
        ASSERT_TRUE(Light->ActiveWave->gameObject().activeSelf());

        Light->Deactivate();
        EXPECT_EQ(Light->currentState, c.after);
        EXPECT_FALSE(Light->isGreen());
        EXPECT_EQ(LightSounds(), c.sounds);
        EXPECT_FALSE(Light->TakePlayerInput());
        EXPECT_FALSE(Light->ActiveWave->gameObject().activeSelf());

        // Lets the double-tap window lapse, so that the next tap is ignored because of the
        // deactivation and not because of its timing.
        Seconds(1.0f);
        Light->OnTapDown();
        EXPECT_EQ(Light->currentState, c.after);
        Light->Activate();
        EXPECT_TRUE(Light->ActiveWave->gameObject().activeSelf());
        Engine::Object::Destroy(&Light->gameObject());
        Step();
    }
}

TEST_F(LightTest, TheColourBlindSwapKeepsTheLampAndItsPhase) {
    Light = MakeLight("Light", {0.0f, 0.0f});
    Step();
    Light->OnTapDown();
    Light->OnTapDown();
    Seconds(0.1f);
    const Engine::AnimatorStateInfo before = Light->Light->GetCurrentAnimatorStateInfo(0);
    ASSERT_TRUE(before.IsName("Green"));
    // The phase has to be well away from zero, or a swap that restarted the animation would pass
    // the comparison below.
    ASSERT_GT(before.normalizedTime, 0.1f);

    const auto colourBlind = Engine::Resources::Load<Engine::AnimatorController>("animations/TrafficLightColorBlind");
    ASSERT_NE(colourBlind, nullptr);
    Light->SetAnimationController(colourBlind);

    EXPECT_EQ(Light->Light->runtimeAnimatorController(), colourBlind);
    const Engine::AnimatorStateInfo after = Light->Light->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(after.IsName("Green"));
    // No frame runs between the swap and this reading, so the phase has to match without any
    // allowance for elapsed time.
    EXPECT_FLOAT_EQ(after.normalizedTime, before.normalizedTime);
    EXPECT_TRUE(Light->IsGreen());
}

TEST_F(LightTest, ThePauseHoldsTheDoubleTapWindow) {
    Light = MakeLight("Light", {0.0f, 0.0f});
    Step();
    Seconds(0.6f);
    TapLight(Light);
    ASSERT_EQ(Light->currentState, State::Yellow);

    Manager->TogglePauseGame();
    Seconds(3.0f); // real time only: the window stands still
    TapLight(Light);
    EXPECT_EQ(Light->currentState, State::Yellow) << "taps are ignored while paused";
    Manager->TogglePauseGame();

    // Over 3 s of real time separate this tap from the first, yet it still completes the double
    // tap, because the paused seconds do not count.
    TapLight(Light);
    EXPECT_EQ(Light->currentState, State::Green);
}

TEST_F(LightTest, ALightOpenedBeforeItsFirstFrameStartsRed) {
    Light = MakeLight("Light", {0.0f, 0.0f});
    Light->OnTapDown();
    ASSERT_TRUE(Light->isGreen());
    // Drops the sound of the tap, so the red sound checked below can only come from the first
    // frame's reset.
    Sound->ClearEvents();
    Step();
    EXPECT_FALSE(Light->isGreen());
    EXPECT_EQ(Light->currentState, State::Red);
    EXPECT_EQ(LightSounds(), std::vector<std::string>{"OnRedLight"});
}

} // namespace
