// The interface drawn over the map in real frames: canvases in their
// order, a blurred backdrop between the map and a page, text in its colour
// (and inverted by the dark theme), and nothing of a canvas switched off.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

using namespace Engine;
using RenderTest::Near;
using RenderTest::Rgba;

// Each test lays canvases over a map that fills the view with red, steps the runtime once per
// picture and compares single pixels of the frame read back. Red at a probe therefore means that
// no interface element covers it. The helpers build a canvas and its elements, and anchors alone
// decide which pixels an element covers. Later changes to components or materials show in the next
// call of Frame.
class CanvasOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion in SetUp keeps the test body from running, so no test goes on with a
        // null renderer.
        ASSERT_NE(RenderTest::GLWindow(), nullptr);
        // The runtime takes ownership of the renderer; the pointer kept here is valid just as long
        // as the runtime.
        renderer = &rt.AddSubsystem(std::make_unique<GLRenderer>(RenderTest::GLWindow()));
        auto* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -10});
        // Half the height is 5 and the screen is square, so the view is 10 by 10 units, the same
        // as the map's scale below.
        cam->AddComponent<Camera>()->orthographicSize = 5;
        // The map: red everywhere.
        auto* map = GameObject::Create("Map");
        map->transform().SetLocalScale({10, 10, 1});
        auto* sr = map->AddComponent<SpriteRenderer>();
        sr->sprite = AssetRef<Sprite>(std::string("sprites/white"));
        sr->color = {1, 0, 0, 1};
    }
    // The canvas order is given separately from the order of creation, so a test can make the
    // upper canvas first.
    GameObject* MakeCanvas(const std::string& name, int order) {
        GameObject* g = GameObject::Create(name);
        g->AddComponent<RectTransform>();
        g->AddComponent<Canvas>()->sortingOrder = order;
        return g;
    }
    // Makes a child that covers a fraction of its parent. On the 200-pixel screen, anchors from
    // 0.4 to 0.6 cover pixels 80 to 120 on each axis.
    template <class T>
    T* Element(GameObject* parent, Vector2 anchorMin, Vector2 anchorMax) {
        GameObject* g = GameObject::Create("Element");
        g->transform().SetParent(&parent->transform(), false);
        // This local hides the fixture's runtime of the same name inside this method.
        auto* rt = g->AddComponent<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        // A zero size delta adds nothing to the anchored area, so the element's edges lie exactly
        // on its anchors.
        rt->sizeDelta = {0, 0};
        return g->AddComponent<T>();
    }
    PixelImage Frame() {
        rt.Step(0.02f);
        return renderer->ReadFrame();
    }

    // Members are destroyed in reverse order, so the runtime and its renderer go before the screen
    // size and the assets they work with.
    RenderTest::AssetsFolder assets;
    RenderTest::ScreenSize screen{200, 200};
    Runtime rt;
    GLRenderer* renderer = nullptr;
};

