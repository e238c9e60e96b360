#pragma once
// What the renderer draws over the map in the same frame: the interface
// canvases. The floor that owns them installs one overlay; the renderer
// asks it for geometry in screen pixels (origin at the bottom-left corner)
// after the map has been drawn, so a blurred backdrop in the overlay sees
// the map and everything of the overlay drawn before it.

namespace Engine {

class SpriteBatcher;
class TextureCache;

class ScreenOverlay {
public:
    virtual ~ScreenOverlay() = default;
    virtual void BuildOverlay(SpriteBatcher& batcher, TextureCache& cache) = 0;

    // The installed overlay, or null (nothing drawn over the map).
    static ScreenOverlay* Current() { return _current; }
    static void Install(ScreenOverlay* overlay) { _current = overlay; }

private:
    static inline ScreenOverlay* _current = nullptr;
};

} // namespace Engine
