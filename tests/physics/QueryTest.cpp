// Circle casts, overlaps and point tests: what they find and in which order.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "physics/PhysicsTestSupport.h"

using namespace Engine;
using namespace PhysicsTest;

namespace {

class Queries : public World {
protected:
    static Collider2D* Box(const std::string& name, Vector2 at, Vector2 size, int layer = 0, bool trigger = false) {
        auto* box = Object(name, at, layer)->AddComponent<BoxCollider2D>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return box;
    }
    static Collider2D* Circle(const std::string& name, Vector2 at, float radius, int layer = 0) {
        auto* circle = Object(name, at, layer)->AddComponent<CircleCollider2D>();
        circle->SetRadius(radius);
        return circle;
    }
    static std::vector<std::string> Names(const std::vector<RaycastHit2D>& hits) {
        std::vector<std::string> out;
        for (const auto& h : hits) out.push_back(h.collider->gameObject().name());
        return out;
    }
};

TEST_F(Queries, ZeroDirectionCastFindsExactlyTheOverlappingCollidersNearestFirst) {
    // A circle of radius 1 at the origin. Each collider's nearest point lies
    // at a different distance from the centre; the two that contain the
    // centre are ordered by creation.
    Box("Touching", {1.6f, 0}, {1.0f, 1.0f});         // near face at 1.1: outside
    Box("Edge", {0, 1.4f}, {1.0f, 1.0f});             // near face at 0.9
    Circle("Round", {-1.0f, 0}, 0.5f);                // surface at 0.5
    Box("HoldsCentreFirst", {0.2f, 0}, {1.0f, 1.0f}); // centre inside
    Box("Zone", {0, -1.0f}, {4.0f, 0.6f}, ZoneLayer, /*trigger=*/true); // near face at 0.7
    Box("HoldsCentreSecond", {-0.2f, 0}, {1.0f, 1.0f});
    Box("OtherLayer", {0, 0}, {1.0f, 1.0f}, Hazard);
    Box("SwitchedOff", {0, 0}, {1.0f, 1.0f})->SetEnabled(false);
    Box("Far", {5, 5}, {1.0f, 1.0f});

    const LayerMask mask(~(1 << Hazard));
    const auto hits = Physics2D::CircleCastAll({0, 0}, 1.0f, {0, 0}, 1.0f, mask);
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"HoldsCentreFirst", "HoldsCentreSecond", "Round", "Zone", "Edge"}));
    for (const auto& h : hits) {
        EXPECT_EQ(h.distance, 0.0f);
        EXPECT_EQ(h.fraction, 0.0f);
        EXPECT_EQ(h.centroid, (Vector2{0, 0}));
    }
    ASSERT_EQ(hits.size(), 5u);
    EXPECT_EQ(hits[0].point, (Vector2{0, 0})) << "the centre itself, for a collider around it";
    EXPECT_NEAR(hits[2].point.x, -0.5f, 1e-3f);
    EXPECT_NEAR(hits[2].normal.x, 1.0f, 1e-3f) << "from the collider back towards the centre";
    EXPECT_NEAR(hits[4].point.y, 0.89f, 0.02f);

    // The same world answers the same way, and the overlap helpers agree.
    EXPECT_EQ(Names(Physics2D::CircleCastAll({0, 0}, 1.0f, {0, 0}, 1.0f, mask)), Names(hits));
    std::vector<std::string> overlap;
    for (Collider2D* c : Physics2D::OverlapCircleAll({0, 0}, 1.0f, mask)) overlap.push_back(c->gameObject().name());
    EXPECT_EQ(overlap, Names(hits));
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 1.0f, mask)->gameObject().name(), "HoldsCentreFirst");
    // A look-ahead along a direction but with no distance is the same overlap.
    EXPECT_EQ(Names(Physics2D::CircleCastAll({0, 0}, 1.0f, {1, 0}, 0.0f, mask)), Names(hits));
}

