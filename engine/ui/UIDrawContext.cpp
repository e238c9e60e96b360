/*
 * Collects one piece of geometry at a time and passes it to the batcher as a single item. Begin
 * sets the matrix and empties the buffers, Quad, Vertex and Triangle fill them with screen-space
 * vertices and piece-local indices, and End renumbers the indices and submits. The clip rectangle
 * is separate state that outlives a piece, and only Quad looks at it.
 */
#include "engine/ui/UIDrawContext.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {
// Clamping comes first so that 1.2 becomes 255 instead of wrapping in the cast; rounding to
// nearest turns 0.5 into 128.
uint8_t Channel(float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); }
} // namespace

RenderVertex UIDrawContext::MakeVertex(float x, float y, float u, float v, const Color& c) {
    RenderVertex out;
    out.x = x;
    out.y = y;
    out.u = u;
    out.v = v;
    out.r = Channel(c.r);
    out.g = Channel(c.g);
    out.b = Channel(c.b);
    out.a = Channel(c.a);
    return out;
}

uint32_t UIDrawContext::Vertex(const Vector2& p, const Vector2& uv, const Color& c) {
    // Elements are seldom rotated: skip the full product when they are not.
    const float x = _m[0][0] * p.x + _m[1][0] * p.y + _m[3][0];
    // Points lie in the element's z = 0 plane, so the matrix's third column drops out, and there
    // is no perspective divide.
    const float y = _m[0][1] * p.x + _m[1][1] * p.y + _m[3][1];
    _vertices.push_back(MakeVertex(x, y, uv.x, uv.y, c));
    return static_cast<uint32_t>(_vertices.size() - 1);
}

void UIDrawContext::Triangle(uint32_t a, uint32_t b, uint32_t c) {
    _indices.push_back(a);
    _indices.push_back(b);
    _indices.push_back(c);
}

void UIDrawContext::Quad(const Vector2& lo, const Vector2& hi, const Vector2& uvLo, const Vector2& uvHi, const Color& c) {
    if (hi.x <= lo.x || hi.y <= lo.y) return;
    // Cutting per axis needs edges parallel to the screen's and positive scales, so that lo stays
    // the lower corner after the transform.
    if (_clip && _m[1][0] == 0.0f && _m[0][1] == 0.0f && _m[0][0] > 0.0f && _m[1][1] > 0.0f) {
        // Not rotated: cut the quad to the mask in screen space.
        const float sx0 = _m[0][0] * lo.x + _m[3][0], sx1 = _m[0][0] * hi.x + _m[3][0];
        const float sy0 = _m[1][1] * lo.y + _m[3][1], sy1 = _m[1][1] * hi.y + _m[3][1];
        const float cx0 = std::max(sx0, _cx0), cx1 = std::min(sx1, _cx1);
        const float cy0 = std::max(sy0, _cy0), cy1 = std::min(sy1, _cy1);
        // A quad outside the mask, or only touching its edge, adds nothing.
        if (cx1 <= cx0 || cy1 <= cy0) return;
        if (cx0 != sx0 || cx1 != sx1 || cy0 != sy0 || cy1 != sy1) {
            auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
            // Fractions of the quad that survive the cut: screen x from 0 to 100 under a mask from
            // 25 to 75 gives 0.25 and 0.75. Applying them to both corners and texture coordinates
            // crops the picture instead of squeezing it. The divisors are above zero, since the
            // non-empty cut lies within the quad.
            const float tx0 = (cx0 - sx0) / (sx1 - sx0), tx1 = (cx1 - sx0) / (sx1 - sx0);
            const float ty0 = (cy0 - sy0) / (sy1 - sy0), ty1 = (cy1 - sy0) / (sy1 - sy0);
            const Vector2 nlo{lerp(lo.x, hi.x, tx0), lerp(lo.y, hi.y, ty0)};
            const Vector2 nhi{lerp(lo.x, hi.x, tx1), lerp(lo.y, hi.y, ty1)};
            const Vector2 nuvLo{lerp(uvLo.x, uvHi.x, tx0), lerp(uvLo.y, uvHi.y, ty0)};
            const Vector2 nuvHi{lerp(uvLo.x, uvHi.x, tx1), lerp(uvLo.y, uvHi.y, ty1)};
            // The new corners are still in element space, because Vertex applies the matrix
            // itself.
            const uint32_t a = Vertex(nlo, nuvLo, c);
            const uint32_t b = Vertex({nhi.x, nlo.y}, {nuvHi.x, nuvLo.y}, c);
            const uint32_t d = Vertex(nhi, nuvHi, c);
            const uint32_t e = Vertex({nlo.x, nhi.y}, {nuvLo.x, nuvHi.y}, c);
            Triangle(a, b, d);
            Triangle(a, d, e);
            return;
        }
    }
    const uint32_t a = Vertex(lo, uvLo, c);
    const uint32_t b = Vertex({hi.x, lo.y}, {uvHi.x, uvLo.y}, c);
    const uint32_t d = Vertex(hi, uvHi, c);
    const uint32_t e = Vertex({lo.x, hi.y}, {uvLo.x, uvHi.y}, c);
    Triangle(a, b, d);
    Triangle(a, d, e);
}

void UIDrawContext::End(const Material& material, TextureKey texture, bool backdrop) {
    // Without triangles there is no item to submit; vertices left over stay until the next Begin.
    if (_indices.empty()) return;
    const uint32_t base = _batcher.AddVertices(_vertices.data(), _vertices.size());
    // With a base of 40, the local indices 0, 1, 2 become 40, 41, 42.
    for (auto& i : _indices) i += base;
    _batcher.AddItem(sortingOrder, 0.0f, material, texture, backdrop, _indices.data(), _indices.size());
    // Emptied here so a second End cannot submit the piece again; the vectors keep their capacity
    // for the next one.
    _vertices.clear();
    _indices.clear();
}

} // namespace Engine
