/*
 * Turns an image into textured triangles for the interface's draw context. Populate settles the
 * colour, finds the picture's region in the texture cache, shrinks the rectangle if the aspect is
 * kept, and then emits geometry by type between Begin and End. Types that lack what they need,
 * such as a sliced picture without borders or a tiled one without a known size, fall through to a
 * single stretched quad. Geometry is in the rectangle's own space, with y up, while picture
 * coordinates run down.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/ShaderSource.h"
#include "engine/render/TextureCache.h"
#include "engine/serialize/Reflector.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIDrawContext.h"

// These strings are the values Reflect works with for the two enums, so renaming one breaks scenes
// that use it.
ENGINE_ENUM_NAMES(Engine::Image::Type, {"Simple", Engine::Image::Type::Simple}, {"Sliced", Engine::Image::Type::Sliced},
                  {"Tiled", Engine::Image::Type::Tiled}, {"Filled", Engine::Image::Type::Filled})
ENGINE_ENUM_NAMES(Engine::Image::FillMethod, {"Horizontal", Engine::Image::FillMethod::Horizontal},
                  {"Vertical", Engine::Image::FillMethod::Vertical}, {"Radial90", Engine::Image::FillMethod::Radial90},
                  {"Radial180", Engine::Image::FillMethod::Radial180}, {"Radial360", Engine::Image::FillMethod::Radial360})

namespace Engine {
namespace {

// Limits the geometry of one tiled image; tiles beyond it are not drawn.
constexpr int kMaxTiles = 1024;

// A point of the rectangle and its picture coordinate, linearly.
struct Mapping {
    UIRect rect;
    Vector2 uvLo, uvHi; // uv at rect.min() and rect.max()
    Vector2 UvAt(const Vector2& p) const {
        // The lower bound avoids dividing by zero on a flat rectangle. With uv 0.2 to 0.6 across a
        // width of 100, a point 25 in gets 0.3.
        const Vector2 t = (p - rect.min()) / glm::max(rect.size(), Vector2{1e-6f, 1e-6f});
        return uvLo + (uvHi - uvLo) * t;
    }
};

// Where a ray from `c` at `angle` (radians) leaves the rectangle.
Vector2 RayToRect(const UIRect& r, const Vector2& c, float angle) {
    const Vector2 d{std::cos(angle), std::sin(angle)};
    // The nearest edge ahead of the ray wins. From the middle of a 100 by 100 rectangle at angle
    // 0, only the right edge qualifies: t is 50 and the point lies halfway up that edge.
    float t = 1e30f;
    if (d.x > 1e-6f) t = std::min(t, (r.max().x - c.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, (r.min().x - c.x) / d.x);
    if (d.y > 1e-6f) t = std::min(t, (r.max().y - c.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, (r.min().y - c.y) / d.y);
    return c + d * std::max(t, 0.0f);
}

// A fan from `center` sweeping `sweep` radians from `start` (positive is
// counter-clockwise), with a vertex at each rectangle corner on the way.
void Fan(UIDrawContext& ctx, const Mapping& map, const Vector2& center, float start, float sweep, const Color& c) {
    if (std::fabs(sweep) < 1e-5f) return;
    std::vector<float> angles{start};
    const Vector2 corners[4] = {map.rect.min(), {map.rect.max().x, map.rect.min().y}, map.rect.max(), {map.rect.min().x, map.rect.max().y}};
    const float lo = std::min(start, start + sweep), hi = std::max(start, start + sweep);
    // Without a vertex at the corners, a triangle between rays that hit two different edges would
    // cut the corner off.
    for (const Vector2& k : corners) {
        const Vector2 d = k - center;
        // The fan's own centre may be a corner, and has no direction from itself.
        if (glm::length(d) < 1e-4f) continue;
        float a = std::atan2(d.y, d.x);
        // atan2 stays within half a turn either way, but a sweep can run further. A full clockwise
        // turn from -90 degrees ends at -450, so the corner at 45 degrees is found as -315. The
        // small margins keep corners from doubling the first and last angle.
        for (int turn = -2; turn <= 2; ++turn) {
            const float b = a + turn * 2.0f * Mathf::PI;
            if (b > lo + 1e-5f && b < hi - 1e-5f) angles.push_back(b);
        }
    }
    angles.push_back(start + sweep);
    // Sorting puts clockwise sweeps in rising order too, so both directions give triangles of the
    // same winding.
    std::sort(angles.begin(), angles.end());
    const uint32_t mid = ctx.Vertex(center, map.UvAt(center), c);
    uint32_t prev = 0;
    for (size_t i = 0; i < angles.size(); ++i) {
        const Vector2 p = RayToRect(map.rect, center, angles[i]);
        const uint32_t v = ctx.Vertex(p, map.UvAt(p), c);
        if (i > 0) ctx.Triangle(mid, prev, v);
        prev = v;
    }
}

} // namespace

// Estimates how large the picture appears on screen, so the cache can supply a raster of suitable
// sharpness. A 100 by 100 picture in a 200 by 100 rectangle gives 1 when the aspect is kept and 2
// when stretched, before the transform's scale.
float Image::RasterScale(const Sprite& s, const UIRect& r) const {
    // Screen pixels per unit of the rectangle.
    const glm::mat4 m = transform().localToWorldMatrix();
    // Length of the transformed x axis, so rotation in the plane does not change the result.
    const float seenScale = std::hypot(m[0][0], m[0][1]);
    float seen = 0.0f;
    const bool hasBorder = s.border.x > 0 || s.border.y > 0 || s.border.z > 0 || s.border.w > 0;
    if ((type == Type::Sliced && hasBorder) || type == Type::Tiled) {
        // Corners and tiles keep the sprite's own pixel size, whatever the
        // size of the rectangle.
        seen = 100.0f / (s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 100.0f) * seenScale;
    } else {
        const Vector2 px{s.pixelSize.x > 0 ? s.pixelSize.x : 100.0f, s.pixelSize.y > 0 ? s.pixelSize.y : 100.0f};
        const float sx = r.width / px.x, sy = r.height / px.y;
        // Fitted inside the rectangle, the picture is drawn at the smaller
        // stretch; stretched, the larger one decides the sharpness.
        seen = (preserveAspect ? std::min(sx, sy) : std::max(sx, sy)) * seenScale;
    }
    return TextureCache::RasterScaleFor(seen);
}

void Image::Populate(UIDrawContext& ctx) {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    const auto materialPtr = material();
    if (!materialPtr) return;
    // The material's "_Color" travels with the vertices, as for sprites.
    const Color c = drawColor() * materialPtr->color();
    if (c.a <= 0.0f) return;
    UIRect r = rt->rect();

    // The picture: the sprite's atlas region, or plain white.
    const Sprite* s = sprite.empty() ? nullptr : sprite.Get();
    Vector2 uvTL{0, 0}, uvBR{1, 1};
    Vector2 spritePixels{0, 0};
    glm::vec4 border{0, 0, 0, 0};
    float ppuScale = 1.0f; // reference pixels per picture pixel
    TextureKey key{-1, nullptr};
    // Without a cache the key keeps page -1 and the picture size stays zero, which rules out
    // slicing, tiling and aspect fitting below.
    if (TextureCache* cache = ctx.cache()) {
        const AtlasRegion* region = &cache->White();
        const TextureCache::Entry* entry = nullptr;
        if (s && !s->texturePath.empty()) {
            // `r` is still the whole rectangle here; RasterScale allows for the aspect by itself.
            entry = &cache->Get(s->texturePath, RasterScale(*s, r));
            region = &entry->region;
        } else if (s) {
            entry = &cache->Placeholder();
            region = &entry->region;
        }
        uvTL = region->uvMin;
        uvBR = region->uvMax;
        key = TextureKey{region->page, nullptr};
        // A placeholder does not take the sprite's size or borders, so it is not sliced or tiled.
        if (s && entry && !entry->placeholder) {
            if (s->hasRect()) {
                const TextureAtlas& atlas = cache->atlas();
                const float pw = static_cast<float>(atlas.pageWidth(region->page));
                const float ph = static_cast<float>(atlas.pageHeight(region->page));
                // The sprite's rectangle is in source pixels, but the region holds the picture at
                // the raster's scale. With scale 0.5 and a region at x 100, a rectangle starting
                // at 16 begins at page pixel 108.
                const float k = entry->scale;
                uvTL = {(region->x + s->rect.x * k) / pw, (region->y + s->rect.y * k) / ph};
                uvBR = {(region->x + (s->rect.x + s->rect.z) * k) / pw, (region->y + (s->rect.y + s->rect.w) * k) / ph};
            }
            // Lacking a stated size, the source size is recovered from the raster: 128 pixels at
            // scale 0.5 were 256.
            spritePixels = s->pixelSize.x > 0 && s->pixelSize.y > 0
                               ? s->pixelSize
                               : Vector2{region->width / entry->scale, region->height / entry->scale};
            border = s->border;
            ppuScale = 100.0f / (s->pixelsPerUnit > 0 ? s->pixelsPerUnit : 100.0f);
        }
    }
    // Picture coordinates at the rectangle's bottom-left and top-right.
    const Vector2 uvLo{uvTL.x, uvBR.y}, uvHi{uvBR.x, uvTL.y};

    if (preserveAspect && spritePixels.x > 0 && spritePixels.y > 0 && type != Type::Sliced && type != Type::Tiled) {
        const float aspect = spritePixels.x / spritePixels.y;
        // The spare room is split by the pivot. A square picture in a 200 by 100 rectangle becomes
        // 100 wide, and with pivot 0.5 moves 50 to the right.
        if (r.width / std::max(r.height, 1e-6f) > aspect) {
            const float w = r.height * aspect;
            r.x += (r.width - w) * rt->pivot.x;
            r.width = w;
        } else {
            const float h = r.width / aspect;
            r.y += (r.height - h) * rt->pivot.y;
            r.height = h;
        }
    }

    ctx.Begin(transform().localToWorldMatrix());
    const bool hasBorder = border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0;
    if (type == Type::Sliced && hasBorder && spritePixels.x > 0) {
        // Cuts one axis into border, middle and border, giving four positions and their picture
        // coordinates. Borders are source pixels, scaled to reference pixels for the positions but
        // not for the uvs.
        auto cuts = [&](float lo, float extent, float bLo, float bHi, float uLo, float uHi, float pixels, float out[4], float uv[4]) {
            float a = bLo * ppuScale, b = bHi * ppuScale;
            // Borders wider than the rectangle shrink together, so they do not cross: 10 and 10 in
            // a width of 10 become 5 and 5, still showing the whole border pictures.
            if (a + b > extent && a + b > 0) {
                const float k = extent / (a + b);
                a *= k;
                b *= k;
            }
            out[0] = lo;
            out[1] = lo + a;
            out[2] = lo + extent - b;
            out[3] = lo + extent;
            const float du = (uHi - uLo) / std::max(pixels, 1e-3f);
            uv[0] = uLo;
            uv[1] = uLo + bLo * du;
            uv[2] = uHi - bHi * du;
            uv[3] = uHi;
        };
        float xs[4], us[4], ys[4], vs[4];
        // The border's x, y, z and w are thus left, bottom, right and top.
        cuts(r.x, r.width, border.x, border.z, uvLo.x, uvHi.x, spritePixels.x, xs, us);
        cuts(r.y, r.height, border.y, border.w, uvLo.y, uvHi.y, spritePixels.y, ys, vs);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                if (i == 1 && j == 1 && !fillCenter) continue;
                ctx.Quad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, c);
            }
    } else if (type == Type::Tiled && spritePixels.x > 0 && spritePixels.y > 0) {
        const float tw = spritePixels.x * ppuScale, th = spritePixels.y * ppuScale;
        // The small subtraction stops a rounding error from adding a sliver of a tile. A width of
        // 250 with tiles of 100 gives 3.
        const int nx = static_cast<int>(std::ceil(r.width / tw - 1e-4f));
        const int ny = static_cast<int>(std::ceil(r.height / th - 1e-4f));
        int tiles = 0;
        for (int j = 0; j < ny && tiles < kMaxTiles; ++j)
            for (int i = 0; i < nx && tiles < kMaxTiles; ++i, ++tiles) {
                const Vector2 lo{r.x + i * tw, r.y + j * th};
                // The last tile is cut at the rectangle's edge and its uv by the same fraction:
                // with 50 of 100 left, it shows half the picture instead of squeezing it.
                const Vector2 hi{std::min(lo.x + tw, r.max().x), std::min(lo.y + th, r.max().y)};
                const Vector2 f{(hi.x - lo.x) / tw, (hi.y - lo.y) / th};
                ctx.Quad(lo, hi, uvLo, uvLo + (uvHi - uvLo) * f, c);
            }
    } else if (type == Type::Filled) {
        const float f = _fillAmount;
        const Mapping map{r, uvLo, uvHi};
        if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
            const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
            Vector2 lo = r.min(), hi = r.max();
            // Origin 1 fills from the right or top, other values from the left or bottom. At 0.25
            // of a width of 200, origin 1 covers the last 50; UvAt then crops the picture to
            // match.
            if (fillOrigin == 1) lo[axis] = hi[axis] - r.size()[axis] * f;
            else hi[axis] = lo[axis] + r.size()[axis] * f;
            ctx.Quad(lo, hi, map.UvAt(lo), map.UvAt(hi), c);
        } else if (f > 0.0f) {
            // Counter-clockwise is positive; clockwise sweeps negative.
            const float dir = fillClockwise ? -1.0f : 1.0f;
            // Wraps other values into 0 to 3, negative ones included: -1 becomes 3. The tables
            // below are indexed with it.
            const int o = ((fillOrigin % 4) + 4) % 4;
            Vector2 center;
            float start, range;
            const float half = Mathf::PI * 0.5f;
            if (fillMethod == FillMethod::Radial90) {
                // Origins run bottom-left, top-left, top-right, bottom-right; the two angle tables
                // must keep this order. From bottom-left, clockwise starts straight up and ends
                // pointing right.
                const Vector2 corners[4] = {r.min(), {r.x, r.max().y}, r.max(), {r.max().x, r.y}};
                center = corners[o];
                // The sweep runs inside the rectangle from one edge to the other.
                const float edgeA[4] = {half, 0.0f, -half, Mathf::PI};       // clockwise start
                const float edgeB[4] = {0.0f, -half, Mathf::PI, half};       // counter-clockwise start
                start = fillClockwise ? edgeA[o] : edgeB[o];
                range = half;
            } else if (fillMethod == FillMethod::Radial180) {
                // Middles of the bottom, left, top and right edges, in the order of the angles
                // below. From the bottom, a clockwise sweep starts at the left and passes over the
                // top.
                const Vector2 edges[4] = {{r.center().x, r.y}, {r.x, r.center().y}, {r.center().x, r.max().y}, {r.max().x, r.center().y}};
                center = edges[o];
                const float cw[4] = {Mathf::PI, half, 0.0f, -half};
                const float ccw[4] = {0.0f, -half, Mathf::PI, half};
                start = fillClockwise ? cw[o] : ccw[o];
                range = Mathf::PI;
            } else {
                center = r.center();
                // The full circle starts towards the bottom, left, top or right, whichever way it
                // turns.
                const float from[4] = {-half, Mathf::PI, half, 0.0f};
                start = from[o];
                range = 2.0f * Mathf::PI;
            }
            Fan(ctx, map, center, start, dir * range * f, c);
        }
    } else {
        ctx.Quad(r.min(), r.max(), uvLo, uvHi, c);
    }
    ctx.End(*materialPtr, key, ShaderSource::NeedsBackdrop(materialPtr->shader()));
}

void Image::Reflect(Reflector& r) {
    Graphic::Reflect(r);
    r.Field("sprite", sprite);
    r.Field("type", type);
    r.Field("fillMethod", fillMethod);
    r.Field("fillOrigin", fillOrigin);
    r.Field("fillClockwise", fillClockwise);
    r.Field("fillCenter", fillCenter);
    r.Field("fillAmount", _fillAmount);
    r.Field("preserveAspect", preserveAspect);
    // Loaded data may hold a value outside 0 to 1, which would push the fill past the rectangle or
    // sweep more than the full range.
    if (r.loading()) _fillAmount = Mathf::Clamp01(_fillAmount);
}

ENGINE_REGISTER_TYPE(Image, "Engine::UI::Image")

} // namespace Engine
