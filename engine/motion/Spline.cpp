/*
 * Runs a smooth curve through a list of local points and answers questions about it in world
 * space, by fraction of its length. Editing or loading the points only marks them dirty. The next
 * query goes through EnsureTable, which resamples the curve if needed and then rebuilds the world
 * positions and running distances if the samples or the transform changed. Lookups interpolate in
 * that table, so equal steps of the fraction cover equal distances along the sampled line, however
 * unevenly the points are spaced.
 */
#include "engine/motion/Spline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"

namespace Engine {
namespace {

// Two points closer than this are one point: the stretch between them has
// no direction to follow.
constexpr float kSamePoint = 1e-6f;

// Knot spacing of the centripetal form: the square root of the distance.
float KnotStep(const Vector3& a, const Vector3& b) { return std::max(std::sqrt(glm::length(b - a)), 1e-4f); }

// One point of the stretch p1..p2 (u from 0 to 1), with p0 and p3 as its
// neighbours (Barry and Goldman's pyramid).
Vector3 CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float u) {
    // Knots advance by the square root of each distance. Legs of length 1, 4 and 9 give knots 0,
    // 1, 3 and 6, and u = 0.5 lands at t = 2. Three rounds of blending then reduce four points to
    // one. KnotStep's lower limit keeps the divisors above zero.
    const float t0 = 0.0f;
    const float t1 = t0 + KnotStep(p0, p1);
    const float t2 = t1 + KnotStep(p1, p2);
    const float t3 = t2 + KnotStep(p2, p3);
    const float t = t1 + (t2 - t1) * u;
    const Vector3 a1 = p0 * ((t1 - t) / (t1 - t0)) + p1 * ((t - t0) / (t1 - t0));
    const Vector3 a2 = p1 * ((t2 - t) / (t2 - t1)) + p2 * ((t - t1) / (t2 - t1));
    const Vector3 a3 = p2 * ((t3 - t) / (t3 - t2)) + p3 * ((t - t2) / (t3 - t2));
    const Vector3 b1 = a1 * ((t2 - t) / (t2 - t0)) + a2 * ((t - t0) / (t2 - t0));
    const Vector3 b2 = a2 * ((t3 - t) / (t3 - t1)) + a3 * ((t - t1) / (t3 - t1));
    return b1 * ((t2 - t) / (t2 - t1)) + b2 * ((t - t1) / (t2 - t1));
}

float SafeFraction(float t) {
    if (!std::isfinite(t)) return t > 0.0f ? 1.0f : 0.0f; // NaN and -inf go to the start
    return Mathf::Clamp01(t);
}

} // namespace

void Spline::SetPoints(std::vector<Vector3> points) {
    _points = std::move(points);
    _localDirty = true;
}

void Spline::SetPoint(int index, const Vector3& localPoint) {
    if (index < 0 || index >= pointCount()) return;
    _points[static_cast<size_t>(index)] = localPoint;
    _localDirty = true;
}

void Spline::AddPoint(const Vector3& localPoint) {
    _points.push_back(localPoint);
    _localDirty = true;
}

// Points are compared with the last one kept, so only neighbouring repeats are dropped; a path may
// still return to its start. No points give no samples, one point gives one, and three distinct
// points give 2 * SamplesPerSegment + 1.
void Spline::BuildLocalSamples() const {
    _localSamples.clear();
    // Repeated points would make stretches of no length.
    std::vector<Vector3> pts;
    pts.reserve(_points.size());
    for (const auto& p : _points)
        if (pts.empty() || glm::length(p - pts.back()) > kSamePoint) pts.push_back(p);

    if (pts.size() == 1) _localSamples.push_back(pts.front());
    if (pts.size() >= 2) {
        const size_t n = pts.size();
        _localSamples.reserve((n - 1) * SamplesPerSegment + 1);
        for (size_t i = 0; i + 1 < n; ++i) {
            const Vector3& p1 = pts[i];
            const Vector3& p2 = pts[i + 1];
            // The ends continue the first and last legs straight on.
            const Vector3 p0 = i > 0 ? pts[i - 1] : p1 * 2.0f - p2;
            // Mirrors the neighbour through the end point: a last leg from (0, 0, 0) to (3, 0, 0)
            // gets (6, 0, 0) as its outer point.
            const Vector3 p3 = i + 2 < n ? pts[i + 2] : p2 * 2.0f - p1;
            for (int k = 0; k < SamplesPerSegment; ++k)
                _localSamples.push_back(
                    k == 0 ? p1 : CatmullRom(p0, p1, p2, p3, static_cast<float>(k) / SamplesPerSegment));
        }
        // The loop leaves out the end of each stretch, since the next stretch starts there; the
        // very last point is added here.
        _localSamples.push_back(pts.back());
    }
    _localDirty = false;
    _worldValid = false;
}

