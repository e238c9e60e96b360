#include "engine/ui/CanvasSet.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace Engine {
namespace {
std::vector<CanvasEntry> gEntries;
// The lists of last frame's entries, kept for this frame's (no allocation
// per frame once the interface has been seen).
std::vector<CanvasEntry> gSpare;

// A canvas at the top of its tree, with where it sits in the walk of the
// loaded scenes (scene, root, child, grandchild, ...), so the canvases come
// in the order a walk of every object from the roots would meet them.
struct TopCanvas {
    GameObject* object;
    std::vector<size_t> at;
};
std::vector<TopCanvas> gTops;

// What a walk of a top canvas's tree needs from each object, gathered when
// the stamp of the tree below the canvas changes instead of searched for every frame: the
// objects in walk order (each subtree ends at `end`), and per object its
// first canvas, raycaster, mask and rect, its canvas groups and its
// graphics (all of them, in component order; switches and destruction
// marks are read as the walk meets them).
struct TreeNode {
    GameObject* object;
    Canvas* canvas;
    GraphicRaycaster* raycaster;
    RectMask2D* mask;
    RectTransform* rect;
    uint32_t groupsBegin, groupsEnd;
    uint32_t graphicsBegin, graphicsEnd;
    size_t end;
};

} // namespace

struct CanvasSet::Tree {
    GameObject* top = nullptr;
    uint64_t stamp = 0;
    std::vector<TreeNode> nodes;
    std::vector<CanvasGroup*> groups;
    std::vector<Graphic*> graphics;

    void Gather(GameObject& object) {
        const size_t at = nodes.size();
        TreeNode n{&object,
                   object.GetComponent<Canvas>(),
                   object.GetComponent<GraphicRaycaster>(),
                   object.GetComponent<RectMask2D>(),
                   object.GetComponent<RectTransform>(),
                   static_cast<uint32_t>(groups.size()),
                   0,
                   0,
                   0,
                   0};
        for (const auto& c : object.components())
            if (auto* g = FastCast<CanvasGroup>(c.get())) groups.push_back(g);
        n.groupsEnd = static_cast<uint32_t>(groups.size());
        n.graphicsBegin = static_cast<uint32_t>(graphics.size());
        for (const auto& c : object.components())
            if (auto* g = FastCast<Graphic>(c.get())) graphics.push_back(g);
        n.graphicsEnd = static_cast<uint32_t>(graphics.size());
        nodes.push_back(n);
        for (Transform* child : object.transform().children()) Gather(child->gameObject());
        nodes[at].end = nodes.size();
    }
};

namespace {
// One kept tree per top canvas (a handful).
std::vector<CanvasSet::Tree> gTrees;

const CanvasSet::Tree& TreeOf(GameObject& top) {
    const uint64_t stamp = top.transform().subtreeStamp();
    for (auto& t : gTrees)
        if (t.top == &top) {
            if (t.stamp != stamp) {
                t.nodes.clear();
                t.groups.clear();
                t.graphics.clear();
                t.Gather(top);
                t.stamp = stamp;
            }
            return t;
        }
    CanvasSet::Tree& t = gTrees.emplace_back();
    t.top = &top;
    t.Gather(top);
    t.stamp = stamp;
    return t;
}

template <class List, class T>
size_t IndexIn(const List& list, const T* item) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == item) return i;
    return list.size();
}

// The object of `canvas` when the walk from the roots would meet it as a top
// canvas: awake in the world, not going, and with no canvas above it (an
// enabled one takes it in, a disabled one hides it).
GameObject* TopObject(Canvas& canvas) {
    if (!canvas.attached()) return nullptr;
    GameObject& object = canvas.gameObject();
    if (!object.activeInHierarchy() || object.IsDestroyPending()) return nullptr;
    // The object's first canvas stands for it.
    if (object.GetComponent<Canvas>() != &canvas) return nullptr;
    for (Transform* t = object.transform().parent(); t; t = t->parent()) {
        GameObject& above = t->gameObject();
        if (above.IsDestroyPending() || above.GetComponent<Canvas>()) return nullptr;
    }
    return &object;
}

} // namespace

const std::vector<CanvasEntry>& CanvasSet::Current() { return gEntries; }

