/*
 * Times the program's loading and prints the results in three sections to standard output. Two
 * sections start this same executable again as `play`, through a shell and with a throwaway data
 * folder for each run, and pick the figures out of the lines it prints; the section between them
 * builds scenes inside this process. Runs are repeated and reduced to a median, so a single slow
 * run does not decide a figure. The scanned patterns must match the wording `play --stats` prints:
 * a change there makes figures vanish here without an error.
 */
#include "app/LoadingFigures.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "game/level/SceneLoader.h"
#include "game/level/SceneStart.h"

namespace Korvane::App {
namespace {

using Clock = std::chrono::steady_clock;
// The game time handed to each step, not a measured duration.
constexpr float Frame = 1.0f / 60.0f;

// Takes a copy because it sorts. For an even count it gives the upper of the two middle values: 1,
// 2, 3, 4 gives 3. No values give 0.0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double MillisecondsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The first frame of plain `korvane`, as the window reports it with --stats,
// in runs of their own under the current display, with the moments of the
// start on the way (when the libraries were in, video started, the GL driver
// loaded, the window, its context and shaders were ready, the first scene
// built).
void FirstFrame(const AppOptions& options) {
    // An odd number makes the median one real run: the fourth fastest when all seven report.
    constexpr int Runs = 7;
    std::printf("\nFirst frame of plain korvane (window under DISPLAY, median of %d runs):\n", Runs);
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::printf("  skipped: no DISPLAY (run under Xvfb for this figure)\n");
        return;
    }
    std::error_code ec;
    // The link leads to the running executable, so the figures belong to the very build that
    // prints them.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return;
    std::vector<double> firsts;
    std::vector<std::pair<std::string, std::vector<double>>> moments; // in the order first seen
    for (int run = 0; run < Runs; ++run) {
        // The process id and run number keep folders of parallel benches and of successive runs
        // apart, so no run finds another's saves.
        const auto data = std::filesystem::temp_directory_path() /
                          ("korvane-bench-first-" + std::to_string(getpid()) + "-" + std::to_string(run));
        std::string command = "'" + self.string() + "'";
        if (!options.assetsDir.empty()) command += " --assets '" + options.assetsDir + "'";
        // `play` counts the 0.3 seconds from its first frame, after the window has opened, so a
        // slow start does not cut the run short. Its error output is dropped.
        command += " --data-dir '" + data.string() + "' play --quit-after 0.3 --stats 2>/dev/null";
        if (FILE* out = popen(command.c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, out)) {
                double ms = 0;
                // The mark line for the same moment begins with spaces and so does not match here.
                if (std::sscanf(line, "first frame drawn %lf ms", &ms) == 1) firsts.push_back(ms);
                const std::string text = line;
                // Searched from the end, since a label may itself contain " at ". In "  start:
                // window taken at 123.4 ms" the prefix takes 9 characters and the last " at "
                // stands at 21, so the label is the 12 characters between.
                const auto at = text.rfind(" at ");
                if (text.rfind("  start: ", 0) == 0 && at != std::string::npos &&
                    std::sscanf(text.c_str() + at, " at %lf ms", &ms) == 1) {
                    const std::string label = text.substr(9, at - 9);
                    auto it = std::find_if(moments.begin(), moments.end(), [&](const auto& m) { return m.first == label; });
                    if (it == moments.end()) it = moments.insert(moments.end(), {label, {}});
                    it->second.push_back(ms);
                }
            }
            // Waits for the child to end, so runs do not overlap and its data folder is no longer
            // in use when removed.
            pclose(out);
        }
        std::filesystem::remove_all(data, ec);
    }
    if (firsts.empty()) {
        std::printf("  the window did not open\n");
        return;
    }
    std::printf("  first frame drawn          %8.1f ms after the program started (fastest %.1f ms)\n", Median(firsts),
                *std::min_element(firsts.begin(), firsts.end()));
    // Sorted by median so the list reads as a timeline, whatever order the marks came in.
    std::sort(moments.begin(), moments.end(),
              [](const auto& a, const auto& b) { return Median(a.second) < Median(b.second); });
    std::printf("  on the way (median ms after the program started; threads overlap):\n");
    for (const auto& [label, times] : moments) std::printf("    %-30s %8.1f\n", label.c_str(), Median(times));
}

