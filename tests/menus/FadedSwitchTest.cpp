// Scene numbering and the faded switch between scenes: the cover comes in
// over the old scene, the background load waits for it, and the same cover
// goes out over the new scene.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/render/PictureLoading.h"
#include "engine/ui/Graphic.h"
#include "game/level/GameManager.h"
#include "game/level/SceneLoader.h"
#include "game/menus/LevelSelectScreen.h"
#include "game/progress/GameProgress.h"
#include "helper/ui/ScreenFader.h"
#include "helper/ui/VurneEnterScene.h"
#include "support/TestDataFolder.h"

using Engine::Log;
using Engine::SceneManager;
using GameHelper::ScreenFader;
using Korvane::GameManager;
using Korvane::SceneLoader;
using Korvane::MainMenu::LevelSelectScreen;

namespace {

// Sixty steps a second, so a one-second fade takes about 60 frames and a half-second one about 30.
// The frame limits in these tests are derived from that.
constexpr float Frame = 1.0f / 60.0f;
// The order matters, because pictures are chosen by index: the light theme takes the first (0) and
// the dark theme the last (4).
const std::vector<std::string> FadePictures = {"sprites/fade/white", "sprites/fade/purple", "sprites/fade/green",
                                               "sprites/fade/orange", "sprites/fade/black"};

class FadedSwitchTest : public ::testing::Test {
protected:
    // Preferences, progress, the assets path, loaded resources and the statics of the fader and
    // level list live outside the Runtime. They are all set up before a new one is built, so
    // nothing from an earlier test reaches its scenes.
    void SetUp() override {
        TestSupport::UseFreshDataFolder("menus");
        Engine::Prefs::Reload();
        Korvane::SavedData::GameProgress::Unload();
        Engine::Paths::SetAssetsPath(std::string(KORVANE_TEST_FIXTURES) + "/menus");
        // Nothing loaded from the shipped assets stands in for these ones.
        Engine::Resources::UnloadAll();
        ScreenFader::ResetForTests();
        LevelSelectScreen::ToShowUI.reset();
        LevelSelectScreen::SelectLevelIndex = -1;
        _rt = std::make_unique<Engine::Runtime>();
        // Entry, logo, menu, unused, then levels 0 to 2.
        _rt->sceneManager().SetBuildList(std::vector<std::string>(7, "scenes/Blank.scene.json"));
    }
    void TearDown() override {
        // The runtime goes first, taking the scenes' objects with it, and only then is the static
        // state that they use cleared.
        _rt.reset();
        ScreenFader::ResetForTests();
        Korvane::SavedData::GameProgress::Unload();
        Engine::Paths::SetAssetsPath(KORVANE_ASSETS_DIR);
        // Nor is a picture or prefab missing here missing from them.
        Engine::Resources::UnloadAll();
    }

    // Opens build index `index` and lets it start.
    void Enter(int index) {
        // The load is carried out during the step, so the index is checked after it and not
        // straight after the request.
        SceneManager::LoadScene(index);
        _rt->Step(Frame);
        ASSERT_EQ(SceneLoader::CurrentSceneIndex(), index);
    }
    // A fader as the level manager's template makes it: a cover image on a
    // child of a canvas root.
    ScreenFader* MakeFader() {
        Engine::GameObject* canvas = Engine::GameObject::Create("Fader Canvas");
        Engine::GameObject* cover = Engine::GameObject::Create("Fader");
        cover->transform().SetParent(&canvas->transform());
        // The cover starts fully transparent, and the image is on the object before the fader that
        // draws with it is added.
        cover->AddComponent<Engine::Image>()->color = Engine::Colors::Clear;
        auto* fader = cover->AddComponent<ScreenFader>();
        // The fader's own list follows FadePictures one to one, which lets the tests compare a
        // chosen index with the path on the cover.
        for (const auto& p : FadePictures) fader->FadeImages.emplace_back(p);
        // Gives the new fader a frame to start before a test uses it.
        _rt->Step(Frame);
        return fader;
    }
    GameManager* MakeManager(bool dark) {
        // Written before the component is added, so that the manager finds the chosen theme when
        // it starts.
        Engine::Prefs::SetInt("DarkMode", dark ? 1 : 0);
        return Engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    }
    static float CoverAlpha(ScreenFader* f) { return f->GetComponent<Engine::Image>()->color.a; }
    static std::string CoverPicture(ScreenFader* f) { return f->GetComponent<Engine::Image>()->sprite.path(); }

