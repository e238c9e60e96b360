/*
 * Checks an assets folder by loading its files the way the engine would and gathering the problems
 * as text lines. Run points the global assets path at the folder, walks the files in sorted order
 * and picks a built-in check by file-name ending: scenes and prefabs are built in a scratch
 * Runtime, data assets go through Resources, and the build list is checked entry by entry. Checks
 * added through RegisterFileCheck then run on files with their suffix. The path, settings and
 * resource cache are shared with the rest of the process, so Run switches them at the start and
 * back at the end.
 */
#include "engine/core/JsonLimits.h"
#include "engine/serialize/Validator.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Resources.h"
#include "engine/serialize/Prefab.h"
#include "engine/serialize/SceneBuilder.h"

namespace Engine {
namespace {

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool ParseFile(const std::filesystem::path& file, const std::string& rel, nlohmann::json& out,
               std::vector<std::string>& problems) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problems.push_back(rel + ": cannot read the file");
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    try {
        // Malformed text arrives here as an exception and becomes one problem line, so a bad file
        // does not end the whole run.
        out = JsonLimits::Parse(ss.str());
    } catch (const std::exception& e) {
        problems.push_back(rel + ": not valid JSON: " + e.what());
        return false;
    }
    return true;
}

struct RegisteredCheck {
    std::string suffix;
    Validator::FileCheck check;
};

std::vector<RegisteredCheck>& FileChecks() {
    // A function-local static is built on first use, so checks can be registered during static
    // initialisation whatever order the source files are initialised in.
    static std::vector<RegisteredCheck> checks;
    return checks;
}

} // namespace

bool Validator::RegisterFileCheck(std::string suffix, FileCheck check) {
    FileChecks().push_back({std::move(suffix), std::move(check)});
    return true;
}

Validator::Report Validator::Run(const std::filesystem::path& assetsDir) {
    Report report;
    const auto previousAssets = Paths::AssetsPath();
    Paths::SetAssetsPath(assetsDir);
    ProjectSettings::Reload();
    // Assets already loaded came from the previous folder; they must go, or the checks could be
    // answered from them instead of from assetsDir.
    Resources::UnloadAll();
    // Missing-asset warnings of the checks are reported as problems instead.
    Log::Capture quiet;

    std::error_code ec;
    if (!std::filesystem::is_directory(assetsDir, ec)) {
        report.problems.push_back(assetsDir.string() + ": not a folder");
    } else {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(assetsDir, ec))
            if (entry.is_regular_file()) files.push_back(entry.path());
        // Directory iteration has no specified order; sorting keeps the report the same from run
        // to run.
        std::sort(files.begin(), files.end());

        Runtime rt; // scratch world; nothing in it wakes
        for (const auto& file : files) {
            // The generic form uses forward slashes on every platform, which the comparison with
            // "scenes/build.json" below relies on.
            const std::string rel = std::filesystem::relative(file, assetsDir).generic_string();
            const int countedBefore = report.filesChecked; // a file counts once, however many checks read it
            const std::string name = file.filename().string();
            if (EndsWith(name, ".scene.json")) {
                ++report.filesChecked;
                nlohmann::json json;
                // A file that does not parse also skips the registered checks at the end of the
                // loop, so it is listed with this one problem.
                if (!ParseFile(file, rel, json, report.problems)) continue;
                SerializeContext ctx;
                ctx.file = rel;
                ctx.errors = &report.problems;
                Scene& scene = rt.CreateScene("validate:" + rel, -1, rel);
                SceneBuilder::BuildScene(json, scene, ctx, /*activate=*/false);
            } else if (EndsWith(name, ".prefab.json")) {
                ++report.filesChecked;
                nlohmann::json json;
                if (!ParseFile(file, rel, json, report.problems)) continue;
                if (!json.is_object()) {
                    report.problems.push_back(rel + ": a prefab file must hold one object");
                    continue;
                }
                Prefab prefab;
                prefab.root = json;
                // The path without its ending: "ui/Menu.prefab.json" has 19 characters, the ending
                // 12, so the first 7 remain, "ui/Menu".
                prefab.resourcePath = rel.substr(0, rel.size() - std::string(".prefab.json").size());
                SerializeContext ctx;
                ctx.file = rel;
                ctx.errors = &report.problems;
                Scene& scene = rt.CreateScene("validate:" + rel, -1, rel);
                SceneBuilder::BuildPrefab(prefab, scene, nullptr, ctx);
            } else if (EndsWith(name, ".asset.json")) {
                ++report.filesChecked;
                std::vector<std::string> problems;
                Resources::LoadScriptableObject(file, rel, &problems);
                for (auto& p : problems) {
                    // Messages carry the full path; show it as the relative one.
                    const std::string full = file.string();
                    // Only a path at the very start is replaced: with the folder "/game",
                    // "/game/data/a.asset.json: bad" becomes "data/a.asset.json: bad". Other
                    // messages pass unchanged.
                    if (p.rfind(full, 0) == 0) p = rel + p.substr(full.size());
                    report.problems.push_back(p);
                }
            } else if (rel == "scenes/build.json") {
                ++report.filesChecked;
                nlohmann::json json;
                if (!ParseFile(file, rel, json, report.problems)) continue;
                if (!json.is_object() || !json.contains("scenes") || !json["scenes"].is_array()) {
                    report.problems.push_back(rel + ": needs a \"scenes\" list");
                    continue;
                }
                for (size_t i = 0; i < json["scenes"].size(); ++i) {
                    const auto& s = json["scenes"][i];
                    // The type test comes first because get<std::string>() throws on another kind
                    // of value; an entry such as 5 is reported through dump() instead.
                    if (!s.is_string() || !std::filesystem::is_regular_file(assetsDir / s.get<std::string>(), ec))
                        report.problems.push_back(rel + ": scene " + std::to_string(i) + " (" + s.dump() +
                                                  ") has no file");
                }
            }
            // Not part of the chain above: a file may match a built-in kind and several registered
            // suffixes, and each matching check runs.
            for (const auto& registered : FileChecks()) {
                if (!EndsWith(name, registered.suffix)) continue;
                if (report.filesChecked == countedBefore) ++report.filesChecked;
                registered.check(file, rel, report.problems);
            }
        }
    }
    // A path that is not a folder has already added its own problem, so it does not get this one
    // too.
    if (report.filesChecked == 0 && report.problems.empty())
        report.problems.push_back(assetsDir.string() +
                                  ": holds no assets to check (no scenes, prefabs, data, sprites, materials, ...)");
    // The scratch world has ended with its block by now, so its objects are gone before the assets
    // are unloaded. The settings are reloaded after the path is back, so that they come from the
    // previous folder.
    Resources::UnloadAll();
    Paths::SetAssetsPath(previousAssets);
    ProjectSettings::Reload();
    return report;
}

} // namespace Engine
