// korvane validate [DIR]
#include <filesystem>
#include <iostream>

#include "app/Command.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/serialize/Validator.h"
#include "game/bot/ScratchDataFolder.h"
#include "game/level/LevelPlayability.h"

KORVANE_COMMAND([](CLI::App& app, const Korvane::App::AppOptions&) {
    auto* cmd = app.add_subcommand("validate", "Load every scene, prefab and data asset; list problems (exit 1 if any)");
    // Shared with the callback, which outlives this function's locals; it stays empty when no
    // folder is named.
    auto dir = std::make_shared<std::string>();
    cmd->add_option("dir", *dir, "Assets folder to check (default: the game's assets)");
    cmd->callback([dir] {
        const std::filesystem::path folder = dir->empty() ? Engine::Paths::AssetsPath() : std::filesystem::path(*dir);
        // With an error code, is_directory returns false instead of throwing, so a path that
        // cannot be examined also ends in exit 2, apart from the 1 for problems found.
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) {
            std::cerr << "korvane validate: there is no folder '" << folder.string() << "'\n";
            throw CLI::RuntimeError(2);
        }
        auto report = Engine::Validator::Run(folder);
        // Levels that load are also played through in the mind: what would
        // make them unplayable. Their managers start in a throw-away data folder.
        if (report.problems.empty()) {
            const Korvane::ScratchDataFolder scratch;
            // CheckAll takes no folder, so the process-wide assets path is pointed at the one
            // being checked and put back afterwards.
            const std::filesystem::path previous = Engine::Paths::AssetsPath();
            Engine::Paths::SetAssetsPath(folder);
            for (auto& p : Korvane::LevelPlayability::CheckAll()) report.problems.push_back(std::move(p));
            Engine::Paths::SetAssetsPath(previous);
        }
        for (const auto& p : report.problems) std::cout << p << "\n";
        std::cout << report.filesChecked << " files checked, " << report.problems.size() << " problem"
                  << (report.problems.size() == 1 ? "" : "s") << "\n";
        // Counts load problems and playability problems alike, since both end up in the same list;
        // it comes after the printing so the whole list is shown first.
        if (!report.problems.empty()) throw CLI::RuntimeError(1);
    });
})
