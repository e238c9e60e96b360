// Real frames drawn with OpenGL in the offscreen window, checked by the
// colour of pixels at known places.
#include <thread>

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderSource.h"
#include "engine/render/Window.h"
#include "engine/render/WindowStart.h"

namespace {

using RenderTest::Near;
using RenderTest::Rgba;

// Scenes are drawn by a real renderer attached to a runtime, and single pixels of the frames are
// compared with colours worked out from the scene. Tests on the fixture share one offscreen window
// and probe either by world point, through the main camera, or directly by pixel. The two closing
// tests repeat a few of the probes in windows of their own, one on OpenGL ES and one opened on
// another thread. Those let the renderer go before its window, then make the shared window current
// again.
const Rgba kBackground{51, 102, 153, 255};
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255};
const Rgba kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255};

// Every test gets a new runtime and renderer but draws in the same window. The members are ordered
// so that the runtime, with the renderer it owns, is destroyed before the screen size and the
// assets.
class GLRender : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(RenderTest::GLWindow(), nullptr);
        // Ownership passes to the runtime; the pointer is kept for reading frames and statistics.
        renderer = &rt.AddSubsystem(std::make_unique<Engine::GLRenderer>(RenderTest::GLWindow()));
    }

    // Asks for the scene, then steps once so that the load is complete before the active scene's
    // name is checked. At needs the camera this scene brings, so the tests that use it call this
    // first.
    void LoadPixels() {
        rt.sceneManager().SetBuildList({"scenes/Pixels.scene.json"});
        Engine::SceneManager::LoadScene(0);
        rt.Step(0.02f);
        ASSERT_EQ(Engine::SceneManager::GetActiveScene().name(), "Pixels");
    }

    // Changes to objects or materials show in the picture only after a step, so each probe of a
    // new state needs a new Frame.
    Engine::PixelImage Frame() {
        rt.Step(0.02f);
        return renderer->ReadFrame();
    }

    // The pixel under a world point.
    Rgba At(const Engine::PixelImage& frame, float x, float y) {
        // Goes through the main camera at z 0, so the probes stay right if the scene's camera or
        // the screen size changes.
        const Engine::Vector3 s = Engine::Camera::main()->WorldToScreenPoint({x, y, 0});
        return RenderTest::PixelAt(frame, static_cast<int>(s.x), static_cast<int>(s.y));
    }

    RenderTest::AssetsFolder assets;
    RenderTest::ScreenSize screen{200, 200};
    Engine::Runtime rt;
    Engine::GLRenderer* renderer = nullptr;
};

TEST_F(GLRender, DrawsSpritesMeshesAndPicturesAtTheirPlacesAndOrders) {
    // Started before the load, so a message written while the scene loads is counted too.
    Engine::Log::Capture cap;
    LoadPixels();
    const auto f = Frame();
    ASSERT_EQ(f.width(), 200);
    ASSERT_EQ(f.height(), 200);

    struct Probe {
        const char* what;
        float x, y;
        Rgba expected;
    };
    // Positions are in world units. Half-transparent black halves what lies below it: white 255
    // becomes 128, and the background (51, 102, 153) becomes (26, 51, 77) after rounding.
    const Probe probes[] = {
        {"background", 0, 1.5f, kBackground},
        {"red alone", -3.3f, 3, kRed},
        {"green drawn over red (higher order)", -2.75f, 3, kGreen},
        {"half-black shadow mesh over white", 3, 3, {128, 128, 128, 255}},
        {"shadow mesh over the background", 3.8f, 3.8f, {26, 51, 77, 255}},
        {"bitmap picture", 0, 0, kYellow},
        {"rectangle of a sprite sheet", -3, -3, kBlue},
        {"flipped: the black half is on the right", 3.25f, -3, kBlack},
        {"flipped: the clear half is on the left", 2.75f, -3, kBackground},
        {"tiled, inside its size", 1.0f, -4.25f, kRed},
        {"tiled, beyond its size", 1.45f, -4.25f, kBackground},
        {"inactive object", -3, 0, kBackground},
        {"disabled renderer", 3, 0, kBackground},
    };
    for (const auto& p : probes) EXPECT_TRUE(Near(At(f, p.x, p.y), p.expected, 3)) << p.what;

    // The broken picture shows the magenta placeholder, and says so once.
    int magenta = 0;
    // Walks across the picture's width in steps of 0.05. More than three magenta points are
    // enough, so the placeholder need not be magenta at every one of them.
    for (float x = -0.45f; x < 0.45f; x += 0.05f) {
        const Rgba p = At(f, x, 3);
        magenta += p.r > 200 && p.g < 40 && p.b > 200 ? 1 : 0;
    }
    EXPECT_GT(magenta, 3);
    Frame();
    Frame();
    // Several frames have drawn the broken picture by now, so a message written per frame would
    // give a higher count.
    EXPECT_EQ(cap.Count("Picture 'sprites/broken.svg' could not be loaded"), 1);
    EXPECT_TRUE(Near(At(f, -3.3f, 3), kRed)) << "the rest still draws";
}

