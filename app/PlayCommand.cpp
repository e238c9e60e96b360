// korvane play [--level N | --scene NAME] [--bot POLICY]: the game in a
// window, from the entry scene unless a level or scene is named. With --bot the autoplay bot plays in the window, its taps posted to
// the window's own event queue as mouse clicks, on a scratch copy of the
// data folder.
#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "app/Arguments.h"
#include "app/Command.h"
#include "engine/audio/MixerLibrary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/StartMarks.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/platform/BackgroundSaves.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/ResidentPages.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/LaunchTarget.h"
#include "engine/render/ShaderSource.h"
#include "engine/render/SpriteBatcher.h"
#include "engine/render/Window.h"
#include "engine/render/WindowStart.h"
#include "engine/ui/UIDrawList.h"
#include "game/bot/BotPolicy.h"
#include "game/bot/ScratchDataFolder.h"
#include "game/bot/TrafficBot.h"
#include "game/level/GameManager.h"
#include "game/level/SceneLoader.h"
#include "game/screens/GoalPageStart.h"
#include "game/level/SceneStart.h"
#include "game/menus/LevelSelectScreen.h"
#include "helper/ui/ScreenFader.h"


namespace {

// Frames the entry scene may take to hand over to the scene after it.
constexpr int EntryHandOverFrames = 3;

struct PlayOptions {
    int level = 1;
    bool levelGiven = false;
    std::string scene;
    std::string size = "540x960";
    double quitAfter = 0.0;
    bool stats = false;
    bool noVsync = false;
    std::string bot;
    bool tour = false;
};

// The faded switches a player goes through from the start, for --tour: in
// each scene reached, a second's pause and then the next switch.
struct TourStep {
    int scene; // where this step starts
    std::function<void()> go;
};

std::vector<TourStep> Tour() {
    using Korvane::GameManager;
    using Korvane::SceneLoader;
    const auto toList = [] {
        if (GameManager* manager = GameManager::Instance.Get()) manager->LoadLevelSelectAsynced(true);
    };
    return {{SceneLoader::MainMenuIndex, [] { GameManager::LoadLevelAsynced(0); }},
            {SceneLoader::FromLevelToScene(0), toList},
            {SceneLoader::MainMenuIndex, [] { GameManager::LoadLevelAsynced(1); }},
            {SceneLoader::FromLevelToScene(1), toList},
            {SceneLoader::MainMenuIndex, [] { GameManager::LoadLevelAsynced(2); }},
            {SceneLoader::FromLevelToScene(2), {}}};
}

// What --stats says about the level on closing: the counters of its manager.
void PrintLevelStats() {
    const Korvane::GameManager* manager = Korvane::GameManager::Instance.Get();
    if (!manager || !manager->CurrentLevelData()) return;
    std::cout << "level " << Korvane::GameManager::ResolvedLevelIndex() << ": " << manager->CurrentScore() << " of "
              << manager->MaxPoints << " cars delivered, " << manager->AngryCount() << " angry, "
              << manager->GetAccidentCount() << " accidents";
    if (const auto& info = manager->LastEndGameInfo())
        std::cout << ", ended: " << Korvane::EndGameInfo::StatusName(info->Status) << " with " << manager->LastStars()
                  << " stars";
    std::cout << "\n";
}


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

void Play(const PlayOptions& o, const Korvane::App::AppOptions& app) {
    Engine::StartMarks::Note("play started");
    int width = 540, height = 960;
    std::string error;
    if (!Engine::LaunchTarget::ParseSize(o.size, width, height, error)) {
        std::cerr << "korvane play: " << error << "\n";
        throw CLI::RuntimeError(2);
    }
    // The window outlives the world: the renderer frees its GL objects in
    // the window's context. The world comes first all the same, so a level
    // that does not exist is reported before any window opens.
    // Saves wait for the disk on their own thread, not in a frame; the queue
    // is written out when the world and the window are gone.
    const Engine::BackgroundSaves::On backgroundSaves;
    std::unique_ptr<Engine::Window> window;
    std::unique_ptr<Engine::GLRenderer> renderer;
    Engine::Runtime rt;
    const bool isLevel = o.levelGiven;
    const auto index = isLevel           ? Engine::LaunchTarget::ForLevel(o.level, error)
                       : o.scene.empty() ? std::optional<int>(Korvane::SceneStart::EntryBuildIndex)
                                         : Engine::LaunchTarget::ForScene(o.scene, error);
    if (!index) {
        std::cerr << "korvane play: " << error << "\n";
        throw CLI::RuntimeError(2);
    }

    std::optional<Korvane::Bot::BotPolicy> policy;
    std::optional<Korvane::ScratchDataFolder> scratch;
    if (!o.bot.empty()) {
        policy = Korvane::Bot::ParsePolicy(o.bot);
        if (!policy) {
            std::cerr << "korvane play: unknown bot '" << o.bot << "' (smart, idle, random or tutorial)\n";
            throw CLI::RuntimeError(2);
        }
        // The bot's games are not the player's.
        scratch.emplace(/*copyCurrent=*/true);
    }

    if (!app.lang.empty() && !Korvane::MainMenu::LevelSelectScreen::PickLanguage(app.lang)) {
        std::cerr << "korvane play: unknown language '" << app.lang << "'\n";
        throw CLI::RuntimeError(2);
    }

    // The window opens on a thread of its own while this one builds the
    // first scene: the GL library, the window and the renderer's shaders
    // take as long as the scene. The Screen has the window's size meanwhile.
    Engine::Window::Options wo;
    wo.width = width;
    wo.height = height;
    wo.vsync = !o.noVsync;
    // The first screen's pictures and its texts' glyphs.
    const std::vector<Engine::GLRenderer::FirstDraw> firstDraws{{"Sprites/Default", false}, {"UI/Text", true}};
    for (const auto& draw : firstDraws) Engine::ShaderSource::Find(draw.shader);
    Engine::Screen::SetSize(width, height);
    Engine::WindowStart opening(wo, [&renderer, &firstDraws](Engine::Window& w) {
        renderer = std::make_unique<Engine::GLRenderer>(&w);
        int dw = 0, dh = 0;
        w.DrawableSize(dw, dh);
        renderer->Prepare(dw, dh, firstDraws);
    });
    // Whatever happens below, the window is taken back before the renderer
    // made for it goes.
    struct TakeBack {
        Engine::WindowStart& opening;
        std::unique_ptr<Engine::Window>& window;
        ~TakeBack() {
            std::string ignored;
            if (!window) window = opening.Take(ignored);
        }
    } takeBack{opening, window};

    using Clock = std::chrono::steady_clock;
    const auto period = [] {
        const int fps = Engine::Time::targetFrameRate() > 0 ? Engine::Time::targetFrameRate() : 60;
        return std::chrono::duration<double>(1.0 / fps);
    };
    // Loading frames run at the nominal frame time, drawn once the window
    // is there.
    const auto loadingFrame = [&] {
        rt.Step(static_cast<float>(period().count()));
        if (window) window->Swap();
    };
    if (!Korvane::SceneStart::Open(*index, loadingFrame, error)) {
        std::cerr << "korvane play: " << error << "\n";
        throw CLI::RuntimeError(2);
    }
    // The entry scene hands over at its first frame: the scene it opens is
    // the first one drawn.
    for (int i = 0; i < EntryHandOverFrames && Engine::SceneManager::GetActiveScene().buildIndex() == Korvane::SceneStart::EntryBuildIndex;
         ++i)
        loadingFrame();
    // From the start, the first screen has its first frame (its objects'
    // Start calls: the menu's background load begins, its texts are set)
    // while the window opens; the first frame drawn is its next.
    if (!isLevel && o.scene.empty()) loadingFrame();
    // Its interface is laid out once meanwhile, so that the glyphs of its
    // texts are drawn before the window is there.
    {
        Engine::SpriteBatcher layout;
        Engine::UIDrawList::BuildInto(layout, nullptr);
    }
    Engine::StartMarks::Note("first scene built");

    window = opening.Take(error);
    if (!window) {
        std::cerr << "korvane play: no window: " << error << "\n";
        throw CLI::RuntimeError(2);
    }
    Engine::StartMarks::Note("window taken");
    Engine::Log::Info("Drawing with " + window->Description());
    // Each frame is shown as soon as it is drawn, before the frame's end
    // (where the next scene's loading takes its share of the frame).
    renderer->SetSwapsWindow(true);
    rt.AddSubsystem(std::move(renderer));
    auto input = std::make_shared<Engine::SdlInput>(*window);
    Engine::Input::SetSource(input);

    const auto start = Clock::now();
    auto last = start;
    auto next = start;
    int frame = 0;
    bool started = false, startTapped = false;
    std::unique_ptr<Korvane::Bot::TrafficBot> bot;
    int botScene = -1;

    const std::vector<TourStep> tour = o.tour ? Tour() : std::vector<TourStep>{};
    size_t tourAt = 0;
    std::optional<Clock::time_point> arrived;

    double firstFrame = 0.0;
    std::vector<double> frameTimes;
    // Frames of the faded scene switches (the cover coming in or going out).
    std::vector<double> switchFrames;
    double work = 0.0;
    while (!rt.quitRequested()) {
        const auto now = Clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        frameTimes.push_back(dt);
        if (GameHelper::ScreenFader::IsFading()) switchFrames.push_back(dt);

        if (policy) {
            // A bot learns each level afresh, once the level has started (a
            // goal page holds the map back): the menus may lead it into
            // another level. A level opened directly is started from its
            // goal page as a player does; without a bot the page waits for
            // the player.
            const int handle = Engine::SceneManager::GetActiveScene().handle();
            if (handle != botScene) {
                botScene = handle;
                bot.reset();
                started = false;
            }
            if (!started && isLevel && !startTapped && frame >= 1) {
                startTapped = true;
                if (const auto button = Korvane::GoalPageStart::ButtonPoint(false)) input->QueueTap(*button);
            }
            if (!started) started = Korvane::GoalPageStart::Started() || !Korvane::GoalPageStart::Page();
            if (started && !bot) bot = std::make_unique<Korvane::Bot::TrafficBot>(*policy, 1);
        }
        if (bot)
            if (const auto point = bot->Decide(input->tapIdle())) input->QueueTap(*point);
        if (tourAt < tour.size() && Engine::SceneManager::GetActiveScene().buildIndex() == tour[tourAt].scene &&
            !GameHelper::ScreenFader::IsFading()) {
            if (!arrived) arrived = now;
            if (now - *arrived >= std::chrono::seconds(1)) {
                if (tour[tourAt].go) tour[tourAt].go();
                else rt.Quit();
                ++tourAt;
                arrived.reset();
            }
        }
        rt.Step(static_cast<float>(std::min(dt, 0.25)));
        if (frame == 0) {
            // Noted by the renderer as it swapped the frame to the window.
            Engine::StartMarks::Note("first frame drawn");
            for (const auto& mark : Engine::StartMarks::Marks())
                if (mark.label == "first frame drawn") firstFrame = mark.milliseconds / 1000.0;
            // The window's start left the dropping of code pages to here,
            // and the sound mixer's library: it loads beside the next frames,
            // before the scene after this one brings its sounds.
            Engine::ResidentPages::StartTrimming();
            Engine::MixerLibrary::LoadInBackground();
        }
        work += std::chrono::duration<double>(Clock::now() - now).count();
        ++frame;

        if (o.quitAfter > 0 && std::chrono::duration<double>(Clock::now() - start).count() >= o.quitAfter) rt.Quit();

        const auto step = std::chrono::duration_cast<Clock::duration>(period());
        next += step;
        const auto after = Clock::now();
        if (next < after - step) next = after; // fell behind: no catch-up burst
        std::this_thread::sleep_until(next);
    }
    Engine::Prefs::Save();
    if (o.stats) {
        // The first frame after the load says nothing about the pace.
        if (frameTimes.size() > 2) PrintStats(std::vector<double>(frameTimes.begin() + 1, frameTimes.end()), work);
        if (!switchFrames.empty())
            std::cout << "faded switches: " << switchFrames.size() << " frames, slowest "
                      << *std::max_element(switchFrames.begin(), switchFrames.end()) * 1000.0 << " ms\n";
        std::cout << "first frame drawn " << firstFrame * 1000.0 << " ms after the program started\n";
        for (const auto& mark : Engine::StartMarks::Marks())
            std::cout << "  start: " << mark.label << " at " << mark.milliseconds << " ms\n";
        PrintLevelStats();
    }
}

} // namespace

