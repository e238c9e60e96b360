// korvane bench: the figures to steer performance work by, in one run that
// anyone can repeat on their machine.
//   step ratio per level   a whole fixed step of a busy level against
//                          Box2D's own step of the same bodies
//   headless speed         one autoplayed level, in this process and as a
//                          whole `korvane autoplay` process (start included)
//   start                  a whole `korvane progress` process
//   peak memory            of `korvane autoplay` and `korvane screenshot`, and
//                          of `korvane play` and `screenshot` of the busiest
//                          level, first and next start
//   cost per car count     one frame of a grid of junctions at constant car
//                          density, at 30, 100, 300 and 1000 cars
//   loading                first frame, scene load, faded switches
//                          (app/LoadingFigures.cpp)
// Figures are medians of repeated samples; times are processor time of this
// thread for the in-process ones and wall time for whole processes.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/Command.h"
#include "app/LoadingFigures.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "game/bot/AutoplaySession.h"
#include "game/bot/BusyLevel.h"
#include "game/bot/CrowdLevel.h"
#include "game/bot/ScratchDataFolder.h"

namespace {

using Korvane::Bot::AutoplaySession;
using Korvane::Bot::BusyLevel;

double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct ProcessFigures {
    bool ok = false;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    long peakKiB = 0;
};

// Runs the headless `korvane` beside this program with `args`, output
// discarded, and measures it (window runs pass on to korvane-window within
// the same process, so they are measured whole too).
ProcessFigures RunSelf(const std::vector<std::string>& args) {
    ProcessFigures f;
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "korvane";
    if (ec) return f;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return f;
    if (pid == 0) {
        std::vector<char*> argv;
        std::string exe = self.string();
        argv.push_back(exe.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (FILE* null = std::fopen("/dev/null", "w")) {
            dup2(fileno(null), 1);
            dup2(fileno(null), 2);
        }
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return f;
    f.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    f.peakKiB = usage.ru_maxrss;
    f.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return f;
}

void StepRatios(int samples) {
    std::printf("Whole fixed step of a busy level against Box2D's own step (median microseconds):\n");
    std::printf("  level  cars  whole step  our physics  Box2D step  whole/Box2D  physics/Box2D\n");
    int levels = 0;
    {
        Engine::Runtime counting;
        levels = Engine::SceneManager::sceneCountInBuildSettings() - AutoplaySession::FirstLevelBuildIndex;
    }
    double worstWhole = 0, worstPhysics = 0;
    int measured = 0;
    for (int level = 1; level < levels; ++level) {
        BusyLevel busy;
        std::string error;
        if (!busy.Load(level, error, 20.0f)) {
            std::printf("  %5d  %s\n", level, error.c_str());
            continue;
        }
        std::vector<double> whole, physics, box2d;
        for (int i = 0; i < samples; ++i) {
            double t = ThreadSeconds();
            busy.FixedStepFrame();
            whole.push_back(ThreadSeconds() - t);
            busy.FixedStepFrame();
            t = ThreadSeconds();
            busy.PhysicsStep();
            physics.push_back(ThreadSeconds() - t);
            busy.FixedStepFrame();
            t = ThreadSeconds();
            busy.Box2DStep();
            box2d.push_back(ThreadSeconds() - t);
        }
        const double w = Median(whole) * 1e6, p = Median(physics) * 1e6, b = Median(box2d) * 1e6;
        std::printf("  %5d  %4d  %10.1f  %11.1f  %10.1f  %10.2fx  %12.2fx\n", level, busy.CarsOnMap(), w, p, b,
                    b > 0 ? w / b : 0.0, b > 0 ? p / b : 0.0);
        if (b > 0) {
            worstWhole = std::max(worstWhole, w / b);
            worstPhysics = std::max(worstPhysics, p / b);
            ++measured;
        }
    }
    std::printf("  worst of %d levels: whole/Box2D %.2fx (goal 1.5x), physics/Box2D %.2fx (goal 1.25x)\n", measured,
                worstWhole, worstPhysics);
}

void HeadlessSpeed(const Korvane::App::AppOptions& options) {
    std::vector<double> speeds;
    // How long the level lasts, to turn the whole process's time into a speed.
    double simulated = 0;
    for (int i = 0; i < 3; ++i) {
        // Each run on data of its own, as `korvane autoplay` plays: a run
        // spends stamina, which the player's folder must not pay for.
        Korvane::ScratchDataFolder scratch;
        AutoplaySession::Options o;
        o.Level = 1;
        o.Seed = 1;
        AutoplaySession session(o);
        const double t = ThreadSeconds();
        const auto result = session.Run();
        const double cpu = ThreadSeconds() - t;
        if (result.SimulatedSeconds <= 0 || cpu <= 0) continue; // the level did not run
        simulated = result.SimulatedSeconds;
        speeds.push_back(result.SimulatedSeconds / cpu);
    }
    std::printf("\nHeadless speed, level 1 with the smart bot:\n");
    std::printf("  in this process          %8.0fx real time (processor time)\n", Median(speeds));

    std::vector<std::string> global;
    if (!options.assetsDir.empty()) global = {"--assets", options.assetsDir};
    auto with = [&](std::vector<std::string> args) {
        std::vector<std::string> all = global;
        all.insert(all.end(), args.begin(), args.end());
        return all;
    };
    std::vector<double> wall, cpu;
    long autoplayPeak = 0;
    // Enough runs for a median that other work on the machine barely moves.
    for (int i = 0; i < 15; ++i) {
        const auto f = RunSelf(with({"autoplay", "--level", "1", "--seed", "1"}));
        if (!f.ok) continue;
        wall.push_back(f.wallSeconds);
        cpu.push_back(f.cpuSeconds);
        autoplayPeak = std::max(autoplayPeak, f.peakKiB);
    }
    if (!cpu.empty() && simulated > 0) {
        std::printf("  whole autoplay process   %8.0fx real time (processor time), %.0fx by wall time, %.1f ms wall"
                    " (the headless korvane)\n",
                    simulated / Median(cpu), simulated / Median(wall), Median(wall) * 1e3);
        std::printf("                           %8.1f ms processor time (median), %.1f ms the fastest of %zu runs\n",
                    Median(cpu) * 1e3, *std::min_element(cpu.begin(), cpu.end()) * 1e3, cpu.size());
    }
    // The start as a player's first command sees it: a data folder that
    // does not exist yet, each time.
    std::vector<double> progressWall;
    const auto data = std::filesystem::temp_directory_path() / ("korvane-bench-" + std::to_string(getpid()));
    for (int i = 0; i < 21; ++i) {
        const auto f = RunSelf(with({"--data-dir", (data / std::to_string(i)).string(), "progress"}));
        progressWall.push_back(f.wallSeconds);
    }
    std::error_code removed;
    std::filesystem::remove_all(data, removed);
    std::printf("  whole progress process   %8.1f ms wall (start to exit, fresh data folder)\n",
                Median(progressWall) * 1e3);

    const auto shot = std::filesystem::temp_directory_path() / ("korvane-bench-" + std::to_string(getpid()) + ".png");
    const auto s = RunSelf(with({"screenshot", "--level", "3", "--at", "5", "--out", shot.string()}));
    std::error_code ec;
    std::filesystem::remove(shot, ec);
    std::printf("\nPeak memory (resident):\n");
    std::printf("  autoplay --level 1       %8.1f MB\n", static_cast<double>(autoplayPeak) / 1024.0);
    if (s.ok) std::printf("  screenshot --level 3     %8.1f MB\n", static_cast<double>(s.peakKiB) / 1024.0);
    else std::printf("  screenshot --level 3     did not run\n");
}

// Sets an environment variable for the runs it outlives, then puts it back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : _name(name) {
        if (const char* was = std::getenv(name)) _was = was;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (_was) setenv(_name, _was->c_str(), 1);
        else unsetenv(_name);
    }

private:
    const char* _name;
    std::optional<std::string> _was;
};

// Peak memory of the window program. The busiest level is the one whose
// screenshot peaks highest of all levels (the most pictures, cars and
// texts on screen at once); it is then played once with an empty cache
// folder (every picture rasterised, every shader compiled) and once more
// with what that run left there, as a player's next start finds it.
// Without a display the window is SDL's offscreen one (the same GL driver).
void WindowMemory(const Korvane::App::AppOptions& options, int playSeconds) {
    const std::string tag = "korvane-bench-" + std::to_string(getpid());
    const auto cache = std::filesystem::temp_directory_path() / (tag + "-cache");
    const auto shot = std::filesystem::temp_directory_path() / (tag + "-window.png");
    const ScopedEnv cacheHome("XDG_CACHE_HOME", cache.string());
    std::optional<ScopedEnv> offscreen;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) offscreen.emplace("SDL_VIDEODRIVER", "offscreen");
    std::vector<std::string> global;
    if (!options.assetsDir.empty()) global = {"--assets", options.assetsDir};
    auto with = [&](std::vector<std::string> args) {
        args.insert(args.begin(), global.begin(), global.end());
        return args;
    };
    auto screenshot = [&](int level) {
        return RunSelf(with({"screenshot", "--level", std::to_string(level), "--at", "5", "--out", shot.string()}));
    };
    auto mb = [](const ProcessFigures& f) {
        return f.ok ? fmt::format("{:6.1f} MB", static_cast<double>(f.peakKiB) / 1024.0) : std::string("did not run");
    };

