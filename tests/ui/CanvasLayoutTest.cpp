// Anchored layout on the phone shapes the game ships for and the desktop
// window: one layout, made for 1080 x 1920, fits them all.
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "engine/ui/CanvasScaler.h"
#include "engine/ui/CanvasSet.h"
#include "engine/ui/Image.h"
#include "tests/ui/UiWorld.h"

using namespace UiTesting;
using Engine::Vector2;

namespace {

// A comma-separated run of elements without outer brackets, for CanvasJson to place under a
// canvas. Where the anchors differ on an axis, sizeDelta is added to the span between them, so
// TopBar's [0, 120] means the full width and 120 high. Corner's own scale draws its 200 x 100 at
// twice that size.
const char* kLayout = R"(
  {"name": "TopBar", "components": [
     {"component": "Engine::UI::RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
      "sizeDelta": [0, 120]}],
   "children": [
     {"name": "Pause", "components": [
        {"component": "Engine::UI::RectTransform", "anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "pivot": [1, 0.5],
         "anchoredPosition": [-20, 0], "sizeDelta": [100, 100]}]}]},
  {"name": "Corner", "scale": [2, 2], "components": [
     {"component": "Engine::UI::RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
      "anchoredPosition": [-40, 40], "sizeDelta": [200, 100]}]},
  {"name": "Page", "components": [
     {"component": "Engine::UI::RectTransform", "anchorMin": [0.1, 0.25], "anchorMax": [0.9, 0.75],
      "sizeDelta": [0, 0]}],
   "children": [
     {"name": "Centre", "components": [
        {"component": "Engine::UI::RectTransform", "sizeDelta": [300, 80]}]}]}
)";

// The name becomes the suffix of the test's name, so it has to be unique and hold only letters,
// digits and underscores.
struct Shape {
    const char* name;
    int width, height;
};

class CanvasLayoutTest : public UiWorldTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(CanvasLayoutTest, AnchorsPivotsAndScaleFollowTheScreen) {
    const Shape shape = GetParam();
    Engine::Screen::SetSize(shape.width, shape.height);
    Build(CanvasJson("HUD", 0, kLayout));
    const float w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);
    // Width and height matched half and half, in log scale.
    const float s = std::sqrt((w / 1080.0f) * (h / 1920.0f));
    // The factor is the geometric mean of both ratios. A 1080 x 2520 screen gives sqrt(1 *
    // 1.3125), about 1.146, so the 120-high bar covers about 137.5 pixels; 1920 x 1080 gives
    // exactly 1, as its two ratios cancel out.
    EXPECT_NEAR(Get<Engine::Canvas>("HUD")->scaleFactor(), s, 1e-4f);

    auto [barLo, barHi] = Corners("HUD/TopBar");
    EXPECT_NEAR(barLo.x, 0.0f, 0.01f);
    EXPECT_NEAR(barHi.x, w, 0.01f);
    EXPECT_NEAR(barHi.y, h, 0.01f);
    EXPECT_NEAR(barHi.y - barLo.y, 120.0f * s, 0.01f);

    auto [pauseLo, pauseHi] = Corners("HUD/TopBar/Pause");
    EXPECT_NEAR(pauseHi.x, w - 20.0f * s, 0.01f) << "right edge 20 reference pixels in from the screen's";
    // 60 is half the bar's height of 120, since the button is anchored halfway up the bar.
    EXPECT_NEAR((pauseLo.y + pauseHi.y) / 2, h - 60.0f * s, 0.01f) << "centred on the bar";

    // The corner element's own scale grows it about its pivot.
    auto [cornerLo, cornerHi] = Corners("HUD/Corner");
    // The pivot is the lower right corner, so the doubled size leaves the 40-unit margins alone
    // and grows left and up: 200 * 2 = 400 wide.
    EXPECT_NEAR(cornerHi.x, w - 40.0f * s, 0.01f);
    EXPECT_NEAR(cornerLo.y, 40.0f * s, 0.01f);
    EXPECT_NEAR(cornerHi.x - cornerLo.x, 400.0f * s, 0.01f);

    // With a zero sizeDelta the page's edges lie right on its anchors. These are symmetric about
    // the middle, (0.1 + 0.9) / 2 = 0.5, which puts Centre in the middle of the screen too.
    auto [pageLo, pageHi] = Corners("HUD/Page");
    EXPECT_NEAR(pageLo.x, 0.1f * w, 0.01f);
    EXPECT_NEAR(pageHi.y, 0.75f * h, 0.01f);
    auto [centreLo, centreHi] = Corners("HUD/Page/Centre");
    EXPECT_NEAR((centreLo.x + centreHi.x) / 2, w / 2, 0.01f);
    EXPECT_NEAR((centreLo.y + centreHi.y) / 2, h / 2, 0.01f);
    EXPECT_NEAR(Find("HUD/Page/Centre")->transform().position().x, w / 2, 0.01f) << "the Transform holds the pivot";
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasLayoutTest,
                         ::testing::Values(Shape{"Phone16by9", 1080, 1920}, Shape{"Phone21by9", 1080, 2520},
                                           Shape{"DesktopWindow", 540, 960}, Shape{"Landscape", 1920, 1080}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiWorldTest, ResizingTheScreenLaysTheCanvasOutAgain) {
    Build(CanvasJson("HUD", 0, kLayout));
    // Resized after the build, so only the following step can bring the bar's top edge to the new
    // height.
    Engine::Screen::SetSize(1080, 2520);
    Step();
    auto [lo, hi] = Corners("HUD/TopBar");
    EXPECT_NEAR(hi.y, 2520.0f, 0.01f);
    EXPECT_NEAR(hi.x, 1080.0f, 0.01f);
}