KORVANE_COMMAND([](CLI::App& app, const Korvane::App::AppOptions& appOptions) {
    auto o = std::make_shared<PlayOptions>();
    auto* cmd = app.add_subcommand("play", "Play in a window, from the start unless a level or scene is named");
    auto* level = cmd->add_option("--level", o->level, "Level to open (0 is the tutorial)")->check(Korvane::App::Arguments::Level());
    auto* scene = cmd->add_option("--scene", o->scene, "A scene of the build list by name, or a scene file, instead of a level");
    level->excludes(scene);
    cmd->add_option("--size", o->size, "Window size WIDTHxHEIGHT")->capture_default_str();
    cmd->add_option("--quit-after", o->quitAfter, "Close by itself after this many seconds")
        ->check(Korvane::App::Arguments::Seconds(0.0, 86400.0));
    cmd->add_flag("--stats", o->stats, "Print the frame rate on closing");
    cmd->add_flag("--no-vsync", o->noVsync, "Do not wait for the display's refresh");
    cmd->add_flag("--tour", o->tour,
                  "Go through the faded switches by themselves (menu, tutorial, list, level 1, list, level 2), then close");
    cmd->add_option("--bot", o->bot, "Let the bot play in the window (smart, idle, random or tutorial), on a scratch copy of the data folder");
    cmd->callback([o, level, &appOptions] {
        o->levelGiven = level->count() > 0;
        Play(*o, appOptions);
    });
})
