#pragma once
// Triangles built by code or loaded from "*.mesh.json":
//   { "vertices": [[x, y, z], ...], "triangles": [0, 2, 1, ...],
//     "uv": [[u, v], ...], "normals": [[x, y, z], ...], "colors": [[r, g, b, a], ...] }
// Vertex positions are in the owning object's local frame. uv, normals and
// colors are optional; when present they have one entry per vertex.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Bounds.h"

namespace Engine {

class Mesh : public Object {
public:
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    Bounds bounds;

    void Clear();
    void RecalculateBounds();
    // "" when the mesh can be drawn, else what is wrong with it.
    std::string Problem() const;
    std::shared_ptr<Mesh> Clone() const;
};

} // namespace Engine
