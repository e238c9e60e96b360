// Shared materials against per-renderer copies, and material files.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

namespace {

using Engine::Material;

TEST(Material, ACopyIsIndependentOfTheSharedMaterialAndOfOtherCopies) {
    Engine::Runtime rt;
    auto shared = std::make_shared<Material>("Sprites/Default");
    shared->SetFloat("_Inverted", 0.0f);
    auto* a = Engine::GameObject::Create("A")->AddComponent<Engine::SpriteRenderer>();
    auto* b = Engine::GameObject::Create("B")->AddComponent<Engine::SpriteRenderer>();
    auto* c = Engine::GameObject::Create("C")->AddComponent<Engine::MeshRenderer>();
    // The casts give the list one element type; SpriteRenderer and MeshRenderer pointers mixed in
    // a braced list would not deduce.
    for (Engine::Renderer* r : {static_cast<Engine::Renderer*>(a), static_cast<Engine::Renderer*>(b), static_cast<Engine::Renderer*>(c)})
        r->SetSharedMaterial(shared);

    // A's own copy: same values, another object, made once.
    auto copy = a->material();
    // material() is the call that makes the copy, so even reading through it detaches a renderer
    // from the shared material. sharedMaterial() only reports what is in use, which for A is the
    // copy from here on.
    ASSERT_NE(copy, shared);
    EXPECT_EQ(a->material(), copy);
    EXPECT_EQ(a->sharedMaterial(), copy);
    EXPECT_TRUE(a->hasOwnMaterial());
    // Checked before the edits below, while the copy still holds the values it was made with.
    EXPECT_TRUE(copy->SameDrawState(*shared));
    copy->SetColor({1, 0, 0, 0.3f});
    copy->SetFloat("_Inverted", 0.5f);
    EXPECT_EQ(shared->color(), Engine::Colors::White);
    EXPECT_FLOAT_EQ(shared->GetFloat("_Inverted"), 0.0f);

    // A change of the shared material reaches every renderer without a copy.
    shared->SetFloat("_Inverted", 1.0f);
    // Read through sharedMaterial() on purpose: material() would give B and C copies of their own,
    // and later changes to the shared one would no longer reach them.
    EXPECT_FLOAT_EQ(b->sharedMaterial()->GetFloat("_Inverted"), 1.0f);
    EXPECT_FLOAT_EQ(c->sharedMaterial()->GetFloat("_Inverted"), 1.0f);
    EXPECT_FLOAT_EQ(a->sharedMaterial()->GetFloat("_Inverted"), 0.5f);

    // Setting a shared material again drops the copy.
    a->SetSharedMaterial(shared);
    EXPECT_FALSE(a->hasOwnMaterial());
    EXPECT_EQ(a->sharedMaterial(), shared);

    // A renderer without any material gets a fresh default copy.
    auto* d = Engine::GameObject::Create("D")->AddComponent<Engine::SpriteRenderer>();
    // Must come before material(), which fills the empty slot with the default.
    EXPECT_EQ(d->sharedMaterial(), nullptr);
    EXPECT_EQ(d->material()->shader(), "Sprites/Default");
}

TEST(Material, CloneCopiesShaderPropertiesAndTexture) {
    Material m("UI/Blur");
    m.SetFloat("_Size", 4.0f);
    m.SetColor("_Tint", {0.1f, 0.2f, 0.3f, 1});
    m.SetMainTexture(Engine::Texture::FromFile("sprites/red.svg"));
    m.SetName("Blur");
    auto c = m.Clone();
    EXPECT_EQ(c->shader(), "UI/Blur");
    EXPECT_FLOAT_EQ(c->GetFloat("_Size"), 4.0f);
    EXPECT_EQ(c->GetColor("_Tint"), Engine::Color(0.1f, 0.2f, 0.3f, 1));
    // The clone points at the same texture object; the picture is not duplicated.
    EXPECT_EQ(c->mainTexture(), m.mainTexture());
    EXPECT_EQ(c->name(), "Blur (Instance)");
    // The names already differ by " (Instance)", so the name is not part of the draw state.
    EXPECT_TRUE(c->SameDrawState(m));
    // A named colour such as _Tint counts as draw state. Only the colour set without a name, tried
    // in the next test, is left out of the comparison.
    c->SetColor("_Tint", {0, 0, 0, 1});
    EXPECT_FALSE(c->SameDrawState(m));
    EXPECT_EQ(m.GetColor("_Tint"), Engine::Color(0.1f, 0.2f, 0.3f, 1));
}

TEST(Material, SameDrawStateIgnoresOnlyTheTint) {
    Material base;
    base.SetFloat("_Inverted", 0.0f);
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(Material&);
        bool same;
    };
    const Case cases[] = {
        {"tint", [](Material& m) { m.SetColor({0, 0, 0, 0.3f}); }, true},
        {"float value", [](Material& m) { m.SetFloat("_Inverted", 1.0f); }, false},
        {"extra float", [](Material& m) { m.SetFloat("_Size", 0.0f); }, false},
        {"extra colour", [](Material& m) { m.SetColor("_Glow", {1, 1, 1, 1}); }, false},
        {"shader", [](Material& m) { m.SetShader("UI/Text"); }, false},
        {"texture", [](Material& m) { m.SetMainTexture(std::make_shared<Engine::Texture>(1, 1)); }, false},
    };
    for (const auto& c : cases) {
        // A fresh clone for each case, so changes do not pile up and a mismatch belongs to the one
        // change under test.
        auto other = base.Clone();
        c.change(*other);
        EXPECT_EQ(other->SameDrawState(base), c.same) << c.what;
        // Asked both ways round because a comparison that walked only its own properties would
        // miss an extra one on the other side. The extra _Size of 0 must count as different too,
        // though its value is zero.
        EXPECT_EQ(base.SameDrawState(*other), c.same) << c.what;
    }
}

TEST(Material, LoadsFromFilesAndNamesWhatIsWrongInABrokenOne) {
    RenderTest::AssetsFolder assets;
    auto blur = Engine::Resources::Load<Material>("materials/Blur");
    ASSERT_TRUE(blur);
    EXPECT_EQ(blur->shader(), "UI/Blur");
    EXPECT_FLOAT_EQ(blur->GetFloat("_Size"), 6.0f);
    EXPECT_EQ(blur->name(), "Blur");
    // Loaded once, shared by everyone who asks.
    EXPECT_EQ(Engine::Resources::Load<Material>("materials/Blur"), blur);

    // Starts after the good loads, so the messages checked below come from the broken file alone.
    Engine::Log::Capture cap;
    // A bad file gives an empty result and a log message, so callers have to test what Load
    // returns.
    EXPECT_FALSE(Engine::Resources::Load<Material>("materials/BadColor"));
    EXPECT_TRUE(cap.Contains("materials/BadColor"));
    EXPECT_TRUE(cap.Contains("colour '_Color' needs 3 or 4 numbers"));
}

} // namespace