TEST_F(GLRender, InvertedBlendsTheColourTowardItsInverse) {
    LoadPixels();
    // This is the same material object the scene's sprites use, so the values set below reach them
    // without touching the sprites.
    auto map = Engine::Resources::Load<Engine::Material>("materials/Map");
    ASSERT_TRUE(map);
    // At 1 each channel c shows as 1 - c, which turns red (255, 0, 0) into cyan (0, 255, 255).
    map->SetFloat("_Inverted", 1.0f);
    auto f = Frame();
    EXPECT_TRUE(Near(At(f, -3.3f, 3), {0, 255, 255, 255})) << "red inverted";
    EXPECT_TRUE(Near(At(f, -2.75f, 3), {255, 0, 255, 255})) << "green inverted";
    EXPECT_TRUE(Near(At(f, 0, 0), kYellow)) << "a sprite with another material is left alone";
    // Half way between a colour and its inverse every channel is (c + 1 - c) / 2 = 0.5, so any
    // colour turns into the same grey, 128.
    map->SetFloat("_Inverted", 0.5f);
    f = Frame();
    EXPECT_TRUE(Near(At(f, -3.3f, 3), {128, 128, 128, 255})) << "half way";
    map->SetFloat("_Inverted", 0.0f);
    f = Frame();
    EXPECT_TRUE(Near(At(f, -3.3f, 3), kRed));

    // Sprites that name no material share the project's default one, and
    // follow it; a copy made from it starts from its current value.
    auto defaults = Engine::Resources::Load<Engine::Material>("materials/Sprites-Default");
    ASSERT_TRUE(defaults);
    // Compares the pointers: the renderer's default has to be the very object loaded here, or
    // changing it would not reach the sprites.
    EXPECT_EQ(Engine::Renderer::DefaultMaterial(), defaults);
    defaults->SetFloat("_Inverted", 1.0f);
    auto* yellow = Engine::GameObject::Find("Yellow")->GetComponent<Engine::SpriteRenderer>();
    auto* sheet = Engine::GameObject::Find("SheetRight")->GetComponent<Engine::SpriteRenderer>();
    // Called for its effect: it gives this sprite a copy of its own, made while the default stands
    // at 1. The default goes back to 0 only afterwards, which is what sets the two apart.
    sheet->material();
    defaults->SetFloat("_Inverted", 0.0f);
    f = Frame();
    EXPECT_TRUE(Near(At(f, 0, 0), kYellow));
    EXPECT_TRUE(Near(At(f, -3, -3), kYellow)) << "its own copy stays inverted: blue shows yellow";
    defaults->SetFloat("_Inverted", 1.0f);
    // The sprite without a material of its own follows the default again: yellow (255, 255, 0)
    // inverts to blue.
    f = Frame();
    EXPECT_TRUE(Near(At(f, 0, 0), kBlue)) << "yellow inverted";
    // Drawing with the default must not store it in the sprite, which still names no material.
    EXPECT_EQ(yellow->sharedMaterial(), nullptr);
}

