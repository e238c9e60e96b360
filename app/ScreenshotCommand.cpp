// korvane screenshot (--scene NAME | --level N) --at SECONDS --out FILE.png:
// runs the game's frame loop for that long without a display and writes the
// last frame.
#include <cmath>
#include <filesystem>
#include <iterator>
#include <iostream>
#include <memory>

#include <SDL2/SDL.h>
#include <unistd.h>

#include "app/Arguments.h"
#include "app/Command.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/LaunchTarget.h"
#include "engine/render/PngFile.h"
#include "engine/render/Window.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "game/bot/BotPolicy.h"
#include "game/bot/TrafficBot.h"
#include "game/level/GameManager.h"
#include "game/screens/GoalPageStart.h"
#include "game/menus/LevelSelectScreen.h"
#include "game/menus/MenuShots.h"
#include "game/level/SceneStart.h"
#include "game/bot/ScratchDataFolder.h"
#include "game/progress/GameSettings.h"
#include "text/DarkModeManager.h"


namespace {

namespace fs = std::filesystem;

struct ShotOptions {
    std::string scene;
    int level = 0;
    bool levelGiven = false;
    double at = 0.0;
    std::string out;
    std::string size = "540x960";
    bool dark = false;
    bool colorblind = false;
    std::string lang;
    bool noStart = false;
    // A bot playing up to the picture ("" for nobody).
    std::string bot;
};

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kLongestRun = 3600.0;

[[noreturn]] void Fail(const std::string& message, int code = 2) {
    std::cerr << "korvane screenshot: " << message << "\n";
    throw CLI::RuntimeError(code);
}

// The player's saves and preferences are never touched: the run uses a
// scratch data folder (a copy of --data-dir when one was given, so its
// progress and stamina count) that goes away afterwards.


void Shoot(const ShotOptions& o, const Korvane::App::AppOptions& app) {
    int width = 540, height = 960;
    std::string error;
    if (!Engine::LaunchTarget::ParseSize(o.size, width, height, error)) Fail(error);
    if (!std::isfinite(o.at) || o.at < 0.0 || o.at > kLongestRun)
        Fail("--at must be between 0 and " + std::to_string(static_cast<int>(kLongestRun)) + " seconds");
    if (o.out.empty()) Fail("--out needs a file name");

    // A real GL context without a display: SDL's offscreen driver (EGL).
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    Engine::Window::Options wo;
    wo.width = width;
    wo.height = height;
    wo.visible = false;
    wo.resizable = false;
    wo.vsync = false;
    auto window = Engine::Window::Create(wo, error);
    if (!window) Fail("no GL context: " + error);
    // The picture is exactly the size asked for, whatever the display.
    Engine::Screen::SetSize(width, height);

    Korvane::ScratchDataFolder data(/*copyCurrent=*/!app.dataDir.empty());
    Engine::Prefs::SetInt("DarkMode", o.dark ? 1 : 0);
    Korvane::SavedData::GameSettings::SetColorBlindMode(o.colorblind);

    Engine::Runtime rt;
    auto& renderer = rt.AddSubsystem(std::make_unique<Engine::GLRenderer>(window.get()));
    renderer.SetEnabled(false);
    const std::string lang = o.lang.empty() ? app.lang : o.lang;
    if (!lang.empty() && !Korvane::MainMenu::LevelSelectScreen::PickLanguage(lang)) Fail("unknown language '" + lang + "'");

    // The menus' inner screens open through their scene.
    const auto plan = o.levelGiven ? std::nullopt : Korvane::MainMenu::MenuShots::Find(o.scene);
    if (plan && plan->before) plan->before();
    const auto index = o.levelGiven ? Engine::LaunchTarget::ForLevel(o.level, error)
                                    : Engine::LaunchTarget::ForScene(plan ? plan->scene : o.scene, error);
    if (!index) Fail(error);
    if (!Korvane::SceneStart::Open(*index, [&rt] { rt.Step(kFrame); }, error)) Fail(error);

    // The theme is on the shared materials before anything starts, as the
    // level manager sets it when it wakes; game code may still change it.
    for (Engine::GameObject* g : Engine::SceneManager::GetActiveScene().AllObjects())
        for (auto* dark : g->GetComponents<Korvane::DarkModeManager>()) dark->SetDarkMode(o.dark, true);

    // A level opens on its goal page; its start button is tapped once the
    // page has had its first frame (unless asked to stay on the page). The
    // bot taps through the same path, as in autoplay.
    std::unique_ptr<Korvane::Bot::TrafficBot> bot;
    auto script = std::make_shared<Engine::ScriptedInput>();
    Engine::Input::SetSource(script);
    if (!o.bot.empty()) bot = std::make_unique<Korvane::Bot::TrafficBot>(*Korvane::Bot::ParsePolicy(o.bot), 1);
    bool started = !o.levelGiven || o.noStart;

    const auto frames = static_cast<long>(std::max(1.0, std::ceil(o.at / kFrame - 1e-6)));
    for (long f = 1; f <= frames; ++f) {
        if (f == frames) renderer.SetEnabled(true);
        if (bot && started)
            if (const auto point = bot->Decide(script->idle())) script->Tap(*point);
        rt.Step(kFrame);
        // The tutorial puts its scene in the light theme when it starts; the
        // dark picture is the player switching the theme back in the pause
        // menu.
        if (f == 1 && o.dark)
            if (Korvane::GameManager* manager = Korvane::GameManager::Instance.Get())
                if (!manager->DarkMode()) manager->SetDarkMode(true, true);
        if (f == 1 && o.levelGiven && !o.noStart) {
            // The tutorial has no goal page: it runs from the moment it opens.
            if (const auto button = Korvane::GoalPageStart::ButtonPoint(false)) script->Tap(*button);
            else started = true;
        }
        if (!started) started = Korvane::GoalPageStart::Started();
        if (plan && plan->afterFrame) plan->afterFrame(f * kFrame);
    }

    const Engine::PixelImage frame = renderer.ReadFrame();
    if (!Engine::PngFile::Write(o.out, frame, error)) Fail("cannot write '" + o.out + "': " + error);
    const auto& stats = renderer.stats();
    std::cout << "wrote " << o.out << " (" << frame.width() << "x" << frame.height() << ", "
              << stats.items << " sprites and meshes in " << stats.drawCalls << " draw calls)\n";
}

} // namespace

