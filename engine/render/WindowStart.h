#pragma once
// Opens the game's window and its GL context on a thread of its own, so that
// the main thread can build the first scene in the meantime (loading the GL
// library and making the window are most of a start's wait).
//
// The GL driver starts loading on a thread of its own first (GLDriverPreload),
// while video starts on the constructing thread; the window, its context and
// the `prepare` step (run with the context current: making the renderer,
// compiling the shaders a first frame uses) follow on the opening thread.
// Until Take(), the constructing thread must not touch the window, GL or
// SDL's video; everything else is open to it. Take() waits for the opening
// thread and makes the context current on the calling thread.

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/render/GLDriverPreload.h"
#include "engine/render/Window.h"

namespace Engine {

class WindowStart {
public:
    using Prepare = std::function<void(Window&)>;

    WindowStart(const Window::Options& options, Prepare prepare = {});
    ~WindowStart();
    WindowStart(const WindowStart&) = delete;
    WindowStart& operator=(const WindowStart&) = delete;

    // The window; null with `error` set when none could be made. Also sets
    // the Screen size to its drawing surface. Once only.
    std::unique_ptr<Window> Take(std::string& error);

    // True on the thread that opens a window (in `prepare`). The regular
    // dropping of code pages (ResidentPages) does not start there: dropping
    // the driver's code while the start runs it only makes the start map it
    // again (30 ms of a 150 ms start, under load). The code that loading the
    // driver and making the context ran once is dropped once, beside the
    // compiling of the first shaders; Take() starts a dropping that, on a later
    // start, waits for growth or a second, and the owner sets the regular
    // pace once its first frame is shown.
    static bool OnOpeningThread();

private:
    GLDriverPreload _driver;
    bool _videoStarted = false;
    bool _firstStart = false; // no picture cache yet
    bool _taken = false;
    std::string _error;
    std::unique_ptr<Window> _window;
    std::thread _thread;
    std::thread _dropping;
};

} // namespace Engine
