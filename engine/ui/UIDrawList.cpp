/*
 * Walks the canvases that CanvasSet::Update returns and has each graphic draw itself through one
 * shared UIDrawContext. Sorting order is set per canvas and the clip per graphic, both before
 * Populate runs. A graphic that throws is logged and the pass goes on with the next.
 */
#include "engine/ui/UIDrawList.h"

#include <exception>
#include <unordered_set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/CanvasSet.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIDrawContext.h"

namespace Engine {
namespace {
UIDrawList gOverlay;
// Runs during static initialisation; gOverlay must stay defined above it so that it is constructed
// first.
[[maybe_unused]] const bool gInstalled = (ScreenOverlay::Install(&gOverlay), true);
std::unordered_set<int64_t> gReported;
} // namespace

void UIDrawList::BuildOverlay(SpriteBatcher& batcher, TextureCache& cache) { BuildInto(batcher, &cache); }

void UIDrawList::BuildInto(SpriteBatcher& batcher, TextureCache* cache) {
    UIDrawContext ctx(batcher, cache);
    for (const CanvasEntry& entry : CanvasSet::Update()) {
        ctx.sortingOrder = entry.sortingOrder;
        for (Graphic* g : entry.graphics) {
            try {
                if (g->clipped()) {
                    const UIRect& c = g->clipRect();
                    if (c.width <= 0 || c.height <= 0) continue;
                    ctx.SetClip(true, c.x, c.y, c.x + c.width, c.y + c.height);
                } else {
                    // The context is shared, so the previous graphic's mask would otherwise still
                    // apply.
                    ctx.SetClip(false);
                }
                g->Populate(ctx);
            } catch (const std::exception& e) {
                // insert reports true only for a new ID, so a graphic failing every frame is
                // logged once.
                if (gReported.insert(g->GetInstanceID()).second)
                    Log::Error("The interface element '" + g->gameObject().Path() + "' cannot be drawn: " + e.what());
            }
        }
    }
}

} // namespace Engine