KORVANE_COMMAND([](CLI::App& app, const Korvane::App::AppOptions& appOptions) {
    auto o = std::make_shared<ShotOptions>();
    auto* cmd = app.add_subcommand("screenshot", "Run a scene or level for a while without a display and save the frame as PNG");
    auto* scene = cmd->add_option("--scene", o->scene, "A scene of the build list by name, a scene file, or a screen of the menus (LevelList, Languages, Consent, FadedSwitch)");
    auto* level = cmd->add_option("--level", o->level, "A level (0 is the tutorial), started as its goal page would")->check(Korvane::App::Arguments::Level());
    scene->excludes(level);
    cmd->add_option("--at", o->at, "Seconds to run before the picture is taken")->required();
    cmd->add_option("--out", o->out, "PNG file to write")->required();
    cmd->add_option("--size", o->size, "Picture size WIDTHxHEIGHT")->capture_default_str();
    cmd->add_flag("--dark", o->dark, "Dark theme");
    cmd->add_flag("--colorblind", o->colorblind, "Colour-blind traffic lights");
    cmd->add_option("--lang", o->lang, "Interface language code (en, de, ar, ...)");
    cmd->add_flag("--no-start", o->noStart, "Leave a level on its goal page");
    cmd->add_option("--bot", o->bot, "Let the bot play up to the picture (tutorial: the learner through the lessons)")
        ->check(CLI::IsMember({"smart", "idle", "random", "tutorial"}));
    cmd->callback([o, scene, level, &appOptions] {
        o->levelGiven = level->count() > 0;
        if (!o->levelGiven && scene->count() == 0) Fail("name a --scene or a --level");
        Engine::AudioDevice::PreferSilentOutput(); // a picture makes no sound
        Shoot(*o, appOptions);
    });
})
