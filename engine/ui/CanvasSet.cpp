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
}

const std::vector<CanvasEntry>& CanvasSet::Current() { return gEntries; }

const std::vector<CanvasEntry>& CanvasSet::Update() {
    gEntries.clear();
    if (!Runtime::HasCurrent()) return gEntries;
    for (Scene* scene : Runtime::Current().loadedScenes())
        for (GameObject* root : scene->GetRootGameObjects()) Visit(*root, -1, 1.0f, true, Clip{});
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
