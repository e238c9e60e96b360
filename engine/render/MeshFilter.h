#pragma once
// Holds the mesh a MeshRenderer on the same object draws. Like sprites'
// materials, the mesh is shared (the asset) until code asks for its own copy
// with mesh(), which it may then change freely every frame.

#include <memory>

#include "engine/core/Component.h"
#include "engine/platform/Resources.h"
#include "engine/render/Mesh.h"

namespace Engine {

class MeshFilter : public Component {
public:
    // The mesh drawn: this filter's own copy if it has one, else the shared one.
    std::shared_ptr<Mesh> sharedMesh() const;
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);
    // This filter's own copy, made from the shared mesh on first use (an
    // empty mesh when there is none).
    std::shared_ptr<Mesh> mesh();
    // The same copy, not shared (for code that changes it every frame).
    Mesh& ownMesh() { return _ownMesh ? *_ownMesh : *mesh(); }
    void SetMesh(std::shared_ptr<Mesh> mesh) { _ownMesh = std::move(mesh); }

    void Reflect(Reflector& r) override;

private:
    AssetRef<Mesh> _meshAsset;
    std::shared_ptr<Mesh> _shared;
    std::shared_ptr<Mesh> _ownMesh;
};

} // namespace Engine
