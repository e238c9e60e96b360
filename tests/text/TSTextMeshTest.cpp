// The localized label: the right-to-left twin it builds for Arabic, where
// its properties read and write, and the theme-proof material.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/serialize/Prefab.h"
#include "engine/serialize/SceneBuilder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RTLText.h"
#include "engine/ui/RectTransform.h"
#include "text/LocalizationManager.h"
#include "text/TSTextMesh.h"
#include "text/TSTextMeshUpdate.h"
#include "services/TextLabel.h"

using namespace Tessel::MultiText;
using Engine::GameObject;

namespace {

// Builds labels in a live runtime and checks how TSTextMesh divides the work between a plain text
// and its right-to-left twin. Label sets the language and creates a canvas from JSON, and Child
// then finds the objects by name: in Arabic the original is "_Title" and the twin "Title", in
// English there is only "Title". The remaining tests cover reads and writes while texts are
// switched off, the private material of a label that must not invert, and Init, which adds labels
// to plain texts that have none.
class TSTextMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        _language = Korvane::LocalizationManager::userLanguage;
        rt = std::make_unique<Engine::Runtime>();
    }
    void TearDown() override {
        // The runtime goes first, so its objects are gone before the language changes under them.
        rt.reset();
        Korvane::LocalizationManager::userLanguage = _language;
    }
    // A canvas holding the label "Title": a plain text (centred, bold, a
    // pivot off the centre) and, unless `bare`, its TSTextMesh.
    GameObject* Label(const std::string& language, bool invertable = true) {
        // Has to be set before Instantiate: the tests look at the finished label right after that
        // call, with no frame run in between, so the language is read while the label is being
        // created.
        Korvane::LocalizationManager::userLanguage = language;
        auto prefab = std::make_shared<Engine::Prefab>();
        prefab->resourcePath = "tests/text";
        prefab->root = nlohmann::json::parse(R"({"name": "Canvas", "components": [
            {"component": "Engine::UI::RectTransform"}, {"component": "Engine::UI::Canvas"}],
          "children": [{"name": "Title", "components": [
            {"component": "Engine::UI::RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
             "pivot": [0.5, 1], "anchoredPosition": [0, -40], "sizeDelta": [-80, 120]},
            {"component": "Engine::UI::Text", "text": "PLAY", "fontSize": 52, "fontStyle": "Bold",
             "alignment": "Center", "color": "#336699", "lineSpacing": 12, "overflowMode": "Ellipsis"},
            {"component": "Tessel::MultiText::TSTextMesh", "Invertable": )" +
                                             std::string(invertable ? "true" : "false") + R"(}]}]})");
        GameObject* canvas = Engine::Instantiate(*prefab);
        canvas->SetName("Canvas");
        return canvas;
    }
    // Gives null when there is no such child, which is how the English test shows that no twin was
    // built.
    static GameObject* Child(GameObject* parent, const std::string& name) {
        Engine::Transform* t = parent->transform().Find(name);
        return t ? &t->gameObject() : nullptr;
    }

    std::unique_ptr<Engine::Runtime> rt;
    std::string _language;
};

// The names are swapped so that a search for "Title" finds the text that is shown. The TSTextMesh
// itself stays on the renamed object and reaches the twin through RTLTextComponent.
TEST_F(TSTextMeshTest, ArabicBuildsATwinThatTakesTheOldNameAndEverySetting) {
    GameObject* canvas = Label("ar");
    GameObject* original = Child(canvas, "_Title");
    GameObject* twinObject = Child(canvas, "Title");
    ASSERT_NE(original, nullptr) << "the label's own object was not renamed";
    ASSERT_NE(twinObject, nullptr);
    auto* mesh = original->GetComponent<TSTextMesh>();
    auto* plain = original->GetComponent<Engine::Text>();
    auto* twin = twinObject->GetComponent<Engine::RTLText>();
    ASSERT_TRUE(mesh && plain && twin);
    EXPECT_EQ(mesh->RTLTextComponent.Get(), twin);
    EXPECT_EQ(mesh->UserLanguage, "ar");
    // Exactly one of the two texts may be on; with both on, the same words would be drawn twice in
    // the same place.
    EXPECT_FALSE(plain->enabled());
    EXPECT_TRUE(twin->enabled());

    // Every setting of the plain text, then the right-to-left ones.
    EXPECT_EQ(twin->text, "PLAY");
    EXPECT_EQ(twin->fontSize, 52.0f);
    EXPECT_EQ(twin->fontStyle, Engine::Text::FontStyle::Bold);
    EXPECT_EQ(twin->alignment, Engine::Text::TextAlignment::Center);
    EXPECT_EQ(twin->color, plain->color);
    EXPECT_EQ(twin->lineSpacing, 12.0f);
    EXPECT_EQ(twin->overflowMode, Engine::TextOverflowMode::Ellipsis);
    EXPECT_TRUE(twin->isRightToLeftText);
    EXPECT_TRUE(twin->fixTags);
    EXPECT_FALSE(twin->farsi);
    EXPECT_TRUE(twin->preserveNumbers);
    EXPECT_EQ(twin->font.path(), "Fonts/NotoSansArabic");

    // The same rectangle, so the twin sits where the label sat.
    Engine::Canvas::ForceUpdateCanvases();
    auto* a = original->GetComponent<Engine::RectTransform>();
    auto* b = twinObject->GetComponent<Engine::RectTransform>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->anchorMin, b->anchorMin);
    EXPECT_EQ(a->anchorMax, b->anchorMax);
    EXPECT_EQ(a->anchoredPosition, b->anchoredPosition);
    EXPECT_EQ(a->sizeDelta, b->sizeDelta);
    EXPECT_EQ(original->transform().position(), twinObject->transform().position());

    // Writing goes to the twin (the plain text is off); reading reads it.
    mesh->SetText("العب 3");
    EXPECT_EQ(twin->text, "العب 3");
    EXPECT_EQ(plain->text, "PLAY");
    EXPECT_EQ(mesh->text(), "العب 3");
    EXPECT_EQ(mesh->GetMaskableGraphic(), twin);

    // Code that sets a label's text by its field name reaches the twin too.
    EXPECT_TRUE(KyxSDK::TextLabel::Set(mesh, "29:59"));
    EXPECT_EQ(twin->text, "29:59");
    EXPECT_EQ(KyxSDK::TextLabel::Get(mesh).value_or(""), "29:59");
}