// Must run before _worldSamples or _distances are read. Distances are measured after the transform
// is applied, so moving, turning or scaling the object rebuilds them, while the local samples are
// kept.
void Spline::EnsureTable() const {
    if (_localDirty) BuildLocalSamples();
    const glm::mat4 m = transform().localToWorldMatrix();
    if (_worldValid && m == _tableMatrix) return;
    _tableMatrix = m;
    _worldSamples.resize(_localSamples.size());
    _distances.resize(_localSamples.size());
    // Summed in double so that many short steps do not pile up rounding errors.
    double running = 0.0;
    for (size_t i = 0; i < _localSamples.size(); ++i) {
        _worldSamples[i] = Vector3(m * glm::vec4(_localSamples[i], 1.0f));
        if (i > 0) running += glm::length(_worldSamples[i] - _worldSamples[i - 1]);
        _distances[i] = static_cast<float>(running);
    }
    _worldValid = true;
}

float Spline::GetLength() const {
    EnsureTable();
    return _distances.empty() ? 0.0f : _distances.back();
}

// Needs a table with at least one sample. `cursor` is a hint that is updated for the next call:
// rising distances walk forward from it, and a hint that is out of range or too far along triggers
// a search. With distances 0, 2 and 5, asking for 3.5 finds the stretch starting at 2 and returns
// the point (3.5 - 2) / 3 = half way along it.
Vector3 Spline::PositionAtDistance(float distance, size_t& cursor) const {
    const size_t n = _worldSamples.size();
    if (n == 1 || _distances.back() <= 0.0f) return _worldSamples.front();
    if (distance >= _distances.back()) return _worldSamples.back();
    // The negated test also sends NaN to the start.
    if (!(distance > 0.0f)) return _worldSamples.front();
    if (cursor >= n - 1 || _distances[cursor] > distance) {
        // Jump straight to the stretch that holds `distance`.
        const auto it = std::upper_bound(_distances.begin(), _distances.end(), distance);
        cursor = it == _distances.begin() ? 0 : static_cast<size_t>(it - _distances.begin()) - 1;
    }
    while (cursor + 2 < n && _distances[cursor + 1] < distance) ++cursor;
    if (cursor >= n - 1) cursor = n - 2;
    const float from = _distances[cursor];
    const float span = _distances[cursor + 1] - from;
    if (span <= 0.0f) return _worldSamples[cursor];
    return _worldSamples[cursor] + (_worldSamples[cursor + 1] - _worldSamples[cursor]) * ((distance - from) / span);
}

Vector3 Spline::GetPosition(float t) const {
    EnsureTable();
    if (_worldSamples.empty()) return transform().position();
    size_t cursor = _worldSamples.size(); // no hint: search
    return PositionAtDistance(SafeFraction(t) * _distances.back(), cursor);
}

// Tries only the fractions i / divisions for i from first to last, and returns the fraction, not
// the position. The candidates rise in order, so one cursor serves the whole walk.
float Spline::NearestAmong(const Vector3& worldPoint, int divisions, int first, int last) const {
    EnsureTable();
    const float length = _distances.empty() ? 0.0f : _distances.back();
    size_t cursor = 0;
    float best = 0.0f;
    float bestDistance = 0.0f;
    bool any = false;
    // The 64-bit counter can pass `last` even when that is the largest int.
    for (int64_t i = first; i <= last; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(divisions);
        const Vector3 p = _worldSamples.empty() ? transform().position() : PositionAtDistance(t * length, cursor);
        const Vector3 d = p - worldPoint;
        const float squared = glm::dot(d, d);
        if (!any || squared < bestDistance) { // strictly nearer: the first one wins ties
            any = true;
            best = t;
            bestDistance = squared;
        }
    }
    return best;
}

float Spline::GetNearestPointT(const Vector3& worldPoint, int divisions) const {
    if (divisions < 1) return 0.0f;
    return NearestAmong(worldPoint, divisions, 0, divisions);
}

float Spline::GetNearestPointTWindowed(const Vector3& worldPoint, int divisions, float around) const {
    if (divisions < 1 || !std::isfinite(around)) return 0.0f;
    // A little slack so that a fraction lying exactly on the window's edge
    // is not lost to rounding.
    const double slack = 1e-4;
    const double lo = (static_cast<double>(around) - NearestWindow) * divisions;
    const double hi = (static_cast<double>(around) + NearestWindow) * divisions;
    const double top = static_cast<double>(divisions);
    // The limits let a window wholly outside the curve come out empty: with 10 divisions, one
    // beyond the end gives first = 11 and last = 10, and the answer is 0. As for the slack, a
    // lower edge computed as 3.00002 still admits candidate 3.
    const int first = static_cast<int>(std::clamp(std::ceil(lo - slack), 0.0, top + 1.0));
    const int last = static_cast<int>(std::clamp(std::floor(hi + slack), -1.0, top));
    if (first > last) return 0.0f;
    return NearestAmong(worldPoint, divisions, first, last);
}

void Spline::Reflect(Reflector& r) {
    r.Field("points", _points);
    // Loading writes _points directly, past the setters that mark the samples stale.
    if (r.loading()) _localDirty = true;
}

} // namespace Engine

ENGINE_REGISTER_TYPE(Engine::Spline, "Engine::Spline")