// A scene built at once, in a world without a window: the file read and
// parsed, its objects made and awake.
void SceneBuild() {
    std::printf("\nScene load, built at once without a window (median of 5):\n");
    for (const auto& [label, index] : std::vector<std::pair<const char*, int>>{
             {"menu", SceneLoader::MainMenuIndex}, {"level 1", SceneLoader::FromLevelToScene(1)},
             {"level 3", SceneLoader::FromLevelToScene(3)}}) {
        std::vector<double> times;
        for (int i = 0; i < 5; ++i) {
            Engine::Runtime rt;
            std::string error;
            // Opening the entry scene is left out of the timing. If it fails, the remaining passes
            // are dropped and the median is taken over those done, 0.0 if there are none.
            if (!SceneStart::Open(SceneStart::EntryBuildIndex, [&rt] { rt.Step(Frame); }, error)) break;
            Engine::SceneManager::LoadScene(index);
            const auto t = Clock::now();
            // The clock covers the steps until the wanted scene is the active one, four at most.
            for (int f = 0; f < 4 && Engine::SceneManager::GetActiveScene().buildIndex() != index; ++f) rt.Step(Frame);
            times.push_back(MillisecondsSince(t));
        }
        std::printf("  %-8s                  %8.1f ms\n", label, Median(times));
    }
}

// The faded switches a player goes through (menu, tutorial, list, level 1,
// list, level 2), as `korvane play --tour --stats` reports them: under the
// current display, else drawn off-screen by the same software GL.
void FadedSwitches(const AppOptions& options) {
    const char* display = std::getenv("DISPLAY");
    const bool windowed = display && *display;
    std::printf("\nFaded switches of korvane play --tour (%s, 3 runs):\n",
                windowed ? "window under DISPLAY" : "no DISPLAY: drawn off-screen");
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return;
    std::vector<double> slowest;
    int frames = 0;
    for (int run = 0; run < 3; ++run) {
        const auto data = std::filesystem::temp_directory_path() /
                          ("korvane-bench-tour-" + std::to_string(getpid()) + "-" + std::to_string(run));
        // The variable is set for this one command only, so the tour can run without a display,
        // where FirstFrame has to skip.
        std::string command = windowed ? "" : "SDL_VIDEODRIVER=offscreen ";
        command += "'" + self.string() + "'";
        if (!options.assetsDir.empty()) command += " --assets '" + options.assetsDir + "'";
        // The 60 seconds are only an upper limit: the tour closes the game itself after its last
        // scene.
        command += " --data-dir '" + data.string() + "' play --tour --stats --quit-after 60 2>/dev/null";
        if (FILE* out = popen(command.c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, out)) {
                double ms = 0;
                int n = 0;
                // Both numbers must be read for the line to count. Each run adds its slowest
                // frame, while the frame count printed below is that of the last run that
                // reported.
                if (std::sscanf(line, "faded switches: %d frames, slowest %lf ms", &n, &ms) == 2) {
                    slowest.push_back(ms);
                    frames = n;
                }
            }
            pclose(out);
        }
        std::filesystem::remove_all(data, ec);
    }
    if (slowest.empty()) std::printf("  the window did not open\n");
    else
        std::printf("  slowest frame of a faded switch %6.1f ms (median; best run %.1f ms, %d frames of switches a run)\n",
                    Median(slowest), *std::min_element(slowest.begin(), slowest.end()), frames);
}

} // namespace

// The sections run one after another, so the child processes do not compete with the scene builds
// timed in this process.
void PrintLoadingFigures(const AppOptions& options) {
    FirstFrame(options);
    SceneBuild();
    FadedSwitches(options);
}

} // namespace Korvane::App
