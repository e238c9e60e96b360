// Pictures in real frames are rasterised at the size they are drawn on this
// screen, and the sprite atlas grows on the GPU without losing what it held.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {

using namespace Engine;
using RenderTest::Near;

class PictureSizing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(RenderTest::GLWindow(), nullptr);
        renderer = &rt.AddSubsystem(std::make_unique<GLRenderer>(RenderTest::GLWindow()));
        auto* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -10});
        cam->AddComponent<Camera>()->orthographicSize = 5; // 20 screen pixels a unit
    }
    SpriteRenderer* SpriteAt(const std::string& picture, Vector3 at, float scale, Color color = Colors::White) {
        auto* g = GameObject::Create(picture);
        g->transform().SetPosition(at);
        g->transform().SetLocalScale({scale, scale, 1});
        auto* sr = g->AddComponent<SpriteRenderer>();
        sr->sprite = AssetRef<Sprite>(picture);
        sr->color = color;
        return sr;
    }
    Image* ImageIn(GameObject* canvas, const std::string& sprite, Vector2 size, Image::Type type) {
        GameObject* g = GameObject::Create(sprite);
        g->transform().SetParent(&canvas->transform(), false);
        auto* rect = g->AddComponent<RectTransform>();
        rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
        rect->sizeDelta = size;
        auto* image = g->AddComponent<Image>();
        image->sprite = AssetRef<Sprite>(sprite);
        image->type = type;
        return image;
    }
    PixelImage Frame() {
        rt.Step(0.02f);
        return renderer->ReadFrame();
    }
    float ScaleOf(const std::string& file) {
        const auto* entry = renderer->textures().Find(file);
        return entry ? entry->scale : -1.0f;
    }

    RenderTest::AssetsFolder assets;
    RenderTest::ScreenSize screen{200, 200};
    Runtime rt;
    GLRenderer* renderer = nullptr;
};

TEST_F(PictureSizing, SpritesAreRasterisedAtTheirSizeOnThisScreen) {
    // 100 picture pixels a unit, 20 screen pixels a unit: a fifth, raised
    // to the next step of the ladder.
    SpriteAt("sprites/red", {-2, 0, 0}, 1.0f);
    SpriteAt("sprites/green", {2, 0, 0}, 2.5f); // drawn at half size
    Frame();
    EXPECT_FLOAT_EQ(ScaleOf("sprites/red.svg"), TextureCache::RasterScaleFor(0.2f));
    EXPECT_FLOAT_EQ(ScaleOf("sprites/green.svg"), 0.5f);
}

TEST_F(PictureSizing, InterfacePicturesFollowTheirRectangleOrTheirOwnPixelsWhenSliced) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    ImageIn(canvas, "sprites/panel", {180, 180}, Image::Type::Sliced);
    ImageIn(canvas, "sprites/red", {200, 50}, Image::Type::Simple); // stretched: twice as wide, drawn over
    const auto f = Frame();
    EXPECT_FLOAT_EQ(ScaleOf("sprites/red.svg"), 2.0f);
    // The panel's corners keep the sprite's own pixels: no larger picture
    // for a larger panel.
    EXPECT_FLOAT_EQ(ScaleOf("sprites/white.svg"), 1.0f);
    EXPECT_TRUE(Near(RenderTest::PixelAt(f, 100, 100), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(RenderTest::PixelAt(f, 100, 20), {255, 255, 255, 255})) << RenderTest::ToString(RenderTest::PixelAt(f, 100, 20));
}

TEST_F(PictureSizing, TheAtlasGrowsOnTheGpuAndKeepsWhatItHeld) {
    SpriteAt("sprites/red", {-3, 3, 0}, 1.0f)->sortingOrder = 10;
    auto f = Frame();
    ASSERT_TRUE(Near(RenderTest::PixelAt(f, 40, 160), {255, 0, 0, 255}));
    const int layout = renderer->textures().atlas().layoutVersion();
    // Drawn 4 screen pixels per picture pixel (over the whole screen):
    // 400-pixel pictures, more than the first page holds.
    SpriteAt("sprites/green", {0, 0, 0}, 20.0f)->sortingOrder = 5;
    SpriteAt("sprites/blue", {0, 0, 0}, 20.0f)->sortingOrder = 4;
    SpriteAt("sprites/white", {0, 0, 0}, 20.0f)->sortingOrder = 3;
    f = Frame();
    EXPECT_GT(renderer->textures().atlas().layoutVersion(), layout) << "the page grew";
    EXPECT_FLOAT_EQ(ScaleOf("sprites/green.svg"), 4.0f);
    EXPECT_TRUE(Near(RenderTest::PixelAt(f, 40, 160), {255, 0, 0, 255}))
        << "the picture placed before the growth: " << RenderTest::ToString(RenderTest::PixelAt(f, 40, 160));
    EXPECT_TRUE(Near(RenderTest::PixelAt(f, 150, 50), {0, 255, 0, 255})) << RenderTest::ToString(RenderTest::PixelAt(f, 150, 50));
    EXPECT_EQ(renderer->textures().atlas().pageCount(), 1) << "still one page";
}

} // namespace
