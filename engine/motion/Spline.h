#pragma once
// A smooth route through designer-placed points, measured by length.
//
// The curve is a centripetal Catmull-Rom spline: it passes through every
// point, never forms cusps or loops between two points, and its ends
// continue the first and last legs. Points are local to the spline's
// object; every query answers in world space, so moving, turning or scaling
// the object moves the route with it.
//
// Fractions are fractions of the world length: GetPosition(0.5) is halfway
// along the route, and equal steps of the fraction are equal distances, not
// equal steps through the curve's parameter. Cars and trams ask for a point
// every physics step, so the curve is measured once into a dense table
// (rebuilt only when the points or the object's placement change) and a
// query is a binary search plus one interpolation.
//
// Scene data: { "type": "Engine::Spline", "points": [[x, y], [x, y, z], ...] }

#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine {

class Spline final : public Component {
public:
    // Width of the windowed nearest-point search on either side of the
    // fraction it is given.
    static constexpr float NearestWindow = 0.2f;
    // Table entries per stretch between two points.
    static constexpr int SamplesPerSegment = 48;

    const std::vector<Vector3>& points() const { return _points; }
    int pointCount() const { return static_cast<int>(_points.size()); }
    void SetPoints(std::vector<Vector3> points);
    // Out-of-range indices are ignored.
    void SetPoint(int index, const Vector3& localPoint);
    void AddPoint(const Vector3& localPoint);

    // World length of the route; 0 with fewer than two distinct points.
    float GetLength() const;
    // World position at fraction t (0..1) of the length; t is clamped, so a
    // look-back before the start gives the first point. With no points it is
    // the object's position.
    Vector3 GetPosition(float t) const;
    // The fraction among 0, 1/divisions, ..., 1 whose position is nearest
    // to `worldPoint`; the smallest such fraction on ties. 0 for
    // divisions < 1.
    float GetNearestPointT(const Vector3& worldPoint, int divisions) const;
    // The same search over only the sampled fractions within NearestWindow
    // of `around`; 0 when none of them lies in that window.
    float GetNearestPointTWindowed(const Vector3& worldPoint, int divisions, float around) const;

    void Reflect(Reflector& r) override;

private:
    // Nearest among fractions i/divisions for i in [first, last].
    float NearestAmong(const Vector3& worldPoint, int divisions, int first, int last) const;
    void EnsureTable() const;
    void BuildLocalSamples() const;
    // Position at `distance` along the world table, walking on from the
    // table entry `cursor` (a hint that only moves forward).
    Vector3 PositionAtDistance(float distance, size_t& cursor) const;

    std::vector<Vector3> _points;

    // The curve sampled densely in local space; only the points change it.
    mutable std::vector<Vector3> _localSamples;
    mutable bool _localDirty = true;
    // The same samples in world space with the running length at each.
    mutable std::vector<Vector3> _worldSamples;
    mutable std::vector<float> _distances;
    mutable glm::mat4 _tableMatrix{1.0f};
    mutable bool _worldValid = false;
};

} // namespace Engine
