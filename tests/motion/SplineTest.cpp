// Routes measured by length: positions, the nearest-fraction searches the
// lanes use to stop a car behind another, and the route following its
// object.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Resources.h"
#include "engine/motion/Spline.h"
#include "engine/serialize/Prefab.h"
#include "engine/serialize/SceneBuilder.h"

using namespace Engine;

namespace {

class SplineTest : public ::testing::Test {
protected:
    Spline* Make(std::vector<Vector3> points, const Vector3& at = {0, 0, 0}) {
        GameObject* g = GameObject::Create("Lane");
        g->transform().SetPosition(at);
        auto* s = g->AddComponent<Spline>();
        s->SetPoints(std::move(points));
        return s;
    }
    // Six evenly spaced points on the x axis: a route exactly 50 long.
    Spline* Straight50() { return Make({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}, {50, 0, 0}}); }
    // A route with sharp bends and very unequal stretches between points.
    Spline* Winding() { return Make({{0, 0, 0}, {1, 0, 0}, {2, 0.5f, 0}, {10, 8, 0}, {30, 8, 0}, {31, 20, 0}}); }

    Runtime rt;
};

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

} // namespace

TEST_F(SplineTest, PositionsAreFractionsOfTheLength) {
    const Spline* s = Straight50();
    EXPECT_NEAR(s->GetLength(), 50.0f, 1e-3f);
    struct Case {
        float t;
        float x;
    };
    const Case cases[] = {{0.0f, 0.0f}, {0.02f, 1.0f}, {0.25f, 12.5f}, {0.49f, 24.5f}, {0.5f, 25.0f}, {1.0f, 50.0f},
                          // Outside 0..1 the ends hold: a look-back past the start gives the start.
                          {-0.3f, 0.0f}, {1.7f, 50.0f}, {NAN, 0.0f}};
    for (const auto& c : cases) ExpectNear(s->GetPosition(c.t), {c.x, 0, 0}, 1e-3f, "t=" + std::to_string(c.t));
}

TEST_F(SplineTest, EqualStepsOfTheFractionAreEqualDistancesOnACurve) {
    const Spline* s = Winding();
    const float length = s->GetLength();
    // Far longer than the straight distance from the first to the last point.
    EXPECT_GT(length, 45.0f);
    float shortest = 1e9f;
    float longest = 0.0f;
    Vector3 previous = s->GetPosition(0.0f);
    for (int k = 1; k <= 100; ++k) {
        const Vector3 p = s->GetPosition(k / 100.0f);
        const float step = glm::length(p - previous);
        shortest = std::min(shortest, step);
        longest = std::max(longest, step);
        previous = p;
    }
    // Chords of one hundredth of the length; only the bends shorten them.
    EXPECT_GT(shortest, length / 100.0f * 0.97f);
    EXPECT_LT(longest, length / 100.0f * 1.0001f);
}

TEST_F(SplineTest, TheCurvePassesThroughItsPointsAndFollowsACircle) {
    const Spline* s = Winding();
    ExpectNear(s->GetPosition(0.0f), {0, 0, 0}, 1e-5f, "start");
    ExpectNear(s->GetPosition(1.0f), {31, 20, 0}, 1e-4f, "end");
    for (const Vector3& point : s->points()) {
        float nearest = 1e9f;
        for (int k = 0; k <= 4000; ++k) nearest = std::min(nearest, glm::length(s->GetPosition(k / 4000.0f) - point));
        EXPECT_LT(nearest, 0.02f) << point.x << "," << point.y;
    }

    // Nine points on a half circle of radius 10: between the points the
    // route bends with the circle instead of cutting straight across.
    std::vector<Vector3> arc;
    for (int k = 0; k <= 8; ++k) {
        const float a = Mathf::PI * k / 8.0f;
        arc.push_back({10 * std::cos(a), 10 * std::sin(a), 0});
    }
    const Spline* half = Make(arc);
    const float chords = 8 * 2 * 10 * std::sin(Mathf::PI / 16.0f);
    EXPECT_GT(half->GetLength(), chords + 0.5f * (10.0f * Mathf::PI - chords));
    EXPECT_LT(half->GetLength(), 10.0f * Mathf::PI * 1.002f);
    ExpectNear(half->GetPosition(0.5f), {0, 10, 0}, 0.02f, "the top of the half circle is half way");
    // Away from the two ends (which run on straight) the route keeps to
    // the circle; the straight lines' middles lie 2 % inside it.
    for (int k = 15; k <= 85; ++k) EXPECT_NEAR(glm::length(half->GetPosition(k / 100.0f)), 10.0f, 0.02f) << k;
}

