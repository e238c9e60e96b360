/*
 * Collects vertices, indices and items for a frame, then sorts the items and joins neighbours into
 * batches. The order of calls is Clear, the Add methods, Build, then reading the results. Vertices
 * never move; Build copies the indices into drawing order and points the items at that copy, so
 * Clear must come before the next round of adding.
 */
#include "engine/render/SpriteBatcher.h"

#include <algorithm>

namespace Engine {

void SpriteBatcher::Clear() {
    _vertices.clear();
    _indices.clear();
    _sortedIndices.clear();
    _items.clear();
    _batches.clear();
    _textures.clear();
}

// Holds each texture once, however many items sample it, and ignores null.
void SpriteBatcher::UseTexture(std::shared_ptr<Texture> texture) {
    if (!texture) return;
    for (const auto& t : _textures)
        if (t == texture) return;
    _textures.push_back(std::move(texture));
}

uint32_t SpriteBatcher::AddVertices(const RenderVertex* vertices, size_t count) {
    const auto base = static_cast<uint32_t>(_vertices.size());
    _vertices.insert(_vertices.end(), vertices, vertices + count);
    return base;
}

// The indices are copied, so the caller may reuse its buffer, but the material is kept by address
// and must outlive the batches.
void SpriteBatcher::AddItem(int sortingOrder, float depth, const Material& material, TextureKey texture, bool backdrop,
                            const uint32_t* indices, size_t indexCount) {
    if (indexCount == 0) return;
    DrawItem item;
    item.sortingOrder = sortingOrder;
    item.depth = depth;
    item.material = &material;
    item.texture = texture;
    item.backdrop = backdrop;
    item.sequence = static_cast<uint32_t>(_items.size());
    item.firstIndex = static_cast<uint32_t>(_indices.size());
    item.indexCount = static_cast<uint32_t>(indexCount);
    _indices.insert(_indices.end(), indices, indices + indexCount);
    _items.push_back(item);
}

void SpriteBatcher::AddQuad(int sortingOrder, float depth, const Material& material, TextureKey texture,
                            const RenderVertex quad[4]) {
    const uint32_t b = AddVertices(quad, 4);
    const uint32_t idx[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
    AddItem(sortingOrder, depth, material, texture, false, idx, 6);
}

void SpriteBatcher::Build() {
    // Equal orders at equal depth keep the order they were added in (the
    // scene's order), so overlapping pictures never swap from one frame to
    // the next; batching only joins neighbours.
    std::vector<uint32_t> order(_items.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    // Items with (order, z) of (1, 0), (0, 5) and (1, 2) come out as second, third, first: lower
    // order first, then larger z. The sort must be stable, as ties are not compared further.
    std::stable_sort(order.begin(), order.end(), [this](uint32_t ia, uint32_t ib) {
        const DrawItem& a = _items[ia];
        const DrawItem& b = _items[ib];
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.depth > b.depth;
    });

    std::vector<DrawItem> sorted;
    sorted.reserve(_items.size());
    _sortedIndices.clear();
    _sortedIndices.reserve(_indices.size());
    _batches.clear();
    for (const uint32_t pos : order) {
        DrawItem item = _items[pos];
        const auto first = static_cast<uint32_t>(_sortedIndices.size());
        _sortedIndices.insert(_sortedIndices.end(), _indices.begin() + item.firstIndex,
                              _indices.begin() + item.firstIndex + item.indexCount);
        item.firstIndex = first;
        DrawBatch* last = _batches.empty() ? nullptr : &_batches.back();
        // Only the latest batch is a candidate, since joining an earlier one would change what
        // covers what: materials A, A, B, A give three batches. A backdrop batch accepts no
        // followers either, so the item after it starts a new one.
        if (last && !item.backdrop && !last->backdrop && last->texture == item.texture &&
            last->material->SameDrawState(*item.material)) {
            // Growing the count is enough, because this item's indices were just appended right
            // behind the batch's own.
            last->indexCount += item.indexCount;
            ++last->itemCount;
        } else {
            DrawBatch b;
            b.material = item.material;
            b.texture = item.texture;
            b.backdrop = item.backdrop;
            b.firstIndex = first;
            b.indexCount = item.indexCount;
            b.itemCount = 1;
            b.sortingOrder = item.sortingOrder;
            _batches.push_back(b);
        }
        sorted.push_back(item);
    }
    _items = std::move(sorted);
}

} // namespace Engine
