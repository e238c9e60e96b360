#pragma once
// Coloured triangles for a level's road art, written as a "*.mesh.json"
// asset: strips along routes, rectangles, dashes and filled outlines, drawn
// in the order they were added.
#include <string>
#include <vector>

#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "tools/levels/RouteLine.h"

namespace Korvane::Levels {

using Rgba = glm::vec4;

// "#RRGGBB" with an alpha of its own.
Rgba Hex(const std::string& hex, float alpha = 1.0f);

class MeshBuilder {
public:
    // A band of `halfWidth` on either side of the line through `points`,
    // mitred at the corners.
    void Strip(const std::vector<Vec2>& points, float halfWidth, const Rgba& colour);
    // A band offset sideways by `offset` (left of the direction of travel
    // positive) of `halfWidth`.
    void OffsetStrip(const std::vector<Vec2>& points, float offset, float halfWidth, const Rgba& colour);
    // A rectangle centred on `centre`, `halfLength` along `direction`.
    void Rect(const Vec2& centre, const Vec2& direction, float halfLength, float halfWidth, const Rgba& colour);
    // A filled simple polygon (either winding).
    void Polygon(const std::vector<Vec2>& outline, const Rgba& colour);
    // Dashes of `dash` with gaps of `gap` along the line, `halfWidth` wide,
    // where `keep` says the point may carry paint.
    template <class Keep>
    void Dashes(const RouteLine& line, float offset, float dash, float gap, float halfWidth, const Rgba& colour,
                Keep keep) {
        for (float s = gap * 0.5f; s + dash < line.length(); s += dash + gap) {
            const Vec2 mid = line.At(s + dash * 0.5f);
            const Vec2 d = line.DirectionAt(s + dash * 0.5f);
            const Vec2 at = mid + Vec2{-d.y, d.x} * offset;
            if (!keep(at)) continue;
            Rect(at, d, dash * 0.5f, halfWidth, colour);
        }
    }
    bool empty() const { return _triangles.empty(); }
    nlohmann::ordered_json ToJson() const;

private:
    int Vertex(const Vec2& p, const Rgba& c);
    std::vector<Vec2> _vertices;
    std::vector<Rgba> _colours;
    std::vector<int> _triangles;
};

} // namespace Korvane::Levels
