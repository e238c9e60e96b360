#pragma once
// Loads the GL driver's libraries ahead of the window, on a thread of its
// own, while the video subsystem starts: with Mesa the driver pulls in LLVM,
// whose loading and linking is a good part of a window's start. When SDL
// later asks for the same libraries the dynamic loader finds them loaded.
//
// Only Mesa's libraries are named (its GLX or EGL vendor library and its DRI
// driver, one file for every device); on other drivers nothing is found and
// nothing is loaded. Libraries stay loaded for the rest of the run, as they
// would once a context is made.

#include <string>
#include <thread>

namespace Engine {

class GLDriverPreload {
public:
    GLDriverPreload() = default;
    // Waits for the loading to end.
    ~GLDriverPreload();
    GLDriverPreload(const GLDriverPreload&) = delete;
    GLDriverPreload& operator=(const GLDriverPreload&) = delete;

    // Starts loading on a thread of its own (once).
    void Start();
    void Wait();

    // The files it would load, in order, for the current environment
    // (SDL_VIDEODRIVER, LIBGL_DRIVERS_PATH): a vendor library by name and
    // the driver by path (empty when the vendor library is not there).
    static std::string VendorLibrary();
    static std::string DriverPath(const std::string& vendorFile);

private:
    std::thread _thread;
};

} // namespace Engine
