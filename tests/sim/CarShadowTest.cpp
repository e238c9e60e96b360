// Car shadows: the quad cast away from the light, its folding of the car's
// angle, its own mesh and material, its drawing order and its failure mode.

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/level/Constant.h"
#include "game/level/GameManager.h"
#include "game/road/Shadow.h"

#include "engine/physics/BoxCollider2D.h"

namespace {

using Korvane::Shadow;
using Engine::Vector3;

// Builds a car with a shadow object under it, runs the engine for a frame and compares the
// shadow's corners, material and sorting order with values worked out here. MakeShadow sets up the
// pair from an Options record, and Edge recomputes the edge vector apart from the game's code. The
// corners are read twice, from the shadow's own pos and from the vertices of its mesh, so the two
// must stay in step. W and H are the width and height of the car's outline, and both the collider
// and the expected edges use them.
constexpr float W = 1.0f;
constexpr float H = 0.5f;

class CarShadowTest : public ::testing::Test {
protected:
    // The defaults describe an ordinary car with an outline and a sprite, so a test changes just
    // the field it is about.
    struct Options {
        bool parentRenderer = true;
        bool parentBox = true;
        bool customOrder = false;
        bool realtime = true;
        float rotation = 0.0f;
    };
    // Returns a shadow that has already lived through one frame. The object stays inactive until
    // its parent, components and settings are in place, so the shadow's start-up sees them
    // complete. Cars from earlier calls are not removed, and Template is replaced on each call.
    Shadow* MakeShadow(const Options& o) {
        Engine::GameObject* car = Engine::GameObject::Create("Car");
        car->transform().SetRotationZ(o.rotation);
        if (o.parentBox) car->AddComponent<Engine::BoxCollider2D>()->SetSize({W, H});
        // The sprite's order of 6 is what the "below the car" case counts down from to reach 5.
        if (o.parentRenderer) car->AddComponent<Engine::SpriteRenderer>()->sortingOrder = 6;
        Engine::GameObject* object = Engine::GameObject::Create("Shadow");
        object->SetActive(false);
        object->transform().SetParent(&car->transform(), false);
        // The offset is deliberately not zero: the first test expects the shadow to have moved
        // itself back onto its parent's origin.
        object->transform().SetLocalPosition({0.3f, 0.2f, 0.0f});
        object->AddComponent<Engine::MeshFilter>();
        auto* renderer = object->AddComponent<Engine::MeshRenderer>();
        Template = std::make_shared<Engine::Material>();
        Template->SetColor(Engine::Color{0.1f, 0.1f, 0.2f, 1.0f});
        renderer->SetSharedMaterial(Template);
        auto* shadow = object->AddComponent<Shadow>();
        shadow->UseCustomSortingOrder = o.customOrder;
        shadow->SortingOrder = 4;
        shadow->DoRealtimeUpdate = o.realtime;
        object->SetActive(true);
        rt.Step(0.02f);
        return shadow;
    }
    // Takes both angles in degrees. The sine of their difference scales the width and the cosine
    // the height, each held within 48% of that side. For a car at 30 and a light at about -138.8
    // the difference is 168.8 degrees: x is about 0.19, while y would be -0.49 and is held at
    // -0.24.
    static Vector3 Edge(float carAngle, float lightAngle) {
        const float a = (carAngle - lightAngle) * 0.017453292f;
        return {std::clamp(W * std::sin(a), -0.48f * W, 0.48f * W), std::clamp(H * std::cos(a), -0.48f * H, 0.48f * H),
                0.0f};
    }
    static void ExpectNear(const Vector3& a, const Vector3& b) {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }

