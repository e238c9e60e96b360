#include "engine/render/GLDriverPreload.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/StartMarks.h"

namespace Engine {

std::string GLDriverPreload::VendorLibrary() {
    // The window reaches GL through EGL (on X11 too, see Window::Open),
    // unless the player asks SDL for GLX.
    const char* video = std::getenv("SDL_VIDEODRIVER");
    const char* forceEgl = std::getenv("SDL_VIDEO_X11_FORCE_EGL");
    const bool x11 = !video || !*video || std::strcmp(video, "x11") == 0;
    const bool glx = x11 && forceEgl && std::strcmp(forceEgl, "0") == 0;
    return glx ? "libGLX_mesa.so.0" : "libEGL_mesa.so.0";
}

std::string GLDriverPreload::DriverPath(const std::string& vendorFile) {
    // Mesa looks in LIBGL_DRIVERS_PATH first, else in the "dri" folder
    // beside its own libraries. Every DRI driver name is the same file (one
    // library for all devices), which the loader knows by its inode: the
    // software one stands for them all.
    std::filesystem::path folder;
    if (const char* paths = std::getenv("LIBGL_DRIVERS_PATH"); paths && *paths) {
        const std::string all = paths;
        folder = all.substr(0, all.find(':'));
    } else if (!vendorFile.empty()) {
        folder = std::filesystem::path(vendorFile).parent_path() / "dri";
    } else {
        return {};
    }
    std::error_code ec;
    for (const char* name : {"swrast_dri.so", "kms_swrast_dri.so"})
        if (const auto file = folder / name; std::filesystem::exists(file, ec)) return file.string();
    return {};
}

void GLDriverPreload::Start() {
    if (_thread.joinable()) return;
    _thread = std::thread([] {
        const std::string vendor = VendorLibrary();
        // Mesa's own loader opens its driver with these flags; the vendor
        // library is bound now too, so its first calls find their symbols.
        void* handle = dlopen(vendor.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        std::string vendorFile;
        for (const char* entry : {"__glx_Main", "__egl_Main"})
            if (void* symbol = dlsym(handle, entry)) {
                Dl_info info{};
                if (dladdr(symbol, &info) && info.dli_fname) vendorFile = info.dli_fname;
                break;
            }
        const std::string driver = DriverPath(vendorFile);
        if (!driver.empty()) dlopen(driver.c_str(), RTLD_NOW | RTLD_GLOBAL);
        StartMarks::Note("GL driver loaded ahead");
    });
}

void GLDriverPreload::Wait() {
    if (_thread.joinable()) _thread.join();
}

GLDriverPreload::~GLDriverPreload() { Wait(); }

} // namespace Engine
