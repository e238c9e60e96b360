// Screen, viewport and world conversions of the orthographic camera across
// window sizes and shapes, moved and turned cameras included.
#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "RenderTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"

namespace {

using Engine::Vector3;

// Each case fixes a screen size, an orthographic size and a camera pose, and the parameterised
// tests run once per case. A test sets the screen size first, then builds the tagged camera inside
// the fixture's runtime. The conversions are compared with points worked out by hand, with their
// own inverses and with the matrices used for drawing. The last test stands apart from the cases
// and checks the screen's resize event.
struct CameraCase {
    const char* name;
    int width, height;
    float orthographicSize;
    Vector3 position;
    float rotation;
};

// Portrait phones, the two landscape shapes the screen-ratio rules name
// (19.5:9 and 16:9), a 4:3 tablet and a square window, some cameras moved
// and turned.
const CameraCase kCases[] = {
    {"portrait 540x960", 540, 960, 10.0f, {0, 0, -10}, 0.0f},
    {"portrait 1080x2340 moved", 1080, 2340, 5.0f, {2, -3, -10}, 0.0f},
    {"landscape 2340x1080", 2340, 1080, 10.0f, {0, 0, -10}, 0.0f},
    {"landscape 1920x1080", 1920, 1080, 7.5f, {-4, 1, -10}, 0.0f},
    {"tablet 1024x768", 1024, 768, 6.0f, {0, 0, -10}, 0.0f},
    {"square turned 300x300", 300, 300, 4.0f, {1, 1, -10}, 90.0f},
    {"portrait turned 720x1280", 720, 1280, 8.0f, {3, 0, -5}, -30.0f},
};

class CameraConversions : public ::testing::TestWithParam<CameraCase> {
protected:
    // The rotation goes unchanged to SetRotationZ here and to Rotate in the expected values, so
    // both have to read the angle in the same unit and turn the same way.
    Engine::Camera* MakeCamera(const CameraCase& c) {
        auto* go = Engine::GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        go->transform().SetPosition(c.position);
        go->transform().SetRotationZ(c.rotation);
        auto* cam = go->AddComponent<Engine::Camera>();
        cam->orthographicSize = c.orthographicSize;
        return cam;
    }
    // A fixture object is built for each test, so the objects of one case are gone before the next
    // case makes another "Main Camera".
    Engine::Runtime rt;
};

void ExpectNear(const Vector3& a, const Vector3& b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST_P(CameraConversions, ScreenCornersAndCentreLandOnTheView) {
    const CameraCase& c = GetParam();
    RenderTest::ScreenSize screen(c.width, c.height);
    const Engine::Camera* cam = MakeCamera(c);
    const float halfH = c.orthographicSize;
    // The orthographic size is half the view's height, and the width follows from the screen's
    // shape: size 10 on 540x960 gives 10 * 540 / 960 = 5.625.
    const float halfW = c.orthographicSize * static_cast<float>(c.width) / static_cast<float>(c.height);
    EXPECT_FLOAT_EQ(cam->aspect(), static_cast<float>(c.width) / static_cast<float>(c.height));

    // Takes an offset from the view's centre, turns it with the camera, then adds the camera's
    // position; turning after the shift would swing the point around the world origin. In the
    // 1080x2340 case the top-right offset (2.31, 5) with the camera at (2, -3) gives (4.31, 2).
    auto expected = [&](float localX, float localY) {
        const Engine::Vector2 t = Engine::Rotate(Engine::Vector2{localX, localY}, c.rotation);
        return Vector3{c.position.x + t.x, c.position.y + t.y, c.position.z};
    };
    const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
    ExpectNear(cam->ScreenToWorldPoint({w / 2, h / 2, 0}), expected(0, 0), 1e-3f, "centre");
    // Screen y grows upward, so pixel (0, 0) is the lower left corner. A depth of 0 keeps the
    // point on the camera's own z.
    ExpectNear(cam->ScreenToWorldPoint({0, 0, 0}), expected(-halfW, -halfH), 1e-3f, "bottom-left");
    ExpectNear(cam->ScreenToWorldPoint({w, h, 0}), expected(halfW, halfH), 1e-3f, "top-right");
    ExpectNear(cam->ScreenToWorldPoint({w, 0, 0}), expected(halfW, -halfH), 1e-3f, "bottom-right");
    // Viewport points run from 0 to 1 on both axes whatever the screen size, so (0, 1) is the
    // upper left corner.
    ExpectNear(cam->ViewportToWorldPoint({0, 1, 0}), expected(-halfW, halfH), 1e-3f, "viewport top-left");
    // Screen z is the distance in front of the camera.
    EXPECT_NEAR(cam->ScreenToWorldPoint({w / 2, h / 2, 10}).z, c.position.z + 10, 1e-4f);
}

TEST_P(CameraConversions, WorldToScreenUndoesScreenToWorld) {
    const CameraCase& c = GetParam();
    RenderTest::ScreenSize screen(c.width, c.height);
    const Engine::Camera* cam = MakeCamera(c);
    // The points have different depths because z has to survive the round trip as well as x and y.
    for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{13, 7, 10}, Vector3{static_cast<float>(c.width) - 1, 1, 3},
                            Vector3{static_cast<float>(c.width) * 0.3f, static_cast<float>(c.height) * 0.8f, 0}}) {
        const Vector3 world = cam->ScreenToWorldPoint(p);
        // The tolerance is in pixels here, not world units: a small world error grows when it is
        // scaled up to a screen as much as 2340 pixels long.
        ExpectNear(cam->WorldToScreenPoint(world), p, 2e-2f, "round trip");
        ExpectNear(Engine::Camera::ViewportToScreenPoint(cam->WorldToViewportPoint(world)), p, 2e-2f, "via viewport");
    }
}

