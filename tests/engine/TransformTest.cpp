/*
 * Checks how a tree of transforms turns local places into world places and keeps derived values
 * current. The first tests build small trees and compare with results worked out by hand:
 * conversion, reparenting, sibling order, path lookup and activity. The later ones run tables of
 * changes against the values a transform keeps (subtree stamps, turned axes, matrices, changed
 * flags) and compare them with values computed afresh. Each test makes a Runtime before its
 * objects, which land in that runtime's active scene. Where steps share one tree, each starts from
 * the state the previous one left.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string_view>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

using namespace Engine;

namespace {
// Has no state and no behaviour, so adding it changes an object's list of components and nothing
// else.
struct Marker final : Behaviour {};

// Compares each coordinate within 1e-4, since turns by sine and cosine are not exact. A failure is
// reported at these lines, so callers that loop add a trace to say which step it was.
void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}
} // namespace

// The parent moves by 10 along x, turns by 90 degrees and doubles sizes, so a scale, turn or move
// that is left out or done in the wrong order changes the numbers below.
TEST(Transform, WorldAndLocalThroughARotatedScaledParent) {
    Runtime rt;
    GameObject* parent = GameObject::Create("p");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetRotationZ(90);
    parent->transform().SetLocalScale({2, 2, 1});
    GameObject* child = GameObject::Create("c");
    child->transform().SetParent(&parent->transform(), false);
    child->transform().SetLocalPosition({1, 0, 0});

    // The local (1,0,0) is scaled to (2,0,0), turned to (0,2,0) and moved to (10,2,0).
    ExpectNear(child->transform().position(), {10, 2, 0});
    EXPECT_NEAR(child->transform().rotationZ(), 90, 1e-4f);
    // The point (0,1,0) becomes (0,2,0), then (-2,0,0) after the turn, then (8,0,0) after the
    // move. The next line goes the same way back.
    ExpectNear(parent->transform().TransformPoint({0, 1, 0}), {8, 0, 0});
    ExpectNear(parent->transform().InverseTransformPoint({8, 0, 0}), {0, 1, 0});
    ExpectNear(parent->transform().TransformDirection({1, 0, 0}), {0, 1, 0}) ; // no scale in directions
    ExpectNear(parent->transform().InverseTransformDirection({0, 1, 0}), {1, 0, 0});
    // A vector is scaled and turned but not moved: (1,0,0) gives (2,0,0) and then (0,2,0).
    ExpectNear(parent->transform().TransformVector({1, 0, 0}), {0, 2, 0});
    // The local up (0,1,0) turned by 90 degrees is (-1,0,0), still of length one under a parent
    // that doubles sizes.
    ExpectNear(child->transform().up(), {-1, 0, 0});

    // Setting a world place has to solve for the local one: (10,4,0) less the parent's place is
    // (0,4,0), turned back it is (4,0,0), and halved it is (2,0,0).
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
    // Without the second argument the world place is kept, so the local values are rewritten:
    // under a parent turned by 45 degrees the local angle has to become -45 for the world angle to
    // stay 0.
    a->transform().SetParent(&parent->transform());
    ExpectNear(a->transform().position(), {1, 2, 0});
    EXPECT_NEAR(a->transform().rotationZ(), 0, 1e-4f);

    GameObject* b = GameObject::Create("b");
    b->transform().SetPosition({1, 0, 0});
    // With false the local numbers are kept and the world place follows the new parent, here to
    // about (5.707, 5.707, 0).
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
    // The order goes from a, b, c to c, a, b, which moves a from index 0 to 1.
    kids[2]->transform().SetAsFirstSibling();
    EXPECT_EQ(root->transform().GetChild(0), &kids[2]->transform());
    EXPECT_EQ(kids[0]->transform().GetSiblingIndex(), 1);
    // An index past the end is accepted and means the last place: with three children, 5 ends up
    // as 2.
    kids[2]->transform().SetSiblingIndex(5);
    EXPECT_EQ(root->transform().GetChild(2), &kids[2]->transform());

    GameObject* deep = GameObject::Create("deep");
    deep->transform().SetParent(&kids[1]->transform());
    // A search from a transform leaves out that transform's own name, while the search from the
    // scene, like Path, starts with the root object.
    EXPECT_EQ(root->transform().Find("b/deep"), &deep->transform());
    EXPECT_EQ(GameObject::Find("root/b/deep"), deep);
    // After a leading slash the first name must be a root object. b lies under root, so nothing is
    // found.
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
    // b is already below a, so this call would close a loop. It is refused and a stays a root,
    // which keeps walks up the parents finite.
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
    // g was never switched off itself and was inactive through its parent alone, so leaving that
    // parent is enough to make it active again.
    g->transform().SetParent(nullptr);
    EXPECT_TRUE(g->activeInHierarchy());
}

// Lists made by walking down a tree are kept while its stamp holds, so
// every change of the shape below an object must give it a new stamp (on
// both sides of a move), and nothing else may: not moves, switches or
// changes in a branch beside it (or the keeping is for nothing).
TEST(Transform, TheSubtreeStampChangesWithTheShapeBelowOnly) {
    // The functions take the objects as arguments because each case runs on a new tree. Lambdas
    // without captures convert to the plain function pointer.
    struct Case {
        const char* what;
        bool changes;
        void (*act)(GameObject& root, GameObject& child, GameObject& other);
    };
    const Case cases[] = {
        {"a grandchild leaves", true, [](GameObject&, GameObject& c, GameObject&) { c.transform().SetParent(nullptr); }},
        {"a child comes", true,
         [](GameObject& r, GameObject&, GameObject& o) { o.transform().SetParent(&r.transform()); }},
        {"grandchildren swap", true, [](GameObject&, GameObject& c, GameObject&) { c.transform().SetAsLastSibling(); }},
        {"a component comes", true, [](GameObject&, GameObject& c, GameObject&) { c.AddComponent<Marker>(); }},
        {"a grandchild is renamed", true, [](GameObject&, GameObject& c, GameObject&) { c.SetName("renamed"); }},
        {"a grandchild is destroyed", true, [](GameObject&, GameObject& c, GameObject&) { Object::Destroy(&c); }},
        {"a grandchild moves, turns and grows", false,
         [](GameObject&, GameObject& c, GameObject&) {
             c.transform().SetLocalPosition({3, 4, 0});
             c.transform().SetLocalRotationZ(30);
             c.transform().SetLocalScale({2, 2, 1});
         }},
        {"a grandchild is switched off", false, [](GameObject&, GameObject& c, GameObject&) { c.SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A tree and runtime for each case, so that an object destroyed or moved in one case
        // cannot disturb the stamps of the next.
        Runtime rt;
        GameObject* root = GameObject::Create("root");
        GameObject* mid = GameObject::Create("mid");
        mid->transform().SetParent(&root->transform());
        GameObject* child = GameObject::Create("child");
        child->transform().SetParent(&mid->transform());
        GameObject* sibling = GameObject::Create("sibling");
        sibling->transform().SetParent(&mid->transform());
        GameObject* other = GameObject::Create("other");
        // The stamps are read after the whole tree stands, since building it changes them too. The
        // tree is root, mid below it, and child and sibling below mid, while other stands alone.
        const uint64_t before = root->transform().subtreeStamp(), midBefore = mid->transform().subtreeStamp();
        const uint64_t siblingBefore = sibling->transform().subtreeStamp();
        EXPECT_NE(before, other->transform().subtreeStamp()) << "another tree, another stamp";
        c.act(*root, *child, *other);
        // A destroyed object leaves the tree when the frame ends, so a step has to run before the
        // stamps are compared. A step of zero seconds does that without moving time.
        rt.Step(0.0f);
        EXPECT_EQ(root->transform().subtreeStamp() != before, c.changes);
        // When other comes under root, mid's own subtree stays as it was while root's changes, so
        // mid does not follow the expected value in that case. The string_view makes this a
        // comparison of text and not of pointers.
        if (std::string_view(c.what) != "a child comes") EXPECT_EQ(mid->transform().subtreeStamp() != midBefore, c.changes);
        EXPECT_EQ(sibling->transform().subtreeStamp(), siblingBefore) << "a branch beside keeps its stamp";
    }
    // Both sides of a move change, and a new object never takes an old stamp.
    Runtime rt;
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* moving = GameObject::Create("moving");
    moving->transform().SetParent(&a->transform());
    const uint64_t aBefore = a->transform().subtreeStamp(), bBefore = b->transform().subtreeStamp();
    moving->transform().SetParent(&b->transform());
    EXPECT_NE(a->transform().subtreeStamp(), aBefore);
    EXPECT_NE(b->transform().subtreeStamp(), bBefore);
    const uint64_t last = std::max(a->transform().subtreeStamp(), b->transform().subtreeStamp());
    // New stamps are larger than those already given, across objects and not just within one. A
    // list kept under an old stamp can therefore not be taken for that of a new object.
    EXPECT_GT(GameObject::Create("new")->transform().subtreeStamp(), last);
}

// Directions use the world angle's kept cosine and sine, kept through moves
// and scales and made again after a turn here or above: after every kind
// of change they must be to the bit what turning by the angle afresh gives.
TEST(Transform, KeptTurnsMatchAFreshTurnAfterEveryChange) {
    Runtime rt;
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child");
    child->transform().SetParent(&parent->transform(), false);
    GameObject* other = GameObject::Create("other");
    // An odd angle, so the steps that move the child here use a sine and cosine that are neither 0
    // nor 1.
    other->transform().SetRotationZ(-47.5f);
    Transform& p = parent->transform();
    Transform& c = child->transform();
    // The steps build on one another, so their order matters: the last ones need the child to have
    // been moved under the other parent before that parent turns.
    const struct {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"the child turns", [&] { c.SetLocalRotationZ(33.3f); }},
        {"the parent moves", [&] { p.SetLocalPosition({4, -2, 0}); }},
        {"the parent turns", [&] { p.SetLocalRotationZ(-121.7f); }},
        {"the parent grows", [&] { p.SetLocalScale({2, 0.5f, 1}); }},
        {"the parent is placed with the same angle", [&] { p.SetPositionAndRotation({1, 1, 0}, p.rotationZ()); }},
        {"the parent is placed turned", [&] { p.SetPositionAndRotation({1, 1, 0}, 200.25f); }},
        {"the child turns to the same angle", [&] { c.SetLocalRotationZ(c.localRotationZ()); }},
        {"the child moves under a turned parent", [&] { c.SetParent(&other->transform(), false); }},
        {"the new parent turns", [&] { other->transform().SetRotationZ(10.0f); }},
        {"the child leaves, keeping its place", [&] { c.SetParent(nullptr, true); }},
    };
    const Vector3 v{0.3f, -1.7f, 0.0f};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Ask first so that every kept value is in use before the change.
        (void)c.right();
        (void)c.InverseTransformDirection(v);
        step.act();
        for (Transform* t : {&p, &c}) {
            // Works out the world angle from the parent's angle and the local one, in one
            // addition. After the parent turns, for example, the child's is -121.7 + 33.3, about
            // -88.4. In the last step the child has no parent and its local angle is the world
            // angle.
            const float angle = t->parent() ? t->parent()->rotationZ() + t->localRotationZ() : t->localRotationZ();
            EXPECT_EQ(t->rotationZ(), angle);
            // Compares exactly and without a tolerance: a kept sine from a slightly different
            // angle would already fail.
            EXPECT_EQ(t->TransformDirection(v), Engine::Rotate(v, angle));
            EXPECT_EQ(t->InverseTransformDirection(v), Engine::Rotate(v, -angle));
        }
    }
}

TEST(Transform, MatricesAreTheFullTranslateRotateScaleToTheBit) {
    // The world matrix of a root (and of a child under an unmoved root) must
    // be glm's translate * rotate * scale to the bit, signed zeros and NaNs
    // included, whether the turned axes were asked for first or not: cars,
    // casts and replays depend on every bit of it.
    Runtime rt;
    GameObject* root = GameObject::Create("root");
    GameObject* holder = GameObject::Create("holder");
    GameObject* child = GameObject::Create("child");
    child->transform().SetParent(&holder->transform(), false);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Holds quarter turns, where rounding leaves tiny remainders, both zeros, very small and very
    // large angles, and the values that are not finite.
    const std::vector<float> angles = {0.0f, -0.0f, 90.0f, -90.0f, 180.0f, 270.0f, 360.0f, 45.0f, 1e-30f,
                                       -1e-30f, 1e7f, -33.3f, 719.99f, inf, nan};
    const std::vector<float> coordinates = {0.0f, -0.0f, 1.0f, -2.5f, 1e-30f, 3.0e8f, inf, nan};
    const std::vector<Vector3> scales = {{1, 1, 1}, {0, 0, 0}, {-0.0f, -0.0f, -0.0f}, {-2, 3, 1}, {inf, 1, nan}};
    // The fixed seed makes the same random poses come back in every run with the same standard
    // library, so a failure can be repeated.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> wide(-400.0f, 400.0f);
    // 15 angles with 8 coordinates give 120 chosen poses, and 4000 random ones make 4120. With 5
    // scales, 2 orders of asking and 2 objects that is 82400 matrices compared.
    std::vector<std::pair<float, Vector3>> poses; // angle, position
    for (const float a : angles)
        for (const float x : coordinates) poses.push_back({a, {x, -x, x == 1.0f ? -0.0f : 0.0f}});
    for (int i = 0; i < 4000; ++i) poses.push_back({wide(random), {wide(random), wide(random), wide(random) * 0.01f}});

    // Each glm call multiplies on the right, so a point is scaled first, then turned, then moved.
    // Another order gives other bits even where the result looks equal.
    const auto expected = [](float angle, const Vector3& p, const Vector3& k) {
        glm::mat4 m = glm::translate(glm::mat4(1.0f), p);
        m = glm::rotate(m, angle * Mathf::Deg2Rad, glm::vec3(0, 0, 1));
        return glm::scale(m, k);
    };
    // The holder stands at the origin unturned: its matrix multiplies the child's.
    const glm::mat4 holderMatrix = expected(0.0f, {0, 0, 0}, {1, 1, 1});
    for (const auto& [angle, p] : poses)
        for (const Vector3& k : scales)
            for (const bool axesFirst : {false, true}) {
                for (GameObject* o : {root, child}) {
                    Transform& t = o->transform();
                    t.SetLocalRotationZ(angle + 1.0f); // a change of angle, so nothing kept is current
                    t.SetLocalRotationZ(angle);
                    t.SetLocalPosition(p);
                    t.SetLocalScale(k);
                    // Asking for an axis fills the kept cosine and sine before the matrix is made,
                    // so both ways to the matrix are covered.
                    if (axesFirst) (void)t.right();
                    const glm::mat4 got = t.localToWorldMatrix();
                    const glm::mat4 want = o == root ? expected(angle, p, k) : holderMatrix * expected(angle, p, k);
                    // Compares bytes because == on floats calls 0 and -0 equal and a NaN unequal
                    // to itself. The assertion ends the test at the first difference, which spares
                    // thousands of further reports.
                    ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0)
                        << o->name() << " angle " << angle << " position " << p.x << "," << p.y << "," << p.z
                        << " scale " << k.x << "," << k.y << "," << k.z << (axesFirst ? ", axes first" : "");
                }
            }
}

// Moving a transform marks every transform below it changed, however its
// children came and went: after each change to the children, a move of the
// parent must reach exactly the children it has then (their world places
// follow) and none it had before.
TEST(Transform, AMoveReachesTheChildrenOfTheMomentAfterEveryChangeOfChildren) {
    Runtime rt;
    GameObject* parent = GameObject::Create("parent");
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* grandchild = GameObject::Create("grandchild");
    grandchild->transform().SetParent(&b->transform(), false);
    GameObject* elsewhere = GameObject::Create("elsewhere");
    Transform& p = parent->transform();
    // Each step changes the children that the previous one left, so the parent goes through none,
    // one, two and one again, down to none and back up.
    const struct {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"no children yet", [] {}},
        {"a first child comes", [&] { a->transform().SetParent(&p, false); }},
        {"the only child leaves", [&] { a->transform().SetParent(nullptr, false); }},
        {"two children come", [&] {
             a->transform().SetParent(&p, false);
             b->transform().SetParent(&p, false);
         }},
        {"the children swap", [&] { a->transform().SetAsLastSibling(); }},
        {"one child moves to another parent", [&] { a->transform().SetParent(&elsewhere->transform(), false); }},
        {"the last child is destroyed", [&] {
             Object::Destroy(b); // its child goes with it
             rt.Step(0.0f);
             // Cleared because the objects are gone. The loop below skips null pointers and would
             // otherwise read destroyed objects.
             b = grandchild = nullptr;
         }},
        {"a child comes back", [&] { a->transform().SetParent(&p, false); }},
        {"a new child comes beside it", [&] {
             // Stored in the same variables, so the new objects are included in the checks from
             // this step on.
             b = GameObject::Create("b2");
             b->transform().SetParent(&p, false);
             grandchild = GameObject::Create("grandchild2");
             grandchild->transform().SetParent(&b->transform(), false);
         }},
    };
    float x = 0.0f;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // Gathered anew in each step, since the variables may have been cleared or given new
        // objects. The parent itself is left out: the checks concern what its move does to others.
        std::vector<Transform*> all;
        for (GameObject* g : {a, b, grandchild, elsewhere})
            if (g) all.push_back(&g->transform());
        for (Transform* t : all) {
            (void)t->position(); // every kept matrix current before the move
            // Cleared after the step's own changes, so a flag set afterwards can come from the
            // parent's move alone.
            t->hasChanged = false;
        }
        // A different x each time makes every move a real one. A repeated place might mark nothing
        // as changed.
        x += 1.0f;
        p.SetLocalPosition({x, 2.0f, 0.0f});
        for (Transform* t : all) {
            SCOPED_TRACE(t->gameObject().name());
            // Checks both directions at once: a transform anywhere below the parent must be
            // marked, the grandchild too, and one that has left, or elsewhere, must not be.
            EXPECT_EQ(t->hasChanged, t->IsChildOf(p));
            // Nothing here turns or scales: a world place is the sum of the
            // local ones up the tree.
            Vector3 expected{0, 0, 0};
            // In the step where two children come x is 4, so a, b and the grandchild are expected
            // at (4,2,0), while elsewhere stays at the origin.
            for (const Transform* up = t; up; up = up->parent()) expected += up->localPosition();
            ExpectNear(t->position(), expected);
        }
    }
}
