/*
 * Walks the object trees of the loaded scenes and turns each sprite and mesh renderer into
 * world-space vertices, indices and one draw item in the batcher. Build sets the per-frame state
 * first (view box, pixels per unit, default material), because the visitors read it. Visit hands
 * each renderer to AddSprite or AddMesh, which fetch atlas regions from the texture cache, fill
 * the shared scratch buffers and test them against the view before anything reaches the batcher.
 * Sorting and merging happen once, after the walk.
 */
#include "engine/render/SceneDrawList.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderSource.h"

namespace Engine {
namespace {

// A sprite repeated more often than this is a scene mistake; the rest is
// left out rather than stalling the frame.
constexpr int kMaxTiles = 4096;

uint8_t Channel(float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); }

// Places a point of the local z = 0 plane. The transformed z is dropped, as depth travels
// separately with the draw item.
RenderVertex MakeVertex(const glm::mat4& m, float x, float y, float u, float v, const Color& c) {
    const glm::vec4 w = m * glm::vec4(x, y, 0.0f, 1.0f);
    RenderVertex out;
    out.x = w.x;
    out.y = w.y;
    out.u = u;
    out.v = v;
    out.r = Channel(c.r);
    out.g = Channel(c.g);
    out.b = Channel(c.b);
    out.a = Channel(c.a);
    return out;
}

// Positions and texture coordinates of the cuts of one axis of a sprite.
struct Cuts {
    float pos[4];
    float uv[4];
    int count;
};

} // namespace

// With a window 1080 pixels high and an orthographic size of 5, _pxPerUnit is 108; a sprite of 100
// pixels per unit at scale 2 is then seen at 108 / 100 * 2 = 2.16. The larger axis decides, so a
// stretched picture is not too coarse along its long side.
float SceneDrawList::RasterScale(float pixelsPerUnit, const Vector3& lossyScale) const {
    // Vector pictures are rasterised at about one picture pixel per screen
    // pixel of this window.
    const float seen = _pxPerUnit / std::max(pixelsPerUnit, 1e-3f) * std::max(std::fabs(lossyScale.x), std::fabs(lossyScale.y));
    return TextureCache::RasterScaleFor(seen);
}

void SceneDrawList::Build(const Camera& camera) {
    // The old items hold raw material pointers, so they are dropped before _default is replaced.
    // _default stays a member so that the new items' pointers to it outlive this call.
    _batcher.Clear();
    _default = Renderer::DefaultMaterial();
    _culled = 0;
    _pxPerUnit = static_cast<float>(Screen::height()) / std::max(2.0f * camera.orthographicSize, 1e-3f);

    // The box starts inside out so the first corner sets both ends. All four corners are needed
    // because a rotated camera can have its extremes at any of them; the box then encloses the
    // tilted view.
    _viewMin = Vector2{1e30f, 1e30f};
    _viewMax = Vector2{-1e30f, -1e30f};
    for (const Vector2& corner : {Vector2{0, 0}, Vector2{1, 0}, Vector2{0, 1}, Vector2{1, 1}}) {
        const Vector3 w = camera.ViewportToWorldPoint({corner.x, corner.y, 0});
        _viewMin = glm::min(_viewMin, Vector2{w.x, w.y});
        _viewMax = glm::max(_viewMax, Vector2{w.x, w.y});
    }

    if (Runtime::HasCurrent())
        for (Scene* scene : Runtime::Current().loadedScenes())
            for (GameObject* root : scene->GetRootGameObjects()) Visit(*root);
    _batcher.Build();
}

// Goes depth first, parent before children and siblings in order. The batcher breaks ties by order
// of adding, so this walk decides what lies on top at equal sorting order and depth. An inactive
// object ends the walk for its whole subtree, while a disabled renderer is skipped alone.
void SceneDrawList::Visit(GameObject& object) {
    if (!object.activeInHierarchy() || object.IsDestroyPending()) return;
    for (const auto& c : object.components()) {
        auto* r = dynamic_cast<Renderer*>(c.get());
        if (!r || !r->enabled() || r->IsDestroyPending()) continue;
        if (auto* sprite = dynamic_cast<SpriteRenderer*>(r)) AddSprite(*sprite);
        else if (auto* mesh = dynamic_cast<MeshRenderer*>(r)) AddMesh(*mesh);
    }
    for (Transform* child : object.transform().children()) Visit(child->gameObject());
}

