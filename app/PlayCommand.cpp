// korvane play [--level N | --scene NAME]: the game in a window.
#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include "app/Arguments.h"
#include "app/Command.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/platform/Prefs.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/LaunchTarget.h"
#include "engine/render/Window.h"
#include "game/level/LevelStart.h"


namespace {

struct PlayOptions {
    int level = 1;
    bool levelGiven = false;
    std::string scene;
    std::string size = "540x960";
    double quitAfter = 0.0;
    bool stats = false;
    bool noVsync = false;
};


void PrintStats(const std::vector<double>& frames, double work) {
    if (frames.empty()) return;
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    double total = 0;
    for (const double f : frames) total += f;
    const double p99 = sorted[std::min(sorted.size() - 1, static_cast<size_t>(sorted.size() * 0.99))];
    std::cout << "frames: " << frames.size() << ", average " << (frames.size() / total) << " fps, 99% of frames within "
              << p99 * 1000.0 << " ms, slowest " << sorted.back() * 1000.0 << " ms, average work "
              << work / frames.size() * 1000.0 << " ms a frame\n";
}

void Play(const PlayOptions& o) {
    int width = 540, height = 960;
    std::string error;
    if (!Engine::LaunchTarget::ParseSize(o.size, width, height, error)) {
        std::cerr << "korvane play: " << error << "\n";
        throw CLI::RuntimeError(2);
    }
    // The window outlives the world: the renderer frees its GL objects in
    // the window's context. The world comes first all the same, so a level
    // that does not exist is reported before any window opens.
    std::unique_ptr<Engine::Window> window;
    Engine::Runtime rt;
    const bool isLevel = o.scene.empty();
    const auto index = isLevel ? Engine::LaunchTarget::ForLevel(o.level, error) : Engine::LaunchTarget::ForScene(o.scene, error);
    if (!index) {
        std::cerr << "korvane play: " << error << "\n";
        throw CLI::RuntimeError(2);
    }

    Engine::Window::Options wo;
    wo.width = width;
    wo.height = height;
    wo.vsync = !o.noVsync;
    window = Engine::Window::Create(wo, error);
    if (!window) {
        std::cerr << "korvane play: no window: " << error << "\n";
        throw CLI::RuntimeError(2);
    }
    Engine::Log::Info("Drawing with " + window->Description());
    rt.AddSubsystem(std::make_unique<Engine::GLRenderer>(window.get()));
    Engine::Input::SetSource(std::make_shared<Engine::SdlInput>(*window));

    Engine::SceneManager::LoadScene(*index);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto last = start;
    auto next = start;
    int framesSinceLoad = -1;
    std::vector<double> frameTimes;
    double work = 0.0;
    while (!rt.quitRequested()) {
        const int fps = Engine::Time::targetFrameRate() > 0 ? Engine::Time::targetFrameRate() : 60;
        const auto period = std::chrono::duration<double>(1.0 / fps);
        const auto now = Clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        if (framesSinceLoad < 0) dt = period.count();
        last = now;
        frameTimes.push_back(dt);

        rt.Step(static_cast<float>(std::min(dt, 0.25)));
        window->Swap();
        work += std::chrono::duration<double>(Clock::now() - now).count();

        // The scene switches at the end of the first frame and wakes in the
        // second; the level starts once everything on it has started.
        if (Engine::SceneManager::GetActiveScene().buildIndex() == *index) ++framesSinceLoad;
        // Until the menus lead into a level, the window opens it the way its
        // goal page does, and presses start a frame later.
        if (framesSinceLoad == 1 && isLevel && !Korvane::LevelStart::OpenGoalPage())
            Engine::Log::Info("The level has no level manager to start; it runs as it opened.");
        if (framesSinceLoad == 2 && isLevel) Korvane::LevelStart::PressStart(false);

        if (o.quitAfter > 0 && std::chrono::duration<double>(Clock::now() - start).count() >= o.quitAfter) rt.Quit();

        next += std::chrono::duration_cast<Clock::duration>(period);
        const auto after = Clock::now();
        if (next < after - std::chrono::duration_cast<Clock::duration>(period)) next = after; // fell behind: no catch-up burst
        std::this_thread::sleep_until(next);
    }
    Engine::Prefs::Save();
    // The first frames load the scene; they say nothing about the pace.
    if (o.stats && frameTimes.size() > 3) PrintStats(std::vector<double>(frameTimes.begin() + 3, frameTimes.end()), work);
}

} // namespace

KORVANE_COMMAND([](CLI::App& app, const Korvane::App::AppOptions&) {
    auto o = std::make_shared<PlayOptions>();
    auto* cmd = app.add_subcommand("play", "Play in a window (level 1 unless told otherwise)");
    auto* level = cmd->add_option("--level", o->level, "Level to open (0 is the tutorial)")->check(Korvane::App::Arguments::Level());
    auto* scene = cmd->add_option("--scene", o->scene, "A scene of the build list by name, or a scene file, instead of a level");
    level->excludes(scene);
    cmd->add_option("--size", o->size, "Window size WIDTHxHEIGHT")->capture_default_str();
    cmd->add_option("--quit-after", o->quitAfter, "Close by itself after this many seconds")
        ->check(Korvane::App::Arguments::Seconds(0.0, 86400.0));
    cmd->add_flag("--stats", o->stats, "Print the frame rate on closing");
    cmd->add_flag("--no-vsync", o->noVsync, "Do not wait for the display's refresh");
    cmd->callback([o] { Play(*o); });
})
