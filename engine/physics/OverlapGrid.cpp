/*
 * Files fixtures in a hash table of grid cells and keeps those entries true as boxes and layers
 * change. A handle is an index into _slots, reused after Remove; the slot is the master record and
 * the cells hold copies of it. File spreads a slot over its cells or puts it in the wide list.
 * Unfile takes it out again using the range File stored, so it must run before that range or the
 * wide flag changes.
 */
#include "engine/physics/OverlapGrid.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <box2d/b2_fixture.h>

namespace Engine {
namespace {

constexpr float kMaxCoordinate = OverlapGrid::MaxCoordinate;

} // namespace

bool OverlapGrid::Finite(const b2AABB& a) {
    return std::isfinite(a.lowerBound.x) && std::isfinite(a.lowerBound.y) && std::isfinite(a.upperBound.x) &&
           std::isfinite(a.upperBound.y);
}

// Linear probing. Cells are not removed one by one, so an unused entry proves the key absent, and
// CellAt keeps at least half the table unused, so the loop ends. The empty table is turned away
// first, since it has no entry to read.
const OverlapGrid::Cell* OverlapGrid::FindCell(int64_t key) const {
    if (_table.empty()) return nullptr;
    const size_t mask = _table.size() - 1;
    for (size_t i = HomeOf(key);; i = (i + 1) & mask) {
        const Cell& cell = _table[i];
        if (!cell.used) return nullptr;
        if (cell.key == key) return &cell;
    }
}

// The returned reference holds until the next CellAt, which may grow the table and move the cells.
// Growth is checked before the search: a table of 64 doubles once 32 cells are in use, even if the
// key is already there.
OverlapGrid::Cell& OverlapGrid::CellAt(int64_t key) {
    if ((_cellCount + 1) * 2 > _table.size()) Grow();
    const size_t mask = _table.size() - 1;
    for (size_t i = HomeOf(key);; i = (i + 1) & mask) {
        Cell& cell = _table[i];
        if (!cell.used) {
            cell.used = true;
            cell.key = key;
            ++_cellCount;
            return cell;
        }
        if (cell.key == key) return cell;
    }
}

void OverlapGrid::Grow() {
    // Cells stay once made (a road keeps its traffic); only the table grows.
    std::vector<Cell> old = std::move(_table);
    _table = std::vector<Cell>(std::max<size_t>(64, old.size() * 2));
    // The size is a power of two, so the shift keeps just enough top bits: 64 entries give a shift
    // of 58 and homes from 0 to 63.
    _shift = 64 - std::countr_zero(_table.size());
    const size_t mask = _table.size() - 1;
    for (Cell& cell : old) {
        if (!cell.used) continue;
        size_t i = HomeOf(cell.key);
        while (_table[i].used) i = (i + 1) & mask;
        _table[i] = std::move(cell);
    }
}

void OverlapGrid::SetMoving(int handle, bool moving) {
    Slot& s = _slots[static_cast<size_t>(handle)];
    if (moving == (s.movingIndex >= 0)) return;
    if (moving) {
        s.movingIndex = static_cast<int32_t>(_moving.size());
        _moving.push_back(handle);
        return;
    }
    // The last entry fills the gap: taking 4 out of {4, 7, 9} leaves {9, 7}, with slot 9 now at
    // index 0.
    const int last = _moving.back();
    _moving[static_cast<size_t>(s.movingIndex)] = last;
    _slots[static_cast<size_t>(last)].movingIndex = s.movingIndex;
    _moving.pop_back();
    // Comes last, because a handle that was itself the last entry has just had its old index
    // written back.
    s.movingIndex = -1;
}

// The margin must be above zero, or Refresh would take handles out of _moving while this loop
// walks it by the old count.
void OverlapGrid::RefreshMoving(float margin) {
    // A pass over every moving fixture: the boxes are fetched a few
    // fixtures ahead so their reads overlap instead of waiting in turn.
    constexpr size_t kAhead = 8;
    const size_t n = _moving.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 2 * kAhead < n) __builtin_prefetch(_slots[static_cast<size_t>(_moving[i + 2 * kAhead])].fixture);
        if (i + kAhead < n) __builtin_prefetch(&_slots[static_cast<size_t>(_moving[i + kAhead])].fixture->GetAABB(0));
        Refresh(_moving[i], margin);
    }
}

OverlapGrid::Item OverlapGrid::ItemOf(int handle) const {
    const Slot& s = _slots[static_cast<size_t>(handle)];
    return Item{s.box, s.layerBit, static_cast<uint32_t>(handle) | (s.sensor ? SensorBit : 0u), s.cx0, s.cy0};
}

