// Colour fades on sprites, interface graphics, materials and the camera, and
// the two colour functions.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "helper/Helper.h"

using namespace Engine;
using GameHelper::Helper;

namespace {

// Checks colour fades that run over several frames as coroutines, and two plain colour functions.
// Each test starts a fade on a sprite, graphic, material or camera, steps the runtime and compares
// the target's colour and the number of finished callbacks. A fade changes its target only while
// frames are stepped, calls back once after reaching the colour, and ends without calling back if
// the target is missing or destroyed.
constexpr float Frame = 0.02f;
constexpr Color TransparentWhite{1, 1, 1, 0};

// Entries below or beside the error level are ignored, so a warning alone does not count.
bool HasErrors(const Log::Capture& cap) {
    for (const auto& e : cap.Entries())
        if (e.level == LogLevel::Error) return true;
    return false;
}

struct ColorFade : ::testing::Test {
    Runtime rt;
    int callbacks = 0;
    // The returned action holds a pointer to the fixture, so it may only be called while the test
    // is alive. Fades started in one test share the one counter.
    Helper::Action CountCallback() {
        return [this] { ++callbacks; };
    }
};

} // namespace

TEST_F(ColorFade, SpriteFadeReachesItsColourThenCallsBackOnce) {
    auto* sprite = GameObject::Create("sprite")->AddComponent<SpriteRenderer>();
    sprite->color = Colors::White;
    int64_t reachedIn = -1, calledBackIn = -1;
    Helper::ChangeSpriteColor(sprite, TransparentWhite, 0.5f, [&] {
        ++callbacks;
        calledBackIn = Time::frameCount();
    });
    for (int frame = 1; frame <= 40; ++frame) {
        rt.Step(Frame);
        // Twelve frames are 0.24 of 0.5 seconds, or 48 percent of the way, so a linear fade from
        // alpha 1 to 0 stands at 0.52.
        if (frame == 12) {
            EXPECT_NEAR(sprite->color.a, 0.52f, 0.02f) << "not linear in time";
        }
        if (reachedIn < 0 && sprite->color.a <= 0.0f) reachedIn = frame;
        EXPECT_GE(sprite->color.a, 0.0f);
    }
    // 0.5 / 0.02 is 25 frames; rounding in the summed frame times may cost one more.
    EXPECT_GE(reachedIn, 25);
    EXPECT_LE(reachedIn, 26);
    EXPECT_EQ(sprite->color, TransparentWhite);
    EXPECT_EQ(callbacks, 1);
    // The callback comes one frame after the final colour is set, so the finished colour is there
    // for a whole frame before any follow-up starts.
    EXPECT_EQ(calledBackIn, reachedIn + 1);
}

// A zero duration must not wait for game time to pass, as none does at time scale 0. Nothing calls
// back during the call itself; the first step both sets the colour and calls back, and the three
// further frames must not repeat it.
TEST_F(ColorFade, ZeroDurationEndsAfterTheFirstFrameEvenWhilePaused) {
    for (const float timeScale : {1.0f, 0.0f}) {
        SCOPED_TRACE(timeScale);
        callbacks = 0;
        Time::SetTimeScale(timeScale);
        auto* sprite = GameObject::Create("sprite")->AddComponent<SpriteRenderer>();
        Helper::ChangeSpriteColor(sprite, Colors::Red, 0.0f, CountCallback());
        EXPECT_EQ(callbacks, 0);
        rt.Step(Frame);
        EXPECT_EQ(sprite->color, Colors::Red);
        EXPECT_EQ(callbacks, 1);
        rt.StepFrames(3, Frame);
        EXPECT_EQ(callbacks, 1);
    }
}

TEST_F(ColorFade, EveryTargetKindReachesItsColour) {
    auto* graphic = GameObject::Create("image")->AddComponent<Image>();
    auto material = std::make_shared<Material>();
    auto* camera = GameObject::Create("camera")->AddComponent<Camera>();
    Helper::ChangeUIColor(graphic, Colors::Blue, 0.2f, CountCallback());
    Helper::ChangeMaterialColor(material, Colors::Green, 0.2f, CountCallback());
    Helper::ChangeCameraColor(camera, Colors::Black, 0.2f, CountCallback());
    // Five frames are 0.1 of the 0.2 seconds. Blue has no red, so a red value strictly between 0
    // and 1 shows a fade still under way and not a jump to the end.
    rt.StepFrames(5, Frame);
    EXPECT_GT(graphic->color.r, 0.0f);
    EXPECT_LT(graphic->color.r, 1.0f);
    rt.Advance(0.3f, Frame);
    EXPECT_EQ(graphic->color, Colors::Blue);
    EXPECT_EQ(material->color(), Colors::Green);
    EXPECT_EQ(camera->backgroundColor, Colors::Black);
    // One callback from each of the three fades, which share the fixture's counter.
    EXPECT_EQ(callbacks, 3);
}

