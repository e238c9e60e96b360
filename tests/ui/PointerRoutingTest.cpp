// Which element hears a tap: the top-most raycast target under the finger,
// across canvases and within one, and never the map below it.
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIActions.h"
#include "tests/sim/TapWorld.h"
#include "tests/ui/UiWorld.h"

using namespace UiTesting;
using Engine::Vector2;

namespace {

// Records the clicks of the buttons that name it in their onClick.
class ClickCounter : public Engine::Behaviour {
public:
    static inline std::vector<std::string> clicks;
    void Clicked(const std::string& who) { clicks.push_back(who); }
};
ENGINE_REGISTER_TYPE(ClickCounter, "UiTesting::ClickCounter")
ENGINE_UI_ACTION(ClickCounter, "Clicked", &ClickCounter::Clicked)

std::string ButtonJson(const std::string& name, const std::string& anchors, bool interactable = true) {
    return R"({"name": ")" + name + R"(", "components": [
        {"component": "Engine::UI::RectTransform", )" + anchors + R"(},
        {"component": "Engine::UI::Image"},
        {"component": "UiTesting::ClickCounter"},
        {"component": "Engine::UI::Button", "interactable": )" + (interactable ? "true" : "false") + R"(,
         "onClick": [{"target": ")" + name + R"(", "component": "UiTesting::ClickCounter", "method": "Clicked",
                      "argument": ")" + name + R"("}]}]})";
}

const std::string kFull = R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0])";
const std::string kMiddle = R"("sizeDelta": [400, 400])";

class PointerRoutingTest : public UiWorldTest {
protected:
    void SetUp() override {
        UiWorldTest::SetUp();
        Build(CanvasJson("Low", 0, ButtonJson("Back", kFull)));
        Build(CanvasJson("High", 5, ButtonJson("Page", kMiddle) + "," + ButtonJson("Over", R"("sizeDelta": [100, 100])")));
        Step();
    }
    std::vector<std::string> TapClicks(Vector2 at) {
        ClickCounter::clicks.clear();
        TapAt(at);
        return ClickCounter::clicks;
    }
    const Vector2 middle{540, 960}, nearMiddle{540 + 150, 960}, corner{30, 30};
};

TEST_F(PointerRoutingTest, TheTopMostTargetUnderTheFingerTakesTheTap) {
    using V = std::vector<std::string>;
    EXPECT_EQ(TapClicks(middle), V{"Over"}) << "a later sibling draws over its sibling and takes the tap";
    EXPECT_EQ(TapClicks(nearMiddle), V{"Page"}) << "the higher canvas is over the lower one";
    EXPECT_EQ(TapClicks(corner), V{"Back"});
    EXPECT_TRUE(Engine::EventSystem::PointerPressTaken());
}

TEST_F(PointerRoutingTest, DeafCanvasesDisabledButtonsAndOpenGroupsRouteAsTheyShould) {
    using V = std::vector<std::string>;
    // A button that is not interactable still takes the tap, and runs nothing.
    Get<Engine::Button>("High/Page")->SetInteractable(false);
    EXPECT_EQ(TapClicks(nearMiddle), V{});
    EXPECT_EQ(Get<Engine::Button>("High/Page")->currentState(), Engine::Button::State::Disabled);
    Get<Engine::Button>("High/Page")->SetInteractable(true);

    // A group that lets taps through hides its subtree from them.
    auto* group = Find("High/Page")->AddComponent<Engine::CanvasGroup>();
    group->blocksRaycasts = false;
    EXPECT_EQ(TapClicks(nearMiddle), V{"Back"});
    group->blocksRaycasts = true;
    group->interactable = false;
    EXPECT_EQ(TapClicks(nearMiddle), V{}) << "a group that is not interactable disables its buttons";
    group->interactable = true;

    // Switching the raycaster off makes the whole canvas deaf.
    Get<Engine::GraphicRaycaster>("High")->SetEnabled(false);
    EXPECT_EQ(TapClicks(middle), V{"Back"});
    Get<Engine::Canvas>("Low")->SetEnabled(false);
    EXPECT_EQ(TapClicks(middle), V{});
    EXPECT_FALSE(Engine::EventSystem::PointerPressTaken()) << "nothing took the press";
}

