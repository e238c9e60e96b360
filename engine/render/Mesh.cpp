/*
 * Keeps mesh data consistent and loads it from ".mesh.json" files. The loader reads each list, has
 * Problem() check them against each other, and only then works out the bounds, which the file does
 * not supply. Code that edits the public lists itself gets neither step automatically and must
 * call them.
 */
#include "engine/core/JsonLimits.h"
#include "engine/render/Mesh.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/platform/Resources.h"

namespace Engine {

// Empties the geometry but keeps the object's name, so the same Mesh can be filled again.
void Mesh::Clear() {
    vertices.clear();
    triangles.clear();
    normals.clear();
    uv.clear();
    colors.clear();
    bounds = {};
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds = {};
        return;
    }
    // Starting from the first vertex rather than zero keeps the origin out of the box: vertices
    // from x = 2 to x = 5 give exactly that range.
    Vector3 lo = vertices.front(), hi = vertices.front();
    for (const auto& v : vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds.SetMinMax(lo, hi);
}

// Reports the first fault found. An empty mesh passes, as does one whose optional lists are empty.
std::string Mesh::Problem() const {
    if (triangles.size() % 3 != 0) return "the triangle list holds " + std::to_string(triangles.size()) + " indices, not a multiple of 3";
    // The negative test comes first because the cast would turn -1 into a huge number. With 4
    // vertices, valid indices are 0 to 3.
    for (size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i] < 0 || static_cast<size_t>(triangles[i]) >= vertices.size())
            return "triangle index " + std::to_string(triangles[i]) + " (entry " + std::to_string(i) + ") is outside the " +
                   std::to_string(vertices.size()) + " vertices";
    if (!uv.empty() && uv.size() != vertices.size())
        return "uv has " + std::to_string(uv.size()) + " entries for " + std::to_string(vertices.size()) + " vertices";
    if (!colors.empty() && colors.size() != vertices.size())
        return "colors has " + std::to_string(colors.size()) + " entries for " + std::to_string(vertices.size()) + " vertices";
    if (!normals.empty() && normals.size() != vertices.size())
        return "normals has " + std::to_string(normals.size()) + " entries for " + std::to_string(vertices.size()) + " vertices";
    return "";
}

std::shared_ptr<Mesh> Mesh::Clone() const {
    auto copy = std::make_shared<Mesh>();
    copy->vertices = vertices;
    copy->triangles = triangles;
    copy->normals = normals;
    copy->uv = uv;
    copy->colors = colors;
    // Bounds are copied as they stand, not recalculated, so stale ones stay stale in the copy.
    copy->bounds = bounds;
    copy->SetName(name() + " (Instance)");
    return copy;
}

namespace {

// Reads an optional list of N-number entries. A missing field gives an empty list, which Problem()
// accepts; a malformed one throws, and LoadMesh turns that into its error message.
template <int N>
std::vector<glm::vec<N, float, glm::defaultp>> ReadVectors(const nlohmann::json& j, const char* field) {
    std::vector<glm::vec<N, float, glm::defaultp>> out;
    if (!j.contains(field)) return out;
    const auto& list = j.at(field);
    if (!list.is_array()) throw std::runtime_error(std::string("'") + field + "' must be a list");
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& e = list[i];
        // Only four-number entries, the colours, may be one short.
        const size_t minSize = N == 4 ? 3 : N;
        if (!e.is_array() || e.size() < minSize || e.size() > N)
            throw std::runtime_error(std::string("'") + field + "[" + std::to_string(i) + "]' must hold " +
                                     std::to_string(N) + " numbers");
        // Starting at 1 supplies the alpha a three-number colour omits: [0.5, 0, 0] becomes (0.5,
        // 0, 0, 1).
        glm::vec<N, float, glm::defaultp> v(1.0f);
        for (size_t k = 0; k < e.size(); ++k) v[static_cast<glm::length_t>(k)] = JsonLimits::RequireFloat(e[k], std::string(field));
        out.push_back(v);
    }
    return out;
}

Resources::LoadResult LoadMesh(const std::filesystem::path& file, const std::string&) {
    std::ifstream in(file);
    if (!in) return {nullptr, "cannot read the file"};
    auto mesh = std::make_shared<Mesh>();
    mesh->SetName(file.filename().string().substr(0, file.filename().string().find('.')));
    try {
        const auto j = JsonLimits::ParseStream(in);
        // Positions may be given as [x, y] for flat meshes.
        if (j.contains("vertices")) {
            for (const auto& e : j.at("vertices")) {
                if (!e.is_array() || e.size() < 2 || e.size() > 3) throw std::runtime_error("'vertices' entries must hold 2 or 3 numbers");
                mesh->vertices.push_back({JsonLimits::RequireFloat(e[0], "vertices"), JsonLimits::RequireFloat(e[1], "vertices"),
                                          e.size() == 3 ? JsonLimits::RequireFloat(e[2], "vertices") : 0.0f});
            }
        }
        if (j.contains("triangles")) mesh->triangles = j.at("triangles").get<std::vector<int>>();
        mesh->uv = ReadVectors<2>(j, "uv");
        mesh->normals = ReadVectors<3>(j, "normals");
        mesh->colors = ReadVectors<4>(j, "colors");
    } catch (const std::exception& e) {
        return {nullptr, e.what()};
    }
    // Must wait until all lists are read, since each is measured against the vertex count.
    if (auto problem = mesh->Problem(); !problem.empty()) return {nullptr, problem};
    mesh->RecalculateBounds();
    return {mesh, ""};
}

} // namespace

ENGINE_REGISTER_ASSET(Mesh, (std::vector<std::string>{".mesh.json"}), LoadMesh)

} // namespace Engine
