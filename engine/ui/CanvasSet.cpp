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
    for (size_t i = 0; i < tops; ++i) Visit(*gTops[i].object, -1, 1.0f, true, Clip{});
    std::stable_sort(gEntries.begin(), gEntries.end(),
                     [](const CanvasEntry& a, const CanvasEntry& b) { return a.sortingOrder < b.sortingOrder; });
    return gEntries;
}

void CanvasSet::Visit(GameObject& object, int entry, float alpha, bool blocks, Clip clip) {
    if (!object.activeInHierarchy() || object.IsDestroyPending()) return;
    if (auto* canvas = object.GetComponent<Canvas>(); canvas && !canvas->IsDestroyPending()) {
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
            auto* raycaster = object.GetComponent<GraphicRaycaster>();
            e.raycaster = raycaster ? raycaster : (root ? nullptr : gEntries[static_cast<size_t>(entry)].raycaster);
            gEntries.push_back(std::move(e));
            entry = static_cast<int>(gEntries.size()) - 1;
        }
    }
    // Outside every canvas (the map) only a canvas further down matters.
    if (entry < 0) {
        for (Transform* child : object.transform().children()) Visit(child->gameObject(), entry, alpha, blocks, clip);
        return;
    }
    for (const auto& c : object.components()) {
        if (auto* g = FastCast<CanvasGroup>(c.get()); g && g->enabled()) {
            if (g->ignoreParentGroups) {
                alpha = 1.0f;
                blocks = true;
            }
            alpha *= g->alpha;
            blocks = blocks && g->blocksRaycasts;
        }
    }
    if (auto* mask = object.GetComponent<RectMask2D>(); mask && mask->enabled())
        if (auto* rt = object.GetComponent<RectTransform>()) {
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
        for (const auto& c : object.components()) {
            auto* g = FastCast<Graphic>(c.get());
            if (!g || !g->enabled() || g->IsDestroyPending()) continue;
            g->_groupAlpha = alpha;
            g->_clipped = clip.on;
            g->_clipRect = UIRect{clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0};
            auto& e = gEntries[static_cast<size_t>(entry)];
            e.graphics.push_back(g);
            e.blocksRaycasts.push_back(blocks);
        }
    }
    for (Transform* child : object.transform().children()) Visit(child->gameObject(), entry, alpha, blocks, clip);
}

} // namespace Engine
