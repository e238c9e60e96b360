#include "engine/ui/CanvasSet.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"

namespace Engine {
namespace {
std::vector<CanvasEntry> gEntries;
}

const std::vector<CanvasEntry>& CanvasSet::Current() { return gEntries; }

const std::vector<CanvasEntry>& CanvasSet::Update() {
    gEntries.clear();
    if (!Runtime::HasCurrent()) return gEntries;
    for (Scene* scene : Runtime::Current().loadedScenes())
        for (GameObject* root : scene->GetRootGameObjects()) Visit(*root, -1, 1.0f, true);
    std::stable_sort(gEntries.begin(), gEntries.end(),
                     [](const CanvasEntry& a, const CanvasEntry& b) { return a.sortingOrder < b.sortingOrder; });
    return gEntries;
}

void CanvasSet::Visit(GameObject& object, int entry, float alpha, bool blocks) {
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
    for (const auto& c : object.components()) {
        if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->enabled()) {
            if (g->ignoreParentGroups) {
                alpha = 1.0f;
                blocks = true;
            }
            alpha *= g->alpha;
            blocks = blocks && g->blocksRaycasts;
        }
    }
    if (entry >= 0) {
        for (const auto& c : object.components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (!g || !g->enabled() || g->IsDestroyPending()) continue;
            g->_groupAlpha = alpha;
            auto& e = gEntries[static_cast<size_t>(entry)];
            e.graphics.push_back(g);
            e.blocksRaycasts.push_back(blocks);
        }
    }
    for (Transform* child : object.transform().children()) Visit(child->gameObject(), entry, alpha, blocks);
}

} // namespace Engine
