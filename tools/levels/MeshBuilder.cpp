/*
 * Collects flat-coloured triangles and writes them out as one JSON mesh. Each shape adds its
 * corners through Vertex and then appends the returned indices, three to a triangle, to a list
 * shared by all shapes. Shapes do not share vertices, so each keeps its own colour, and their
 * triangles stay in the order of the calls. ToJson only reads the lists.
 */
#include "tools/levels/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <glm/geometric.hpp>

namespace Korvane::Levels {
namespace {

// With a scale of 1000, 1.23456 becomes 1.235. A tiny negative value rounds to -0.0, which equals
// 0.0 and is replaced by it.
double Round(double v, double scale) {
    const double r = std::round(v * scale) / scale;
    return r == 0.0 ? 0.0 : r; // no "-0"
}

// Positive when b points to the left of a; Polygon's area, ear and inside tests depend on this
// sign.
float Cross(const Vec2& a, const Vec2& b) { return a.x * b.y - a.y * b.x; }

} // namespace

// Each channel is two hex digits over 255: "#FF8000" gives 1, about 0.502 and 0.
Rgba Hex(const std::string& hex, float alpha) {
    const auto channel = [&](size_t at) {
        return static_cast<float>(std::strtol(hex.substr(at, 2).c_str(), nullptr, 16)) / 255.0f;
    };
    // Must come before any channel() call, since substr needs the full length. The magenta is
    // opaque whatever `alpha` says.
    if (hex.size() != 7 || hex[0] != '#') return {1, 0, 1, 1};
    return {channel(1), channel(3), channel(5), alpha};
}

// Positions and colours must grow together, because one index serves both lists.
int MeshBuilder::Vertex(const Vec2& p, const Rgba& c) {
    _vertices.push_back(p);
    _colours.push_back(c);
    return static_cast<int>(_vertices.size()) - 1;
}

// Makes one left and one right vertex per point and joins neighbouring pairs. Consecutive points
// must differ, as a zero-length step cannot be normalised.
void MeshBuilder::OffsetStrip(const std::vector<Vec2>& points, float offset, float halfWidth, const Rgba& colour) {
    if (points.size() < 2) return;
    std::vector<Vec2> left, right;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec2 din = i > 0 ? glm::normalize(points[i] - points[i - 1]) : glm::normalize(points[1] - points[0]);
        const Vec2 dout = i + 1 < points.size() ? glm::normalize(points[i + 1] - points[i]) : din;
        Vec2 n = Vec2{-din.y, din.x} + Vec2{-dout.y, dout.x};
        const float l = glm::length(n);
        // A full reversal cancels the two normals, leaving no bisector, so the incoming leg's
        // normal is used.
        n = l > 1e-4f ? n / l : Vec2{-din.y, din.x};
        // Mitre: keep the band's width through the corner.
        const float cosHalf = std::max(0.5f, glm::dot(n, Vec2{-din.y, din.x}));
        // At a right angle cosHalf is about 0.707, so a distance of 1 becomes about 1.41 along the
        // bisector. The floor of 0.5 limits the stretch to double at sharper corners.
        left.push_back(points[i] + n * ((offset + halfWidth) / cosHalf));
        right.push_back(points[i] + n * ((offset - halfWidth) / cosHalf));
    }
    int prevL = Vertex(left[0], colour), prevR = Vertex(right[0], colour);
    for (size_t i = 1; i < points.size(); ++i) {
        const int l = Vertex(left[i], colour), r = Vertex(right[i], colour);
        // Both triangles run counter-clockwise, as in Rect and Polygon.
        _triangles.insert(_triangles.end(), {prevL, prevR, l, l, prevR, r});
        prevL = l;
        prevR = r;
    }
}

void MeshBuilder::Strip(const std::vector<Vec2>& points, float halfWidth, const Rgba& colour) {
    OffsetStrip(points, 0.0f, halfWidth, colour);
}

void MeshBuilder::Rect(const Vec2& centre, const Vec2& direction, float halfLength, float halfWidth,
                       const Rgba& colour) {
    const Vec2 d = glm::normalize(direction);
    const Vec2 n{-d.y, d.x};
    const int a = Vertex(centre - d * halfLength - n * halfWidth, colour);
    const int b = Vertex(centre + d * halfLength - n * halfWidth, colour);
    const int c = Vertex(centre + d * halfLength + n * halfWidth, colour);
    const int e = Vertex(centre - d * halfLength + n * halfWidth, colour);
    _triangles.insert(_triangles.end(), {a, b, c, a, c, e});
}

void MeshBuilder::Polygon(const std::vector<Vec2>& outline, const Rgba& colour) {
    // Ear clipping: enough for the hand-drawn outlines of parks and rivers.
    std::vector<Vec2> pts = outline;
    float area = 0;
    // The sum is twice the signed area. Negative means clockwise, and the outline is then
    // reversed, because the tests below assume counter-clockwise order.
    for (size_t i = 0; i < pts.size(); ++i) area += Cross(pts[i], pts[(i + 1) % pts.size()]);
    if (area < 0) std::reverse(pts.begin(), pts.end());
    std::vector<int> ids;
    for (const Vec2& p : pts) ids.push_back(Vertex(p, colour));
    std::vector<size_t> left(pts.size());
    for (size_t i = 0; i < left.size(); ++i) left[i] = i;
    size_t guard = 0;
    while (left.size() > 3 && guard++ < 10000) {
        bool clipped = false;
        for (size_t k = 0; k < left.size(); ++k) {
            const size_t ia = left[(k + left.size() - 1) % left.size()], ib = left[k], ic = left[(k + 1) % left.size()];
            const Vec2 a = pts[ia], b = pts[ib], c = pts[ic];
            // A straight or right-turning corner cannot be an ear.
            if (Cross(b - a, c - b) <= 0) continue;
            bool inside = false;
            for (const size_t m : left) {
                if (m == ia || m == ib || m == ic) continue;
                const Vec2 p = pts[m];
                if (Cross(b - a, p - a) > 0 && Cross(c - b, p - b) > 0 && Cross(a - c, p - c) > 0) {
                    inside = true;
                    break;
                }
            }
            if (inside) continue;
            _triangles.insert(_triangles.end(), {ids[ia], ids[ib], ids[ic]});
            // Erasing shifts the positions in `left`, so the search starts again from the first
            // corner.
            left.erase(left.begin() + static_cast<long>(k));
            clipped = true;
            break;
        }
        // If no corner can be clipped, the triangles found so far are kept.
        if (!clipped) break;
    }
    if (left.size() == 3) _triangles.insert(_triangles.end(), {ids[left[0]], ids[left[1]], ids[left[2]]});
}

nlohmann::ordered_json MeshBuilder::ToJson() const {
    nlohmann::ordered_json vertices = nlohmann::ordered_json::array(), colours = nlohmann::ordered_json::array();
    for (const Vec2& v : _vertices) vertices.push_back({Round(v.x, 1000), Round(v.y, 1000)});
    for (const Rgba& c : _colours) colours.push_back({Round(c.r, 1000), Round(c.g, 1000), Round(c.b, 1000), Round(c.a, 1000)});
    nlohmann::ordered_json out;
    out["vertices"] = vertices;
    out["triangles"] = _triangles;
    out["colors"] = colours;
    return out;
}

} // namespace Korvane::Levels