TEST_P(CameraConversions, DrawingMatricesAgreeWithTheConversions) {
    const CameraCase& c = GetParam();
    RenderTest::ScreenSize screen(c.width, c.height);
    const Engine::Camera* cam = MakeCamera(c);
    // With column vectors the right-hand matrix acts first: world to camera, then camera to clip
    // space.
    const glm::mat4 viewProj = cam->projectionMatrix() * cam->worldToCameraMatrix();
    for (const Vector3& world : {Vector3{0, 0, 0}, Vector3{1.5f, -2.0f, 0}, Vector3{-7, 4, 0}}) {
        const glm::vec4 clip = viewProj * glm::vec4(world, 1.0f);
        const Vector3 vp = cam->WorldToViewportPoint(world);
        // Clip space runs from -1 to 1 and the viewport from 0 to 1, so a viewport x of 0.25 has
        // to match a clip x of -0.5. Depth is left out of the comparison.
        EXPECT_NEAR(clip.x / clip.w, vp.x * 2 - 1, 1e-4f);
        EXPECT_NEAR(clip.y / clip.w, vp.y * 2 - 1, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, CameraConversions, ::testing::ValuesIn(kCases), [](const auto& info) {
    // GoogleTest takes only letters, digits and underscores in these names, so "portrait 540x960"
    // becomes "portrait_540x960". Names of new cases must still differ after that change.
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(Screen, ResizeIsAnnouncedOnceAndBadSizesAreIgnored) {
    // The starting size differs from 1080x1920, which makes the first SetSize below a real change.
    // It is set before subscribing, so it is not counted.
    RenderTest::ScreenSize keep(540, 960);
    int calls = 0, lastW = 0, lastH = 0;
    const auto token = Engine::Screen::resized().Subscribe([&](int w, int h) {
        ++calls;
        lastW = w;
        lastH = h;
    });
    Engine::Screen::SetSize(1080, 1920);
    Engine::Screen::SetSize(1080, 1920); // no change, no notice
    Engine::Screen::SetSize(0, -4);      // nonsense, ignored
    // The handler refers to locals of this test, so it has to leave the shared event before they
    // go out of scope.
    Engine::Screen::resized().Unsubscribe(token);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lastW, 1080);
    EXPECT_EQ(lastH, 1920);
    // The size still stands at the last good one, so the bad call neither raised the event nor
    // changed the stored values.
    EXPECT_EQ(Engine::Screen::width(), 1080);
    EXPECT_EQ(Engine::Screen::height(), 1920);
}

} // namespace