void OverlapGrid::File(int handle) {
    Slot& s = _slots[static_cast<size_t>(handle)];
    s.wide = true;
    s.cx0 = s.cy0 = 0;
    s.cx1 = s.cy1 = -1;
    if (Finite(s.box)) {
        const int32_t cx0 = CellOf(s.box.lowerBound.x), cy0 = CellOf(s.box.lowerBound.y);
        const int32_t cx1 = CellOf(s.box.upperBound.x), cy1 = CellOf(s.box.upperBound.y);
        // Counted in 64 bits, since an axis can span about 5e7 cells. A box from (3, 3) to (5, 5)
        // covers cells 0 to 1 on both axes, so 4; 8 by 8 is still filed in cells, 9 by 8 goes
        // wide.
        const int64_t cells = (static_cast<int64_t>(cx1) - cx0 + 1) * (static_cast<int64_t>(cy1) - cy0 + 1);
        // CellOf clamps, so a far-off box would land in the edge cells; the coordinate tests send
        // it to the wide list.
        if (cells <= MaxCellsPerFixture && std::fabs(s.box.lowerBound.x) < kMaxCoordinate &&
            std::fabs(s.box.lowerBound.y) < kMaxCoordinate && std::fabs(s.box.upperBound.x) < kMaxCoordinate &&
            std::fabs(s.box.upperBound.y) < kMaxCoordinate) {
            s.wide = false;
            s.cx0 = cx0;
            s.cy0 = cy0;
            s.cx1 = cx1;
            s.cy1 = cy1;
        }
    }
    if (s.wide) {
        _wide.push_back(handle);
        return;
    }
    const Item item = ItemOf(handle);
    for (int32_t cy = s.cy0; cy <= s.cy1; ++cy)
        for (int32_t cx = s.cx0; cx <= s.cx1; ++cx) CellAt(KeyOf(cx, cy)).items.push_back(item);
}

void OverlapGrid::Unfile(int handle) {
    const Slot& s = _slots[static_cast<size_t>(handle)];
    if (s.wide) {
        std::erase(_wide, handle);
        return;
    }
    for (int32_t cy = s.cy0; cy <= s.cy1; ++cy)
        for (int32_t cx = s.cx0; cx <= s.cx1; ++cx) {
            Cell& cell = CellAt(KeyOf(cx, cy));
            for (size_t i = 0; i < cell.items.size(); ++i)
                if ((cell.items[i].slot & ~SensorBit) == static_cast<uint32_t>(handle)) {
                    cell.items[i] = cell.items.back();
                    cell.items.pop_back();
                    break;
                }
        }
}

int OverlapGrid::Insert(b2Fixture* fixture, int layer, float margin) {
    int handle;
    if (!_free.empty()) {
        handle = _free.back();
        _free.pop_back();
    } else {
        handle = static_cast<int>(_slots.size());
        _slots.emplace_back();
    }
    Slot& s = _slots[static_cast<size_t>(handle)];
    s.fixture = fixture;
    s.own = fixture->GetAABB(0);
    s.box = s.own;
    s.box.lowerBound -= b2Vec2(margin, margin);
    s.box.upperBound += b2Vec2(margin, margin);
    s.layerBit = LayerBitOf(layer);
    s.sensor = fixture->IsSensor();
    s.used = true;
    // File copies the box, layer bit and sensor flag into the cells, so they must be set by now; a
    // later change of the flag needs a new Insert.
    File(handle);
    SetMoving(handle, margin > 0.0f);
    ++_live;
    return handle;
}

void OverlapGrid::Remove(int handle) {
    if (handle < 0 || static_cast<size_t>(handle) >= _slots.size() || !_slots[static_cast<size_t>(handle)].used) return;
    Unfile(handle);
    // Must run before the slot is reset, which wipes the movingIndex it needs.
    SetMoving(handle, false);
    _slots[static_cast<size_t>(handle)] = Slot{};
    _free.push_back(handle);
    --_live;
}

void OverlapGrid::Refresh(int handle, float margin) {
    if (handle < 0 || static_cast<size_t>(handle) >= _slots.size()) return;
    Slot& s = _slots[static_cast<size_t>(handle)];
    if (!s.used) return;
    SetMoving(handle, margin > 0.0f);
    const b2AABB now = s.fixture->GetAABB(0);
    s.own = now;
    // With a margin of 0.25, a box from 1 to 2 is stored as 0.75 to 2.25: at 1.2 to 2.2 the stored
    // box still holds, at 1.3 to 2.3 it is replaced.
    if (s.box.Contains(now)) return;
    b2AABB box = now;
    box.lowerBound -= b2Vec2(margin, margin);
    box.upperBound += b2Vec2(margin, margin);
    const bool sameCells = !s.wide && Finite(box) && CellOf(box.lowerBound.x) == s.cx0 &&
                           CellOf(box.lowerBound.y) == s.cy0 && CellOf(box.upperBound.x) == s.cx1 &&
                           CellOf(box.upperBound.y) == s.cy1;
    if (!sameCells) {
        Unfile(handle);
        s.box = box;
        File(handle);
        return;
    }
    s.box = box;
    // Same cells: the entries take the new box where they stand.
    for (int32_t cy = s.cy0; cy <= s.cy1; ++cy)
        for (int32_t cx = s.cx0; cx <= s.cx1; ++cx)
            for (Item& item : CellAt(KeyOf(cx, cy)).items)
                if ((item.slot & ~SensorBit) == static_cast<uint32_t>(handle)) {
                    item.box = box;
                    break;
                }
}

// The cells carry the layer bit, so the fixture is filed again. A layer outside 0 to 31 has no
// bit, and no Query finds the fixture then.
void OverlapGrid::SetLayer(int handle, int layer) {
    if (handle < 0 || static_cast<size_t>(handle) >= _slots.size() || !_slots[static_cast<size_t>(handle)].used) return;
    Slot& s = _slots[static_cast<size_t>(handle)];
    const uint32_t bit = LayerBitOf(layer);
    if (bit == s.layerBit) return;
    Unfile(handle);
    s.layerBit = bit;
    File(handle);
}

// Handles given out before are void afterwards. _shift may keep its old value, since the first
// CellAt on the empty table sets it again through Grow.
void OverlapGrid::Clear() {
    _slots.clear();
    _free.clear();
    _wide.clear();
    _table.clear();
    _cellCount = 0;
    _moving.clear();
    _live = 0;
}

} // namespace Engine
