/*
 * Turns waypoints into a polyline with rounded corners and answers questions about it by arc
 * length, the distance travelled from its start. The constructor fills two parallel lists, the
 * points and the length up to each, and the methods below only read them. At and DirectionAt go
 * from a length to a place, Project goes from a place back to a length, and Sample walks the line
 * through At.
 */
#include "tools/levels/RouteLine.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace Korvane::Levels {
namespace {

// Ten degrees in radians, the most one segment of an arc may turn.
constexpr float MaxArcStep = 10.0f * 3.14159265f / 180.0f;

float Cross(const Vec2& a, const Vec2& b) { return a.x * b.y - a.y * b.x; }

} // namespace

RouteLine::RouteLine(const std::vector<Vec2>& waypoints, float radius) {
    if (waypoints.empty()) return;
    _outline.push_back(waypoints.front());
    for (size_t i = 1; i + 1 < waypoints.size(); ++i) {
        const Vec2 a = waypoints[i - 1], b = waypoints[i], c = waypoints[i + 1];
        const float lin = glm::length(b - a), lout = glm::length(c - b);
        // So short a leg gives no reliable direction, so this corner is left out.
        if (lin < 1e-4f || lout < 1e-4f) continue;
        const Vec2 din = (b - a) / lin, dout = (c - b) / lout;
        // Signed angle between the legs, positive for a left turn.
        const float turn = std::atan2(Cross(din, dout), glm::dot(din, dout));
        if (std::fabs(turn) < 1e-3f) {
            _outline.push_back(b);
            continue;
        }
        // The arc touches both legs `t` from the corner; a short leg is
        // shared by the arcs at both of its ends.
        const float half = std::fabs(turn) * 0.5f;
        float r = radius;
        float t = r * std::tan(half);
        // The first and last legs border only one rounded corner and may be used up whole.
        const float room = std::min(i == 1 ? lin : lin * 0.5f, i + 2 == waypoints.size() ? lout : lout * 0.5f);
        // A right angle with radius 1.5 needs t = 1.5; with room for only 1, both t and r become
        // 1.
        if (t > room) {
            t = room;
            r = t / std::tan(half);
        }
        const Vec2 p0 = b - din * t;
        // The centre lies on the side the route turns to.
        const Vec2 normal = turn > 0 ? Vec2{-din.y, din.x} : Vec2{din.y, -din.x};
        const Vec2 centre = p0 + normal * r;
        // A turn of 45 degrees takes 5 steps, hence 6 points.
        const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(turn) / MaxArcStep)));
        const Vec2 from = p0 - centre;
        for (int k = 0; k <= steps; ++k) {
            const float angle = turn * static_cast<float>(k) / static_cast<float>(steps);
            const float cs = std::cos(angle), sn = std::sin(angle);
            _outline.push_back(centre + Vec2{from.x * cs - from.y * sn, from.x * sn + from.y * cs});
        }
    }
    _outline.push_back(waypoints.back());
    // Drop points that fall on top of each other.
    std::vector<Vec2> clean;
    // Arcs that meet on a shared leg can repeat a point; without this, some segments would have no
    // direction.
    for (const Vec2& p : _outline)
        if (clean.empty() || glm::length(p - clean.back()) > 1e-3f) clean.push_back(p);
    _outline = clean;
    _arc.clear();
    // An outline 0,0 3,0 3,4 gives lengths 0, 3, 7.
    for (size_t i = 0; i < _outline.size(); ++i)
        _arc.push_back(i == 0 ? 0.0f : _arc.back() + glm::length(_outline[i] - _outline[i - 1]));
}

// Keeps every outline point and adds evenly spaced ones between: a segment of length 5 with step 2
// is cut into 3 parts. `step` must be above zero.
std::vector<Vec2> RouteLine::Subdivided(float step) const {
    std::vector<Vec2> out;
    for (size_t i = 0; i < _outline.size(); ++i) {
        if (i > 0) {
            const Vec2 a = _outline[i - 1], b = _outline[i];
            const int n = static_cast<int>(std::ceil(glm::length(b - a) / step));
            for (int k = 1; k < n; ++k) out.push_back(a + (b - a) * (static_cast<float>(k) / static_cast<float>(n)));
        }
        out.push_back(_outline[i]);
    }
    return out;
}

// Lengths outside the line continue straight on: a negative s runs backwards from the start, one
// past the end goes on in the last direction.
Vec2 RouteLine::At(float s) const {
    if (_outline.empty()) return {0, 0};
    if (s <= 0.0f || _outline.size() == 1) {
        if (_outline.size() == 1) return _outline[0];
        return _outline[0] + DirectionAt(0.0f) * s;
    }
    if (s >= length()) return _outline.back() + DirectionAt(length()) * (s - length());
    // Finds the first stored length greater than s, so s lies on the segment that ends there.
    const auto it = std::upper_bound(_arc.begin(), _arc.end(), s);
    const size_t i = static_cast<size_t>(it - _arc.begin());
    const float span = _arc[i] - _arc[i - 1];
    const float f = span > 0 ? (s - _arc[i - 1]) / span : 0.0f;
    return _outline[i - 1] + (_outline[i] - _outline[i - 1]) * f;
}

// Exactly on a corner this gives the outgoing segment, as upper_bound passes equal lengths; the
// clamp gives the last segment at or beyond the end.
Vec2 RouteLine::DirectionAt(float s) const {
    if (_outline.size() < 2) return {1, 0};
    size_t i = 1;
    if (s > 0.0f) {
        const auto it = std::upper_bound(_arc.begin(), _arc.end(), s);
        i = std::clamp<size_t>(static_cast<size_t>(it - _arc.begin()), 1, _outline.size() - 1);
    }
    const Vec2 d = _outline[i] - _outline[i - 1];
    const float l = glm::length(d);
    return l > 0 ? d / l : Vec2{1, 0};
}

// Tries every segment and clamps to its ends, so the result stays on the line. Of equally near
// places the earliest wins.
float RouteLine::Project(const Vec2& q, float* distance) const {
    float best = 1e9f, bestS = 0.0f;
    for (size_t i = 1; i < _outline.size(); ++i) {
        const Vec2 a = _outline[i - 1], b = _outline[i];
        const Vec2 ab = b - a;
        const float l2 = glm::dot(ab, ab);
        const float f = l2 > 0 ? std::clamp(glm::dot(q - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
        const float d = glm::length(q - (a + ab * f));
        if (d < best) {
            best = d;
            bestS = _arc[i - 1] + f * (_arc[i] - _arc[i - 1]);
        }
    }
    if (distance) *distance = best;
    return bestS;
}

// Stretches or shrinks nothing but the step: length 10 with step 3 gives 4 parts of 2.5 and 5
// samples, both ends included.
void RouteLine::Sample(float step, std::vector<Vec2>& points, std::vector<float>& arcs) const {
    points.clear();
    arcs.clear();
    const float total = length();
    const int n = std::max(1, static_cast<int>(std::ceil(total / step)));
    for (int i = 0; i <= n; ++i) {
        const float s = total * static_cast<float>(i) / static_cast<float>(n);
        points.push_back(At(s));
        arcs.push_back(s);
    }
}

} // namespace Korvane::Levels
