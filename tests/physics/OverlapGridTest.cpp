// Overlaps read the world's overlap grid instead of Box2D's tree: whatever
// moves, turns, grows, changes layer or leaves the world, an overlap through
// the grid must find exactly what the tree walk finds, in the same order.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "physics/PhysicsTestSupport.h"

using namespace Engine;
using namespace PhysicsTest;

namespace {

class OverlapGridTest : public World {
protected:
    struct Answer {
        std::vector<std::string> names;
        std::vector<Vector2> points, normals;
        friend bool operator==(const Answer&, const Answer&) = default;
    };

    static Answer Cast(Vector2 at, float radius, int mask, bool grid) {
        PhysicsWorld::Current()->SetUseOverlapGrid(grid);
        Answer a;
        for (const auto& h : Physics2D::CircleCastAll(at, radius, {0, 0}, 0.0f, mask)) {
            a.names.push_back(h.collider->gameObject().name());
            a.points.push_back(h.point);
            a.normals.push_back(h.normal);
        }
        PhysicsWorld::Current()->SetUseOverlapGrid(true);
        return a;
    }
};

TEST_F(OverlapGridTest, OverlapsFindWhatTheTreeFindsWhileTheWorldChanges) {
    std::mt19937 random(17);
    const auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };

    std::vector<GameObject*> cars;
    for (int i = 0; i < 60; ++i) {
        const Vector2 velocity{uniform(-6, 6), uniform(-6, 6)};
        cars.push_back(Car("Car" + std::to_string(i), {uniform(-30, 30), uniform(-30, 30)}, velocity,
                           i % 3 == 0 ? Bridge : Road, {uniform(0.3f, 2.5f), uniform(0.3f, 1.0f)}));
    }
    std::vector<GameObject*> zones;
    for (int i = 0; i < 30; ++i)
        zones.push_back(Zone("Zone" + std::to_string(i), {uniform(-30, 30), uniform(-30, 30)},
                             {uniform(0.5f, 12), uniform(0.5f, 6)}, i % 2 ? ZoneLayer : LightLayer));
    // A road-long zone over many cells, one over the whole map, and a box
    // far beyond any cell.
    zones.push_back(Zone("LongZone", {0, 3}, {80, 1.5f}));
    zones.push_back(Zone("MapZone", {0, 0}, {500, 500}));
    zones.push_back(Zone("FarZone", {5.0e8f, 0}, {4, 4}));
    GameObject* spinner = Car("Spinner", {2, 2}, {0, 0}, Road, {9.0f, 0.4f});

    const int masks[] = {Physics2D::AllLayers, (1 << Road) | (1 << LightLayer), 1 << Bridge, 1 << ZoneLayer};
    int compared = 0, found = 0;
    // Casts all over the map, around random cars and around `near`.
    const auto compare = [&](int step, const GameObject* near) {
        for (int q = 0; q < 20; ++q) {
            const GameObject* around =
                q % 4 == 3 ? near : cars[static_cast<size_t>(pick(static_cast<int>(cars.size())))];
            const Vector2 at = q % 2 ? Position(around) + Vector2{uniform(-2.5f, 2.5f), uniform(-1, 1)}
                                     : Vector2{uniform(-35, 35), uniform(-35, 35)};
            const float radius = q % 5 == 0 ? uniform(2, 9) : uniform(0.05f, 1.2f);
            const int mask = masks[q % 4];
            const Answer tree = Cast(at, radius, mask, false);
            ASSERT_EQ(Cast(at, radius, mask, true), tree) << "step " << step << ", cast " << q;
            ++compared;
            found += static_cast<int>(tree.names.size());
        }
    };
    for (int step = 0; step < 150; ++step) {
        // Right after a step the grid's moving entries are stale until the
        // first query brings them up to date.
        compare(step, spinner);
        // What game code does to bodies and colliders between two queries.
        GameObject* car = cars[static_cast<size_t>(pick(static_cast<int>(cars.size())))];
        auto* body = car->GetComponent<Rigidbody2D>();
        auto* box = car->GetComponent<BoxCollider2D>();
        switch (step % 8) {
        case 0: body->SetPosition({uniform(-30, 30), uniform(-30, 30)}); break;
        case 1: spinner->GetComponent<Rigidbody2D>()->SetRotation(static_cast<float>(step) * 7.0f); break;
        case 2:
            car->transform().SetPosition({uniform(-30, 30), uniform(-30, 30), 0});
            Physics2D::SyncTransforms();
            break;
        case 3: car->SetLayer(car->layer() == Road ? Bridge : Road); break;
        case 4: box->SetSize({uniform(0.3f, 4.0f), uniform(0.3f, 1.0f)}); break;
        case 5: box->SetIsTrigger(!box->isTrigger()); break;
        case 6: box->SetEnabled(!box->enabled()); break;
        case 7:
            zones[static_cast<size_t>(pick(30))]->transform().SetPosition({uniform(-30, 30), uniform(-30, 30), 0});
            Physics2D::SyncTransforms();
            break;
        }
        // Cars that drive off the map come back from the other side.
        for (GameObject* c : cars) {
            const Vector2 p = Position(c);
            if (std::abs(p.x) > 40 || std::abs(p.y) > 40) c->GetComponent<Rigidbody2D>()->SetPosition(-p * 0.9f);
        }
        compare(step, step % 8 == 7 ? spinner : car);
        if (step % 25 == 0) {
            Physics2D::SetQueriesHitTriggers(false);
            const Vector2 at = Position(cars[0]);
            EXPECT_EQ(Cast(at, 3.0f, Physics2D::AllLayers, true), Cast(at, 3.0f, Physics2D::AllLayers, false));
            Physics2D::SetQueriesHitTriggers(true);
        }
        Steps(1);
    }
    // Far things are found where they are, and nothing is found twice.
    EXPECT_EQ(Cast({5.0e8f, 0}, 1.0f, Physics2D::AllLayers, true).names, std::vector<std::string>{"FarZone"});
    const Answer wide = Cast({-20, 3}, 0.2f, 1 << ZoneLayer, true);
    EXPECT_EQ(std::count(wide.names.begin(), wide.names.end(), "LongZone"), 1);
    EXPECT_EQ(std::count(wide.names.begin(), wide.names.end(), "MapZone"), 1);
    // A shape that grows in place is found at once where it now reaches.
    GameObject* post = Zone("Post", {100, 100}, {1, 1}, Hazard);
    EXPECT_TRUE(Cast({104, 100}, 0.5f, 1 << Hazard, true).names.empty());
    post->GetComponent<BoxCollider2D>()->SetSize({9, 1});
    EXPECT_EQ(Cast({104, 100}, 0.5f, 1 << Hazard, true).names, std::vector<std::string>{"Post"});
    EXPECT_GT(found, compared) << "the casts must mostly find something for the comparison to mean anything";
}

} // namespace