    std::unique_ptr<Engine::Runtime> _rt;
};

TEST_F(FadedSwitchTest, LevelAndSceneNumbersAndTheLastScene) {
    EXPECT_EQ(SceneLoader::MainMenuIndex, 2);
    EXPECT_EQ(SceneLoader::ExtraLevel, 4);
    // Levels begin at scene 4, so the two numbers differ by 4: level 7 is scene 11, although this
    // build has only seven scenes. The conversion checks no range.
    EXPECT_EQ(SceneLoader::FromLevelToScene(0), 4);
    EXPECT_EQ(SceneLoader::FromLevelToScene(7), 11);
    EXPECT_EQ(SceneLoader::FromSceneToLevel(4), 0);
    // A scene before the first level gives a negative level: 2 - 4 = -2.
    EXPECT_EQ(SceneLoader::FromSceneToLevel(2), -2);
    EXPECT_EQ(SceneLoader::TotalScenes(), 7);
    // Seven scenes minus the four before the first level leaves three levels.
    EXPECT_EQ(SceneLoader::TotalLevels(), 3);

    struct Case {
        int scene;
        bool last;
        int next; // where NextLevelAsync goes
    };
    // Each scene leads to the one after it, and only scene 6, the last in the build, counts as
    // last and wraps round to 0.
    for (const Case c : {Case{0, false, 1}, Case{2, false, 3}, Case{4, false, 5}, Case{5, false, 6}, Case{6, true, 0}}) {
        SCOPED_TRACE("scene " + std::to_string(c.scene));
        Enter(c.scene);
        EXPECT_EQ(SceneLoader::IsLastLevel(), c.last);
        EXPECT_EQ(SceneLoader::CurrentLevelIndex(), c.scene - 4);
        auto op = SceneLoader::NextLevelAsync();
        ASSERT_TRUE(op);
        // This load is not held back by a cover, so a few frames are enough for it to finish and
        // switch by itself.
        _rt->StepFrames(3, Frame);
        EXPECT_EQ(SceneLoader::CurrentSceneIndex(), c.next);
    }
}

TEST_F(FadedSwitchTest, TheSwitchWaitsForTheCoverThenTheSameCoverGoesOut) {
    Enter(5); // level 1
    ScreenFader* fader = MakeFader();
    MakeManager(false);
    _rt->Step(Frame);
    Engine::Time::SetTimeScale(0.0f); // a paused level
    Log::Capture log;

    GameManager::LoadLevelAsynced(2);
    // Starting the switch ends the pause: the level set the scale to 0, and it has to be 1 again
    // as soon as the call returns.
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);
    EXPECT_TRUE(ScreenFader::IsFading());
    EXPECT_EQ(CoverPicture(fader), FadePictures[0]);

    // The load is ready within a few frames but waits for the one-second
    // fade-in: the cover is (nearly) opaque when the scene switches.
    int frames = 0;
    float alphaBefore = 0.0f;
    // The limit of 200 frames is more than three seconds, so a switch that never comes ends in the
    // ASSERT below and not in an endless loop.
    while (SceneLoader::CurrentSceneIndex() == 5 && frames < 200) {
        // Read before the step, because the step may change the scene. The value left after the
        // loop is then the cover's alpha just before the switch.
        alphaBefore = CoverAlpha(fader);
        _rt->Step(Frame);
        ++frames;
    }
    ASSERT_EQ(SceneLoader::CurrentSceneIndex(), 6) << "never switched";
    // One second is 60 frames; the range leaves a little room for the frame in which the fade
    // starts and the one in which the scene changes.
    EXPECT_GE(frames, 59);
    EXPECT_LE(frames, 63);
    EXPECT_GT(alphaBefore, 0.95f);
    // The loaded scene must be released exactly once, even though the load stays ready for many
    // frames while the cover comes in.
    EXPECT_EQ(log.Count("Activate Level"), 1);
    EXPECT_TRUE(log.Contains("Load Level"));