// Compares bounding boxes, so a shape near a corner may be kept without being seen. Touching the
// edge counts as visible, and zero vertices leave the box inside out, which gives false.
bool SceneDrawList::Visible(const RenderVertex* v, size_t n) const {
    Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (size_t i = 0; i < n; ++i) {
        lo = glm::min(lo, Vector2{v[i].x, v[i].y});
        hi = glm::max(hi, Vector2{v[i].x, v[i].y});
    }
    return hi.x >= _viewMin.x && lo.x <= _viewMax.x && hi.y >= _viewMin.y && lo.y <= _viewMax.y;
}

// Pixels written by code are sampled from their own texture over the full 0..1 range, with page
// -1. A picture file goes through the atlas, and everything else, including a material without a
// texture, uses the atlas's white region so that only the tint shows. uvMin receives the region's
// top-left corner.
TextureKey SceneDrawList::KeyFor(const Material& material, Vector2& uvMin, Vector2& uvMax) {
    const auto& tex = material.mainTexture();
    if (tex && !tex->fromFile() && !tex->pixels().empty()) {
        uvMin = {0, 0};
        uvMax = {1, 1};
        return {-1, tex.get()};
    }
    // The key is made from the material alone, without the object's scale, so the picture is
    // requested at a nominal 100 pixels per unit and scale 1.
    const AtlasRegion& region =
        tex && tex->fromFile() ? _cache.Get(tex->assetFile(), RasterScale(100.0f, Vector3{1, 1, 1})).region : _cache.White();
    uvMin = region.uvMin;
    uvMax = region.uvMax;
    return {region.page, nullptr};
}