TEST_F(SplineTest, LookingBackHalfAUnitOnARouteOfLength50) {
    // The lanes' look-back: nearest fraction t of p with 200 divisions, then
    // the position at (t * 100 - distance / (length * 0.01)) * 0.01.
    for (const bool curved : {false, true}) {
        Spline* s = curved ? Winding() : Straight50();
        // Scale the object so that the route is exactly 50 long.
        const float natural = s->GetLength();
        s->transform().SetLocalScale(Vector3(50.0f / natural));
        ASSERT_NEAR(s->GetLength(), 50.0f, 1e-3f);

        const Vector3 p = s->GetPosition(0.5f);
        const float t = s->GetNearestPointT(p, 200);
        EXPECT_FLOAT_EQ(t, 0.5f);
        const float distancePerUnit = s->GetLength() * 0.01f;
        const float back = (t * 100.0f - 0.5f / distancePerUnit) * 0.01f;
        EXPECT_NEAR(back, 0.49f, 1e-6f);
        const Vector3 behind = s->GetPosition(back);
        ExpectNear(behind, s->GetPosition(0.49f), 1e-4f, curved ? "curved" : "straight");
        EXPECT_NEAR(glm::length(p - behind), 0.5f, 0.01f) << "half a unit back along the route";
        EXPECT_FLOAT_EQ(s->GetNearestPointTWindowed(p, 200, 0.55f), 0.5f);
    }
}