TEST_F(Queries, MovingCastReportsWhereAndHowFarItTouchedInOrderOfDistance) {
    Box("Wall", {5, 0}, {1, 4});            // face at 4.5
    Box("Behind", {8, 0}, {1, 4});          // hidden behind the wall, still reported
    Box("Start", {0, 0}, {0.5f, 0.5f});     // overlapping at the start
    Box("BeyondReach", {30, 0}, {1, 4});
    Box("Aside", {5, 3}, {1, 1});           // off the circle's path

    const auto hits = Physics2D::CircleCastAll({0, 0}, 0.5f, {2, 0}, 10.0f, LayerMask(Physics2D::AllLayers));
    ASSERT_EQ(Names(hits), (std::vector<std::string>{"Start", "Wall", "Behind"}));
    EXPECT_EQ(hits[0].distance, 0.0f);
    const RaycastHit2D& wall = hits[1];
    EXPECT_NEAR(wall.distance, 4.0f, 0.02f);
    EXPECT_NEAR(wall.fraction, 0.4f, 0.002f);
    EXPECT_NEAR(wall.centroid.x, 4.0f, 0.02f);
    EXPECT_NEAR(wall.point.x, 4.5f, 0.02f);
    EXPECT_NEAR(wall.point.y, 0.0f, 0.02f);
    EXPECT_NEAR(wall.normal.x, -1.0f, 1e-3f);
    EXPECT_TRUE(static_cast<bool>(wall));
    EXPECT_EQ(wall.transform(), &GameObject::Find("Wall")->transform());
    EXPECT_NEAR(hits[2].distance, 7.0f, 0.02f);
    EXPECT_EQ(Physics2D::CircleCast({0, 0}, 0.5f, {1, 0}, 10.0f).collider->gameObject().name(), "Start");
    EXPECT_FALSE(Physics2D::CircleCast({0, 10}, 0.5f, {1, 0}, 10.0f)) << "a miss tests false";
}

TEST_F(Queries, TriggersCountUnlessSwitchedOffAndNothingOutsideTheMask) {
    Box("Zone", {0, 0}, {1, 1}, ZoneLayer, true);
    Box("Car", {0, 0}, {1, 1}, Road);
    EXPECT_EQ(Physics2D::OverlapCircleAll({0, 0}, 0.1f, LayerMask(Physics2D::AllLayers)).size(), 2u);
    EXPECT_EQ(Physics2D::OverlapCircleAll({0, 0}, 0.1f, LayerMask::GetMask({"Zone"})).size(), 1u);
    EXPECT_TRUE(Physics2D::OverlapCircleAll({0, 0}, 0.1f, LayerMask::GetMask({"CarCollisionLayer2"})).empty());
    Physics2D::SetQueriesHitTriggers(false);
    const auto solid = Physics2D::OverlapCircleAll({0, 0}, 0.1f, LayerMask(Physics2D::AllLayers));
    Physics2D::SetQueriesHitTriggers(true);
    ASSERT_EQ(solid.size(), 1u);
    EXPECT_EQ(solid[0]->gameObject().name(), "Car");
    // The Ignore Raycast layer stays out of the default mask.
    Box("Hidden", {0, 0}, {1, 1}, 2);
    EXPECT_EQ(Physics2D::OverlapCircleAll({0, 0}, 0.1f).size(), 2u);
}

