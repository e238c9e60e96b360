// The dark theme's values after instant and animated switches.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "text/DarkModeManager.h"

namespace {

using Engine::Color;
using Engine::Material;
using Korvane::DarkModeManager;

// An interface text that counts its rebuilds.
class CountingText : public Engine::Behaviour, public DarkModeManager::RefreshableText {
public:
    // Goes up once per call, so the tests can compare it directly with the number of frames
    // stepped.
    int rebuilds = 0;
    void ForceMeshUpdate() override { ++rebuilds; }
};

// Gives the manager three inverting materials, a blur material and a camera, all in their light
// state. The test holds the same material objects as the manager, so it reads results straight
// from them. An instant switch is checked right after the call, an animated one after stepping a
// known number of frames.
class DarkMode : public ::testing::Test {
protected:
    void SetUp() override {
        // The light state is 0 for every "_Inverted" value and white for the blur and the camera;
        // the tests expect exactly these values after switching back.
        invert->SetFloat("_Inverted", 0.0f);
        textA->SetFloat("_Inverted", 0.0f);
        textB->SetFloat("_Inverted", 0.0f);
        blur->SetColor({1, 1, 1, 1});
        auto* camGo = Engine::GameObject::Create("Main Camera");
        camera = camGo->AddComponent<Engine::Camera>();
        camera->backgroundColor = {1, 1, 1, 1};
        manager = Engine::GameObject::Create("Theme")->AddComponent<DarkModeManager>();
        manager->invertMaterial = Engine::AssetRef<Material>(invert);
        manager->textMaterials = {Engine::AssetRef<Material>(textA), Engine::AssetRef<Material>(textB)};
        manager->blurMaterial = Engine::AssetRef<Material>(blur);
        manager->gameCamera = camera;
        manager->darkModeBlurColor = {0.2f, 0.3f, 0.4f, 1.0f};
        manager->darkModeCameraColor = {0.1f, 0.1f, 0.2f, 1.0f};
        // The first frame runs after all the fields are filled, so anything the manager does at
        // its start finds them set.
        rt.Step(kFrame);
    }

    void Frames(int n) { rt.StepFrames(n, kFrame); }
    float Inverted(const std::shared_ptr<Material>& m) const { return m->GetFloat("_Inverted"); }

    // Checks all four channels, alpha included, and names the failing one. A tolerance of 0 asks
    // for exact equality.
    static void ExpectColor(const Color& actual, const Color& expected, float tolerance, const char* what) {
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " channel " << i;
    }