TEST_F(GLRender, BlurMaterialBlursWhatLiesBehindItAndTintsIt) {
    auto* camGo = Engine::GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->transform().SetPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<Engine::Camera>();
    cam->orthographicSize = 5;
    cam->backgroundColor = {1, 1, 1, 1};
    // Black over the left half of the view.
    auto* black = Engine::GameObject::Create("Black");
    black->transform().SetPosition({-2.5f, 0, 0});
    // Centred at x = -2.5 and 5 wide, the black covers -5 to 0. The view is 10 units on 200
    // pixels, so the edge between black and white lies at pixel 100.
    black->transform().SetLocalScale({5, 10, 1});
    auto* sr = black->AddComponent<Engine::SpriteRenderer>();
    sr->sprite = Engine::AssetRef<Engine::Sprite>("sprites/white");
    sr->color = {0, 0, 0, 1};
    // A blur panel over everything.
    auto blur = Engine::Resources::Load<Engine::Material>("materials/Blur");
    ASSERT_TRUE(blur);
    blur->SetFloat("_Size", 20.0f);
    auto* panel = Engine::GameObject::Create("Blur");
    panel->transform().SetLocalScale({10, 10, 1});
    auto* pr = panel->AddComponent<Engine::SpriteRenderer>();
    pr->sprite = Engine::AssetRef<Engine::Sprite>("sprites/white");
    // The panel shares the loaded material instead of copying it, so the later changes to tint and
    // size reach it.
    pr->SetSharedMaterial(blur);
    // Drawn after the black sprite, which has to be in the picture already for the panel to blur
    // it.
    pr->sortingOrder = 10;

    auto f = Frame();
    // Both pixels lie within three of the edge. Without blur they would read 0 and 255, so values
    // above 40 and below 215 show that black and white have mixed.
    const Rgba nearLeft = RenderTest::PixelAt(f, 97, 100), nearRight = RenderTest::PixelAt(f, 102, 100);
    EXPECT_GT(nearLeft.r, 40) << RenderTest::ToString(nearLeft) << ": the edge is soft on the black side";
    EXPECT_LT(nearRight.r, 215) << RenderTest::ToString(nearRight) << ": and on the white side";
    // These probes are 80 pixels from the edge, beyond the reach of the blur, so the pure colours
    // must remain.
    EXPECT_TRUE(Near(RenderTest::PixelAt(f, 20, 100), kBlack, 4)) << "far from the edge";
    EXPECT_TRUE(Near(RenderTest::PixelAt(f, 180, 100), kWhite, 4)) << "far from the edge";

    // The tint darkens what shows through; no blur leaves the edge sharp.
    blur->SetColor({0.5f, 0.5f, 0.5f, 1.0f});
    // With the blur at 0 the tint can be checked alone: white times 0.5 is 128, and black stays
    // black.
    blur->SetFloat("_Size", 0.0f);
    f = Frame();
    EXPECT_TRUE(Near(RenderTest::PixelAt(f, 180, 100), {128, 128, 128, 255}, 3));
    // One pixel right of the edge here and two left of it below; even a slight blur would move
    // these values past the tolerance.
    EXPECT_TRUE(Near(RenderTest::PixelAt(f, 101, 100), {128, 128, 128, 255}, 3));
    EXPECT_TRUE(Near(RenderTest::PixelAt(f, 98, 100), kBlack, 3));
}

// One draw call for the whole set holds only while the sprites can be joined in one batch: the
// same texture, material and sorting order, whatever their place or angle.
TEST_F(GLRender, HundredSpritesOfOneTextureCostOneDrawCall) {
    auto* camGo = Engine::GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->transform().SetPosition({0, 0, -10});
    camGo->AddComponent<Engine::Camera>()->orthographicSize = 10;
    for (int i = 0; i < 100; ++i) {
        auto* go = Engine::GameObject::Create("Car");
        // Lays out a 10 by 10 grid: number 37 goes to column 7 and row 3, which is (2, -2). The
        // integer division has to happen before the cast, or the rows would slant. All positions
        // lie within the camera's half size of 10.
        go->transform().SetPosition({static_cast<float>(i % 10) - 5, static_cast<float>(i / 10) - 5, 0});
        go->transform().SetRotationZ(static_cast<float>(i * 7));
        auto* sr = go->AddComponent<Engine::SpriteRenderer>();
        // Two sprites take turns, so the single call also depends on both coming from one texture.
        sr->sprite = Engine::AssetRef<Engine::Sprite>(i % 2 ? "sprites/red" : "sprites/green");
        sr->sortingOrder = 6;
    }
    Frame();
    // Checked next to the draw calls so that a low count cannot come from sprites left out.
    EXPECT_EQ(renderer->stats().items, 100);
    EXPECT_EQ(renderer->stats().drawCalls, 1);
}