// Works out texture corners, world size, pivot and border, emits quads for the draw mode in local
// space around the pivot, then culls and submits them as one item. An unset sprite draws nothing,
// whereas a reference that is set but does not resolve shows the placeholder.
void SceneDrawList::AddSprite(SpriteRenderer& renderer) {
    if (renderer.sprite.empty()) return;
    const Sprite* sprite = renderer.sprite.Get();
    const auto materialPtr = renderer.sharedMaterial();
    const Material& material = materialPtr ? *materialPtr : *_default;
    const Color tint = renderer.color * material.color();

    // The picture, or the placeholder when the sprite or its picture is broken.
    const TextureCache::Entry& entry = sprite && !sprite->texturePath.empty()
                                           ? _cache.Get(sprite->texturePath,
                                                        RasterScale(sprite->pixelsPerUnit, renderer.transform().lossyScale()))
                                           : _cache.Placeholder();
    const AtlasRegion& region = entry.region;
    Vector2 uv0 = region.uvMin, uv1 = region.uvMax; // top-left, bottom-right
    // These values stand for the placeholder: one unit square, centred, without a border.
    Vector2 worldSize{1, 1};
    Vector2 pivot{0.5f, 0.5f};
    glm::vec4 border{0, 0, 0, 0};
    float ppu = 100.0f;
    if (sprite && !entry.placeholder) {
        ppu = sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 100.0f;
        pivot = sprite->pivot;
        border = sprite->border;
        if (sprite->hasRect()) {
            const TextureAtlas& atlas = _cache.atlas();
            const float pw = static_cast<float>(atlas.pageWidth(region.page));
            const float ph = static_cast<float>(atlas.pageHeight(region.page));
            const float s = entry.scale;
            // The rect is in the picture's own pixels, while the region holds the picture enlarged
            // by entry.scale. With region.x 10, scale 2, rect x 32 and width 64 on a page 1024
            // wide, u runs from 74 / 1024 to 202 / 1024.
            uv0 = {(region.x + sprite->rect.x * s) / pw, (region.y + sprite->rect.y * s) / ph};
            uv1 = {(region.x + (sprite->rect.x + sprite->rect.z) * s) / pw, (region.y + (sprite->rect.y + sprite->rect.w) * s) / ph};
        }
        // Without a known pixel size the region gives it, divided by the raster scale so that
        // world size does not depend on zoom: 400 region pixels at scale 2 and 100 per unit make 2
        // units.
        worldSize = sprite->pixelSize.x > 0 && sprite->pixelSize.y > 0
                        ? sprite->worldSize()
                        : Vector2{region.width / entry.scale / ppu, region.height / entry.scale / ppu};
    }

    const glm::mat4 m = renderer.transform().localToWorldMatrix();
    const float depth = renderer.transform().position().z;
    const TextureKey key{region.page, nullptr};
    const bool backdrop = ShaderSource::NeedsBackdrop(material.shader());
    // Local coordinates are measured from the pivot, so negating them mirrors the picture about
    // the pivot, not about its centre.
    const float fx = renderer.flipX ? -1.0f : 1.0f;
    const float fy = renderer.flipY ? -1.0f : 1.0f;

    _scratch.clear();
    _scratchIndices.clear();
    // Indices count from the start of _scratch here; they are moved to the batcher's numbering
    // only once the sprite is known to be visible.
    auto quad = [&](float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
        // (x0, y0) bottom-left with texture (u0, v0); v grows down the picture.
        const auto base = static_cast<uint32_t>(_scratch.size());
        _scratch.push_back(MakeVertex(m, x0 * fx, y0 * fy, u0, v0, tint));
        _scratch.push_back(MakeVertex(m, x1 * fx, y0 * fy, u1, v0, tint));
        _scratch.push_back(MakeVertex(m, x1 * fx, y1 * fy, u1, v1, tint));
        _scratch.push_back(MakeVertex(m, x0 * fx, y1 * fy, u0, v1, tint));
        for (const uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) _scratchIndices.push_back(base + i);
    };

    const SpriteRenderer::DrawMode mode = entry.placeholder ? SpriteRenderer::DrawMode::Simple : renderer.drawMode;
    if (mode == SpriteRenderer::DrawMode::Simple) {
        const float x0 = -pivot.x * worldSize.x, x1 = (1.0f - pivot.x) * worldSize.x;
        const float y0 = -pivot.y * worldSize.y, y1 = (1.0f - pivot.y) * worldSize.y;
        quad(x0, y0, x1, y1, uv0.x, uv1.y, uv1.x, uv0.y);
    } else if (mode == SpriteRenderer::DrawMode::Sliced) {
        const Vector2 size = glm::max(renderer.size, Vector2{0, 0});
        const Vector2 pixels = worldSize * ppu; // the sprite's own pixel size
        auto cuts = [&](float extent, float pivotAt, float lo, float hi, float uLo, float uHi, float pixelExtent) {
            // Border widths in world units, shrunk together when they would overlap.
            float a = lo / ppu, b = hi / ppu;
            // Borders of 30 and 10 pixels at 100 per unit take 0.3 + 0.1 units; in an extent of
            // 0.2, k is 0.5 and they become 0.15 and 0.05, leaving no middle. The texture cuts
            // below keep the full border, so the corners are squeezed rather than cropped.
            if (a + b > extent && a + b > 0) {
                const float k = extent / (a + b);
                a *= k;
                b *= k;
            }
            const float start = -pivotAt * extent;
            Cuts c{};
            c.count = 4;
            c.pos[0] = start;
            c.pos[1] = start + a;
            c.pos[2] = start + extent - b;
            c.pos[3] = start + extent;
            // Texture distance per sprite pixel. It is negative on the vertical axis, where uLo is
            // the larger value, so the same formulas step the right way on both axes.
            const float du = (uHi - uLo) / std::max(pixelExtent, 1e-3f);
            c.uv[0] = uLo;
            c.uv[1] = uLo + lo * du;
            c.uv[2] = uHi - hi * du;
            c.uv[3] = uHi;
            return c;
        };
        const Cuts xs = cuts(size.x, pivot.x, border.x, border.z, uv0.x, uv1.x, pixels.x);
        // Vertical texture coordinates run from the bottom of the picture up.
        const Cuts ys = cuts(size.y, pivot.y, border.y, border.w, uv1.y, uv0.y, pixels.y);
        // Cells without area are skipped; a sprite with no border therefore yields only the centre
        // quad, and a zero size yields nothing.
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                if (xs.pos[i + 1] > xs.pos[i] && ys.pos[j + 1] > ys.pos[j])
                    quad(xs.pos[i], ys.pos[j], xs.pos[i + 1], ys.pos[j + 1], xs.uv[i], ys.uv[j], xs.uv[i + 1], ys.uv[j + 1]);
    } else {
        const Vector2 size = glm::max(renderer.size, Vector2{0, 0});
        const float tw = std::max(worldSize.x, 1e-4f), th = std::max(worldSize.y, 1e-4f);
        // The small subtraction absorbs rounding, so 3.00001 tiles count as 3 without a sliver. A
        // size of 2.5 tiles still gives 3, the last one cut to half.
        const int nx = static_cast<int>(std::ceil(size.x / tw - 1e-4f));
        const int ny = static_cast<int>(std::ceil(size.y / th - 1e-4f));
        // The pivot applies to the whole tiled area, not to each tile.
        const float left = -pivot.x * size.x, bottom = -pivot.y * size.y;
        int tiles = 0;
        for (int j = 0; j < ny && tiles < kMaxTiles; ++j)
            for (int i = 0; i < nx && tiles < kMaxTiles; ++i, ++tiles) {
                const float x0 = left + i * tw, y0 = bottom + j * th;
                const float x1 = std::min(x0 + tw, left + size.x), y1 = std::min(y0 + th, bottom + size.y);
                // The share of the tile that fits scales its texture span too, so an edge tile is
                // cropped instead of squashed; the bottom and left parts of the picture remain.
                const float fu = (x1 - x0) / tw, fv = (y1 - y0) / th;
                quad(x0, y0, x1, y1, uv0.x, uv1.y, uv0.x + (uv1.x - uv0.x) * fu, uv1.y + (uv0.y - uv1.y) * fv);
            }
    }
    // A sliced or tiled sprite of zero size ends here and is not counted as culled.
    if (_scratch.empty()) return;
    if (!Visible(_scratch.data(), _scratch.size())) {
        ++_culled;
        return;
    }
    const uint32_t base = _batcher.AddVertices(_scratch.data(), _scratch.size());
    for (auto& i : _scratchIndices) i += base;
    _batcher.AddItem(renderer.sortingOrder, depth, material, key, backdrop, _scratchIndices.data(), _scratchIndices.size());
}

