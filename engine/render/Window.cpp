#include "engine/render/Window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/StartMarks.h"
#include "engine/render/Camera.h"

namespace Engine {

std::unique_ptr<Window> Window::Create(const Options& options, std::string& error) {
    if (!StartVideo(error)) return nullptr;
    auto w = Open(options, error);
    if (!w) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    int dw = 0, dh = 0;
    w->DrawableSize(dw, dh);
    Screen::SetSize(dw, dh);
    return w;
}

bool Window::StartVideo(std::string& error) {
    // GL through EGL on X11 (see Open); a player's SDL_VIDEO_X11_FORCE_EGL=0
    // still chooses GLX.
    SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_FORCE_EGL, "1", SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video could not start: ") + SDL_GetError();
        return false;
    }
    return true;
}

std::unique_ptr<Window> Window::Open(const Options& options, std::string& error) {
    // A window that opens takes over one start of the video subsystem (its
    // destructor ends it); after a failure the caller ends it, on its own
    // thread.
    auto w = std::make_unique<Window>(Token{});
    w->_ownsVideo = false;
    w->_visible = options.visible;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;

    struct Attempt {
        int profile, major, minor;
        bool gles;
    };
    const Attempt desktop{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false}, phone{SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true};
    const Attempt attempts[] = {options.preferGles ? phone : desktop, options.preferGles ? desktop : phone};
    std::string reasons;
    // On X11 the first pass goes through EGL (asked for in StartVideo): it
    // gets going sooner than GLX, which makes and drops a context of its
    // own just to list extensions, and with a software GL it presents
    // frames faster. GLX is the second pass, where EGL is missing.
    const char* video = SDL_GetCurrentVideoDriver();
    const bool x11 = video && std::string(video) == "x11";
    const int passes = x11 && SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE) ? 2 : 1;
    for (int pass = 0; pass < passes && !w->_context; ++pass) {
        if (pass == 1) {
            SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
            reasons += " (through EGL); then through GLX: ";
        }
        // Loaded once for both attempts (and timed on its own: with a
        // software GL this is where the driver starts).
        if (SDL_GL_LoadLibrary(nullptr) != 0) {
            reasons += std::string("GL library: ") + SDL_GetError();
            continue;
        }
        StartMarks::Note("GL library loaded");
        for (const auto& a : attempts) {
            SDL_GL_ResetAttributes();
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
            w->_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          options.width, options.height, flags);
            if (!w->_window) {
                reasons += std::string(reasons.empty() ? "" : "; ") + "window: " + SDL_GetError();
                continue;
            }
            StartMarks::Note("window made");
            w->_context = SDL_GL_CreateContext(w->_window);
            if (w->_context) {
                StartMarks::Note("GL context made");
                w->_gles = a.gles;
                break;
            }
            reasons +=
                std::string(reasons.empty() ? "" : "; ") + (a.gles ? "GLES 3.0: " : "GL 3.3 core: ") + SDL_GetError();
            SDL_DestroyWindow(w->_window);
            w->_window = nullptr;
        }
        // The window holds the library from here on (it loaded it again).
        SDL_GL_UnloadLibrary();
    }
    if (!w->_context) {
        error = "no OpenGL 3.3 or OpenGL ES 3.0 context (" + reasons + ")";
        return nullptr;
    }
    w->_ownsVideo = true;
    SDL_GL_MakeCurrent(w->_window, w->_context);
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    return w;
}

Window::~Window() {
    if (_context) SDL_GL_DeleteContext(_context);
    if (_window) SDL_DestroyWindow(_window);
    if (_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::Swap() { SDL_GL_SwapWindow(_window); }

void Window::MakeCurrent() {
    if (SDL_GL_GetCurrentContext() != _context) SDL_GL_MakeCurrent(_window, _context);
}

void Window::ReleaseContext() {
    if (SDL_GL_GetCurrentContext() == _context) SDL_GL_MakeCurrent(_window, nullptr);
}

void Window::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(_window, &width, &height); }

void Window::WindowSize(int& width, int& height) const { SDL_GetWindowSize(_window, &width, &height); }

uint32_t Window::id() const { return SDL_GetWindowID(_window); }

std::string Window::Description() const {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string(_gles ? "OpenGL ES " : "OpenGL ") + (version ? version : "?") + " / " + (renderer ? renderer : "?");
}

} // namespace Engine