// Reading and writing follow different rules. Reading asks only whether a twin exists, while
// writing looks for a text that is switched on. A value just written may therefore not be the one
// read back: after SetText("plain") the label still answers "twin".
TEST_F(TSTextMeshTest, PropertiesReadTheTwinEvenWhenOffAndWriteOnlyWhereSomethingIsOn) {
    GameObject* canvas = Label("ar");
    auto* mesh = Child(canvas, "_Title")->GetComponent<TSTextMesh>();
    auto* plain = Child(canvas, "_Title")->GetComponent<Engine::Text>();
    auto* twin = mesh->RTLTextComponent.Get();
    twin->text = "twin";
    // The plain text has been off since the twin was built, so from here on both are off.
    twin->SetEnabled(false);
    EXPECT_EQ(mesh->text(), "twin") << "reading uses the twin whether it is on or not";
    mesh->SetColor(Engine::Colors::Red);
    mesh->SetFontSize(10.0f);
    EXPECT_NE(twin->color, Engine::Colors::Red) << "both texts are off: writing does nothing";
    EXPECT_NE(plain->color, Engine::Colors::Red);
    EXPECT_EQ(twin->fontSize, 52.0f);
    plain->SetEnabled(true);
    mesh->SetText("plain");
    EXPECT_EQ(plain->text, "plain") << "the plain text, when it is on, takes the writes";
    EXPECT_EQ(mesh->text(), "twin");
}

// Without a twin RTLTextComponent is null, and both reads and writes go to the plain text. The
// second half gives a label a twin left over from Arabic and expects the two to change places.
TEST_F(TSTextMeshTest, ALeftToRightLanguageKeepsThePlainTextAndSwitchesAnOldTwinOff) {
    GameObject* canvas = Label("en");
    GameObject* title = Child(canvas, "Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(Child(canvas, "_Title"), nullptr) << "no twin is built for English";
    auto* mesh = title->GetComponent<TSTextMesh>();
    EXPECT_TRUE(title->GetComponent<Engine::Text>()->enabled());
    EXPECT_EQ(mesh->RTLTextComponent.Get(), nullptr);
    mesh->SetText("Play");
    EXPECT_EQ(mesh->text(), "Play");

    // A label set up earlier in Arabic: its twin exists and shows, the plain text is off.
    GameObject* second = GameObject::Create("Second");
    auto* plain = second->AddComponent<Engine::Text>();
    auto* oldTwin = GameObject::Create("Second")->AddComponent<Engine::RTLText>();
    // Holding activation back allows the old twin to be linked and the plain text switched off
    // before the label wakes. Otherwise it would set itself up as a label that never had a twin.
    Engine::Runtime::Current().SuspendActivation();
    auto* m2 = second->AddComponent<TSTextMesh>();
    m2->RTLTextComponent = oldTwin;
    plain->SetEnabled(false);
    Engine::Runtime::Current().ResumeActivation();
    m2->EnsureCreated();
    EXPECT_TRUE(plain->enabled());
    EXPECT_FALSE(oldTwin->enabled());
}

// The theme works by changing one material that the plain texts share. A label that must not
// invert therefore needs its own material with the same shader: the shared "_Inverted" goes to 1
// while the label's own stays at 0.
TEST_F(TSTextMeshTest, ANonInvertableLabelDrawsWithItsOwnMaterialHeldLight) {
    GameObject* canvas = Label("en", /*invertable=*/false);
    auto* text = Child(canvas, "Title")->GetComponent<Engine::Text>();
    auto shared = text->defaultMaterial();
    ASSERT_NE(text->material(), shared) << "no private material";
    shared->SetFloat("_Inverted", 1.0f); // the dark theme switches the shared text material
    EXPECT_EQ(text->material()->GetFloat("_Inverted"), 0.0f);
    EXPECT_EQ(text->material()->shader(), shared->shader());
    // Other texts use the shared material too, so its value is put back.
    shared->SetFloat("_Inverted", 0.0f);
}

// A and B get a label, which makes 2; C has only an RTLText and is not counted. The second call
// returns 0 because A and B have their labels by then, so Init can be run again without adding
// doubles.
TEST_F(TSTextMeshTest, InitGivesEveryPlainTextALabelOnce) {
    Korvane::LocalizationManager::userLanguage = "en";
    GameObject* a = GameObject::Create("A");
    a->AddComponent<Engine::Text>();
    GameObject* b = GameObject::Create("B");
    b->AddComponent<Engine::Text>();
    b->SetActive(false);
    GameObject::Create("C")->AddComponent<Engine::RTLText>();
    EXPECT_EQ(TSTextMeshUpdate::Init(), 2);
    ASSERT_NE(b->GetComponent<TSTextMesh>(), nullptr) << "inactive objects count too";
    // The new label must be linked to its text even though B is inactive.
    EXPECT_EQ(b->GetComponent<TSTextMesh>()->TextComponent.Get(), b->GetComponent<Engine::Text>());
    EXPECT_EQ(TSTextMeshUpdate::Init(), 0);
}

} // namespace
