#pragma once
// A uniform grid of the world's fixtures for overlap queries, so a small
// circle (a car's look ahead, a lane's entrance check, a tap) reads the one
// or few cells around it instead of walking Box2D's tree of the whole world,
// whose depth and spread grow with the map.
//
// Each fixture is filed under a box that holds its own broad-phase box (the
// one Box2D keeps for it: its shape at the body's pose, the last step's
// sweep included) plus a margin, in every cell that box covers; a fixture
// whose box covers very many cells sits in a short list of wide ones that
// every query reads. The box, the fixture's layer and its sensor flag sit in
// the cell itself, so a query rejects most entries without touching the
// fixture. The owner keeps the boxes true: Refresh() after anything that
// moves or reshapes a fixture; a stored box only grows out of date when the
// fixture leaves it, and then it is filed again.
//
// Query() visits every fixture whose stored box overlaps the query box, once
// each, in no particular order (callers sort what they keep).

#include <algorithm>
#include <cstdint>
#include <vector>

#include <box2d/b2_collision.h>

class b2Fixture;

namespace Engine {

class OverlapGrid {
public:
    // World units per side of a cell.
    static constexpr float CellSize = 4.0f;
    // Room a moving fixture gets around its box before it must be filed again.
    static constexpr float MovingMargin = 0.25f;
    // Cells are counted in 32 bits; coordinates beyond this are filed wide.
    static constexpr float MaxCoordinate = 1.0e8f;

    // Files `fixture` (its current broad-phase box) with `margin` around it;
    // returns its handle.
    int Insert(b2Fixture* fixture, int layer, float margin);
    void Remove(int handle);
    // Files the fixture again if its broad-phase box has left the stored one.
    void Refresh(int handle, float margin);
    // Refresh() of every fixture filed with a margin, with `margin`.
    void RefreshMoving(float margin);
    void SetLayer(int handle, int layer);
    void Clear();

    int size() const { return _live; }

    // Calls visit(b2Fixture*, its broad-phase box) for each fixture whose
    // stored box overlaps `box`, whose layer is in `layerMask` and that is
    // not a sensor unless `sensors` is set. The broad-phase box is the one
    // the fixture had when last refreshed, which is its box now as long as
    // the owner refreshes after every move.
    template <class F>
    void Query(const b2AABB& box, int layerMask, bool sensors, F&& visit) const;

private:
    struct Item {
        b2AABB box;
        uint32_t layerBit;
        uint32_t slot; // high bit: the fixture is a sensor
        int32_t cx0, cy0; // the first cell of the item's range (each fixture is reported once)
    };
    struct Slot {
        b2Fixture* fixture = nullptr;
        b2AABB own{}; // the fixture's broad-phase box at the last refresh
        b2AABB box{}; // the box it is filed under: its own plus a margin
        int32_t cx0 = 0, cy0 = 0, cx1 = -1, cy1 = -1; // cell range; empty when wide
        uint32_t layerBit = 0;
        bool sensor = false;
        bool wide = false;
        bool used = false;
        int32_t movingIndex = -1; // place in _moving, or -1
    };
    // The table holds the cells themselves, each key beside its items, so
    // a search reads no cell but the one it finds.
    struct Cell {
        int64_t key = 0;
        bool used = false;
        std::vector<Item> items;
    };
    static constexpr uint32_t SensorBit = 0x80000000u;
    // A fixture covering more cells than this is kept with the wide ones.
    static constexpr int64_t MaxCellsPerFixture = 64;
    // A query covering more cells than this reads every fixture instead.
    static constexpr int64_t MaxCellsPerQuery = 256;

    // The floor of the clamped coordinate over the cell size, worked out
    // inline (every query asks for four): the quotient lies within 2.5e7,
    // where its conversion to an integer and back is exact.
    static int32_t CellOf(float v) {
        const float q = std::clamp(v, -MaxCoordinate, MaxCoordinate) / CellSize;
        const int32_t i = static_cast<int32_t>(q);
        return q < static_cast<float>(i) ? i - 1 : i;
    }
    static int64_t KeyOf(int32_t cx, int32_t cy) {
        return (static_cast<int64_t>(cx) << 32) ^ static_cast<int64_t>(static_cast<uint32_t>(cy));
    }
    static uint32_t LayerBitOf(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }
    static bool Overlaps(const b2AABB& a, const b2AABB& b) {
        return a.lowerBound.x <= b.upperBound.x && b.lowerBound.x <= a.upperBound.x &&
               a.lowerBound.y <= b.upperBound.y && b.lowerBound.y <= a.upperBound.y;
    }
    static bool Finite(const b2AABB& a);

    // Where a cell's key starts its search in the table: the top bits of
    // a Fibonacci hash, which mix both coordinates.
    size_t HomeOf(int64_t key) const {
        return static_cast<size_t>((static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> _shift);
    }
    const Cell* FindCell(int64_t key) const;
    Cell& CellAt(int64_t key);
    void Grow();
    void File(int handle);
    void Unfile(int handle);
    Item ItemOf(int handle) const;
    void SetMoving(int handle, bool moving);

    std::vector<Slot> _slots;
    std::vector<int> _free;
    std::vector<int> _wide;
    std::vector<Cell> _table; // open addressing
    size_t _cellCount = 0;
    // Handles of the fixtures filed with a margin (they move with their body).
    std::vector<int> _moving;
    int _shift = 64;
    int _live = 0;
};

template <class F>
void OverlapGrid::Query(const b2AABB& box, int layerMask, bool sensors, F&& visit) const {
    const uint32_t mask = static_cast<uint32_t>(layerMask);
    const auto wanted = [&](const b2AABB& b, uint32_t layerBit, bool sensor) {
        return (layerBit & mask) != 0 && (sensors || !sensor) && Overlaps(b, box);
    };
    if (!Finite(box)) return;
    const int32_t qx0 = CellOf(box.lowerBound.x), qy0 = CellOf(box.lowerBound.y);
    const int32_t qx1 = CellOf(box.upperBound.x), qy1 = CellOf(box.upperBound.y);
    const int64_t cells = (static_cast<int64_t>(qx1) - qx0 + 1) * (static_cast<int64_t>(qy1) - qy0 + 1);
    if (cells > MaxCellsPerQuery) {
        for (const Slot& s : _slots)
            if (s.used && wanted(s.box, s.layerBit, s.sensor)) visit(s.fixture, s.own);
        return;
    }
    for (int32_t cy = qy0; cy <= qy1; ++cy)
        for (int32_t cx = qx0; cx <= qx1; ++cx) {
            const Cell* cell = FindCell(KeyOf(cx, cy));
            if (!cell) continue;
            for (const Item& item : cell->items) {
                if (!wanted(item.box, item.layerBit, (item.slot & SensorBit) != 0)) continue;
                // Report a fixture filed in several cells at the first of
                // them that the query reads.
                if (cx != (item.cx0 > qx0 ? item.cx0 : qx0) || cy != (item.cy0 > qy0 ? item.cy0 : qy0)) continue;
                const Slot& s = _slots[item.slot & ~SensorBit];
                visit(s.fixture, s.own);
            }
        }
    for (const int handle : _wide) {
        const Slot& s = _slots[static_cast<size_t>(handle)];
        if (wanted(s.box, s.layerBit, s.sensor)) visit(s.fixture, s.own);
    }
}

} // namespace Engine
