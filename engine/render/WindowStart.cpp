#include "engine/render/WindowStart.h"

#include <SDL2/SDL.h>

#include <filesystem>

#include "engine/core/StartMarks.h"
#include "engine/platform/ResidentPages.h"
#include "engine/platform/ThreadHeap.h"
#include "engine/render/Camera.h"
#include "engine/render/RasterCache.h"

namespace Engine {
namespace {
thread_local bool t_opening = false;
constexpr size_t OpeningHeapBytes = 16 * 1024 * 1024;
} // namespace

bool WindowStart::OnOpeningThread() { return t_opening; }

WindowStart::WindowStart(const Window::Options& options, Prepare prepare) {
    // SDL's first start of a subsystem connects to the session's message
    // bus, loading its library: done before the driver loads, as the loader
    // takes one library at a time and the driver's take long to link. The
    // video start that follows loads nothing, so it runs beside the driver.
    SDL_InitSubSystem(0);
    // A first start finds no picture cache (nothing has drawn a picture
    // yet; the first scene is built after this).
    std::error_code ec;
    _firstStart = !std::filesystem::exists(RasterCache::DefaultFolder(), ec);
    _driver.Start();
    _videoStarted = Window::StartVideo(_error);
    StartMarks::Note("video started");
    if (!_videoStarted) return;
    // The thread writes only its own members; Take() reads them after the
    // join.
    _thread = std::thread([this, options, prepare = std::move(prepare)] {
        t_opening = true;
        // Room for what the driver's context and first programs allocate
        // on this thread (about 14 MB), made while the rasteriser's threads
        // are not up yet (see ThreadHeap), beside the driver's loading.
        ThreadHeap::Reserve(OpeningHeapBytes);
        // The GL library would wait for the loader anyway.
        _driver.Wait();
        _window = Window::Open(options, _error);
        if (!_window) return;
        // Loading the driver, making the window and its context ran much
        // code once (the compiler library's set-up above all). It stops
        // counting to the resident memory before the first programs are
        // compiled and the first scene's memory comes on top (a level's
        // next start peaks at 90 MB instead of 122 here). Dropped beside the
        // compiling: on this thread it costs the start about 5 ms, and more
        // on a busy machine.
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
    // What the first programs' compiling touched is mostly what the first
    // frame runs again: a later start leaves it until that frame is shown
    // (dropped beside it, the first frame maps it back: about 6 ms), and it
    // goes within a second, or as it grows. A first start compiles its
    // programs from nothing, which touches far more: that goes at once, or
    // its first frames would peak with it (107 MB instead of 92 here). The
    // owner sets the running pace once the frame is shown.
    ResidentPages::StartTrimming(ResidentPages::StartGrowthKiB, /*dropAtOnce=*/_firstStart);
    return std::move(_window);
}

} // namespace Engine
