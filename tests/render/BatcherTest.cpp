// Drawing order and draw-call batching: the batcher on its own, and what a
// scene turns into (100 cars with shadows and status icons, culling,
// hidden renderers, sliced, tiled and flipped sprites).
#include <gtest/gtest.h>

#include <memory>

#include "RenderTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneDrawList.h"
#include "engine/render/SpriteBatcher.h"
#include "engine/render/TextureCache.h"

namespace {

using Engine::DrawBatch;
using Engine::Material;
using Engine::RenderVertex;
using Engine::SpriteBatcher;
using Engine::TextureKey;

// A quad whose first vertex carries `tag` in x, so a test can tell which
// item a batch drew.
void Quad(SpriteBatcher& b, int order, float depth, const Material& m, TextureKey tex, float tag) {
    RenderVertex q[4];
    for (auto& v : q) v.x = tag;
    b.AddQuad(order, depth, m, tex, q);
}

// The tags of the items in drawing order.
std::vector<float> DrawOrder(const SpriteBatcher& b) {
    std::vector<float> out;
    for (size_t i = 0; i < b.indices().size(); i += 6) out.push_back(b.vertices()[b.indices()[i]].x);
    return out;
}

TEST(SpriteBatcher, DrawsBySortingOrderThenFarthestFirstThenAsAdded) {
    const Material m;
    SpriteBatcher b;
    Quad(b, 5, 0, m, {0, nullptr}, 1);
    Quad(b, 1, 0, m, {0, nullptr}, 2);
    Quad(b, 3, 0, m, {0, nullptr}, 3);
    Quad(b, 1, 0, m, {0, nullptr}, 4);
    Quad(b, 1, 2.0f, m, {0, nullptr}, 5); // same order, farther away: first
    Quad(b, -2, 0, m, {0, nullptr}, 6);
    b.Build();
    EXPECT_EQ(DrawOrder(b), (std::vector<float>{6, 5, 2, 4, 3, 1}));
    // One texture and material: one draw call per run of orders is not
    // needed, the whole frame is one call.
    ASSERT_EQ(b.batches().size(), 1u);
    EXPECT_EQ(b.batches()[0].indexCount, 36u);
    EXPECT_EQ(b.batches()[0].itemCount, 6);
}

TEST(SpriteBatcher, HundredSpritesOfOneTextureAreOneDrawCall) {
    const Material m;
    SpriteBatcher b;
    for (int i = 0; i < 100; ++i) Quad(b, 6, 0, m, {0, nullptr}, static_cast<float>(i));
    b.Build();
    ASSERT_EQ(b.batches().size(), 1u);
    EXPECT_EQ(b.batches()[0].indexCount, 600u);
    EXPECT_EQ(b.vertices().size(), 400u);
}

TEST(SpriteBatcher, SplitsWhereTextureShaderOrPropertiesDifferButNotForTint) {
    Material plain;
    Material tinted;
    tinted.SetColor({1, 0, 0, 0.5f}); // "_Color" travels with the vertices
    Material inverted;
    inverted.SetFloat("_Inverted", 1.0f);
    Material otherShader("UI/Default");
    const Engine::Texture own(2, 2);

    struct Case {
        const char* what;
        const Material* second;
        TextureKey secondTexture;
        size_t batches;
    };
    const Case cases[] = {
        {"same everything", &plain, {0, nullptr}, 1},
        {"only the tint differs", &tinted, {0, nullptr}, 1},
        {"another atlas page", &plain, {1, nullptr}, 2},
        {"a texture of its own", &plain, {-1, &own}, 2},
        {"another _Inverted", &inverted, {0, nullptr}, 2},
        {"another shader", &otherShader, {0, nullptr}, 2},
    };
    for (const auto& c : cases) {
        SpriteBatcher b;
        Quad(b, 0, 0, plain, {0, nullptr}, 1);
        Quad(b, 0, 0, *c.second, c.secondTexture, 2);
        b.Build();
        EXPECT_EQ(b.batches().size(), c.batches) << c.what;
    }
}

TEST(SpriteBatcher, JoinsOnlyNeighboursSoOverlapsNeverSwap) {
    Material a;
    Material b2;
    b2.SetFloat("_Inverted", 1.0f);
    {
        // Interleaved materials at one order keep the scene's order, each
        // item its own call, rather than drawing one over another it was
        // meant to lie under.
        SpriteBatcher b;
        for (int i = 0; i < 6; ++i) Quad(b, 0, 0, i % 2 ? a : b2, {0, nullptr}, static_cast<float>(i));
        Quad(b, 0, 0, a, {0, nullptr}, 6);
        b.Build();
        EXPECT_EQ(DrawOrder(b), (std::vector<float>{0, 1, 2, 3, 4, 5, 6}));
        ASSERT_EQ(b.batches().size(), 6u);
        EXPECT_EQ(b.batches()[5].itemCount, 2);
    }
    {
        // The same material below and above another one: it cannot join
        // across it.
        SpriteBatcher b;
        Quad(b, 1, 0, a, {0, nullptr}, 1);
        Quad(b, 2, 0, b2, {0, nullptr}, 2);
        Quad(b, 3, 0, a, {0, nullptr}, 3);
        b.Build();
        EXPECT_EQ(b.batches().size(), 3u);
        EXPECT_EQ(DrawOrder(b), (std::vector<float>{1, 2, 3}));
    }
    {
        // Neighbours in drawing order join even across orders.
        SpriteBatcher b;
        Quad(b, 2, 0, a, {0, nullptr}, 2);
        Quad(b, 1, 0, a, {0, nullptr}, 1);
        b.Build();
        ASSERT_EQ(b.batches().size(), 1u);
        EXPECT_EQ(DrawOrder(b), (std::vector<float>{1, 2}));
    }
}

TEST(SpriteBatcher, AnItemThatSamplesWhatIsBehindItKeepsItsPlaceAndItsOwnCall) {
    Material m;
    Material blur("UI/Blur");
    SpriteBatcher b;
    Quad(b, 0, 0, m, {0, nullptr}, 1);
    RenderVertex q[4];
    for (auto& v : q) v.x = 2;
    const uint32_t base = b.AddVertices(q, 4);
    const uint32_t idx[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    b.AddItem(0, 0, blur, {0, nullptr}, true, idx, 6);
    Quad(b, 0, 0, m, {0, nullptr}, 3);
    Quad(b, 0, 0, m, {0, nullptr}, 4);
    b.Build();
    EXPECT_EQ(DrawOrder(b), (std::vector<float>{1, 2, 3, 4}));
    ASSERT_EQ(b.batches().size(), 3u);
    EXPECT_TRUE(b.batches()[1].backdrop);
    EXPECT_EQ(b.batches()[2].itemCount, 2);
}

// A scene of cars as the game builds them: car sprite, status icon child,
// shadow mesh child.
class SceneBatching : public ::testing::Test {
protected:
    void SetUp() override {
        auto* camGo = Engine::GameObject::Create("Main Camera");
        camGo->SetTag("MainCamera");
        camGo->transform().SetPosition({0, 0, -10});
        camera = camGo->AddComponent<Engine::Camera>();
        camera->orthographicSize = 10;
    }

    Engine::SpriteRenderer* SpriteAt(const std::string& sprite, Engine::Vector3 at, int order) {
        auto* go = Engine::GameObject::Create(sprite);
        go->transform().SetPosition(at);
        auto* sr = go->AddComponent<Engine::SpriteRenderer>();
        sr->sprite = Engine::AssetRef<Engine::Sprite>(sprite);
        sr->sortingOrder = order;
        return sr;
    }

    RenderTest::AssetsFolder assets;
    RenderTest::ScreenSize screen{540, 960};
    Engine::Runtime rt;
    Engine::Camera* camera = nullptr;
    Engine::TextureCache cache;
    Engine::SceneDrawList list{cache};
};

TEST_F(SceneBatching, HundredCarsWithShadowsAndStatusIconsTakeTwoDrawCalls) {
    const char* pictures[] = {"sprites/red", "sprites/green", "sprites/blue", "sprites/yellow"};
    auto shadowMaterial = Engine::Resources::Load<Material>("materials/Shadow");
    auto mapMaterial = Engine::Resources::Load<Material>("materials/Map");
    for (int i = 0; i < 100; ++i) {
        auto* car = SpriteAt(pictures[i % 4], {static_cast<float>(i % 10) - 4.5f, static_cast<float>(i / 10) - 4.5f, 0}, 6);
        car->SetSharedMaterial(mapMaterial);
        // Each car tints its own copy of the map material, as cars do.
        car->material()->SetColor({0.9f, 0.9f, 1.0f, 1.0f});
        auto* status = SpriteAt("sprites/white", car->transform().position(), 7);
        status->transform().SetParent(&car->transform());
        status->SetSharedMaterial(mapMaterial);
        auto* shadowGo = Engine::GameObject::Create("Shadow");
        shadowGo->transform().SetParent(&car->transform(), false);
        shadowGo->AddComponent<Engine::MeshFilter>()->SetSharedMesh(Engine::Resources::Load<Engine::Mesh>("meshes/Quad"));
        auto* shadow = shadowGo->AddComponent<Engine::MeshRenderer>();
        shadow->SetSharedMaterial(shadowMaterial);
        shadow->material(); // each shadow owns a copy of its material
        shadow->sortingOrder = 2;
    }
    list.Build(*camera);
    const auto& b = list.batcher();
    ASSERT_EQ(b.items().size(), 300u);
    // Four car pictures share an atlas page; the cars' tinted copies of the
    // map material draw alike, and so do the shadows' copies: the shadows
    // take one call, the cars and their icons (right above them) another.
    ASSERT_EQ(b.batches().size(), 2u);
    EXPECT_EQ(b.batches()[0].sortingOrder, 2);
    EXPECT_EQ(b.batches()[0].itemCount, 100);
    EXPECT_EQ(b.batches()[1].sortingOrder, 6);
    EXPECT_EQ(b.batches()[1].itemCount, 200);
    for (size_t i = 0; i < b.items().size(); ++i) {
        const int expected = i < 100 ? 2 : (i < 200 ? 6 : 7);
        ASSERT_EQ(b.items()[i].sortingOrder, expected) << "item " << i;
    }
}

TEST_F(SceneBatching, LeavesOutWhatIsHiddenOrOutOfView) {
    SpriteAt("sprites/red", {0, 0, 0}, 0);
    SpriteAt("sprites/red", {500, 0, 0}, 0); // far outside the view
    SpriteAt("sprites/red", {1, 0, 0}, 0)->gameObject().SetActive(false);
    SpriteAt("sprites/red", {2, 0, 0}, 0)->SetEnabled(false);
    auto* parent = SpriteAt("sprites/red", {3, 0, 0}, 0);
    SpriteAt("sprites/red", {4, 0, 0}, 0)->transform().SetParent(&parent->transform());
    parent->gameObject().SetActive(false); // takes its child along
    auto* noSprite = Engine::GameObject::Create("Empty");
    noSprite->AddComponent<Engine::SpriteRenderer>();
    list.Build(*camera);
    EXPECT_EQ(list.batcher().items().size(), 1u);
    EXPECT_EQ(list.culled(), 1);
}

TEST_F(SceneBatching, SlicedTiledAndFlippedSpritesMakeTheRightGeometry) {
    auto* sliced = SpriteAt("sprites/panel", {0, 0, 0}, 0);
    sliced->drawMode = Engine::SpriteRenderer::DrawMode::Sliced;
    sliced->size = {3, 2};
    list.Build(*camera);
    ASSERT_EQ(list.batcher().items().size(), 1u);
    EXPECT_EQ(list.batcher().vertices().size(), 36u); // nine quads
    // The corners keep their border of 0.25 units; the middle stretches.
    float minX = 1e9f, maxX = -1e9f;
    std::vector<float> xs;
    for (const auto& v : list.batcher().vertices()) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        xs.push_back(v.x);
    }
    EXPECT_FLOAT_EQ(minX, -1.5f);
    EXPECT_FLOAT_EQ(maxX, 1.5f);
    EXPECT_NE(std::find_if(xs.begin(), xs.end(), [](float x) { return std::fabs(x + 1.25f) < 1e-4f; }), xs.end());
    Engine::Object::Destroy(&sliced->gameObject());
    rt.Step(0.02f);

    auto* tiled = SpriteAt("sprites/red", {0, 0, 0}, 0);
    tiled->drawMode = Engine::SpriteRenderer::DrawMode::Tiled;
    tiled->size = {2.5f, 1.0f};
    list.Build(*camera);
    const auto& v = list.batcher().vertices();
    ASSERT_EQ(v.size(), 12u); // three tiles, the last one half
    EXPECT_FLOAT_EQ(v[8].x, 0.75f);
    EXPECT_FLOAT_EQ(v[9].x, 1.25f);
    const float fullWidth = v[1].u - v[0].u;
    EXPECT_NEAR(v[9].u - v[8].u, fullWidth * 0.5f, 1e-5f);
    Engine::Object::Destroy(&tiled->gameObject());
    rt.Step(0.02f);

    auto* flipped = SpriteAt("sprites/red", {0, 0, 0}, 0);
    flipped->flipX = true;
    list.Build(*camera);
    const auto& f = list.batcher().vertices();
    ASSERT_EQ(f.size(), 4u);
    // The bottom-left corner of the picture is drawn on the right.
    EXPECT_FLOAT_EQ(f[0].x, 0.5f);
    EXPECT_FLOAT_EQ(f[1].x, -0.5f);
}

} // namespace
