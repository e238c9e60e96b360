#pragma once
// A screen-space interface layer drawn over the map, in screen pixels.
//
//   { "name": "HUD", "components": [
//       { "component": "Engine::UI::RectTransform" },
//       { "component": "Engine::UI::Canvas", "sortingOrder": 10 },
//       { "component": "Engine::UI::CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
//         "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5 },
//       { "component": "Engine::UI::GraphicRaycaster" } ],
//     "children": [ ...elements with a RectTransform and a Graphic... ] }
//
// Canvases draw after the map, lowest sortingOrder first (equal orders keep
// the scene's order); within a canvas, elements draw in hierarchy order, a
// later sibling over an earlier one. Switching the Canvas component off
// hides its whole tree and makes it deaf to taps. A canvas inside another
// draws with its parent unless `overrideSorting` gives it its own order.
// An Image with the blur material draws what lies behind it blurred (the map
// and the canvases below), which is how a page's backdrop sits between the
// map and the page.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"

namespace Engine {

class RectTransform;

class Canvas : public Behaviour {
public:
    Canvas();
    ~Canvas() override;

    int sortingOrder = 0;
    bool overrideSorting = false;

    // Screen pixels per reference pixel, set by the CanvasScaler (1 without).
    float scaleFactor() const { return _scaleFactor; }
    // The root canvas of this one (itself when it is a root).
    Canvas* rootCanvas() const;
    bool isRootCanvas() const;

    // Lays this canvas out against the screen: a root canvas covers the
    // screen; its elements follow their anchors.
    void Layout();

    // Lays out every canvas of the loaded scenes now (normally done once a
    // frame before taps and drawing).
    static void ForceUpdateCanvases();

    void Reflect(Reflector& r) override;

    // Every canvas in existence, in no particular order (a handful: the
    // interface layers), so that finding them never walks the map.
    static const std::vector<Canvas*>& All();

private:
    // The elements below this canvas in the order a layout walk meets them
    // (each after its parent; children without a RectTransform end the
    // walk there), with where each one's parent sits in the list (-1: the
    // canvas itself). Made again when the stamp of the tree below changes.
    struct LayoutNode {
        RectTransform* rect;
        int parent;
    };
    void GatherLayout(const Transform& under, int parent);
    std::vector<LayoutNode> _layoutNodes;
    uint64_t _layoutStamp = 0;

    float _scaleFactor = 1.0f;
};

} // namespace Engine