// Unlike a sprite, a mesh needs no placeholder: a missing filter, mesh, vertices or triangles
// simply draws nothing.
void SceneDrawList::AddMesh(MeshRenderer& renderer) {
    const auto* filter = renderer.GetComponent<MeshFilter>();
    if (!filter) return;
    const auto mesh = filter->sharedMesh();
    if (!mesh || mesh->vertices.empty() || mesh->triangles.empty()) return;
    // The set of reported ids survives from one Build to the next, so a broken mesh warns once
    // rather than every frame.
    if (const std::string problem = mesh->Problem(); !problem.empty()) {
        if (_reportedMeshes.insert(mesh->GetInstanceID()).second)
            Log::Warning("Mesh '" + mesh->name() + "' on '" + renderer.gameObject().name() + "' cannot be drawn: " + problem);
        return;
    }
    const auto materialPtr = renderer.sharedMaterial();
    const Material& material = materialPtr ? *materialPtr : *_default;
    Vector2 uvMin, uvMax;
    const TextureKey key = KeyFor(material, uvMin, uvMax);
    const Color tint = material.color();
    const glm::mat4 m = renderer.transform().localToWorldMatrix();

    _scratch.clear();
    const bool hasUv = !mesh->uv.empty(), hasColors = !mesh->colors.empty();
    for (size_t i = 0; i < mesh->vertices.size(); ++i) {
        const Vector3& p = mesh->vertices[i];
        // Mesh uv 0..1 runs from the bottom of the picture up; the atlas
        // region runs from its top down.
        const Vector2 t = hasUv ? mesh->uv[i] : Vector2{0, 0};
        const float u = uvMin.x + (uvMax.x - uvMin.x) * t.x;
        const float v = uvMax.y + (uvMin.y - uvMax.y) * t.y;
        const Color c = hasColors ? tint * mesh->colors[i] : tint;
        // The full position is transformed here because a vertex's own z shifts x and y once the
        // object is tilted; MakeVertex assumes z = 0, so it gets the finished point and an
        // identity matrix.
        const glm::vec4 w = m * glm::vec4(p, 1.0f);
        RenderVertex out = MakeVertex(glm::mat4(1.0f), w.x, w.y, u, v, c);
        _scratch.push_back(out);
    }
    if (!Visible(_scratch.data(), _scratch.size())) {
        ++_culled;
        return;
    }
    const uint32_t base = _batcher.AddVertices(_scratch.data(), _scratch.size());
    _scratchIndices.clear();
    for (const int i : mesh->triangles) _scratchIndices.push_back(base + static_cast<uint32_t>(i));
    // One depth, the object's own z, sorts the whole mesh; its triangles keep the order of the
    // mesh's list.
    _batcher.AddItem(renderer.sortingOrder, renderer.transform().position().z, material, key,
                     ShaderSource::NeedsBackdrop(material.shader()), _scratchIndices.data(), _scratchIndices.size());
}

} // namespace Engine
