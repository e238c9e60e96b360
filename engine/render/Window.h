#pragma once
// The game's window: an SDL window with an OpenGL 3.3 core context (OpenGL
// ES 3.0 where desktop GL is not offered, as on phones), functions loaded
// through libepoxy. Portrait 540x960 by default, resizable, drawing at the
// display's full pixel density. Hidden windows serve the screenshot tool;
// with SDL's "offscreen" video driver they need no display at all.

#include <memory>
#include <string>

struct SDL_Window;

namespace Engine {

class Window {
public:
    struct Options {
        std::string title = "Korvane";
        int width = 540;
        int height = 960;
        bool visible = true;
        bool resizable = true;
        bool vsync = true;
        // Try OpenGL ES 3.0 first, as a phone would (tests of the phone path).
        bool preferGles = false;
    };

    // Null with `error` set when no window or GL context can be made.
    // Sets the Screen size to the drawing surface's.
    static std::unique_ptr<Window> Create(const Options& options, std::string& error);
    // Create() in two parts, for a window made on another thread (see
    // WindowStart): video starts on the calling thread, as SDL counts its
    // started subsystems without a lock; Open() then loads the GL library
    // and makes the window and its context, current on the thread that
    // called it. Open() leaves the Screen size alone.
    static bool StartVideo(std::string& error);
    static std::unique_ptr<Window> Open(const Options& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void Swap();
    // Makes this window's GL context the current one (for programs with
    // more than one window).
    void MakeCurrent();
    // Leaves the calling thread without a current GL context, so that
    // another thread may take this window's.
    void ReleaseContext();
    // The size of the GL drawing surface in pixels (larger than the window
    // size on high-density displays).
    void DrawableSize(int& width, int& height) const;
    // Window size in the units of mouse events.
    void WindowSize(int& width, int& height) const;
    bool gles() const { return _gles; }
    bool visible() const { return _visible; }
    SDL_Window* handle() const { return _window; }
    uint32_t id() const;
    // "OpenGL 4.5 (Core Profile) Mesa 22.3.6 / llvmpipe", for logs.
    std::string Description() const;

private:
    struct Token {};

public:
    explicit Window(Token) {}

private:
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _gles = false;
    bool _visible = true;
    bool _ownsVideo = true;
};

} // namespace Engine
