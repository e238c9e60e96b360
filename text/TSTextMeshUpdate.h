#pragma once
// Authoring aid: gives every plain interface text of the loaded scenes
// (active or not) a TSTextMesh that points at it, logging one line per
// object it changed. Nothing calls it while the game runs; `korvane
// textmesh-init` does the same to scene and prefab files.

namespace Tessel::MultiText {

class TSTextMeshUpdate {
public:
    // The number of objects that got a TSTextMesh.
    static int Init();
};

} // namespace Tessel::MultiText