const std::vector<CanvasEntry>& CanvasSet::Update() {
    for (auto& e : gEntries) gSpare.push_back(std::move(e));
    gEntries.clear();
    if (!Runtime::HasCurrent()) return gEntries;
    const std::vector<Scene*> scenes = Runtime::Current().loadedScenes();
    size_t tops = 0;
    for (Canvas* canvas : Canvas::All()) {
        GameObject* object = TopObject(*canvas);
        if (!object) continue;
        if (tops == gTops.size()) gTops.push_back({});
        TopCanvas& top = gTops[tops];
        top.object = object;
        top.at.clear();
        const Transform* t = &object->transform();
        for (; t->parent(); t = t->parent()) top.at.push_back(IndexIn(t->parent()->children(), t));
        Scene& scene = object->scene();
        top.at.push_back(IndexIn(scene.GetRootGameObjects(), &t->gameObject()));
        top.at.push_back(IndexIn(scenes, &scene));
        if (top.at.back() == scenes.size()) continue; // not in a loaded scene
        std::reverse(top.at.begin(), top.at.end());
        ++tops;
    }
    std::sort(gTops.begin(), gTops.begin() + static_cast<std::ptrdiff_t>(tops),
              [](const TopCanvas& a, const TopCanvas& b) { return a.at < b.at; });
    // Trees of canvases gone since are let go of.
    std::erase_if(gTrees, [&](const Tree& t) {
        for (size_t i = 0; i < tops; ++i)
            if (gTops[i].object == t.top) return false;
        return true;
    });
    for (size_t i = 0; i < tops; ++i) Visit(TreeOf(*gTops[i].object), 0, -1, 1.0f, true, Clip{});
    std::stable_sort(gEntries.begin(), gEntries.end(),
                     [](const CanvasEntry& a, const CanvasEntry& b) { return a.sortingOrder < b.sortingOrder; });
    return gEntries;
}

void CanvasSet::Visit(const Tree& tree, size_t node, int entry, float alpha, bool blocks, Clip clip) {
    const TreeNode& n = tree.nodes[node];
    GameObject& object = *n.object;
    if (!object.activeInHierarchy() || object.IsDestroyPending()) return;
    if (Canvas* canvas = n.canvas; canvas && !canvas->IsDestroyPending()) {
        if (!canvas->enabled()) return;
        const bool root = entry < 0;
        if (root) canvas->Layout();
        if (root || canvas->overrideSorting) {
            CanvasEntry e;
            if (!gSpare.empty()) {
                e = std::move(gSpare.back());
                gSpare.pop_back();
                e.graphics.clear();
                e.blocksRaycasts.clear();
            }
            e.canvas = canvas;
            e.sortingOrder = root || canvas->overrideSorting ? canvas->sortingOrder : gEntries[entry].sortingOrder;
            GraphicRaycaster* raycaster = n.raycaster;
            e.raycaster = raycaster ? raycaster : (root ? nullptr : gEntries[static_cast<size_t>(entry)].raycaster);
            gEntries.push_back(std::move(e));
            entry = static_cast<int>(gEntries.size()) - 1;
        }
    }
    // Outside every canvas (the map) only a canvas further down matters.
    if (entry < 0) {
        for (size_t c = node + 1; c < n.end; c = tree.nodes[c].end) Visit(tree, c, entry, alpha, blocks, clip);
        return;
    }
    for (uint32_t i = n.groupsBegin; i < n.groupsEnd; ++i) {
        if (CanvasGroup* g = tree.groups[i]; g->enabled()) {
            if (g->ignoreParentGroups) {
                alpha = 1.0f;
                blocks = true;
            }
            alpha *= g->alpha;
            blocks = blocks && g->blocksRaycasts;
        }
    }
    if (RectMask2D* mask = n.mask; mask && mask->enabled())
        // (A canvas's own layout may just have given it its rect.)
        if (RectTransform* rt = n.rect ? n.rect : object.GetComponent<RectTransform>()) {
            Vector3 c[4];
            rt->GetWorldCorners(c);
            float x0 = c[0].x, y0 = c[0].y, x1 = c[0].x, y1 = c[0].y;
            for (const auto& p : c) {
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
            if (clip.on) {
                x0 = std::max(x0, clip.x0);
                y0 = std::max(y0, clip.y0);
                x1 = std::min(x1, clip.x1);
                y1 = std::min(y1, clip.y1);
            }
            clip = Clip{true, x0, y0, std::max(x0, x1), std::max(y0, y1)};
        }
    if (entry >= 0) {
        for (uint32_t i = n.graphicsBegin; i < n.graphicsEnd; ++i) {
            Graphic* g = tree.graphics[i];
            if (!g->enabled() || g->IsDestroyPending()) continue;
            g->_groupAlpha = alpha;
            g->_clipped = clip.on;
            g->_clipRect = UIRect{clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0};
            auto& e = gEntries[static_cast<size_t>(entry)];
            e.graphics.push_back(g);
            e.blocksRaycasts.push_back(blocks);
        }
    }
    for (size_t c = node + 1; c < n.end; c = tree.nodes[c].end) Visit(tree, c, entry, alpha, blocks, clip);
}

} // namespace Engine