TEST_F(SplineTest, NearestFractionSamplesDivisionsPlusOneAndTakesTheFirstOnTies) {
    const Spline* s = Straight50(); // fraction 0.1 per 5 units
    struct Case {
        Vector3 point;
        int divisions;
        float expected;
    };
    const Case cases[] = {
        {{12.3f, 3, 0}, 10, 0.2f},    // x 10 is nearer than x 15
        {{60, 0, 0}, 10, 1.0f},       // beyond the end: the last sample, 1 itself
        {{-5, 0, 0}, 10, 0.0f},
        {{26, 0, 0}, 1, 1.0f},        // two samples, 0 and 1
        {{26, 0, 0}, 200, 0.52f},
        {{26, 0, 0}, 0, 0.0f},        // nothing to sample
        {{26, 0, 0}, -4, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(s->GetNearestPointT(c.point, c.divisions), c.expected)
            << c.point.x << " with " << c.divisions << " divisions";

    // A closed loop starts and ends on the same point: both fractions are
    // equally near it, and the first one wins.
    const Spline* loop = Make({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
    EXPECT_FLOAT_EQ(loop->GetNearestPointT({0, 0, 0}, 4), 0.0f);
    EXPECT_FLOAT_EQ(loop->GetNearestPointTWindowed({0, 0, 0}, 10, 0.9f), 1.0f) << "only the end is in that window";
}

TEST_F(SplineTest, TheWindowedSearchStaysWithin02OfItsFraction) {
    // A hairpin: out along y = 0, back along y = 2. A point near the return
    // leg is also near the outward one.
    const Spline* s = Make({{0, 0, 0}, {20, 0, 0}, {22, 1, 0}, {20, 2, 0}, {0, 2, 0}});
    const Vector3 p{5, 0.9f, 0};
    const float whole = s->GetNearestPointT(p, 100);
    EXPECT_LT(whole, 0.5f) << "the outward leg is nearest overall";
    const float windowed = s->GetNearestPointTWindowed(p, 100, 0.85f);
    EXPECT_GT(windowed, 0.6f) << "a car on the return leg looks only near its own progress";
    EXPECT_GE(windowed, 0.65f - 1e-6f);
    EXPECT_GT(s->GetPosition(windowed).y, 1.5f) << "on the return leg";

    const Spline* line = Straight50();
    struct Case {
        float x;
        float around;
        float expected;
    };
    const Case cases[] = {
        {15, 0.5f, 0.3f},   // the window's edge belongs to it
        {10, 0.5f, 0.3f},   // nearest inside the window, not the true nearest
        {45, 0.5f, 0.7f},
        {25, 0.5f, 0.5f},
        {25, 1.5f, 0.0f},   // no sampled fraction within 0.2: 0
        {25, -0.5f, 0.0f},
        {50, 1.1f, 1.0f},   // only 0.9 and 1 qualify
        {25, NAN, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(line->GetNearestPointTWindowed({c.x, 0, 0}, 10, c.around), c.expected)
            << "x=" << c.x << " around " << c.around;
}

TEST_F(SplineTest, TheRouteFollowsItsObjectAndItsPoints) {
    Spline* s = Straight50();
    EXPECT_NEAR(s->GetLength(), 50.0f, 1e-3f);
    ExpectNear(s->GetPosition(1.0f), {50, 0, 0}, 1e-4f, "before moving");

    s->transform().SetPosition({5, 5, 0});
    ExpectNear(s->GetPosition(1.0f), {55, 5, 0}, 1e-4f, "moved");
    s->transform().SetRotationZ(90.0f);
    ExpectNear(s->GetPosition(1.0f), {5, 55, 0}, 1e-3f, "turned");
    EXPECT_FLOAT_EQ(s->GetNearestPointT({5, 30, 0}, 10), 0.5f);

    GameObject* parent = GameObject::Create("Map");
    s->transform().SetParent(&parent->transform());
    parent->transform().SetLocalScale({2, 2, 1});
    EXPECT_NEAR(s->GetLength(), 100.0f, 1e-2f) << "a parent's scale stretches the route";

    parent->transform().SetLocalScale({1, 1, 1});
    s->SetPoint(5, {40, 30, 0});
    EXPECT_NEAR(s->GetLength(), 40.0f + 30.0f, 1.0f) << "a moved point reshapes the route";
    s->SetPoint(9, {0, 0, 0}); // no such point: ignored
    s->AddPoint({40, 40, 0});
    ExpectNear(s->GetPosition(1.0f), s->transform().TransformPoint({40, 40, 0}), 1e-3f, "added point");
}

TEST_F(SplineTest, DegenerateRoutesAnswerWithoutFailing) {
    Spline* none = Make({}, {3, 4, 0});
    EXPECT_FLOAT_EQ(none->GetLength(), 0.0f);
    ExpectNear(none->GetPosition(0.5f), {3, 4, 0}, 1e-6f, "no points: the object's position");
    EXPECT_FLOAT_EQ(none->GetNearestPointT({0, 0, 0}, 10), 0.0f);

    Spline* one = Make({{1, 1, 0}}, {3, 4, 0});
    EXPECT_FLOAT_EQ(one->GetLength(), 0.0f);
    ExpectNear(one->GetPosition(0.7f), {4, 5, 0}, 1e-6f, "one point");

    Spline* repeated = Make({{0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    EXPECT_NEAR(repeated->GetLength(), 20.0f, 1e-3f);
    const Vector3 mid = repeated->GetPosition(0.5f);
    EXPECT_TRUE(std::isfinite(mid.x) && std::isfinite(mid.y));
    EXPECT_NEAR(mid.x, 10.0f, 1e-3f);
}

TEST_F(SplineTest, ScenesAndCopiesCarryThePoints) {
    const auto saved = Paths::AssetsPath();
    Paths::SetAssetsPath(std::string(KORVANE_TEST_FIXTURES) + "/motion");
    Resources::UnloadAll();

    const auto lane = Resources::Load<Prefab>("prefabs/Lane");
    ASSERT_TRUE(lane);
    GameObject* g = Instantiate(*lane);
    const auto* s = g->GetComponent<Spline>();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->pointCount(), 4);
    EXPECT_NEAR(s->GetLength(), 30.0f, 1e-3f);
    ExpectNear(s->GetPosition(0.0f), {1, 2, 0}, 1e-5f, "points are local to the object");

    GameObject* copy = Instantiate(*g, Vector3{0, 10, 0}, 0.0f);
    const auto* c = copy->GetComponent<Spline>();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->points(), s->points());
    ExpectNear(c->GetPosition(1.0f), {30, 10, 0}, 1e-4f, "copy");

    Log::Capture cap;
    GameObject* bad = Instantiate(*Resources::Load<Prefab>("prefabs/BadLane"));
    EXPECT_TRUE(cap.Contains("points"));
    EXPECT_TRUE(cap.Contains("expected an array"));
    ASSERT_TRUE(bad->GetComponent<Spline>());
    EXPECT_TRUE(std::isfinite(bad->GetComponent<Spline>()->GetLength()));

    Resources::UnloadAll();
    Paths::SetAssetsPath(saved);
}
