// korvane autoplay --all [--chaos] --seeds N --policy P [--jobs J]: plays
// every level of the build list with seeds 1..N, spread over J worker
// processes (each run is a world of its own), and prints one line per level:
// how often the bot won, its mean stars, angry drivers and accidents, and its
// margins (the least patience a waiting driver had left, the closest two
// cars of different lanes came), with the rate of wins per tier of six.
#include "app/AutoplayTable.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "game/bot/AutoplaySession.h"
#include "game/bot/RunMargins.h"
#include "game/bot/ScratchDataFolder.h"
#include "game/level/GameManager.h"
#include "game/level/LevelData.h"

namespace Korvane::App {
namespace {

using Korvane::Bot::AutoplayResult;
using Korvane::Bot::AutoplaySession;

// One run's outcome, in the order its fields cross the pipe from worker to parent. Line writes
// them and Parse reads them, so a field added to one must be added at the same place in the other.
struct Run {
    int level = 0;
    uint64_t seed = 0;
    std::string status;
    int stars = 0, angry = 0, accidents = 0;
    float patience = 0, closest = 0;
    std::string city;
};

// Runs in a worker process. The scratch folder is declared first so that it outlives the session;
// the frame callback borrows margins and city, so it must not be called after this function
// returns.
Run PlayOne(const AutoplayTableArgs& a, int level, uint64_t seed) {
    Korvane::ScratchDataFolder scratch;
    AutoplaySession::Options o;
    o.Level = level;
    o.Chaos = a.chaos;
    o.Seed = seed;
    o.Policy = a.policy;
    o.TimeLimitSeconds = a.timeLimit;
    AutoplaySession session(o);
    Korvane::Bot::RunMargins margins;
    std::string city;
    session.OnFrame = [&](int64_t) {
        margins.Observe();
        // The level data may not be there yet, so the name is looked up each frame until one is
        // found.
        if (city.empty())
            if (const GameManager* m = GameManager::Instance.Get())
                if (const LevelData* d = m->CurrentLevelData()) city = d->Location;
    };
    const AutoplayResult r = session.Run();
    Run run;
    run.level = level;
    run.seed = seed;
    run.status = r.Status == AutoplayResult::NotRun ? "NotRun" : r.Status;
    run.stars = r.Stars;
    run.angry = r.Angry;
    run.accidents = r.Accidents;
    run.patience = margins.LeastPatienceLeft();
    // A value that is not finite would print as "inf", which stream extraction can't read back, so
    // Parse would drop the run; 99 takes its place, the same value the table's minimum starts
    // from.
    run.closest = std::isfinite(margins.ClosestApproach()) ? margins.ClosestApproach() : 99.0f;
    // An empty last field would make Parse fail and drop the run.
    run.city = city.empty() ? "-" : city;
    return run;
}

std::string Line(const Run& r) {
    return fmt::format("{} {} {} {} {} {} {:.3f} {:.3f} {}\n", r.level, r.seed, r.status, r.stars, r.angry, r.accidents,
                       r.patience, r.closest, r.city);
}

bool Parse(const std::string& line, Run& r) {
    std::istringstream in(line);
    return static_cast<bool>(in >> r.level >> r.seed >> r.status >> r.stars >> r.angry >> r.accidents >> r.patience >>
                             r.closest >> r.city);
}

} // namespace

int RunAutoplayTable(const AutoplayTableArgs& a) {
    // Set before the fork, so the workers inherit it.
    Engine::Log::SetConsoleEnabled(false);
    int levels = 0;
    {
        // The build list is read through a world of its own, gone before the workers start.
        Engine::Runtime rt;
        // Levels count from 1 here, so the scene at FirstLevelBuildIndex itself is left out: with
        // 10 scenes and a first index of 2, 7 levels remain.
        levels = Engine::SceneManager::sceneCountInBuildSettings() - AutoplaySession::FirstLevelBuildIndex - 1;
    }
    if (levels < 1) {
        std::cerr << "korvane autoplay: the build list holds no levels\n";
        return 2;
    }
    std::vector<std::pair<int, uint64_t>> work;
    for (int level = 1; level <= levels; ++level)
        for (int seed = 1; seed <= a.seeds; ++seed) work.emplace_back(level, static_cast<uint64_t>(seed));
    // Never more workers than runs: 8 cores and 6 runs give 6. hardware_concurrency may return 0
    // when it can't tell, which the outer max lifts to 1.
    const int jobs = std::max(1, std::min<int>(a.jobs > 0 ? a.jobs : static_cast<int>(std::thread::hardware_concurrency()),
                                               static_cast<int>(work.size())));
    const auto wallStart = std::chrono::steady_clock::now();

    // Each worker plays every jobs-th run and writes one line per run.
    std::vector<std::pair<pid_t, FILE*>> workers;
    for (int w = 0; w < jobs; ++w) {
        int fds[2];
        if (pipe(fds) != 0) {
            std::cerr << "korvane autoplay: cannot start a worker\n";
            return 2;
        }
        std::cout.flush();
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            // Strides give every run to exactly one worker with no coordination: with 4 jobs,
            // worker 1 plays indexes 1, 5, 9 and so on.
            for (size_t i = static_cast<size_t>(w); i < work.size(); i += static_cast<size_t>(jobs)) {
                const std::string line = Line(PlayOne(a, work[i].first, work[i].second));
                if (write(fds[1], line.data(), line.size()) < 0) _exit(3);
            }
            close(fds[1]);
            _exit(0);
        }
        // The parent must drop its write end, and do so before the next fork copies it, or reading
        // would not reach the end of file when the worker exits.
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            std::cerr << "korvane autoplay: cannot start a worker\n";
            return 2;
        }
        workers.emplace_back(pid, fdopen(fds[0], "r"));
    }
    std::vector<Run> runs;
    bool failedWorker = false;
    for (auto& [pid, in] : workers) {
        char buffer[512];
        // Reads to the end before waiting: a worker with a full pipe blocks in write until it is
        // drained, so waiting first could hang both sides.
        while (in && fgets(buffer, sizeof buffer, in)) {
            Run r;
            if (Parse(buffer, r)) runs.push_back(r);
        }
        if (in) fclose(in);
        int status = 0;
        waitpid(pid, &status, 0);
        // A signal or a nonzero exit marks the table as failed, but the lines already received
        // still count.
        failedWorker = failedWorker || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    std::cout << fmt::format("policy {}, {}, seeds 1..{}, {} runs on {} workers\n", Bot::PolicyName(a.policy),
                             a.chaos ? "Rush Hour" : "normal", a.seeds, runs.size(), jobs);
    std::cout << fmt::format("{:>5} {:<18} {:>7} {:>6} {:>6} {:>6} {:>6} {:>9} {:>8}\n", "level", "city", "success",
                             "3star", "stars", "angry", "crash", "patience", "closest");
    std::map<int, std::pair<int, int>> tiers;
    for (int level = 1; level <= levels; ++level) {
        int n = 0, won = 0, three = 0;
        double stars = 0, angry = 0, crashes = 0;
        float patience = Bot::RunMargins::Patience, closest = 99.0f;
        std::string city = "-";
        for (const Run& r : runs) {
            if (r.level != level) continue;
            ++n;
            won += r.status == "Success" ? 1 : 0;
            three += r.stars == (a.chaos ? 3 : 3) ? 1 : 0;
            stars += r.stars + (a.chaos ? 3 : 0);
            angry += r.angry;
            crashes += r.accidents;
            patience = std::min(patience, r.patience);
            closest = std::min(closest, r.closest);
            city = r.city;
        }
        // A level with no runs received gets no row, and the divisions below never see zero.
        if (n == 0) continue;
        // Levels 1 to 6 give tier 1, level 7 gives tier 2. Wins and runs are summed, so the rate
        // weighs runs and not levels.
        auto& tier = tiers[(level - 1) / 6 + 1];
        tier.first += won;
        tier.second += n;
        std::cout << fmt::format("{:>5} {:<18} {:>6.0f}% {:>6} {:>6.2f} {:>6.2f} {:>6.2f} {:>8.1f}s {:>8.2f}\n", level,
                                 city.substr(0, 18), 100.0 * won / n, three, stars / n, angry / n, crashes / n, patience,
                                 closest);
    }
    std::cout << "success by tier:";
    for (const auto& [tier, counts] : tiers)
        std::cout << fmt::format("  {}: {:.0f}%", tier, 100.0 * counts.first / std::max(1, counts.second));
    std::cout << fmt::format("\n{:.1f} s wall time\n", wall);
    return failedWorker ? 2 : 0;
}

} // namespace Korvane::App