TEST_F(Queries, ShapeChangesCountAtOnceAndMovedObjectsFromTheNextStep) {
    auto* box = static_cast<BoxCollider2D*>(Box("Box", {0, 0}, {1, 1}));
    EXPECT_EQ(Physics2D::OverlapPoint({1.5f, 0}), nullptr);
    box->SetSize({4, 1});
    EXPECT_EQ(Physics2D::OverlapPoint({1.5f, 0}), box) << "a new size counts without a step";
    box->SetOffset({10, 0});
    EXPECT_EQ(Physics2D::OverlapPoint({10, 0}), box);

    box->transform().SetPosition({20, 0, 0});
    EXPECT_EQ(Physics2D::OverlapPoint({30, 0}), nullptr) << "a moved Transform waits for the step";
    Physics2D::SyncTransforms();
    EXPECT_EQ(Physics2D::OverlapPoint({30, 0}), box);
    box->transform().SetLocalScale({2, 2, 1});
    Steps(1);
    EXPECT_EQ(Physics2D::OverlapPoint({40, 0}), box) << "offset and size scale with the object";
    const Bounds b = box->bounds();
    EXPECT_NEAR(b.size.x, 8.0f, 0.05f);
    EXPECT_NEAR(b.center.x, 40.0f, 0.05f);

    box->SetSize({0, 0});
    EXPECT_EQ(Physics2D::OverlapPoint({40, 0}), nullptr) << "a box with no size takes no part";
    box->SetSize({1, 1});
    EXPECT_EQ(Physics2D::OverlapPoint({40, 0}), box);
}

TEST_F(Queries, PointTestsAndBadInput) {
    Collider2D* first = Box("First", {0, 0}, {2, 2});
    Collider2D* second = Circle("Second", {0.5f, 0}, 1.0f);
    const auto all = Physics2D::OverlapPointAll({0.5f, 0});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], first);
    EXPECT_EQ(all[1], second);
    EXPECT_TRUE(second->OverlapPoint({1.4f, 0}));
    EXPECT_FALSE(first->OverlapPoint({1.4f, 1.4f}));

    Engine::Log::Capture log;
    EXPECT_TRUE(Physics2D::CircleCastAll({0, 0}, -1.0f, {0, 0}, 1.0f).empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "radius -1.0"));
    EXPECT_TRUE(Physics2D::CircleCastAll({NAN, 0}, 1.0f, {0, 0}, 1.0f).empty());
    // A cast that never ends stops at a fixed reach instead of misbehaving.
    EXPECT_EQ(Physics2D::CircleCastAll({-50, 0}, 0.1f, {1, 0}).size(), 2u);
}

} // namespace

TEST_F(Queries, KeptListCastsFindWhatNewListCastsFindAtTheEdgeOfReach) {
    // Boxes whose nearest face lies just inside, exactly at and just beyond
    // the radius (a box's own bounds, skin included, reach a little further
    // than its face), and a turned box whose bounds reach the circle while
    // the box itself does not.
    Box("JustInside", {1.495f, 0}, {1.0f, 1.0f});
    Box("AtRadius", {0, 1.5f}, {1.0f, 1.0f});
    Box("JustBeyond", {-1.52f, 0}, {1.0f, 1.0f});
    Collider2D* turned = Box("TurnedCorner", {1.0f, -1.0f}, {0.5f, 0.5f});
    turned->transform().SetRotationZ(45.0f);
    Physics2D::SyncTransforms();
    std::vector<RaycastHit2D> kept(8); // stale entries from an earlier use
    for (const Vector2& at : {Vector2{0, 0}, Vector2{0.01f, 0.0f}, Vector2{-0.03f, 0.02f}}) {
        const auto fresh = Physics2D::CircleCastAll(at, 1.0f, {0, 0}, 0.0f, Physics2D::AllLayers);
        const int n = Physics2D::CircleCastNonAlloc(at, 1.0f, {0, 0}, kept, 0.0f, Physics2D::AllLayers);
        ASSERT_EQ(static_cast<size_t>(n), fresh.size());
        EXPECT_EQ(Names(kept), Names(fresh));
        for (size_t i = 0; i < fresh.size(); ++i) {
            EXPECT_EQ(kept[i].point, fresh[i].point);
            EXPECT_EQ(kept[i].normal, fresh[i].normal);
        }
    }
    const auto atCentre = Names(Physics2D::CircleCastAll({0, 0}, 1.0f, {0, 0}, 0.0f, Physics2D::AllLayers));
    EXPECT_NE(std::find(atCentre.begin(), atCentre.end(), "JustInside"), atCentre.end());
    EXPECT_EQ(std::find(atCentre.begin(), atCentre.end(), "JustBeyond"), atCentre.end());
    EXPECT_EQ(std::find(atCentre.begin(), atCentre.end(), "TurnedCorner"), atCentre.end())
        << "its corner points at the circle from 1.06 away, though its bounds reach 0.91";
    EXPECT_EQ(Physics2D::CircleCastNonAlloc({0, 0}, -1.0f, {0, 0}, kept, 0.0f, Physics2D::AllLayers), 0);
    EXPECT_TRUE(kept.empty()) << "a refused query leaves no stale hits behind";
}

