#pragma once
// Gathers what one camera sees in the loaded scenes into a SpriteBatcher:
// every enabled SpriteRenderer and MeshRenderer on an active object, turned
// into world-space triangles with their atlas coordinates and tint. Pure CPU
// work, so it runs (and is tested) without a GL context.

#include <cstdint>
#include <memory>
#include <unordered_set>

#include "engine/render/SpriteBatcher.h"
#include "engine/render/TextureCache.h"

namespace Engine {

class Camera;
class GameObject;
class MeshRenderer;
class SpriteRenderer;

class SceneDrawList {
public:
    explicit SceneDrawList(TextureCache& cache) : _cache(cache) {}

    void Build(const Camera& camera);

    const SpriteBatcher& batcher() const { return _batcher; }
    // Renderers left out because they lay outside the view.
    int culled() const { return _culled; }

private:
    void Visit(GameObject& object);
    void AddSprite(SpriteRenderer& renderer);
    void AddMesh(MeshRenderer& renderer);
    bool Visible(const RenderVertex* v, size_t n) const;
    TextureKey KeyFor(const Material& material, Vector2& uvMin, Vector2& uvMax);

    TextureCache& _cache;
    std::shared_ptr<Material> _default;
    SpriteBatcher _batcher;
    float _pxPerUnit = 100.0f; // screen pixels per world unit
    float RasterScale(float pixelsPerUnit, const Vector3& lossyScale) const;
    Vector2 _viewMin{0, 0}, _viewMax{0, 0};
    int _culled = 0;
    std::vector<RenderVertex> _scratch;
    std::vector<uint32_t> _scratchIndices;
    std::unordered_set<int64_t> _reportedMeshes;
};

} // namespace Engine
