#pragma once
// The canvases of the loaded scenes as this frame sees them: laid out
// against the screen, in drawing order (lowest sorting order first), each
// with its graphics in drawing order. The drawing pass and the tap test
// both start from here, so what a player sees is what a tap hits.

#include <cstddef>
#include <vector>

namespace Engine {

class Canvas;
class Graphic;
class GraphicRaycaster;
class GameObject;

struct CanvasEntry {
    Canvas* canvas = nullptr;
    GraphicRaycaster* raycaster = nullptr; // null or off: the canvas is deaf
    int sortingOrder = 0;
    std::vector<Graphic*> graphics;         // drawing order
    std::vector<bool> blocksRaycasts;       // per graphic, from canvas groups
};

class CanvasSet {
public:
    // A top canvas's tree as the walk sees it (kept between frames).
    struct Tree;

    // Lays out and gathers every active, enabled canvas now.
    static const std::vector<CanvasEntry>& Update();
    // As of the last Update().
    static const std::vector<CanvasEntry>& Current();

private:
    struct Clip {
        bool on = false;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    static void Visit(const Tree& tree, size_t node, int entry, float alpha, bool blocks, Clip clip);
};

} // namespace Engine
