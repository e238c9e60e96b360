// The `korvane` command: the game and its tools.
#include <cstdio>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/serialize/Validator.h"

namespace {

int Validate(const std::string& dir) {
    // Problems are the output; the loaders' own warnings would repeat them.
    Engine::Log::SetConsoleEnabled(false);
    const auto report = Engine::Validator::Run(dir.empty() ? Engine::Paths::AssetsPath() : std::filesystem::path(dir));
    for (const auto& p : report.problems) std::cout << p << "\n";
    std::cout << report.filesChecked << " files checked, " << report.problems.size() << " problem"
              << (report.problems.size() == 1 ? "" : "s") << "\n";
    return report.problems.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Korvane: guide the city's traffic safely through its junctions."};
    app.set_version_flag("--version", std::string("korvane ") + KORVANE_VERSION);
    std::string dataDir;
    std::string assetsDir;
    app.add_option("--data-dir", dataDir, "Folder for saves and preferences (default: the user's data folder)");
    app.add_option("--assets", assetsDir, "Assets folder to run from (default: the installed assets)");
    app.require_subcommand(0, 1);

    std::string validateDir;
    auto* validate = app.add_subcommand("validate", "Load every scene, prefab and data asset; list problems (exit 1 if any)");
    validate->add_option("dir", validateDir, "Assets folder to check (default: the game's assets)");

    CLI11_PARSE(app, argc, argv);

    if (!dataDir.empty()) Engine::Paths::SetPersistentDataPath(dataDir);
    if (!assetsDir.empty()) Engine::Paths::SetAssetsPath(assetsDir);

    if (*validate) return Validate(validateDir);

    // The window comes with the renderer; until then say what there is.
    std::cout << app.help();
    return 0;
}
