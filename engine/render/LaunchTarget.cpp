/*
 * Resolves what a launch asks for into a build index, or a "WxH" text into two numbers. Failure
 * comes back as an empty optional or false, with the reason in `error`. ForLevel only computes and
 * checks, whereas ForScene may lengthen the current world's build list.
 */
#include "engine/render/LaunchTarget.h"

#include <filesystem>

#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Paths.h"

namespace Engine {

std::optional<int> LaunchTarget::ForLevel(int level, std::string& error) {
    const int count = SceneManager::sceneCountInBuildSettings();
    if (level < 0) {
        error = "level " + std::to_string(level) + " does not exist: levels count from 0 (the tutorial)";
        return std::nullopt;
    }
    // Level 0 is index 4. With 7 scenes listed, level 2 gives index 6 and passes, while level 3
    // gives 7 and is refused.
    const int index = FirstLevelBuildIndex + level;
    if (index >= count) {
        error = "level " + std::to_string(level) + " (build index " + std::to_string(index) +
                ") is not in the build list: scenes/build.json lists " + std::to_string(count) + " scene" +
                (count == 1 ? "" : "s");
        return std::nullopt;
    }
    return index;
}

std::optional<int> LaunchTarget::ForScene(const std::string& nameOrFile, std::string& error) {
    if (nameOrFile.empty()) {
        error = "no scene named";
        return std::nullopt;
    }
    if (const int index = SceneManager::BuildIndexByName(nameOrFile); index >= 0) return index;
    namespace fs = std::filesystem;
    std::error_code ec;
    std::optional<fs::path> file;
    // The first regular file wins: the path as given, then under the assets folder, then as a
    // short name, so "intro" finds scenes/intro.scene.json.
    for (const fs::path& candidate : {fs::path(nameOrFile), Paths::AssetsPath() / nameOrFile,
                                     Paths::AssetsPath() / "scenes" / (nameOrFile + ".scene.json")})
        if (fs::is_regular_file(candidate, ec)) {
            file = fs::absolute(candidate, ec);
            break;
        }
    if (!file) {
        error = "no scene '" + nameOrFile + "': not a name in scenes/build.json and not a scene file";
        return std::nullopt;
    }
    auto& manager = Runtime::Current().sceneManager();
    auto list = manager.BuildList();
    // Joining an absolute entry to the assets path yields that entry, so a file appended by an
    // earlier call is found again, not added twice.
    for (size_t i = 0; i < list.size(); ++i)
        if (fs::equivalent(Paths::AssetsPath() / list[i], *file, ec)) return static_cast<int>(i);
    list.push_back(file->string());
    // `list` is a copy, so it has to be handed back.
    manager.SetBuildList(list);
    return static_cast<int>(list.size()) - 1;
}

bool LaunchTarget::ParseSize(const std::string& text, int& width, int& height, std::string& error) {
    const auto x = text.find_first_of("xX");
    auto number = [](const std::string& s, int& out) {
        // Nine digits at most keeps std::stoi within an int.
        if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return false;
        out = std::stoi(s);
        return true;
    };
    int w = 0, h = 0;
    if (x == std::string::npos || !number(text.substr(0, x), w) || !number(text.substr(x + 1), h)) {
        error = "size '" + text + "' is not WIDTHxHEIGHT (for example 540x960)";
        return false;
    }
    if (w < 16 || h < 16 || w > 8192 || h > 8192) {
        error = "size '" + text + "' is outside 16x16 to 8192x8192";
        return false;
    }
    width = w;
    height = h;
    return true;
}

} // namespace Engine
