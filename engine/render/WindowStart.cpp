#include "engine/render/WindowStart.h"

#include <SDL2/SDL.h>

#include "engine/platform/ResidentPages.h"
#include "engine/render/Camera.h"

namespace Engine {

WindowStart::WindowStart(const Window::Options& options, Prepare prepare) {
    ResidentPages::StartTrimming(); // the driver's start runs much code once
    _videoStarted = Window::StartVideo(_error);
    if (!_videoStarted) return;
    // The thread writes only its own members; Take() reads them after the
    // join.
    _thread = std::thread([this, options, prepare = std::move(prepare)] {
        _window = Window::Open(options, _error);
        if (!_window) return;
        if (prepare) prepare(*_window);
        _window->ReleaseContext();
    });
}

WindowStart::~WindowStart() {
    if (_thread.joinable()) _thread.join();
    if (!_taken) {
        std::string ignored;
        Take(ignored);
    }
}

std::unique_ptr<Window> WindowStart::Take(std::string& error) {
    if (_thread.joinable()) _thread.join();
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
    return std::move(_window);
}

} // namespace Engine