    int levels = 0;
    {
        Engine::Runtime counting;
        levels = Engine::SceneManager::sceneCountInBuildSettings() - AutoplaySession::FirstLevelBuildIndex;
    }
    int busiest = 1;
    long highest = 0, lowest = 0;
    // The first round fills the cache folder, so the second compares the
    // levels and not which one came first.
    for (int level = 1; level < levels; ++level) screenshot(level);
    for (int level = 1; level < levels; ++level) {
        const auto f = screenshot(level);
        if (!f.ok) continue;
        if (f.peakKiB > highest) {
            highest = f.peakKiB;
            busiest = level;
        }
        if (!lowest || f.peakKiB < lowest) lowest = f.peakKiB;
    }
    std::printf("\nPeak memory of the window program (resident):\n");
    std::printf("  screenshots of every level  %.1f to %.1f MB; the highest is level %d\n",
                static_cast<double>(lowest) / 1024.0, static_cast<double>(highest) / 1024.0, busiest);
    std::error_code ec;
    std::filesystem::remove_all(cache, ec);
    const std::string l = std::to_string(busiest);
    for (const char* start : {"first start", "next start "}) {
        const auto play = RunSelf(with({"play", "--level", l, "--bot", "smart", "--quit-after", std::to_string(playSeconds)}));
        const auto still = screenshot(busiest);
        std::printf("  level %d, %s  play (%d s, smart bot) %s   screenshot %s\n", busiest, start, playSeconds,
                    mb(play).c_str(), mb(still).c_str());
    }
    {
        // The same with the driver's code pages kept resident (see
        // engine/platform/ResidentPages.h), to show what dropping them gives.
        const ScopedEnv keep("KORVANE_KEEP_PAGES", "1");
        const auto play = RunSelf(with({"play", "--level", l, "--bot", "smart", "--quit-after", std::to_string(playSeconds)}));
        std::printf("  level %d, code pages kept  play (%d s, smart bot) %s\n", busiest, playSeconds, mb(play).c_str());
    }
    std::filesystem::remove(shot, ec);
    std::filesystem::remove_all(cache, ec);
}