TEST_F(PointerRoutingTest, AClickNeedsTheReleaseOnTheButtonThatWasPressed) {
    ClickCounter::clicks.clear();
    Script->Press(nearMiddle);
    Step();
    EXPECT_EQ(Get<Engine::Button>("High/Page")->currentState(), Engine::Button::State::Pressed);
    Script->MoveTo(corner);
    Step();
    Script->Release();
    Step(2);
    EXPECT_TRUE(ClickCounter::clicks.empty()) << "released elsewhere";
    EXPECT_EQ(Get<Engine::Button>("High/Page")->currentState(), Engine::Button::State::Normal);
}

// In a world nothing draws, the interface is laid out only for a tap: one
// that lands after elements have moved, come or gone while the pointer was
// idle hits them where they are now, as in a drawn world.
TEST_F(PointerRoutingTest, WithNothingDrawnATapFindsTheInterfaceAsItIsNow) {
    using V = std::vector<std::string>;
    Rt->SetNothingDraws(true);
    EXPECT_EQ(TapClicks(middle), V{"Over"});
    // Moved away from under the resting pointer, between taps.
    Get<Engine::RectTransform>("High/Over")->anchoredPosition = {-300, -600};
    Step(5);
    EXPECT_EQ(TapClicks(middle), V{"Page"}) << "the button that moved away no longer takes it";
    EXPECT_EQ(TapClicks({540 - 300, 960 - 600}), V{"Over"}) << "it takes a tap where it went";
    // A whole page switched off while idle lets the tap through.
    Find("High/Page")->SetActive(false);
    Step(5);
    EXPECT_EQ(TapClicks(nearMiddle), V{"Back"});
    // A press held over idle frames still ends in a click.
    ClickCounter::clicks.clear();
    Script->Press(corner);
    Step(4);
    Script->Release();
    Step(2);
    EXPECT_EQ(ClickCounter::clicks, V{"Back"});
}

// The level's own tap path asks the interface first.
class MapTapBehindButtonTest : public GameTesting::TapWorldTest {
protected:
    void Cover(bool raycasterOn) {
        // A button over the light's screen point.
        const Vector2 light = ScreenOf({-0.3f, 0.0f});
        auto prefab = std::make_shared<Engine::Prefab>();
        prefab->root = nlohmann::json::parse(CanvasJson("Pause", 10, R"({"name": "Button", "components": [
            {"component": "Engine::UI::RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
             "anchoredPosition": [)" + std::to_string(light.x) + "," + std::to_string(light.y) + R"(], "sizeDelta": [200, 200]},
            {"component": "Engine::UI::Image"}, {"component": "Engine::UI::Button"}]})",
                                                                 R"({"component": "Engine::UI::CanvasScaler"})"));
        Engine::GameObject* canvas = Engine::Instantiate(*prefab);
        canvas->SetName("Pause");
        canvas->GetComponent<Engine::GraphicRaycaster>()->SetEnabled(raycasterOn);
        button = canvas->transform().GetChild(0)->gameObject().GetComponent<Engine::Button>();
        button->onClick.AddListener([this] { ++clicks; });
        Step();
    }
    Engine::Button* button = nullptr;
    int clicks = 0;
};

TEST_F(MapTapBehindButtonTest, AButtonOverTheLightTakesTheTapAndTheLightStaysRed) {
    StartLevel();
    Cover(true);
    TapLight();
    Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Light->currentState, Korvane::TrafficLight::State::Red) << "the map heard a tap the button took";
}

TEST_F(MapTapBehindButtonTest, WithItsRaycasterOffTheTapFallsThroughToTheLight) {
    StartLevel();
    Cover(false);
    TapLight();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(Light->currentState, Korvane::TrafficLight::State::Yellow);
}

} // namespace
