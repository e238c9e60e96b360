#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

using namespace Engine;

namespace {
void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}
} // namespace

TEST(Transform, WorldAndLocalThroughARotatedScaledParent) {
    Runtime rt;
    GameObject* parent = GameObject::Create("p");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetRotationZ(90);
    parent->transform().SetLocalScale({2, 2, 1});
    GameObject* child = GameObject::Create("c");
    child->transform().SetParent(&parent->transform(), false);
    child->transform().SetLocalPosition({1, 0, 0});

    ExpectNear(child->transform().position(), {10, 2, 0});
    EXPECT_NEAR(child->transform().rotationZ(), 90, 1e-4f);
    ExpectNear(parent->transform().TransformPoint({0, 1, 0}), {8, 0, 0});
    ExpectNear(parent->transform().InverseTransformPoint({8, 0, 0}), {0, 1, 0});
    ExpectNear(parent->transform().TransformDirection({1, 0, 0}), {0, 1, 0}) ; // no scale in directions
    ExpectNear(parent->transform().InverseTransformDirection({0, 1, 0}), {1, 0, 0});
    ExpectNear(parent->transform().TransformVector({1, 0, 0}), {0, 2, 0});
    ExpectNear(child->transform().up(), {-1, 0, 0});

    child->transform().SetPosition({10, 4, 0});
    ExpectNear(child->transform().localPosition(), {2, 0, 0});
}

TEST(Transform, SetParentKeepsWorldPlaceUnlessAskedNotTo) {
    Runtime rt;
    GameObject* parent = GameObject::Create("p");
    parent->transform().SetPosition({5, 5, 0});
    parent->transform().SetRotationZ(45);
    GameObject* a = GameObject::Create("a");
    a->transform().SetPosition({1, 2, 0});
    a->transform().SetParent(&parent->transform());
    ExpectNear(a->transform().position(), {1, 2, 0});
    EXPECT_NEAR(a->transform().rotationZ(), 0, 1e-4f);

    GameObject* b = GameObject::Create("b");
    b->transform().SetPosition({1, 0, 0});
    b->transform().SetParent(&parent->transform(), false);
    ExpectNear(b->transform().localPosition(), {1, 0, 0});
}

TEST(Transform, SiblingOrderAndFind) {
    Runtime rt;
    GameObject* root = GameObject::Create("root");
    std::vector<GameObject*> kids;
    for (const char* n : {"a", "b", "c"}) {
        kids.push_back(GameObject::Create(n));
        kids.back()->transform().SetParent(&root->transform());
    }
    EXPECT_EQ(kids[2]->transform().GetSiblingIndex(), 2);
    kids[2]->transform().SetAsFirstSibling();
    EXPECT_EQ(root->transform().GetChild(0), &kids[2]->transform());
    EXPECT_EQ(kids[0]->transform().GetSiblingIndex(), 1);
    kids[2]->transform().SetSiblingIndex(5);
    EXPECT_EQ(root->transform().GetChild(2), &kids[2]->transform());

    GameObject* deep = GameObject::Create("deep");
    deep->transform().SetParent(&kids[1]->transform());
    EXPECT_EQ(root->transform().Find("b/deep"), &deep->transform());
    EXPECT_EQ(GameObject::Find("root/b/deep"), deep);
    EXPECT_EQ(GameObject::Find("/b/deep"), nullptr);
    EXPECT_EQ(deep->Path(), "root/b/deep");

    // Root order is the scene's.
    GameObject* other = GameObject::Create("other");
    other->transform().SetAsFirstSibling();
    EXPECT_EQ(rt.activeScene().GetRootGameObjects().front(), other);
}

TEST(Transform, RefusesCycles) {
    Runtime rt;
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    b->transform().SetParent(&a->transform());
    a->transform().SetParent(&b->transform());
    EXPECT_EQ(a->transform().parent(), nullptr);
}

TEST(Transform, ParentingUnderInactiveObjectSwitchesOff) {
    Runtime rt;
    GameObject* off = GameObject::Create("off");
    off->SetActive(false);
    GameObject* g = GameObject::Create("g");
    g->transform().SetParent(&off->transform());
    EXPECT_FALSE(g->activeInHierarchy());
    g->transform().SetParent(nullptr);
    EXPECT_TRUE(g->activeInHierarchy());
}
