// korvane soak [--levels N]: plays N levels with the bot in one process, one
// after another through the build's levels and policies, and prints the
// process's memory, live engine objects and open files as it goes. A run
// that keeps growing any of them leaks; the command fails (exit 1) when the
// last quarter ends notably above the level after the warm-up.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/Command.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "game/bot/AutoplaySession.h"
#include "game/bot/BotPolicy.h"
#include "game/bot/ScratchDataFolder.h"

namespace {

struct Figures {
    long residentKiB = 0;
    long long liveObjects = 0;
    int openFiles = 0;
};

Figures Measure() {
    Figures f;
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (statm >> pages >> resident) f.residentKiB = resident * (::sysconf(_SC_PAGESIZE) / 1024);
    f.liveObjects = Engine::Object::LiveCount();
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.') ++f.openFiles;
        ::closedir(dir);
        --f.openFiles; // the listing itself
    }
    return f;
}

void Print(int levels, const Figures& f) {
    std::printf("after %5d levels: memory %7ld KiB, live objects %6lld, open files %3d\n", levels, f.residentKiB,
                f.liveObjects, f.openFiles);
    std::fflush(stdout);
}

struct SoakArgs {
    int levels = 1000;
};

void Soak(const SoakArgs& a, const Korvane::App::AppOptions& app) {
    Engine::Log::SetConsoleEnabled(false);
    std::optional<Korvane::ScratchDataFolder> scratch;
    if (app.dataDir.empty()) scratch.emplace();

    int playable = 0;
    {
        Engine::Runtime rt;
        playable = Engine::SceneManager::sceneCountInBuildSettings() - Korvane::Bot::AutoplaySession::FirstLevelBuildIndex;
    }
    if (playable < 2) {
        std::cerr << "korvane soak: the build has no levels after the tutorial\n";
        throw CLI::RuntimeError(2);
    }
    const char* policies[] = {"smart", "random", "idle"};
    // Every combination of level, variant and policy has been played once
    // (and every asset cache filled) before the figures count.
    const int cycle = (playable - 1) * 4 * 3;
    const int warmUp = std::min(a.levels, std::max(a.levels / 10, 2 * cycle));
    Figures afterWarmUp, peak;
    int failures = 0;
    for (int i = 0; i < a.levels; ++i) {
        Korvane::Bot::AutoplaySession::Options o;
        o.Level = 1 + i % (playable - 1);
        o.Chaos = (i / (playable - 1)) % 4 == 3;
        o.Seed = static_cast<uint64_t>(i + 1);
        o.Policy = *Korvane::Bot::ParsePolicy(policies[i % 3]);
        o.TimeLimitSeconds = 300.0;
        Korvane::Bot::AutoplaySession session(o);
        if (session.Run().Status == Korvane::Bot::AutoplayResult::NotRun) {
            if (++failures == 1) std::cerr << "korvane soak: level " << o.Level << " did not run: " << session.Error() << "\n";
        }
        const int done = i + 1;
        const Figures now = Measure();
        if (done == warmUp) afterWarmUp = now;
        if (done > warmUp) {
            peak.residentKiB = std::max(peak.residentKiB, now.residentKiB);
            peak.liveObjects = std::max(peak.liveObjects, now.liveObjects);
            peak.openFiles = std::max(peak.openFiles, now.openFiles);
        }
        if (done == 1 || done % 100 == 0 || done == a.levels) Print(done, now);
    }
    const Figures end = Measure();
    std::printf("warm-up (%d levels) to end: memory %+ld KiB, live objects %+lld, open files %+d; %d level%s not run\n",
                warmUp, end.residentKiB - afterWarmUp.residentKiB, end.liveObjects - afterWarmUp.liveObjects,
                end.openFiles - afterWarmUp.openFiles, failures, failures == 1 ? "" : "s");
    // Flat: no more live objects or open files than after the warm-up, and
    // memory within allocator noise (an eighth, or 8 MiB).
    const long slack = std::max(8L * 1024, afterWarmUp.residentKiB / 8);
    if (a.levels > 10 && (end.liveObjects > afterWarmUp.liveObjects || end.openFiles > afterWarmUp.openFiles ||
                          end.residentKiB > afterWarmUp.residentKiB + slack || failures > 0)) {
        std::cerr << "korvane soak: the figures grew (or levels did not run)\n";
        throw CLI::RuntimeError(1);
    }
}

} // namespace

KORVANE_COMMAND([](CLI::App& app, const Korvane::App::AppOptions& options) {
    auto a = std::make_shared<SoakArgs>();
    auto* cmd = app.add_subcommand("soak",
                                   "Play many levels with the bot in one process and print memory, live objects and "
                                   "open files (exit 1 if they grow). Uses a scratch data folder unless --data-dir "
                                   "is given");
    cmd->add_option("--levels", a->levels, "How many levels to play")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));
    cmd->callback([a, &options] { Soak(*a, options); });
})
