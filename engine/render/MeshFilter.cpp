/*
 * Chooses between three sources for one mesh: the filter's own copy, then a mesh set by code, then
 * the serialized asset.
 */
#include "engine/render/MeshFilter.h"

#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"

namespace Engine {

std::shared_ptr<Mesh> MeshFilter::sharedMesh() const {
    if (_ownMesh) return _ownMesh;
    if (_shared) return _shared;
    return _meshAsset.shared();
}

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    _shared = std::move(mesh);
    // An own copy left in place would keep hiding the new mesh, because sharedMesh() looks there
    // first.
    _ownMesh.reset();
}

std::shared_ptr<Mesh> MeshFilter::mesh() {
    if (!_ownMesh) {
        const auto base = _shared ? _shared : _meshAsset.shared();
        _ownMesh = base ? base->Clone() : std::make_shared<Mesh>();
    }
    return _ownMesh;
}

void MeshFilter::Reflect(Reflector& r) { r.Field("mesh", _meshAsset); }

ENGINE_REGISTER_TYPE(MeshFilter, "Engine::MeshFilter")

} // namespace Engine