    // The fader survived the change and now fades out over half a second,
    // ending a step short of clear (about 1/30 of its alpha).
    ASSERT_TRUE(ScreenFader::Instance);
    // The same object as before the switch, so the picture chosen over the old scene also covers
    // the new one.
    EXPECT_EQ(ScreenFader::Instance.Get(), fader);
    EXPECT_TRUE(ScreenFader::IsFading());
    // The half-second fade takes about 30 frames, so 40 are enough to see it end.
    _rt->StepFrames(40, Frame);
    EXPECT_FALSE(ScreenFader::IsFading());
    EXPECT_GT(CoverAlpha(fader), 0.0f);
    EXPECT_LT(CoverAlpha(fader), 0.05f);
}

TEST_F(FadedSwitchTest, AnOpaqueCoverWaitsForPicturesDecodingUnderIt) {
    Enter(5);
    ScreenFader* fader = MakeFader();
    struct Case {
        std::string name;
        // Frames are counted from the start of the fade: a batch of 12 keeps the cover opaque for
        // about 13, because the frame after its end is still covered.
        int decodingFrames; // frames the renderer keeps decoding
        int opaqueFrames;   // frames the cover stays opaque
    };
    // The longest wait, counted in frames. Rounding matters, since the float division may land
    // just below a whole number and a plain cast would then lose a frame.
    const int giveUp = static_cast<int>(std::lround(ScreenFader::MaxCoverHold / Frame));
    for (const Case& c : {Case{"nothing to decode", 0, 1}, Case{"a short batch", 12, 13},
                          Case{"a batch that never ends", 100000, giveUp + 2}}) {
        SCOPED_TRACE(c.name);
        ScreenFader::StartFade(ScreenFader::FadeType::FadeOut, 0.5f);
        // Checked before any step: the cover counts from the call itself, so pictures wanted in
        // the first frame already see it.
        EXPECT_TRUE(Engine::PictureLoading::ScreenCovered()) << "the first frame under the cover";
        if (c.decodingFrames > 0) Engine::PictureLoading::BackgroundBatchStarted();
        int opaque = 0, frame = 0;
        for (; frame < 400 && ScreenFader::IsFading(); ++frame) {
            // Counted before the step, so that the frame in which the fade-out starts to show is
            // not taken for an opaque one.
            if (CoverAlpha(fader) >= 1.0f) {
                ++opaque;
                EXPECT_TRUE(Engine::PictureLoading::ScreenCovered()) << frame;
            }
            _rt->Step(Frame);
            // Frames count from 0, so a batch of 12 ends after the step with frame 11.
            if (frame + 1 == c.decodingFrames) Engine::PictureLoading::BackgroundBatchEnded();
        }
        // Each started batch needs its matching end. The endless case never reaches it in the
        // loop, so it is closed here and does not leak into later work; the short batch has
        // already ended and is not closed twice.
        if (c.decodingFrames > frame) Engine::PictureLoading::BackgroundBatchEnded();
        EXPECT_NEAR(opaque, c.opaqueFrames, 1);
        EXPECT_FALSE(Engine::PictureLoading::ScreenCovered()) << "the cover went";
        // Then the same half-second fade as without a wait.
        EXPECT_NEAR(frame - opaque, 30, 2);
        EXPECT_LT(CoverAlpha(fader), 0.05f);
    }
}

TEST_F(FadedSwitchTest, TheThemeChoosesTheFadePicture) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ScreenFader::ResetForTests();
        Enter(4);
        // A fader survives scene changes, so the second pass takes a living one if the reset left
        // it in place and makes a new one otherwise.
        ScreenFader* fader = ScreenFader::Instance ? ScreenFader::Instance.Get() : MakeFader();
        GameManager* manager = MakeManager(dark);
        _rt->Step(Frame);
        ASSERT_EQ(manager->darkMode, dark);
        manager->RestartLevelAsynced();
        // The picture is already set when the call returns, before the fade has moved at all.
        EXPECT_EQ(CoverPicture(fader), FadePictures[dark ? 4 : 0]);
        // One hundred frames are enough for the whole switch: about 60 for the fade-in and 30 for
        // the fade-out.
        _rt->StepFrames(100, Frame);
        EXPECT_EQ(SceneLoader::CurrentSceneIndex(), 4);
    }
}

