#include "engine/render/WindowStart.h"

#include <SDL2/SDL.h>

#include "engine/core/StartMarks.h"
#include "engine/platform/ResidentPages.h"
#include "engine/render/Camera.h"

namespace Engine {
namespace {
thread_local bool t_opening = false;
} // namespace

bool WindowStart::OnOpeningThread() { return t_opening; }

WindowStart::WindowStart(const Window::Options& options, Prepare prepare) {
    // SDL's first start of a subsystem connects to the session's message
    // bus, loading its library: done before the driver loads, as the loader
    // takes one library at a time and the driver's take long to link. The
    // video start that follows loads nothing, so it runs beside the driver.
    SDL_InitSubSystem(0);
    _driver.Start();
    _videoStarted = Window::StartVideo(_error);
    StartMarks::Note("video started");
    if (!_videoStarted) return;
    // The thread writes only its own members; Take() reads them after the
    // join.
    _thread = std::thread([this, options, prepare = std::move(prepare)] {
        t_opening = true;
        // The GL library would wait for the loader anyway.
        _driver.Wait();
        _window = Window::Open(options, _error);
        if (!_window) return;
        // Loading the driver and starting GL ran much code once (the
        // compiler library's set-up above all): it stops counting to the
        // resident memory, dropped beside the rest of the start.
        _dropping = std::thread([] { ResidentPages::DropCodePages(); });
        if (prepare) prepare(*_window);
        StartMarks::Note("window ready");
        _window->ReleaseContext();
    });
}

WindowStart::~WindowStart() {
    if (_thread.joinable()) _thread.join();
    if (_dropping.joinable()) _dropping.join();
    if (!_taken) {
        std::string ignored;
        Take(ignored);
    }
}

std::unique_ptr<Window> WindowStart::Take(std::string& error) {
    if (_thread.joinable()) _thread.join();
    if (_dropping.joinable()) _dropping.join();
    if (_taken) {
        error = "the window was taken already";
        return nullptr;
    }
    _taken = true;
    if (!_window) {
        error = _error;
        if (_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    _window->MakeCurrent();
    int dw = 0, dh = 0;
    _window->DrawableSize(dw, dh);
    Screen::SetSize(dw, dh);
    // Only a first start's compiling of everything is dropped beside the
    // first frame; the owner sets the running pace once the frame is shown.
    ResidentPages::StartTrimming(ResidentPages::StartGrowthKiB);
    return std::move(_window);
}

} // namespace Engine
