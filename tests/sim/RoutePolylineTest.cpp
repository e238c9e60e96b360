// The smart bot's route lines: the nearest point of a line to a query, found
// by a search that skips whole runs of segments, must be the very point a
// walk over every segment finds (the same segment on ties, the same float
// distance), or the bot's plan, and every recorded run, would change.

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/bot/TrafficPlanner.h"

namespace {

using Engine::Vector2;
using Polyline = Korvane::Bot::TrafficPlanner::Polyline;

// Every segment from `first` to `last`, in order; the first one met at the
// least distance wins.
float WalkNearest(const Polyline& line, const Vector2& q, size_t first, size_t last, float& distance) {
    const auto& pts = line.points();
    const auto& arc = line.arc();
    float best = std::numeric_limits<float>::infinity(), bestArc = 0.0f;
    for (size_t i = first; i + 1 < last; ++i) {
        const Vector2 a = pts[i], ab = pts[i + 1] - a;
        const float len2 = glm::dot(ab, ab);
        const float f = len2 > 0.0f ? std::clamp(glm::dot(q - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = glm::length(q - (a + ab * f));
        if (d < best) {
            best = d;
            bestArc = arc[i] + f * (arc[i + 1] - arc[i]);
        }
    }
    distance = best;
    return bestArc;
}

struct Shape {
    std::string name;
    std::vector<Vector2> points;
};

std::vector<Shape> Shapes() {
    std::vector<Shape> shapes;
    Shape spiral{"a spiral that passes near itself", {}};
    for (int i = 0; i <= 400; ++i) {
        const float t = static_cast<float>(i) * 0.05f;
        spiral.points.push_back({(1.0f + 0.1f * t) * std::cos(t), (1.0f + 0.1f * t) * std::sin(t)});
    }
    shapes.push_back(spiral);
    Shape back{"a line that runs out and back over itself (ties)", {}};
    for (int i = 0; i <= 40; ++i) back.points.push_back({static_cast<float>(i) * 0.2f, 0.0f});
    for (int i = 39; i >= 0; --i) back.points.push_back({static_cast<float>(i) * 0.2f + 0.1f, 0.0f});
    shapes.push_back(back);
    Shape zigzag{"a zig-zag far from the origin", {}};
    for (int i = 0; i <= 97; ++i) zigzag.points.push_back({30.0f + static_cast<float>(i) * 0.3f, (i % 2) ? 25.5f : 24.5f});
    shapes.push_back(zigzag);
    Shape shortLine{"fewer points than one run", {{0, 0}, {1, 0}, {1, 1}}};
    shapes.push_back(shortLine);
    return shapes;
}

TEST(RoutePolylineTest, TheNearestPointIsTheOneAWalkOverEverySegmentFinds) {
    std::mt19937 random(7);
    for (const Shape& shape : Shapes()) {
        Polyline line;
        for (const Vector2& p : shape.points) line.Add(p);
        const auto& pts = line.points();
        Vector2 lo = pts.front(), hi = pts.front();
        for (const Vector2& p : pts) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        std::uniform_real_distribution<float> x(lo.x - 3.0f, hi.x + 3.0f), y(lo.y - 3.0f, hi.y + 3.0f);
        std::uniform_real_distribution<float> along(0.0f, line.length());
        for (int n = 0; n < 2000; ++n) {
            // Queries on the points themselves too, where segments tie.
            const Vector2 q = n % 5 == 0 ? pts[static_cast<size_t>(n) % pts.size()] : Vector2{x(random), y(random)};
            float expected = 0.0f, got = 0.0f;
            const float expectedArc = WalkNearest(line, q, 0, pts.size(), expected);
            const float gotArc = line.Project(q, &got);
            ASSERT_EQ(gotArc, expectedArc) << shape.name << ", query " << q.x << ", " << q.y;
            ASSERT_EQ(got, expected) << shape.name;
            // The whole line again, the search bounded from wherever the
            // answer was thought to lie (right or wrong).
            const float gotFrom = line.ProjectFrom(q, along(random), &got);
            ASSERT_EQ(gotFrom, expectedArc) << shape.name << ", from a guess";
            ASSERT_EQ(got, expected) << shape.name;

            // The same within a stretch of the line.
            const float around = along(random), window = 1.5f;
            const auto& arc = line.arc();
            size_t first = static_cast<size_t>(std::lower_bound(arc.begin(), arc.end(), around - window) - arc.begin());
            if (first > 0) --first;
            const size_t last = std::min(
                pts.size(), static_cast<size_t>(std::upper_bound(arc.begin(), arc.end(), around + window) - arc.begin()) + 1);
            const float expectedNear = WalkNearest(line, q, first, last, expected);
            const float gotNear = line.ProjectNear(q, around, window, &got);
            ASSERT_EQ(gotNear, expectedNear) << shape.name << ", around " << around;
            ASSERT_EQ(got, expected) << shape.name;
        }
    }
}

} // namespace