TEST_F(GLRender, FramesFollowTheScreenSizeAndTheCameraBackground) {
    auto* camGo = Engine::GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    auto* cam = camGo->AddComponent<Engine::Camera>();
    cam->backgroundColor = {1, 0, 0, 1};
    auto f = Frame();
    EXPECT_TRUE(Near(RenderTest::PixelAt(f, 10, 10), kRed));
    // The size changes while the renderer is in use, so the next frame has to take the new size
    // and not the one it started with.
    Engine::Screen::SetSize(120, 80);
    cam->backgroundColor = {0, 0, 1, 1};
    f = Frame();
    EXPECT_EQ(f.width(), 120);
    EXPECT_EQ(f.height(), 80);
    // This is the last pixel of a 120 by 80 frame, so the new background must reach the far
    // corner.
    EXPECT_TRUE(Near(RenderTest::PixelAt(f, 119, 79), kBlue));
    // No camera at all: a black frame, no failure.
    Engine::Object::Destroy(camGo);
    // One frame passes after the destruction, so that the frame read next has no camera from its
    // beginning.
    Frame();
    f = Frame();
    EXPECT_TRUE(Near(RenderTest::PixelAt(f, 60, 40), kBlack));
}

TEST_F(GLRender, TheEarlyBlurCompileLeavesNoMarkOnAnyFrame) {
    auto* camGo = Engine::GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    // Divided by 255, these channels come back as exactly the background constant in the frame.
    camGo->AddComponent<Engine::Camera>()->backgroundColor = {51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1};
    // The third frame also compiles the page blur, drawing in the frame's
    // corner before the frame is cleared.
    for (int frame = 1; frame <= 4; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const auto f = Frame();
        // Three points lie in or near the corner where the early drawing takes place, and one in
        // the middle for comparison. The loop covers the frames before, during and after the
        // compile.
        for (const auto& [x, y] : {std::pair{0, 0}, {5, 5}, {19, 19}, {100, 100}})
            EXPECT_TRUE(Near(RenderTest::PixelAt(f, x, y), kBackground)) << x << "," << y << ": " << RenderTest::ToString(RenderTest::PixelAt(f, x, y));
        // The compile draws for its own purpose, and this must not show in the statistics either.
        EXPECT_EQ(renderer->stats().drawCalls, 0) << "a frame with nothing on it";
    }
}

TEST_F(GLRender, AMissingShaderFallsBackToTheSpriteShader) {
    Engine::Log::Capture cap;
    LoadPixels();
    auto* red = Engine::GameObject::Find("Red")->GetComponent<Engine::SpriteRenderer>();
    // Calling material() gives this sprite its own copy, so the unknown shader touches no other
    // sprite of the scene.
    red->material()->SetShader("Sprites/NoSuchShader");
    const auto f = Frame();
    // A second frame looks for the shader again, which would raise the count below if the miss
    // were reported each time.
    Frame();
    EXPECT_TRUE(Near(At(f, -3.3f, 3), kRed));
    EXPECT_EQ(cap.Count("Shader 'Sprites/NoSuchShader' not found"), 1);
}

} // namespace

