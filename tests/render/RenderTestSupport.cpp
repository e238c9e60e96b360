/*
 * Sets up the global engine state that render tests rely on and puts it back. The two guard
 * classes save the old assets path or screen size on construction and restore it on destruction,
 * so nested guards have to end in reverse order. The GL window instead lives until the program
 * exits, and the pixel helpers turn image bytes into values a failed check can print.
 */
#include "RenderTestSupport.h"

#include <cstdlib>
#include <memory>

#include <unistd.h>

#include "engine/platform/Paths.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/ShaderSource.h"
#include "engine/render/Window.h"

namespace RenderTest {

namespace fs = std::filesystem;

AssetsFolder::AssetsFolder() : _previous(Engine::Paths::AssetsPath()) {
    static int counter = 0;
    // The process id keeps test programs running at once apart and the counter keeps folders
    // within one program apart, so the remove_all below clears leftovers, not a folder in use.
    _dir = fs::temp_directory_path() / ("korvane-render-assets-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(_dir);
    fs::create_directories(_dir);
    fs::copy(fs::path(KORVANE_TEST_FIXTURES) / "render", _dir, fs::copy_options::recursive);
    fs::copy(fs::path(KORVANE_ASSETS_DIR) / "shaders", _dir / "shaders", fs::copy_options::recursive);
    fs::copy(fs::path(KORVANE_ASSETS_DIR) / "ProjectSettings", _dir / "ProjectSettings", fs::copy_options::recursive);
    Engine::Paths::SetAssetsPath(_dir);
    // Drops what was loaded from the previous folder, which could otherwise be served for the same
    // names in this one.
    Engine::Resources::UnloadAll();
    Engine::ShaderSource::ClearCache();
}

AssetsFolder::~AssetsFolder() {
    Engine::Resources::UnloadAll();
    Engine::ShaderSource::ClearCache();
    Engine::Paths::SetAssetsPath(_previous);
    std::error_code ec;
    fs::remove_all(_dir, ec);
}

ScreenSize::ScreenSize(int width, int height) : _width(Engine::Screen::width()), _height(Engine::Screen::height()) {
    Engine::Screen::SetSize(width, height);
}

ScreenSize::~ScreenSize() { Engine::Screen::SetSize(_width, _height); }

Engine::Window* GLWindow() {
    // Runs once, and a failure is kept too: later calls return null without reporting it again.
    static std::unique_ptr<Engine::Window> window = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        Engine::Window::Options o;
        o.width = 200;
        o.height = 200;
        o.visible = false;
        o.resizable = false;
        o.vsync = false;
        std::string error;
        auto w = Engine::Window::Create(o, error);
        if (!w) ADD_FAILURE() << "no GL window: " << error;
        return w;
    }();
    return window.get();
}

Rgba PixelAt(const Engine::PixelImage& image, int x, int yFromBottom) {
    // Image rows count from the top: with height 200, y 0 from the bottom reads row 199.
    const uint8_t* p = image.pixel(x, image.height() - 1 - yFromBottom);
    return {p[0], p[1], p[2], p[3]};
}

std::string ToString(const Rgba& p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ", " +
           std::to_string(p.a) + ")";
}

::testing::AssertionResult Near(const Rgba& actual, const Rgba& expected, int tolerance) {
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << ToString(actual) << ", expected " << ToString(expected);
}

} // namespace RenderTest
