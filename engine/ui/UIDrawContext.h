#pragma once
// What a graphic draws into during the canvas pass: the frame's overlay
// batcher (screen pixels) and the sprite atlas, plus the canvas's sorting
// order. Graphics hand it quads and triangles already in screen pixels.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/core/Math.h"
#include "engine/render/RenderVertex.h"
#include "engine/render/SpriteBatcher.h"

namespace Engine {

class TextureCache;

class UIDrawContext {
public:
    UIDrawContext(SpriteBatcher& batcher, TextureCache* cache) : _batcher(batcher), _cache(cache) {}

    SpriteBatcher& batcher() { return _batcher; }
    // Null when drawing without a renderer (counting geometry in tests).
    TextureCache* cache() { return _cache; }
    int sortingOrder = 0;

    // Screen rectangle to cut quads to, until set again.
    void SetClip(bool on, float x0 = 0, float y0 = 0, float x1 = 0, float y1 = 0) {
        _clip = on;
        _cx0 = x0;
        _cy0 = y0;
        _cx1 = x1;
        _cy1 = y1;
    }
    // Starts a piece of geometry in an element's own space: `m` takes its
    // points to screen pixels.
    void Begin(const glm::mat4& m) {
        _m = m;
        _vertices.clear();
        _indices.clear();
    }
    void Quad(const Vector2& lo, const Vector2& hi, const Vector2& uvLo, const Vector2& uvHi, const Color& c);
    // One vertex; returns its number within the current piece.
    uint32_t Vertex(const Vector2& p, const Vector2& uv, const Color& c);
    void Triangle(uint32_t a, uint32_t b, uint32_t c);
    // Hands the piece to the batcher as one item.
    void End(const Material& material, TextureKey texture, bool backdrop);

    static RenderVertex MakeVertex(float x, float y, float u, float v, const Color& c);

private:
    SpriteBatcher& _batcher;
    TextureCache* _cache;
    glm::mat4 _m{1.0f};
    bool _clip = false;
    float _cx0 = 0, _cy0 = 0, _cx1 = 0, _cy1 = 0;
    std::vector<RenderVertex> _vertices;
    std::vector<uint32_t> _indices;
};

} // namespace Engine