TEST_F(UiWorldTest, ConstantPixelSizeKeepsItsFactorAndBadAnchorsAreReported) {
    Build(CanvasJson("HUD", 0, kLayout,
                     R"({"component": "Engine::UI::CanvasScaler", "uiScaleMode": "ConstantPixelSize", "scaleFactor": 2})"));
    // A constant factor ignores the screen's size: 120 * 2 = 240.
    auto [lo, hi] = Corners("HUD/TopBar");
    EXPECT_NEAR(hi.y - lo.y, 240.0f, 0.01f);

    std::vector<std::string> errors;
    Engine::SerializeContext ctx;
    ctx.errors = &errors;
    auto* rt = Find("HUD/Page")->GetComponent<Engine::RectTransform>();
    // Breaks both rules at once: 1.5 is outside the range on y, and 0.8 lies beyond 0.2 on x. The
    // range error is expected first, and the rect must still end up with its x anchors in order.
    Engine::SceneBuilder::LoadComponent(*rt, nlohmann::json::parse(R"({"anchorMin": [0.8, 0], "anchorMax": [0.2, 1.5]})"), ctx,
                                        "Page");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("anchors must lie between 0 and 1"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("anchorMin lies beyond anchorMax"), std::string::npos) << errors[1];
    EXPECT_LE(rt->anchorMin.x, rt->anchorMax.x);
}

// The canvas lays out from a list it keeps between frames; whatever
// changes the tree in between must still be laid out in the next pass as a
// walk of the tree lays it out (nothing left over for a fresh walk to move).
TEST_F(UiWorldTest, TheKeptLayoutFollowsEveryChangeOfTheTree) {
    using Engine::GameObject;
    using Engine::RectTransform;
    GameObject* hud = Build(CanvasJson("HUD", 0, kLayout));
    // Makes a 10 x 10 element pinned to its parent's lower left corner. It is created without a
    // parent, which the caller has to set.
    auto element = [](const char* name, Vector2 at) {
        GameObject* g = GameObject::Create(name);
        auto* rt = g->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->anchoredPosition = at;
        rt->sizeDelta = {10, 10};
        return g;
    };
    struct Change {
        const char* what;
        std::function<void()> act;
    };
    // The changes add up, each acting on the tree the earlier ones left. Centre must move to
    // TopBar before Page is destroyed, or it would go with it and the check after the loop would
    // find nothing.
    const Change changes[] = {
        {"a new element under the page",
         [&] { element("Badge", {30, 40})->transform().SetParent(&Find("HUD/Page")->transform(), false); }},
        {"an element moved to another parent",
         [&] { Find("HUD/Page/Centre")->transform().SetParent(&Find("HUD/TopBar")->transform(), false); }},
        {"a plain child given a rect",
         [&] {
             // Parented first and given its rect afterwards, so the kept list has to notice a
             // component added to a child already in the tree.
             GameObject* plain = GameObject::Create("Plain");
             plain->transform().SetParent(&Find("HUD/Corner")->transform(), false);
             plain->AddComponent<RectTransform>()->anchoredPosition = {7, 9};
         }},
        {"a rect moved by its anchors", [&] { Get<RectTransform>("HUD/TopBar/Pause")->anchoredPosition = {-90, 5}; }},
        {"a Transform written straight", [&] { Find("HUD/Corner")->transform().SetLocalPosition({1, 2, 0}); }},
        {"siblings reordered", [&] { Find("HUD/TopBar")->transform().SetAsLastSibling(); }},
        {"an element with children destroyed", [&] { Engine::Object::Destroy(Find("HUD/Page")); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        // Settles the layout before the change, so that the step after it is the pass under test.
        Step();
        c.act();
        Step();
        std::vector<std::pair<Engine::Transform*, Engine::Vector3>> placed;
        for (RectTransform* rt : hud->GetComponentsInChildren<RectTransform>(true))
            placed.emplace_back(&rt->transform(), rt->transform().localPosition());
        // Lays the tree out afresh over the recorded result. The positions are compared exactly,
        // with no tolerance, so an element the kept list missed or placed differently shows up by
        // its path.
        hud->GetComponent<RectTransform>()->LayoutChildren();
        for (const auto& [t, at] : placed) EXPECT_EQ(t->localPosition(), at) << t->gameObject().Path();
    }
    EXPECT_NEAR(Find("HUD/TopBar/Centre")->transform().position().x, 540.0f, 0.01f) << "centred on its new parent";
    EXPECT_EQ(Find("HUD/Page"), nullptr);

    // What is drawn and tapped is gathered from a kept list too.
    GameObject* late = element("Late", {5, 5});
    // Joins the canvas before it gets its Image, so the list of graphics has to pick up a
    // component added later.
    late->transform().SetParent(&hud->transform(), false);
    auto* image = late->AddComponent<Engine::Image>();
    Step();
    bool gathered = false;
    // Searches what the last step gathered, by the image's address, in the entries of all
    // canvases.
    for (const Engine::CanvasEntry& e : Engine::CanvasSet::Current())
        for (const Engine::Graphic* g : e.graphics) gathered = gathered || g == image;
    EXPECT_TRUE(gathered);
}

} // namespace