TEST_F(FadedSwitchTest, LevelListRequestsFromALevel) {
    // Scene 6 is level 2, the number expected in SelectLevelIndex further down.
    Enter(7 - 1); // level 2
    MakeFader();
    GameManager* manager = MakeManager(false);
    _rt->Step(Frame);

    // The three requests follow each other without a step between them, so the level is still open
    // for each. Their settings can be read at once, since they are stored when the request is made
    // and not when the scene opens.
    manager->LoadLevelSelectAsynced(false);
    EXPECT_EQ(LevelSelectScreen::ToShowUI, true);
    // -1 selects no particular level. False asks for that, while true records the current one.
    EXPECT_EQ(LevelSelectScreen::SelectLevelIndex, -1) << "default position";

    manager->LoadLevelSelectAsynced(true);
    EXPECT_EQ(LevelSelectScreen::SelectLevelIndex, 2) << "the level just left";

    manager->LoadMainMenuAsynced();
    // The main menu shares the setting with the level list, so it must overwrite the true left by
    // the earlier requests, or the list would open in its place.
    EXPECT_EQ(LevelSelectScreen::ToShowUI, false);
    _rt->StepFrames(100, Frame);
    EXPECT_EQ(SceneLoader::CurrentSceneIndex(), SceneLoader::MainMenuIndex);
}

TEST_F(FadedSwitchTest, WithoutAFaderTheSwitchGoesAheadUnfaded) {
    Enter(4);
    Log::Capture log;
    GameManager::LoadSceneAsynced(SceneLoader::MainMenuIndex);
    // Four frames are far fewer than the 60 of a fade-in, so reaching the menu by then shows that
    // the load waited for no cover.
    _rt->StepFrames(4, Frame);
    EXPECT_EQ(SceneLoader::CurrentSceneIndex(), SceneLoader::MainMenuIndex);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Please Add The ScreenFader To The Scene Before using It"));

    // An index outside the build: the loader says so and nothing fades.
    GameManager::LoadLevelAsynced(40);
    EXPECT_FALSE(ScreenFader::IsFading());
}

TEST_F(FadedSwitchTest, FaderCallbacksPicturesAndMissingFader) {
    Enter(4);
    {
        Log::Capture log;
        int calls = 0;
        ScreenFader::StartFade(ScreenFader::FadeType::FadeIn, 0.5f, [&] { ++calls; });
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Please Add The ScreenFader To The Scene Before using It"));
        // Keeping it would make it run at the end of some later, unrelated fade.
        EXPECT_TRUE(ScreenFader::OnCompleted.empty()) << "no fader: the callback is not kept";
    }

    ScreenFader* fader = MakeFader();
    {
        Log::Capture log;
        fader->ChangeFadeImage(4);
        // Five pictures make 4 the last valid index. An index of 5 only warns, and the picture
        // chosen before it stays.
        fader->ChangeFadeImage(5);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "ScreenFader: index value greater than array size"));
        EXPECT_EQ(CoverPicture(fader), FadePictures[4]);
    }

    // In and out: the callback of the fade-in starts the fade-out, and runs
    // only once.
    ScreenFader::FadeInOut(0.25f, 0.25f);
    // A quarter of a second is 15 frames, so after 14 the cover is at about 14/15 = 0.93 and the
    // fade-in has not ended yet.
    _rt->StepFrames(14, Frame);
    EXPECT_GT(CoverAlpha(fader), 0.8f);
    // Forty frames in all against about 30 for both fades, which leaves room for the change from
    // one to the other.
    _rt->StepFrames(26, Frame);
    EXPECT_FALSE(ScreenFader::IsFading());
    EXPECT_LT(CoverAlpha(fader), 0.1f) << "the fade-in's callback faded the cover out";
    EXPECT_TRUE(ScreenFader::OnCompleted.empty());

    // A white cover coming in brightens from black as well.
    ScreenFader::StartFade(ScreenFader::FadeType::FadeIn, 1.0f);
    // Half of the 60 frames, so the red of a white cover stands near 0.5 together with its alpha:
    // the whole colour is blended, not just the transparency.
    _rt->StepFrames(30, Frame);
    const Engine::Color half = fader->GetComponent<Engine::Image>()->color;
    EXPECT_NEAR(half.r, 0.5f, 0.05f);
    EXPECT_NEAR(half.a, 0.5f, 0.05f);
}

TEST_F(FadedSwitchTest, TheEntrySceneGoesStraightToTheLogo) {
    Enter(0);
    Engine::GameObject::Create("Enter")->AddComponent<GameHelper::UI::VurneEnterScene>();
    // One step is enough: the component asks for scene 1 by itself, without input and without a
    // fade.
    _rt->Step(Frame);
    EXPECT_EQ(SceneLoader::CurrentSceneIndex(), 1);
}

} // namespace
