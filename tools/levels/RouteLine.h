#pragma once
// A route drawn as waypoints with rounded corners, the way a level source
// writes lanes, tram tracks and roads: straight legs joined by circular arcs
// of a given radius. It answers the few geometric questions the level
// generator asks: points along it, the direction there, the nearest point to
// a point, and a dense sampling for comparing two routes.
#include <vector>

#include <glm/vec2.hpp>

namespace Korvane::Levels {

using Vec2 = glm::vec2;

class RouteLine {
public:
    RouteLine() = default;
    // Rounds every inner corner of `waypoints` with an arc of `radius` (less
    // where the legs are too short for it).
    RouteLine(const std::vector<Vec2>& waypoints, float radius);

    // The outline: the ends of the straight legs and the arcs' points, every
    // at most 10 degrees of turn. A spline through these points follows the
    // route; art drawn along them follows it too.
    const std::vector<Vec2>& outline() const { return _outline; }
    // The same with extra points on long straight legs, at most `step` apart.
    std::vector<Vec2> Subdivided(float step) const;
    float length() const { return _arc.empty() ? 0.0f : _arc.back(); }
    Vec2 At(float s) const;
    Vec2 DirectionAt(float s) const;
    // Distance along the route of the point nearest to `q`; `distance`
    // receives how far `q` is from it.
    float Project(const Vec2& q, float* distance = nullptr) const;
    // Points about `step` apart from start to end, with their arc lengths.
    void Sample(float step, std::vector<Vec2>& points, std::vector<float>& arcs) const;

private:
    std::vector<Vec2> _outline;
    std::vector<float> _arc;
};

} // namespace Korvane::Levels
