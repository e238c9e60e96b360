#pragma once
// Orders a frame's draw items and joins neighbours that draw alike into one
// draw call.
//
// Items draw by sorting order (higher on top), then farther from the camera
// (larger z) first, then in the order they were added (the scene's order).
// Two items share a draw call when they are next to each other in that
// order and have the same texture and an alike material
// (Material::SameDrawState), unless the material samples the picture behind
// it (the blur), which must see everything drawn before it. Sprites share
// textures through the atlas, so a map of many pictures still draws in a
// handful of calls.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/RenderVertex.h"

namespace Engine {

// What a draw samples: a page of the sprite atlas, or a texture of its own.
struct TextureKey {
    int atlasPage = -1;
    const Texture* texture = nullptr;
    friend bool operator==(const TextureKey& a, const TextureKey& b) {
        return a.atlasPage == b.atlasPage && a.texture == b.texture;
    }
};

struct DrawItem {
    int sortingOrder = 0;
    float depth = 0.0f;                  // world z
    const Material* material = nullptr;  // never null once added
    TextureKey texture;
    bool backdrop = false;               // samples what lies behind it
    uint32_t sequence = 0;               // order of adding
    uint32_t firstIndex = 0;             // in the batcher's unsorted index list
    uint32_t indexCount = 0;
};

struct DrawBatch {
    const Material* material = nullptr;
    TextureKey texture;
    bool backdrop = false;
    uint32_t firstIndex = 0; // in indices()
    uint32_t indexCount = 0;
    int itemCount = 0;
    int sortingOrder = 0;    // of its first item
};

class SpriteBatcher {
public:
    void Clear();

    // Appends vertices; returns the index of the first one.
    uint32_t AddVertices(const RenderVertex* vertices, size_t count);
    // An item drawing triangles over vertices already added (indices are
    // absolute vertex numbers).
    void AddItem(int sortingOrder, float depth, const Material& material, TextureKey texture, bool backdrop,
                 const uint32_t* indices, size_t indexCount);
    // Convenience for one quad of four vertices (corners in order
    // bottom-left, bottom-right, top-right, top-left).
    void AddQuad(int sortingOrder, float depth, const Material& material, TextureKey texture, const RenderVertex quad[4]);

    // Keeps a code-written texture (a glyph page) alive for this frame so
    // items may sample it although no material holds it as its main texture.
    void UseTexture(std::shared_ptr<Texture> texture);
    const std::vector<std::shared_ptr<Texture>>& textures() const { return _textures; }

    // Sorts and merges; the results below are valid until the next Clear().
    void Build();

    const std::vector<RenderVertex>& vertices() const { return _vertices; }
    const std::vector<uint32_t>& indices() const { return _sortedIndices; }
    const std::vector<DrawBatch>& batches() const { return _batches; }
    // The items in drawing order.
    const std::vector<DrawItem>& items() const { return _items; }

private:
    std::vector<RenderVertex> _vertices;
    std::vector<uint32_t> _indices;
    std::vector<uint32_t> _sortedIndices;
    std::vector<DrawItem> _items;
    std::vector<DrawBatch> _batches;
    std::vector<std::shared_ptr<Texture>> _textures;
};

} // namespace Engine
