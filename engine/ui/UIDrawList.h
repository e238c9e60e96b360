#pragma once
// The canvas pass of a frame: lays the canvases out and turns their
// graphics into overlay geometry for the renderer, after the map. Installed
// once at start-up as the renderer's screen overlay.

#include "engine/render/ScreenOverlay.h"

namespace Engine {

class UIDrawList : public ScreenOverlay {
public:
    void BuildOverlay(SpriteBatcher& batcher, TextureCache& cache) override;
    // The same pass without a renderer (benchmarks, tests): geometry only.
    static void BuildInto(SpriteBatcher& batcher, TextureCache* cache);
};

} // namespace Engine
