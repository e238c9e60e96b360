#pragma once
// Draws the mesh of the MeshFilter on the same object with its material (the
// material's "_Color" tints it; its main texture, if any, is sampled with
// the mesh's uv).

#include "engine/render/Renderer.h"

namespace Engine {

class MeshRenderer : public Renderer {
public:
    void Reflect(Reflector& r) override { Renderer::Reflect(r); }
};

} // namespace Engine