namespace {

// The pixels scene through a renderer of another window: a few probes of
// the full test above, enough to tell a frame drawn right.
void ExpectThePixelsScene(Engine::Runtime& rt, Engine::GLRenderer& renderer) {
    // The renderer must already belong to this runtime, since the steps below are what make it
    // draw.
    rt.sceneManager().SetBuildList({"scenes/Pixels.scene.json"});
    Engine::SceneManager::LoadScene(0);
    // One step completes the load and the next draws the loaded scene, before a single frame is
    // read for all the probes.
    rt.StepFrames(2, 0.02f);
    const auto f = renderer.ReadFrame();
    auto at = [&](float x, float y) {
        const Engine::Vector3 s = Engine::Camera::main()->WorldToScreenPoint({x, y, 0});
        return RenderTest::PixelAt(f, static_cast<int>(s.x), static_cast<int>(s.y));
    };
    // The four probes cover different paths: the bare background, sprite order, a half-transparent
    // mesh and a part of a sprite sheet.
    EXPECT_TRUE(Near(at(0, 1.5f), kBackground));
    EXPECT_TRUE(Near(at(-2.75f, 3), kGreen));
    EXPECT_TRUE(Near(at(3, 3), {128, 128, 128, 255}));
    EXPECT_TRUE(Near(at(-3, -3), kBlue));
}

// The phone's path: the same shaders through an OpenGL ES 3 context.
TEST(GLRenderES, ThePhoneContextDrawsTheSameFrame) {
    // The shared window has to exist here too, because the test ends by making its context
    // current.
    ASSERT_NE(RenderTest::GLWindow(), nullptr);
    RenderTest::AssetsFolder assets;
    RenderTest::ScreenSize screen{200, 200};
    Engine::Window::Options o;
    o.width = 200;
    o.height = 200;
    o.visible = false;
    o.vsync = false;
    // This is a preference, not a demand, so the test checks further down that the window really
    // has an OpenGL ES context.
    o.preferGles = true;
    std::string error;
    auto window = Engine::Window::Create(o, error);
    ASSERT_TRUE(window) << error;
    ASSERT_TRUE(window->gles()) << window->Description();
    // Set again once the window exists, so the frame is 200 by 200 whatever the opening did to the
    // screen size.
    Engine::Screen::SetSize(200, 200);
    {
        // The inner block ends the runtime, and the renderer with it, while the window and its
        // context still exist. OpenGL objects have to be deleted with their context current.
        Engine::Runtime rt;
        auto& renderer = rt.AddSubsystem(std::make_unique<Engine::GLRenderer>(window.get()));
        ExpectThePixelsScene(rt, renderer);
    }
    window.reset();
    // A context is current per thread, and this thread's went with the window above. Later tests
    // draw through the shared window and need its context back.
    RenderTest::GLWindow()->MakeCurrent();
}

// The window of a start: opened on a thread of its own, its renderer made
// and warmed there, then handed over to this thread.
TEST(GLRenderStart, AWindowOpenedOnItsOwnThreadDrawsTheSameFrame) {
    ASSERT_NE(RenderTest::GLWindow(), nullptr);
    RenderTest::AssetsFolder assets;
    RenderTest::ScreenSize screen{200, 200};
    Engine::Window::Options o;
    o.width = 200;
    o.height = 200;
    o.visible = false;
    o.vsync = false;
    // These are declared before the start object because its callback writes to them from another
    // thread, so they have to outlive it.
    std::unique_ptr<Engine::GLRenderer> made;
    std::thread::id openedOn;
    bool openingThreadKnown = false;
    // Done before the opening thread exists, so this lookup cannot run at the same time as the one
    // made there.
    Engine::ShaderSource::Find("Sprites/Default");
    std::string error;
    std::unique_ptr<Engine::Window> window;
    {
        // Runs on the opening thread, where the new window's context is current, so the renderer
        // can be made and prepared there. The results are read by this thread after Take.
        Engine::WindowStart start(o, [&](Engine::Window& w) {
            openedOn = std::this_thread::get_id();
            openingThreadKnown = Engine::WindowStart::OnOpeningThread();
            made = std::make_unique<Engine::GLRenderer>(&w);
            made->Prepare(200, 200, {{"Sprites/Default", false}, {"UI/Text", true}});
        });
        // Take passes the window to the caller, and from here on this thread owns it.
        window = start.Take(error);
        ASSERT_TRUE(window) << error;
        std::string again;
        // The window can be taken once; a second call gives null and fills in the error text.
        EXPECT_EQ(start.Take(again), nullptr);
        EXPECT_FALSE(again.empty());
    }
    EXPECT_NE(openedOn, std::this_thread::get_id());
    // The renderer made there leaves the dropping of code pages to the owner.
    EXPECT_TRUE(openingThreadKnown);
    // The answer depends on the calling thread: true inside the callback, false here.
    EXPECT_FALSE(Engine::WindowStart::OnOpeningThread());
    ASSERT_TRUE(made);
    {
        Engine::Runtime rt;
        // The renderer made on the other thread moves into this runtime, which draws with it and
        // destroys it at the end of the block.
        auto& renderer = rt.AddSubsystem(std::move(made));
        ExpectThePixelsScene(rt, renderer);
    }
    // The renderer is gone by now, so the window can follow, and then the shared context is
    // restored for later tests.
    window.reset();
    RenderTest::GLWindow()->MakeCurrent();
}

} // namespace