// The mean cost of a frame (a frame's fixed steps, every Update and
// LateUpdate, routines, physics) as the crowd grows at constant density,
// with the median and the fastest of its one-second blocks, which other
// work on the machine disturbs less than the mean (the fastest least: on a
// busy machine compare the ratios of the fastest blocks, over several runs).
void CostPerCarCount(int frames) {
    std::printf("\nCost per car count, a grid of junctions at constant density (processor time per 60 fps frame):\n");
    std::printf("  asked  cars  tiles  ms/frame  median  fastest  us/car\n");
    constexpr int BlockFrames = 60;
    struct Figures {
        double mean = 0, median = 0, fastest = 0;
    };
    Figures at100, at1000;
    for (const int asked : {30, 100, 300, 1000}) {
        Korvane::Bot::CrowdLevel crowd;
        std::string error;
        if (!crowd.Load(asked, error)) {
            std::printf("  %5d  %s\n", asked, error.c_str());
            continue;
        }
        double spent = 0, cars = 0, block = 0;
        std::vector<double> blocks;
        for (int i = 0; i < frames; ++i) {
            const double t = ThreadSeconds();
            crowd.Frame();
            const double frame = ThreadSeconds() - t;
            spent += frame;
            block += frame;
            if ((i + 1) % BlockFrames == 0) {
                blocks.push_back(block / BlockFrames);
                block = 0;
            }
            crowd.Tend();
            if (i % 60 == 0) cars += crowd.CarsOnMap();
        }
        Figures f;
        f.mean = spent / frames * 1e3;
        std::sort(blocks.begin(), blocks.end());
        f.median = blocks.empty() ? f.mean : blocks[blocks.size() / 2] * 1e3;
        f.fastest = blocks.empty() ? f.mean : blocks.front() * 1e3;
        cars /= (frames + 59) / 60;
        if (asked == 100) at100 = f;
        if (asked == 1000) at1000 = f;
        std::printf("  %5d  %4.0f  %5d  %8.3f  %6.3f  %7.3f  %6.2f\n", asked, cars, crowd.Tiles(), f.mean, f.median, f.fastest,
                    cars > 0 ? f.median * 1e3 / cars : 0.0);
    }
    if (at100.mean > 0 && at100.median > 0 && at100.fastest > 0)
        std::printf("  cost(1000) / cost(100)   %.1f of the means, %.1f of the medians, %.1f of the fastest (10 is linear)\n",
                    at1000.mean / at100.mean, at1000.median / at100.median, at1000.fastest / at100.fastest);
}

} // namespace

