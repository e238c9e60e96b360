// The camera zoom and the object placement that follow the screen's shape,
// at start and after the window changes size.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "helper/ui/CameraResize.h"
#include "helper/ui/RepositionWithScreenRatio.h"

namespace {

using GameHelper::UI::RepositionWithScreenRatio;
using GameHelper::Utilities::CameraResize;

struct ZoomCase {
    const char* what;
    int width, height;
    bool mainMenu;
    float targetAspect;
    float expected; // from a scene size of 5
};

const ZoomCase kZoomCases[] = {
    {"4:3 main menu is 10 whatever the target", 1024, 768, true, 0.5625f, 10.0f},
    {"4:3 main menu with another target", 1024, 768, true, 2.0f, 10.0f},
    {"portrait main menu is 10", 540, 960, true, 0.5625f, 10.0f},
    {"wide main menu divides by q", 1920, 1080, true, 0.5625f, 5.0f / (1920.0f / 1080.0f / 0.5625f)},
    {"4:3 game screen divides by q", 1024, 768, false, 0.5625f, 5.0f / (1024.0f / 768.0f / 0.5625f)},
    {"exactly the target keeps the size", 540, 960, false, 0.5625f, 5.0f},
    {"narrower than the target keeps the size", 1080, 2340, false, 0.5625f, 5.0f},
    {"a target of 0 keeps the size", 1024, 768, false, 0.0f, 5.0f},
};

TEST(CameraResize, FitsTheZoomToTheScreenShape) {
    for (const auto& c : kZoomCases)
        EXPECT_NEAR(CameraResize::FittedSize(5.0f, c.width, c.height, c.mainMenu, c.targetAspect), c.expected, 1e-4f)
            << c.what;
}

TEST(CameraResize, ZoomsAtStartAndRefitsFromTheSceneSizeOnResize) {
    // Declared before the runtime, so it is destroyed after it and the old size comes back once
    // the runtime is gone.
    RenderTest::ScreenSize screen(1024, 768);
    Engine::Runtime rt;
    auto* go = Engine::GameObject::Create("Main Camera");
    auto* cam = go->AddComponent<Engine::Camera>();
    // Set before CameraResize is added, so that 6 is the scene size the refits below start from.
    cam->orthographicSize = 6.0f;
    auto* resize = go->AddComponent<CameraResize>();
    resize->targetAspect = 0.5625f;
    rt.Step(0.02f);
    const float q = (1024.0f / 768.0f) / 0.5625f;
    EXPECT_NEAR(cam->orthographicSize, 6.0f / q, 1e-4f);

    // Back to a narrow window: the scene's size again, not a second division.
    Engine::Screen::SetSize(540, 960);
    // No Step lies between the resize and this check, so SetSize itself has to bring about the
    // refit. 540x960 matches the target and gives 6; working on from the zoomed 2.53 would leave
    // 2.53.
    EXPECT_NEAR(cam->orthographicSize, 6.0f, 1e-4f);
    Engine::Screen::SetSize(1024, 768);
    Engine::Screen::SetSize(1024, 768);
    // Setting the same size twice must not compound: 6 / q is about 2.53, and a second division
    // would give 1.07.
    EXPECT_NEAR(cam->orthographicSize, 6.0f / q, 1e-4f);

    // Once the camera is gone, a resize reaches nothing.
    Engine::Object::Destroy(go);
    rt.Step(0.02f);
    Engine::Screen::SetSize(800, 600);
}

struct RatioCase {
    const char* what;
    int width, height;
    // Blend weight: 0 gives positionAt195by90, 1 gives positionAt160by90.
    float t;
};

// The weight is height over width, less 0.461, divided by 0.101, and held within 0 to 1. 2000x1023
// gives 0.0505 / 0.101 = 0.5; 2400x1000 would give -0.44 and becomes 0; 540x960 would give about
// 13 and becomes 1.
const RatioCase kRatioCases[] = {
    {"2340x1080 (0.4615) is almost exactly the 19.5:9 spot", 2340, 1080, (1080.0f / 2340.0f - 0.461f) / 0.101f},
    {"1920x1080 (0.5625) is the 16:9 spot", 1920, 1080, 1.0f},
    {"longer than 19.5:9 stays at its spot", 2400, 1000, 0.0f},
    {"half way between the two", 2000, 1023, (1023.0f / 2000.0f - 0.461f) / 0.101f},
    {"a portrait phone is past 16:9", 540, 960, 1.0f},
};

TEST(RepositionWithScreenRatio, BlendsBetweenTheTwoSpotsByHeightOverWidth) {
    RepositionWithScreenRatio r;
    r.positionAt160by90 = {10, 20, 30};
    r.positionAt195by90 = {-2, 4, 6};
    EXPECT_NEAR(RepositionWithScreenRatio::Blend(2340, 1080), 0.0053f, 1e-4f);
    for (const auto& c : kRatioCases) {
        EXPECT_NEAR(RepositionWithScreenRatio::Blend(c.width, c.height), c.t, 1e-4f) << c.what;
        const Engine::Vector3 p = r.PositionFor(c.width, c.height);
        // At a weight of 0.5 this is (4, 12, 18).
        const Engine::Vector3 expected = r.positionAt195by90 + (r.positionAt160by90 - r.positionAt195by90) * c.t;
        EXPECT_NEAR(p.x, expected.x, 1e-3f) << c.what;
        EXPECT_NEAR(p.y, expected.y, 1e-3f) << c.what;
        EXPECT_NEAR(p.z, expected.z, 1e-3f) << c.what;
    }
}

TEST(RepositionWithScreenRatio, PlacesTheObjectInTheWorldAtStartAndOnResize) {
    RenderTest::ScreenSize screen(2340, 1080);
    Engine::Runtime rt;
    auto* parent = Engine::GameObject::Create("Canvas");
    // The parent's offset tells world from local placement: positions written as local would end
    // up 100 too far in x and y.
    parent->transform().SetPosition({100, 100, 0});
    auto* go = Engine::GameObject::Create("Button");
    go->transform().SetParent(&parent->transform());
    auto* r = go->AddComponent<RepositionWithScreenRatio>();
    r->positionAt160by90 = {1, 2, 3};
    r->positionAt195by90 = {5, 6, 7};
    rt.Step(0.02f);
    const float t = RepositionWithScreenRatio::Blend(2340, 1080);
    // The two spots differ by 4 on each axis, so a weight of about 0.0053 puts x near 4.979.
    EXPECT_NEAR(go->transform().position().x, 5 - 4 * t, 1e-4f);
    EXPECT_NEAR(go->transform().position().y, 6 - 4 * t, 1e-4f);
    EXPECT_NEAR(go->transform().position().z, 7 - 4 * t, 1e-4f);

    // 1920x1080 gives 1.005, held at 1, so the object has to sit at the 16:9 spot itself, again
    // without a Step.
    Engine::Screen::SetSize(1920, 1080);
    EXPECT_NEAR(go->transform().position().x, 1, 1e-4f);
    EXPECT_NEAR(go->transform().position().y, 2, 1e-4f);
    EXPECT_NEAR(go->transform().position().z, 3, 1e-4f);
}

} // namespace
