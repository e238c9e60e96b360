// The tip panel: three localized pieces with the middle one in a colour tag,
// the panel sized by the text's length in characters, and the tip fading
// with the sprite the tutorial fades.

#include <filesystem>

#include <gtest/gtest.h>

#include "support/TestDataFolder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"
#include "text/TSTextMesh.h"
#include "game/tutorial/TutorialTips.h"
#include "text/LocalizationManager.h"

namespace {

using Korvane::LocalizationManager;
using Korvane::Tutorial::TutorialTips;

// Runs the tip panel on a small set of fixture messages instead of the shipped ones. The runtime
// is a member, so it exists before SetUp creates objects and lasts until after TearDown.
class TutorialTipsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestSupport::UseFreshDataFolder("tutorial");
        Engine::Prefs::Reload();
        // The assets path is shared by the whole process, so it is kept here and put back in
        // TearDown for the tests that follow.
        _assets = Engine::Paths::AssetsPath();
        LocalizationManager::Unload();
        Engine::Resources::UnloadAll();
        Engine::Paths::SetAssetsPath(std::filesystem::path(KORVANE_TEST_FIXTURES) / "tutorial");
        // The result is not used. The first lookup after the unload is made before the language is
        // set, so the next line has the last word on it.
        LocalizationManager::GetMessage("TUT_1A");
        LocalizationManager::userLanguage = "en";
        Tips = Engine::GameObject::Create("TipPanel")->AddComponent<TutorialTips>();
    }
    void TearDown() override {
        // Messages and resources read from the fixture folder are dropped, so later tests load
        // their own again.
        LocalizationManager::Unload();
        Engine::Paths::SetAssetsPath(_assets);
        Engine::Resources::UnloadAll();
    }

    Engine::Runtime Rt;
    TutorialTips* Tips = nullptr;
    std::filesystem::path _assets;
};

TEST_F(TutorialTipsTest, ATipJoinsItsThreeMessagesWithTheMiddleOneColouredAndSizesThePanel) {
    Engine::GameObject* label = Engine::GameObject::Create("TipText");
    auto* text = label->AddComponent<Engine::Text>();
    Tips->message = label->AddComponent<Tessel::MultiText::TSTextMesh>();
    // The index counts from 0. Each of the three pieces has 10 characters, so the panel is sized
    // for 30: the colour tag is part of the text but not of its length.
    Tips->SetMessage(2); // tip 3
    EXPECT_EQ(Tips->Text(), "0123456789<color=#ef3860>abcdefghij</color>ABCDEFGHIJ");
    EXPECT_EQ(text->text, Tips->Text());
    const Engine::Vector3 scale = Tips->transform().localScale();
    EXPECT_NEAR(scale.x, (30 + 23) * 0.042f, 1e-5f); // 2.226
    EXPECT_FLOAT_EQ(scale.y, 2.0f);
    EXPECT_FLOAT_EQ(scale.z, 1.0f);

    Tips->SetMessage(0);
    EXPECT_EQ(Tips->Text(), "Tap <color=#0dc19e>once</color> to let a car go.");
}

// This number is one above the index given to SetMessage: SetMessage(2) is red as number 3, and
// SetMessage(0) is green as number 1.
TEST_F(TutorialTipsTest, TheHighlightIsRedForTheWarningTipsAndGreenForTheRest) {
    for (int n = 0; n <= 9; ++n) {
        const bool warning = n == 3 || n == 4 || n == 5 || n == 6 || n == 8;
        // Compares the characters, since the colours are C strings and equal text need not share
        // an address.
        EXPECT_STREQ(TutorialTips::HighlightColor(n), warning ? "#ef3860" : "#0dc19e") << "tip " << n;
    }
}

TEST_F(TutorialTipsTest, ThePanelCountsCharactersNotBytes) {
    LocalizationManager::userLanguage = "zh";
    Tips->SetMessage(0);
    EXPECT_EQ(Tips->Text(), "点一下<color=#0dc19e>红绿灯</color>。");
    // The tip shows 3 + 3 + 1 = 7 characters, which gives (7 + 23) * 0.042 = 1.26. In UTF-8 they
    // take 21 bytes, and counting those would give 1.848.
    EXPECT_NEAR(Tips->transform().localScale().x, (7 + 23) * 0.042f, 1e-5f);
}

TEST_F(TutorialTipsTest, TheTipAndItsPanelFollowTheAlphaOfTheFadedSprite) {
    auto* panel = Tips->gameObject().AddComponent<Engine::SpriteRenderer>();
    // Panel and label get colours of their own, different from the white of the faded sprite, so a
    // copy of the whole colour instead of the alpha would show in the checks.
    panel->color = {0.5f, 0.6f, 0.7f, 1.0f};
    auto* faded = Engine::GameObject::Create("TextRenderer")->AddComponent<Engine::SpriteRenderer>();
    Tips->legacySpriteRenderer = faded;
    Engine::GameObject* label = Engine::GameObject::Create("TipText");
    auto* text = label->AddComponent<Engine::Text>();
    text->color = {0.1f, 0.2f, 0.3f, 1.0f};
    Tips->message = label->AddComponent<Tessel::MultiText::TSTextMesh>();
    faded->color = {1.0f, 1.0f, 1.0f, 0.3f};
    Rt.Step(1.0f / 60.0f);
    // The test does not set this reference; the component has found the renderer on its own object
    // by the end of the first frame.
    EXPECT_EQ(Tips->thisSpriteRenderer.Get(), panel);
    EXPECT_FLOAT_EQ(panel->color.a, 0.3f);
    EXPECT_FLOAT_EQ(panel->color.r, 0.5f);
    EXPECT_FLOAT_EQ(panel->color.b, 0.7f);
    EXPECT_FLOAT_EQ(text->color.a, 0.3f);
    EXPECT_FLOAT_EQ(text->color.g, 0.2f);
    // Follows the sprite down to fully transparent as well, which shows that the alpha is taken
    // over again in later frames and not just once.
    faded->color.a = 0.0f;
    Rt.Step(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(panel->color.a, 0.0f);
}

} // namespace