KORVANE_COMMAND([](CLI::App& app, const Korvane::App::AppOptions& options) {
    auto* cmd = app.add_subcommand("bench", "Print the performance figures: step cost per level against Box2D, "
                                            "headless speed, start time, peak memory and cost per car count");
    static int samples = 300;
    cmd->add_option("--samples", samples, "Steps timed per level")->capture_default_str()->check(CLI::Range(10, 100000));
    static int playSeconds = 60;
    cmd->add_option("--play-seconds", playSeconds, "How long the window program plays for its peak memory")
        ->capture_default_str()
        ->check(CLI::Range(1, 3600));
    static bool loadingOnly = false;
    cmd->add_flag("--loading-only", loadingOnly, "Print only the loading figures (first frame, scene load, faded switches)");
    static bool memoryOnly = false;
    cmd->add_flag("--memory-only", memoryOnly, "Print only the window program's peak memory");
    static bool crowdOnly = false;
    cmd->add_flag("--crowd-only", crowdOnly, "Print only the cost per car count");
    static bool stepOnly = false;
    cmd->add_flag("--step-only", stepOnly, "Print only the step ratio per level");
    static bool headlessOnly = false;
    cmd->add_flag("--headless-only", headlessOnly, "Print only the headless speed, the start and autoplay's peak memory");
    cmd->callback([&options] {
        Korvane::ScratchDataFolder scratch;
        Engine::Log::Capture quiet;
        if (memoryOnly) {
            WindowMemory(options, playSeconds);
            return;
        }
        if (crowdOnly) {
            CostPerCarCount(2 * samples);
            return;
        }
        if (stepOnly) {
            StepRatios(samples);
            return;
        }
        if (headlessOnly) {
            HeadlessSpeed(options);
            return;
        }
        if (!loadingOnly) {
            StepRatios(samples);
            HeadlessSpeed(options);
            WindowMemory(options, playSeconds);
            CostPerCarCount(2 * samples);
        }
        Korvane::App::PrintLoadingFigures(options);
    });
})
