// What `korvane validate` checks of the drawing floor's assets: every sprite
// and its sidecar, every picture (SVG and bitmaps) decoded as the renderer
// would, materials and the shaders they name, shader files and meshes. A
// broken one is named with its reason instead of drawing as the magenta
// placeholder in the game.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Resources.h"
#include "engine/render/ImageLoader.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ShaderSource.h"
#include "engine/render/Sprite.h"
#include "engine/serialize/Validator.h"

namespace Engine {
namespace {

std::string Without(const std::string& relative, const std::string& suffix) {
    return relative.substr(0, relative.size() - suffix.size());
}

// Loads `resourcePath` as T through the resource loaders; the loader's own
// complaint when it fails.
template <class T>
std::shared_ptr<T> LoadChecked(const std::string& resourcePath, std::string& problem) {
    Log::Capture capture;
    auto asset = std::dynamic_pointer_cast<T>(Resources::LoadAs(typeid(T), resourcePath, /*quiet=*/false));
    if (!asset) {
        problem = "cannot be loaded";
        for (const auto& e : capture.Entries())
            if (e.level != LogLevel::Info) problem = e.text;
    }
    return asset;
}

// librsvg's messages end in a line break.
std::string OneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

void CheckPicture(const std::filesystem::path& file, const std::string& relative, std::vector<std::string>& problems) {
    std::string error;
    if (!ImageLoader::Load(file, 1.0f, error))
        problems.push_back(relative + ": not a picture the game can draw: " + OneLine(error));
}

const bool kSpriteChecks = [] {
    Validator::RegisterFileCheck(".sprite.json", [](const auto&, const std::string& relative, auto& problems) {
        std::string problem;
        const auto sprite = LoadChecked<Sprite>(Without(relative, ".sprite.json"), problem);
        if (!sprite) {
            problems.push_back(relative + ": " + problem);
            return;
        }
        std::string error;
        if (!ImageLoader::Load(Paths::AssetsPath() / sprite->texturePath, 1.0f, error))
            problems.push_back(relative + ": its texture '" + sprite->texturePath + "' cannot be drawn: " + OneLine(error));
    });
    Validator::RegisterFileCheck(".svg", CheckPicture);
    Validator::RegisterFileCheck(".png", CheckPicture);
    Validator::RegisterFileCheck(".mat.json", [](const auto&, const std::string& relative, auto& problems) {
        std::string problem;
        const auto material = LoadChecked<Material>(Without(relative, ".mat.json"), problem);
        if (!material) {
            problems.push_back(relative + ": " + problem);
            return;
        }
        ShaderSource::ClearCache();
        if (!ShaderSource::Find(material->shader()))
            problems.push_back(relative + ": its shader '" + material->shader() + "' is not in shaders/");
    });
    Validator::RegisterFileCheck(".glsl", [](const std::filesystem::path& file, const std::string& relative, auto& problems) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string body = text.str();
        for (const char* part : {"#ifdef VERTEX", "#ifdef FRAGMENT", "void main"})
            if (body.find(part) == std::string::npos)
                problems.push_back(relative + ": a shader needs a vertex and a fragment part (no '" + part + "')");
    });
    Validator::RegisterFileCheck(".mesh.json", [](const auto&, const std::string& relative, auto& problems) {
        std::string problem;
        if (!LoadChecked<Mesh>(Without(relative, ".mesh.json"), problem)) problems.push_back(relative + ": " + problem);
    });
    return true;
}();

} // namespace
} // namespace Engine