TEST_F(Queries, FilteredOverlapKeepsTheWholeOverlapsHitsInOrderAndMeasuresNoOther) {
    // Colliders at different gaps from the centre, two holding it, a trigger,
    // one out of reach and one on a layer outside the mask.
    Box("Edge", {0, 1.4f}, {1.0f, 1.0f});
    Circle("Round", {-1.0f, 0}, 0.5f);
    Box("HoldsCentreFirst", {0.2f, 0}, {1.0f, 1.0f});
    Box("Zone", {0, -1.0f}, {4.0f, 0.6f}, ZoneLayer, /*trigger=*/true);
    Box("HoldsCentreSecond", {-0.2f, 0}, {1.0f, 1.0f});
    Box("Far", {5, 5}, {1.0f, 1.0f});
    Box("OtherLayer", {0, 0}, {1.0f, 1.0f}, Hazard);
    const int mask = ~(1 << Hazard);

    struct Case {
        const char* what;
        std::vector<std::string> wanted; // names the filter accepts; empty: every name
    };
    const std::vector<Case> cases = {
        {"every collider", {}},
        {"none", {"Nobody"}},
        {"one behind others", {"Edge"}},
        {"both holding the centre", {"HoldsCentreSecond", "HoldsCentreFirst"}},
        {"a trigger and a round one", {"Zone", "Round"}},
        {"out of reach and outside the mask", {"Far", "OtherLayer"}},
    };
    std::vector<RaycastHit2D> hits(5); // stale entries from an earlier use
    for (const bool grid : {true, false}) {
        PhysicsWorld::Current()->SetUseOverlapGrid(grid);
        const auto whole = Physics2D::CircleCastAll({0, 0}, 1.0f, {0, 0}, 0.0f, mask);
        for (const Case& c : cases) {
            std::vector<std::string> asked;
            auto keep = [&](const Collider2D& collider) {
                const std::string& name = collider.gameObject().name();
                asked.push_back(name);
                return c.wanted.empty() || std::find(c.wanted.begin(), c.wanted.end(), name) != c.wanted.end();
            };
            const int n = Physics2D::OverlapCircleNonAlloc({0, 0}, 1.0f, hits, mask, ColliderFilter::Of(keep));
            std::vector<RaycastHit2D> expected;
            for (const auto& h : whole)
                if (c.wanted.empty() || std::find(c.wanted.begin(), c.wanted.end(), h.collider->gameObject().name()) !=
                                            c.wanted.end())
                    expected.push_back(h);
            ASSERT_EQ(static_cast<size_t>(n), expected.size()) << c.what << (grid ? ", grid" : ", tree");
            EXPECT_EQ(Names(hits), Names(expected)) << c.what;
            for (size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(hits[i].point, expected[i].point) << c.what;
                EXPECT_EQ(hits[i].normal, expected[i].normal) << c.what;
            }
            // Colliders outside the mask or far beyond the circle never reach the filter.
            EXPECT_EQ(std::count(asked.begin(), asked.end(), "OtherLayer"), 0) << c.what;
            EXPECT_EQ(std::count(asked.begin(), asked.end(), "Far"), 0) << c.what;
        }
    }
    PhysicsWorld::Current()->SetUseOverlapGrid(true);
}
