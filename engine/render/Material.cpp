#include "engine/render/Material.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/platform/Resources.h"

namespace Engine {

float Material::GetFloat(const std::string& name) const {
    const auto it = _floats.find(name);
    return it == _floats.end() ? 0.0f : it->second;
}

Color Material::GetColor(const std::string& name) const {
    const auto it = _colors.find(name);
    return it == _colors.end() ? Colors::White : it->second;
}

std::shared_ptr<Material> Material::Clone() const {
    auto copy = std::make_shared<Material>(_shader);
    copy->_floats = _floats;
    copy->_colors = _colors;
    copy->SetName(name() + " (Instance)");
    return copy;
}

namespace {
// "*.mat.json": { "shader": "Sprites/Inverted", "floats": {"_Inverted": 0}, "colors": {"_Color": [1,1,1,1]} }
Resources::LoadResult LoadMaterial(const std::filesystem::path& file, const std::string&) {
    std::ifstream in(file);
    if (!in) return {nullptr, "cannot read the file"};
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        return {nullptr, std::string("not valid JSON: ") + e.what()};
    }
    auto m = std::make_shared<Material>(j.value("shader", std::string("Sprites/Default")));
    m->SetName(file.filename().string().substr(0, file.filename().string().find('.')));
    try {
        const auto floats = j.value("floats", nlohmann::json::object());
        for (const auto& [k, v] : floats.items()) m->SetFloat(k, v.get<float>());
        const auto colors = j.value("colors", nlohmann::json::object());
        for (const auto& [k, v] : colors.items()) {
            const auto a = v.get<std::vector<float>>();
            if (a.size() < 3 || a.size() > 4) return {nullptr, "colour '" + k + "' needs 3 or 4 numbers"};
            m->SetColor(k, Color(a[0], a[1], a[2], a.size() == 4 ? a[3] : 1.0f));
        }
    } catch (const std::exception& e) {
        return {nullptr, std::string("bad property: ") + e.what()};
    }
    return {m, ""};
}
} // namespace

ENGINE_REGISTER_ASSET(Material, (std::vector<std::string>{".mat.json"}), LoadMaterial)

} // namespace Engine