    Engine::Runtime rt;
    // Kept on the fixture so that a test can compare the material handed in with the one the
    // shadow ends up using.
    std::shared_ptr<Engine::Material> Template;
};

TEST_F(CarShadowTest, StartingBuildsItsOwnQuadAndMaterial) {
    Shadow* shadow = MakeShadow({});
    EXPECT_EQ(shadow->transform().localPosition(), (Vector3{0.0f, 0.0f, 0.0f}));
    ASSERT_NE(shadow->material, nullptr);
    EXPECT_NE(shadow->material, Template);
    EXPECT_EQ(shadow->meshRenderer()->sharedMaterial(), shadow->material);
    const Engine::Color c = shadow->material->color();
    EXPECT_FLOAT_EQ(c.a, Shadow::ShadowAlpha);
    // Blue keeps the template's value, so the alpha is the part of the colour that was replaced.
    EXPECT_FLOAT_EQ(c.b, 0.2f);
    EXPECT_FLOAT_EQ(Template->color().a, 1.0f) << "the shared material is left alone";

    const std::shared_ptr<Engine::Mesh> mesh = shadow->meshFilter()->sharedMesh();
    ASSERT_NE(mesh, nullptr);
    // The two triangles share the edge between corners 1 and 2 and together cover the quad.
    EXPECT_EQ(mesh->triangles, (std::vector<int>{0, 2, 1, 2, 3, 1}));
    EXPECT_EQ(mesh->normals, std::vector<Vector3>(4, Vector3{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(mesh->uv, (std::vector<Engine::Vector2>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    ASSERT_EQ(mesh->vertices.size(), 4u);
    for (size_t i = 0; i < 4; ++i) ExpectNear(mesh->vertices[i], shadow->pos[i]);
    EXPECT_TRUE(mesh->Problem().empty()) << mesh->Problem();

    // The fade of a cleared wreck is undone by the alpha repair.
    shadow->material->SetColor(Engine::Color{0.1f, 0.1f, 0.2f, 0.0f});
    shadow->FixAplha();
    EXPECT_FLOAT_EQ(shadow->material->color().a, Shadow::ShadowAlpha);
    EXPECT_FLOAT_EQ(shadow->material->color().b, 0.2f);
}

TEST_F(CarShadowTest, TheQuadReachesAwayFromTheLight) {
    struct Case {
        const char* name;
        float carAngle;
        Vector3 light;
        Vector3 edge;
    };
    // About -138.8 degrees. The light's position alone gives the direction because the test's cars
    // stand at the origin.
    const float lightAngle = std::atan2(-21.9f, -25.0f) * 57.29578f;
    const std::vector<Case> cases = {
        // The car's right-hand axis points at the light: the edge is the
        // car's (clamped) half-height.
        {"facing the light", 0.0f, {10.0f, 0.0f, 0.0f}, {0.0f, 0.48f * H, 0.0f}},
        {"the game's light", 30.0f, Korvane::GameManager::LightSourcePosition(), Edge(30.0f, lightAngle)},
        // A negative car angle is folded by half a turn, which negates the edge.
        {"folded angle", -90.0f, Korvane::GameManager::LightSourcePosition(), -Edge(-90.0f, lightAngle)},
        {"folded angle equals its half-turn", 90.0f, Korvane::GameManager::LightSourcePosition(), Edge(90.0f, lightAngle)},
    };
    // At -90 the angle difference is 48.8 degrees, Edge gives (0.48, 0.24) and the fold turns that
    // into (-0.48, -0.24). At 90 it is 228.8 degrees and Edge gives (-0.48, -0.24) directly, so
    // both cars cast the same quad.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options o;
        o.rotation = c.carAngle;
        Shadow* shadow = MakeShadow(o);
        shadow->UpdateShadow(c.light);
        const Vector3 p = shadow->transform().parent()->position();
        const Vector3 d = Engine::Normalized(Vector3{c.light.x - p.x, c.light.y - p.y, 0.0f});
        ExpectNear(shadow->GetBoundEdge(d), c.edge);
        // The corners are in the shadow's own space, so the world direction must be turned into it
        // before they can be compared.
        const Vector3 l = shadow->transform().InverseTransformDirection(d);
        ExpectNear(shadow->pos[0], -c.edge);
        ExpectNear(shadow->pos[1], c.edge);
        // Corners 2 and 3 are the first two pushed 5 units away from the light. When facing the
        // light, l is (1, 0, 0) and the corners are (0, -0.24), (0, 0.24), (-5, -0.24) and (-5,
        // 0.24).
        ExpectNear(shadow->pos[2], -c.edge - 5.0f * l);
        ExpectNear(shadow->pos[3], c.edge - 5.0f * l);
        const auto& vertices = shadow->meshFilter()->sharedMesh()->vertices;
        for (size_t i = 0; i < 4; ++i) ExpectNear(vertices[i], shadow->pos[i]);
    }
}

TEST_F(CarShadowTest, ARealtimeShadowFollowsItsCarAndAFrozenOneDoesNot) {
    for (bool realtime : {true, false}) {
        SCOPED_TRACE(realtime);
        Options o;
        o.realtime = realtime;
        Shadow* shadow = MakeShadow(o);
        const std::array<Vector3, 4> before = shadow->pos;
        shadow->transform().parent()->SetRotationZ(60.0f);
        rt.Step(0.02f);
        // One comparison serves both runs: the corners must differ after the turn with realtime
        // updates and be identical without them.
        EXPECT_EQ(shadow->pos != before, realtime);
    }
}

// A shadow reshapes only when its car has moved or turned; each change of
// what its shape is made from must still show at the next frame, exactly as
// a fresh reshape computes it.
TEST_F(CarShadowTest, AStandingCarKeepsItsShadowAndEveryMoveReshapesIt) {
    struct Case {
        const char* name;
        std::function<void(Shadow&)> change;
    };
    const std::vector<Case> cases{
        {"nothing", [](Shadow&) {}},
        {"the car moves", [](Shadow& s) { s.transform().parent()->SetPosition({2.0f, -1.5f, 0.0f}); }},
        {"the car turns", [](Shadow& s) { s.transform().parent()->SetRotationZ(35.0f); }},
        {"the shadow object turns", [](Shadow& s) { s.transform().SetLocalRotationZ(20.0f); }},
        {"the outline grows", [](Shadow& s) { s.parentCollider()->SetSize({2.0f, 0.8f}); }},
        {"shaped for another light", [](Shadow& s) { s.UpdateShadow({30.0f, 40.0f, 0.0f}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shadow* shadow = MakeShadow({});
        // A further frame lets the shadow settle, so the change that follows meets a car that has
        // been standing still.
        rt.Step(0.02f);
        c.change(*shadow);
        rt.Step(0.02f);
        // Both sets of corners are copied before the fresh reshape, which overwrites pos. The
        // comparison is exact, so a skipped or partial update shows up. In the last case the frame
        // after the change must also bring back the shape for the default light.
        const std::array<Vector3, 4> shown = shadow->pos;
        const std::vector<Vector3> drawn = shadow->meshFilter()->sharedMesh()->vertices;
        shadow->UpdateShadow();
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(shown[i], shadow->pos[i]) << i;
            EXPECT_EQ(drawn[i], shadow->pos[i]) << i;
        }
    }
}

TEST_F(CarShadowTest, TheDrawingOrderFollowsTheParentOrTheSetting) {
    struct Case {
        const char* name;
        bool parentRenderer, customOrder;
        int order;
    };
    // The sprite's 6 gives 5, a car without a sprite falls back to the road shadow layer, and the
    // custom 4 wins even though the parent has a sprite.
    for (const Case& c : std::vector<Case>{{"below the car", true, false, 5},
                                           {"no car sprite", false, false, Korvane::Constant::LayerOrder::Shadow_Road},
                                           {"custom", true, true, 4}}) {
        SCOPED_TRACE(c.name);
        Options o;
        o.parentRenderer = c.parentRenderer;
        o.customOrder = c.customOrder;
        EXPECT_EQ(MakeShadow(o)->meshRenderer()->sortingOrder, c.order);
    }
}

TEST_F(CarShadowTest, WithoutACarOutlineTheShadowSwitchesItselfOff) {
    // The capture must exist before MakeShadow, since the message is logged while the shadow
    // starts up.
    Engine::Log::Capture cap;
    Options o;
    o.parentBox = false;
    Shadow* shadow = MakeShadow(o);
    EXPECT_TRUE(cap.Contains("Shadow needs a BoxCollider as parent to work properly.Turning Shadow off"));
    EXPECT_FALSE(shadow->gameObject().activeSelf());
    // A further frame must not switch the shadow back on.
    rt.Step(0.02f);
    EXPECT_FALSE(shadow->gameObject().activeSelf());
}

} // namespace
