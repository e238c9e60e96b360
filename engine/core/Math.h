/*
 * Stateless inline helpers over glm types, whose operators do the per-component arithmetic. Angles
 * go in and come out in degrees and become radians only around the trigonometric calls.
 * Interpolation clamps its factor to 0..1 except in LerpUnclamped.
 */
#pragma once
// Vectors, colours and the few numeric helpers the game uses (lerps, moving
// towards a value, angles).
// Rotations are about the screen's z axis only, in degrees.

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

namespace Engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Color = glm::vec4; // r, g, b, a in 0..1

namespace Mathf {

inline constexpr float PI = 3.14159265358979f;
inline constexpr float Rad2Deg = 57.29578f;
inline constexpr float Deg2Rad = PI / 180.0f;
// The smallest normal positive float, not the rounding step at 1: 1 + Epsilon is still 1.
inline constexpr float Epsilon = 1.17549435e-38f;

// NaN fails both comparisons and comes back unchanged.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// Lerp(10, 20, 1.5) stops at 20, where LerpUnclamped gives 25.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Equal ends give 0 and avoid a division by zero. A descending range works too: from 20 to 10, the
// value 15 gives -5 / -10 = 0.5.
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
inline float MoveTowards(float current, float target, float maxDelta) {
    // Returning the target itself prevents overshoot: from 0 to 10 by 3 the steps are 3, 6, 9, 10.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
// Zero counts as positive, so the result is never 0.
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
inline bool Approximately(float a, float b) {
    // The tolerance grows with the values: about 0.001 near 1000, but 0 and 1e-6 differ because it
    // is only 1e-12 there.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}
// floor rounds down, so negatives wrap upwards: Repeat(-30, 360) is -30 + 360 = 330. The clamp
// catches rounding just outside the range.
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
// Shortest signed difference between two angles in degrees, in -180..180.
inline float DeltaAngle(float current, float target) {
    // From 10 to 350 the difference 340 becomes -20; from 350 to 10, -340 wraps to 20. Opposite
    // angles give +180.
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

} // namespace Mathf

namespace Colors {
inline constexpr Color White{1, 1, 1, 1};
inline constexpr Color Black{0, 0, 0, 1};
inline constexpr Color Clear{0, 0, 0, 0};
inline constexpr Color Red{1, 0, 0, 1};
inline constexpr Color Green{0, 1, 0, 1};
inline constexpr Color Blue{0, 0, 1, 1};
inline constexpr Color Yellow{1, 0.92156863f, 0.015686275f, 1};
inline constexpr Color Gray{0.5f, 0.5f, 0.5f, 1};
} // namespace Colors

inline Color Lerp(const Color& a, const Color& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
inline Vector2 Lerp(const Vector2& a, const Vector2& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }

inline Vector3 ToVector3(const Vector2& v, float z = 0.0f) { return {v.x, v.y, z}; }
inline Vector2 ToVector2(const Vector3& v) { return {v.x, v.y}; }

// v turned counter-clockwise by `degrees`.
inline Vector2 Rotate(const Vector2& v, float degrees) {
    const float r = degrees * Mathf::Deg2Rad;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
// Only x and y turn; z is carried over.
inline Vector3 Rotate(const Vector3& v, float degrees) { return ToVector3(Rotate(ToVector2(v), degrees), v.z); }

inline float Magnitude(const Vector2& v) { return glm::length(v); }
inline float Magnitude(const Vector3& v) { return glm::length(v); }
inline Vector2 Normalized(const Vector2& v) {
    const float m = glm::length(v);
    // Vectors of length 1e-5 or less become zero, so callers cannot count on a unit result.
    return m > 1e-5f ? v / m : Vector2{0, 0};
}
inline Vector3 Normalized(const Vector3& v) {
    const float m = glm::length(v);
    return m > 1e-5f ? v / m : Vector3{0, 0, 0};
}
inline float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }
inline float Distance(const Vector2& a, const Vector2& b) { return glm::length(a - b); }
// Signed angle from `from` to `to` in degrees, counter-clockwise positive.
inline float SignedAngle(const Vector2& from, const Vector2& to) {
    // The arguments are the cross and dot products. Both scale with the vectors' lengths, so
    // neither needs normalising: (1, 0) to (0, 1) gives atan2(1, 0), or 90 degrees.
    return std::atan2(from.x * to.y - from.y * to.x, from.x * to.x + from.y * to.y) * Mathf::Rad2Deg;
}

} // namespace Engine