TEST_F(CanvasOverlay, CanvasesDrawOverTheMapInTheirOrderAndSwitchOffWhole) {
    GameObject* low = MakeCanvas("Low", 0);
    GameObject* high = MakeCanvas("High", 5);
    // Made first, drawn over the lower one all the same.
    Element<Image>(high, {0.4f, 0.4f}, {0.6f, 0.6f})->color = {0, 1, 0, 1};
    // Blue covers x from 0 to 100, which takes in the probe at 20. The probe at 180 lies outside
    // all three elements, the widest of which on that side ends at 140.
    Element<Image>(low, {0, 0}, {0.5f, 1})->color = {0, 0, 1, 1};
    Element<Image>(low, {0.3f, 0.3f}, {0.7f, 0.7f})->color = {1, 1, 0, 0.0f}; // clear: shows nothing
    auto f = Frame();
    EXPECT_TRUE(Near(RenderTest::PixelAt(f, 20, 100), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(RenderTest::PixelAt(f, 100, 100), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(RenderTest::PixelAt(f, 180, 100), {255, 0, 0, 255})) << "the map shows where no element is";
    EXPECT_GT(renderer->stats().overlayItems, 0);

    // The two canvases are switched off in different ways, one by its component and one by its
    // whole object. Both must take their child elements along, though the children themselves stay
    // enabled.
    low->GetComponent<Canvas>()->SetEnabled(false);
    high->SetActive(false);
    f = Frame();
    EXPECT_TRUE(Near(RenderTest::PixelAt(f, 20, 100), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(RenderTest::PixelAt(f, 100, 100), {255, 0, 0, 255}));
}

TEST_F(CanvasOverlay, ABlurredBackdropSitsBetweenTheMapAndThePage) {
    GameObject* page = MakeCanvas("Page", 0);
    auto blur = Resources::Load<Material>("materials/Blur");
    ASSERT_TRUE(blur);
    // With no blur only the tint acts on the map, which makes the expected colour exact: 255 * 0.5
    // is 127.5, read as 128, and green and blue stay 0.
    blur->SetFloat("_Size", 0.0f);
    blur->SetColor({0.5f, 0.5f, 0.5f, 1.0f});
    Element<Image>(page, {0, 0}, {1, 1})->SetMaterial(blur);
    // Made after the backdrop in the same canvas, so it is drawn above it and must keep its pure
    // white.
    Element<Image>(page, {0.4f, 0.4f}, {0.6f, 0.6f})->color = {1, 1, 1, 1};
    const auto f = Frame();
    EXPECT_TRUE(Near(RenderTest::PixelAt(f, 20, 20), {128, 0, 0, 255}, 3)) << "the map seen through the tinted backdrop";
    EXPECT_TRUE(Near(RenderTest::PixelAt(f, 100, 100), {255, 255, 255, 255})) << "the page above the backdrop stays sharp";
}

TEST_F(CanvasOverlay, TextDrawsInItsColourAndTheDarkThemeInvertsIt) {
    GameObject* canvas = MakeCanvas("HUD", 0);
    // A white ground gives the letters a known surrounding, with no red of the map showing between
    // them.
    Element<Image>(canvas, {0, 0}, {1, 1})->color = {1, 1, 1, 1};
    auto* text = Element<Text>(canvas, {0, 0}, {1, 1});
    auto font = std::make_shared<Font>();
    font->regular = "NotoSans-Bold.ttf";
    text->font = AssetRef<Font>(font);
    text->text = "HH";
    text->fontSize = 150;
    text->alignment = Text::TextAlignment::Center;
    text->color = {0, 0, 1, 1};
    // The test keeps this pointer, so changing the value later reaches the text without setting
    // the material again. The white image has no share in it and stays white.
    auto material = std::make_shared<Material>("UI/Text");
    text->SetMaterial(material);
    // Counts pixels close to a colour in the whole frame, so the test does not depend on where the
    // letters fall. Soft letter edges blend with the white and mostly fall outside the tolerance
    // of 8.
    auto count = [](const PixelImage& f, Rgba want) {
        int n = 0;
        for (int y = 0; y < f.height(); ++y)
            for (int x = 0; x < f.width(); ++x) n += Near(RenderTest::PixelAt(f, x, y), want, 8) ? 1 : 0;
        return n;
    };
    auto f = Frame();
    EXPECT_GT(count(f, {0, 0, 255, 255}), 1500) << "the letters are not drawn in their colour";
    // Inverting turns each channel c into 1 - c, so blue (0, 0, 1) becomes yellow (1, 1, 0).
    material->SetFloat("_Inverted", 1.0f);
    f = Frame();
    // A few stray pixels are allowed, far below the 1500 that drawn letters must exceed.
    EXPECT_LT(count(f, {0, 0, 255, 255}), 50);
    EXPECT_GT(count(f, {255, 255, 0, 255}), 1500) << "the dark theme shows blue text as yellow";
}

} // namespace