TEST_F(ColorFade, CameraFadeInRealTimeRunsThroughAPause) {
    auto* realTime = GameObject::Create("real")->AddComponent<Camera>();
    auto* gameTime = GameObject::Create("game")->AddComponent<Camera>();
    const Color start = gameTime->backgroundColor;
    int realDone = 0, gameDone = 0;
    Time::SetTimeScale(0.0f);
    // The last argument chooses the clock: false follows real time and goes on at time scale 0,
    // true follows game time and stands still.
    Helper::ChangeCameraColor(realTime, Colors::Black, 0.5f, [&] { ++realDone; }, false);
    Helper::ChangeCameraColor(gameTime, Colors::Black, 0.5f, [&] { ++gameDone; }, true);
    rt.Advance(1.0f, Frame);
    EXPECT_EQ(realTime->backgroundColor, Colors::Black);
    EXPECT_EQ(realDone, 1);
    // The colour has to equal the start exactly: paused frames may not move it even slightly.
    EXPECT_EQ(gameTime->backgroundColor, start);
    EXPECT_EQ(gameDone, 0);

    Time::SetTimeScale(1.0f);
    rt.Advance(1.0f, Frame);
    EXPECT_EQ(gameTime->backgroundColor, Colors::Black);
    EXPECT_EQ(gameDone, 1);
    // Still 1 after another second, so the finished real-time fade did not start over when the
    // game resumed.
    EXPECT_EQ(realDone, 1);
}

TEST_F(ColorFade, TargetDestroyedMidFadeEndsTheFadeQuietly) {
    auto* sprite = GameObject::Create("sprite")->AddComponent<SpriteRenderer>();
    auto* graphic = GameObject::Create("image")->AddComponent<Image>();
    // The handles are kept so the test can ask whether the coroutines have ended, which the
    // missing callbacks alone would not prove.
    const Coroutine spriteFade = Helper::ChangeSpriteColor(sprite, Colors::Red, 1.0f, CountCallback());
    const Coroutine graphicFade = Helper::ChangeUIColor(graphic, Colors::Red, 1.0f, CountCallback());
    rt.Advance(0.2f, Frame);
    Log::Capture cap;
    Object::Destroy(&sprite->gameObject());
    Object::Destroy(&graphic->gameObject());
    // Longer than the 0.8 seconds the fades had left, so a callback that was still due would have
    // come by now.
    rt.Advance(2.0f, Frame);
    EXPECT_FALSE(spriteFade.IsRunning());
    EXPECT_FALSE(graphicFade.IsRunning());
    EXPECT_EQ(callbacks, 0);
    EXPECT_FALSE(HasErrors(cap));
}

// Unlike a target lost midway, a null target at the start is a mistake by the caller: each call
// logs one error, and its callback never runs.
TEST_F(ColorFade, MissingTargetAtTheStartIsLoggedAsAnError) {
    Log::Capture cap;
    Helper::ChangeSpriteColor(nullptr, Colors::Red, 1.0f, CountCallback());
    Helper::ChangeMaterialColor(nullptr, Colors::Red, 1.0f, CountCallback());
    rt.Advance(1.5f, Frame);
    EXPECT_EQ(callbacks, 0);
    int errors = 0;
    // The comparison adds 1 for an error and 0 for any other entry.
    for (const auto& e : cap.Entries()) errors += e.level == LogLevel::Error;
    EXPECT_EQ(errors, 2);
}

TEST(ColorFunctions, ChangeColorAlphaKeepsTheColourChannels) {
    EXPECT_EQ(Helper::ChangeColorAlpha(Color{0.2f, 0.4f, 0.6f, 1.0f}, 0.25f), (Color{0.2f, 0.4f, 0.6f, 0.25f}));
}

TEST(ColorFunctions, ColorAlmostEqualAllowsASmallDifferenceInEveryChannel) {
    const Color base{0.5f, 0.5f, 0.5f, 0.5f};
    EXPECT_TRUE(Helper::ColorAlmostEqual(base, base));
    // Differences of 0.04 in both directions pass and 0.06 below fails, so the tolerance lies
    // between the two.
    EXPECT_TRUE(Helper::ColorAlmostEqual(base, Color{0.54f, 0.46f, 0.54f, 0.46f}));
    // One channel at a time is moved, alpha included, so a comparison that left a channel out
    // would be noticed. Both argument orders are tried because the sign of the difference must not
    // matter.
    for (int channel = 0; channel < 4; ++channel) {
        Color off = base;
        off[channel] += 0.06f;
        EXPECT_FALSE(Helper::ColorAlmostEqual(base, off)) << "channel " << channel;
        EXPECT_FALSE(Helper::ColorAlmostEqual(off, base)) << "channel " << channel;
    }
}
