// korvane textmesh-init FILE...: gives every plain interface text of scene
// and prefab files a localized label (Tessel::MultiText::TSTextMesh) that
// points at it, as TSTextMeshUpdate::Init does to loaded objects, and says
// which objects it changed. Objects that already have one are left alone;
// prefab instances inside a scene are changed in their prefab file.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/Command.h"
#include "engine/platform/AtomicFile.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string TypeOf(const json& component) {
    for (const char* key : {"component", "type"})
        if (component.contains(key) && component[key].is_string()) return component[key].get<std::string>();
    return {};
}

// Adds labels below `object`; `path` is how the file refers to it.
int Visit(json& object, const std::string& path, std::ostream& out) {
    if (!object.is_object() || object.contains("prefab")) return 0;
    int added = 0;
    if (object.contains("components") && object["components"].is_array()) {
        bool text = false, label = false;
        for (const auto& c : object["components"]) {
            const std::string t = TypeOf(c);
            text = text || t == "Engine::UI::Text";
            label = label || t == "Tessel::MultiText::TSTextMesh";
        }
        if (text && !label) {
            object["components"].push_back({{"component", "Tessel::MultiText::TSTextMesh"}, {"TextComponent", path}});
            out << "TSTextMesh added to " << object.value("name", std::string("GameObject")) << "\n";
            ++added;
        }
    }
    if (object.contains("children") && object["children"].is_array())
        for (auto& child : object["children"]) {
            const std::string name = child.is_object() ? child.value("name", std::string("GameObject")) : "";
            added += Visit(child, path == "." ? name : path + "/" + name, out);
        }
    return added;
}

} // namespace

KORVANE_COMMAND([](CLI::App& app, const Korvane::App::AppOptions&) {
    auto* cmd = app.add_subcommand("textmesh-init", "Give every plain interface text of scene/prefab files its localized label");
    static std::vector<std::string> files;
    static bool dryRun = false;
    cmd->add_option("files", files, "Scene (.scene.json) or prefab (.prefab.json) files")->required();
    cmd->add_flag("--dry-run", dryRun, "Only list the objects that would change");
    cmd->callback([] {
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            if (!in) {
                std::cerr << "korvane textmesh-init: cannot read '" << f << "'\n";
                throw CLI::RuntimeError(2);
            }
            std::stringstream text;
            text << in.rdbuf();
            json file = json::parse(text.str(), nullptr, false);
            if (file.is_discarded() || !file.is_object()) {
                std::cerr << "korvane textmesh-init: '" << f << "' is not a scene or prefab file (not a JSON object)\n";
                throw CLI::RuntimeError(2);
            }
            int added = 0;
            if (file.contains("objects") && file["objects"].is_array()) {
                for (auto& root : file["objects"])
                    if (root.is_object()) added += Visit(root, root.value("name", std::string("GameObject")), std::cout);
            } else {
                // A prefab file is its root object; paths inside start below it.
                added += Visit(file, ".", std::cout);
            }
            if (added == 0 || dryRun) continue;
            std::string error;
            if (!Engine::AtomicFile::Write(f, file.dump(1) + "\n", error)) {
                std::cerr << "korvane textmesh-init: " << error << "\n";
                throw CLI::RuntimeError(1);
            }
        }
    });
})