    // Twenty of these frames make one second, so 10 frames are half of the animation.
    static constexpr float kFrame = 0.05f;
    Engine::Runtime rt;
    std::shared_ptr<Material> invert = std::make_shared<Material>();
    std::shared_ptr<Material> textA = std::make_shared<Material>("UI/Text");
    std::shared_ptr<Material> textB = std::make_shared<Material>("UI/Text");
    std::shared_ptr<Material> blur = std::make_shared<Material>("UI/Blur");
    Engine::Camera* camera = nullptr;
    DarkModeManager* manager = nullptr;
};

TEST_F(DarkMode, InstantSwitchSetsEveryValueAtOnce) {
    // The second argument asks for the instant switch. No frame is stepped before the checks, so
    // the values must be written inside the call itself.
    manager->SetDarkMode(true, true);
    EXPECT_FLOAT_EQ(Inverted(invert), 1.0f);
    EXPECT_FLOAT_EQ(Inverted(textA), 1.0f);
    EXPECT_FLOAT_EQ(Inverted(textB), 1.0f);
    ExpectColor(blur->GetColor("_Color"), manager->darkModeBlurColor, 0, "blur");
    ExpectColor(camera->backgroundColor, manager->darkModeCameraColor, 0, "camera");
    // No text animation may be left running after an instant switch.
    EXPECT_FALSE(manager->tweenText);

    manager->SetDarkMode(false, true);
    EXPECT_FLOAT_EQ(Inverted(invert), 0.0f);
    EXPECT_FLOAT_EQ(Inverted(textA), 0.0f);
    ExpectColor(blur->GetColor("_Color"), {1, 1, 1, 1}, 0, "blur");
    ExpectColor(camera->backgroundColor, {1, 1, 1, 1}, 0, "camera");
}

TEST_F(DarkMode, AnimatedSwitchTakesOneRealSecondEvenWhileThePauseStopsGameTime) {
    // A scale of 0 stops game time, so the second pass succeeds only if the animation counts
    // unscaled time.
    for (const float timeScale : {1.0f, 0.0f}) {
        SCOPED_TRACE(timeScale);
        // The first pass ends in the dark state; this puts every value back to light so that both
        // passes start alike.
        manager->SetDarkMode(false, true);
        Engine::Time::SetTimeScale(timeScale);
        manager->SetDarkMode(true);
        EXPECT_FLOAT_EQ(Inverted(invert), 0.0f); // nothing jumps
        Frames(10);                                // half a second
        // Ten frames of 0.05 are 0.5 of the one second, and the value moves evenly, so it stands
        // at 0.5.
        EXPECT_NEAR(Inverted(invert), 0.5f, 1e-3f);
        EXPECT_NEAR(Inverted(textA), 0.5f, 1e-3f);
        EXPECT_NEAR(Inverted(textB), 0.5f, 1e-3f);
        // The middle between the dark colour (0.2, 0.3, 0.4) and white is (0.6, 0.65, 0.7).
        const Color midBlur = (manager->darkModeBlurColor + Color{1, 1, 1, 1}) * 0.5f;
        ExpectColor(blur->GetColor("_Color"), midBlur, 1e-3f, "blur half way");
        const Color midCamera = (manager->darkModeCameraColor + Color{1, 1, 1, 1}) * 0.5f;
        // The camera has a wider tolerance than the materials, so its colour may lie a little off
        // the exact middle.
        ExpectColor(camera->backgroundColor, midCamera, 0.05f, "camera half way");
        EXPECT_TRUE(manager->tweenText);
        // This makes 21 frames, one more than a second needs, because a sum of twenty rounded 0.05
        // steps can fall just short of 1.
        Frames(11);
        EXPECT_FLOAT_EQ(Inverted(invert), 1.0f);
        EXPECT_FLOAT_EQ(Inverted(textA), 1.0f);
        ExpectColor(blur->GetColor("_Color"), manager->darkModeBlurColor, 1e-6f, "blur");
        ExpectColor(camera->backgroundColor, manager->darkModeCameraColor, 1e-6f, "camera");
        EXPECT_FALSE(manager->tweenText);
    }
    // The time scale is global, so it is put back for the tests that follow.
    Engine::Time::SetTimeScale(1.0f);
}

TEST_F(DarkMode, EachPropertyStartsFromItsCurrentValue) {
    manager->SetDarkMode(true, true);
    // An animation that started from the light values would drop to 0 first and flash; the loop
    // would catch that in its first frames.
    manager->SetDarkMode(true); // dark again: nothing visible moves
    // 25 frames are 1.25 seconds, so the frames after the end of the animation are checked as
    // well.
    for (int i = 0; i < 25; ++i) {
        Frames(1);
        ASSERT_FLOAT_EQ(Inverted(invert), 1.0f);
        ASSERT_FLOAT_EQ(Inverted(textA), 1.0f);
        ExpectColor(camera->backgroundColor, manager->darkModeCameraColor, 1e-6f, "camera");
    }
    // From half way back to light: the text starts where it stands.
    textA->SetFloat("_Inverted", 0.5f);
    // The two values start apart, the text at 0.5 and the other material at 1, and both head for
    // 0. Half way they stand at 0.25 and 0.5, which shows that no start value is shared between
    // them.
    manager->SetDarkMode(false);
    Frames(10);
    EXPECT_NEAR(Inverted(textA), 0.25f, 1e-3f);
    EXPECT_NEAR(Inverted(invert), 0.5f, 1e-3f);
}

TEST_F(DarkMode, AnInstantSwitchDuringAnAnimationIsNotUndoneByIt) {
    manager->SetDarkMode(true);
    // A quarter of a second in, the animation is under way and every value is between light and
    // dark.
    Frames(5);
    manager->SetDarkMode(false, true);
    // 1.5 seconds would be enough for the first animation to finish; had it kept running, it would
    // have written the dark values over the light ones.
    Frames(30);
    EXPECT_FLOAT_EQ(Inverted(invert), 0.0f);
    EXPECT_FLOAT_EQ(Inverted(textA), 0.0f);
    ExpectColor(blur->GetColor("_Color"), {1, 1, 1, 1}, 0, "blur");
    ExpectColor(camera->backgroundColor, {1, 1, 1, 1}, 0, "camera");
    EXPECT_FALSE(manager->tweenText);
}

TEST_F(DarkMode, TextsPresentWhenTheAnimationStartsAreRebuiltEveryFrameUntilItEnds) {
    auto* shown = Engine::GameObject::Create("Title")->AddComponent<CountingText>();
    auto* hiddenGo = Engine::GameObject::Create("Hidden");
    auto* hidden = hiddenGo->AddComponent<CountingText>();
    // Switched off before the animation starts, which keeps this text out of the list gathered
    // then.
    hiddenGo->SetActive(false);
    Frames(1);
    manager->SetDarkMode(true);
    // The list is filled inside SetDarkMode, so it can be checked before any frame is stepped.
    ASSERT_EQ(manager->textComponents.size(), 1u);
    // The list holds the interface part of the object, and with two base classes its address can
    // differ from that of the whole, hence the cast.
    EXPECT_EQ(manager->textComponents[0].Get(), static_cast<DarkModeManager::RefreshableText*>(shown));

    Frames(5);
    EXPECT_EQ(shown->rebuilds, 5);
    auto* late = Engine::GameObject::Create("Late")->AddComponent<CountingText>();
    Frames(30);
    const int total = shown->rebuilds;
    // One second is 20 frames; rounding in the summed time can add one more, so both 20 and 21 are
    // accepted.
    EXPECT_GE(total, 20);
    EXPECT_LE(total, 21);
    EXPECT_EQ(hidden->rebuilds, 0);
    EXPECT_EQ(late->rebuilds, 0); // came after the start; picks the value up itself
    // The animation ended well before this point, so further frames must leave the count as it is.
    Frames(5);
    EXPECT_EQ(shown->rebuilds, total); // idle outside the animation
}

TEST_F(DarkMode, WorksWithoutCameraOrTextMaterials) {
    // Both are taken away after the manager has started, so it has to cope with their absence at
    // the time of the switch.
    manager->gameCamera = nullptr;
    manager->textMaterials.clear();
    manager->SetDarkMode(true, true);
    EXPECT_FLOAT_EQ(Inverted(invert), 1.0f);
    // Dropped from the list, this material must keep its light value while the invert material
    // still switches.
    EXPECT_FLOAT_EQ(Inverted(textA), 0.0f);
    ExpectColor(camera->backgroundColor, {1, 1, 1, 1}, 0, "camera untouched");
    manager->SetDarkMode(false);
    // The animated path has to finish without a camera or text materials too, and still clear its
    // running flag.
    Frames(21);
    EXPECT_FLOAT_EQ(Inverted(invert), 0.0f);
    EXPECT_FALSE(manager->tweenText);
}

TEST_F(DarkMode, APrivateTextMaterialHeldAtZeroKeepsTheLightColours) {
    // What a text that must not invert does: its own copy, pinned to 0.
    auto own = textA->Clone();
    // The copy is not in the manager's list, so a switch writes to the material it came from and
    // leaves this value alone.
    own->SetFloat("_Inverted", 0.0f);
    manager->SetDarkMode(true, true);
    EXPECT_FLOAT_EQ(Inverted(textA), 1.0f);
    EXPECT_FLOAT_EQ(own->GetFloat("_Inverted"), 0.0f);
}

} // namespace
