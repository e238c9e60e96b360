// The window's start: the GL driver loaded ahead of the window, and the copy
// of each frame to the window.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/GLDriverPreload.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Window.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable (or clears it, for nullopt) while it lives.
class EnvVar {
public:
    EnvVar(const char* name, std::optional<std::string> value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~EnvVar() {
        if (_old) setenv(_name, _old->c_str(), 1);
        else unsetenv(_name);
    }

private:
    const char* _name;
    std::optional<std::string> _old;
};

TEST(GLDriverPreload, NamesTheVendorLibraryTheWindowWillUse) {
    const struct {
        std::optional<std::string> video, forceEgl;
        const char* vendor;
    } cases[] = {
        {std::nullopt, std::nullopt, "libEGL_mesa.so.0"}, // X11 through EGL
        {"x11", "1", "libEGL_mesa.so.0"},
        {"x11", "0", "libGLX_mesa.so.0"}, // the player asked for GLX
        {std::nullopt, "0", "libGLX_mesa.so.0"},
        {"offscreen", "0", "libEGL_mesa.so.0"}, // only X11 has GLX
        {"wayland", std::nullopt, "libEGL_mesa.so.0"},
    };
    for (const auto& c : cases) {
        EnvVar video("SDL_VIDEODRIVER", c.video), force("SDL_VIDEO_X11_FORCE_EGL", c.forceEgl);
        EXPECT_EQ(Engine::GLDriverPreload::VendorLibrary(), c.vendor)
            << "video " << c.video.value_or("(unset)") << ", force EGL " << c.forceEgl.value_or("(unset)");
    }
}

TEST(GLDriverPreload, FindsTheDriverWhereMesaLooksForIt) {
    const fs::path dir = fs::temp_directory_path() / ("korvane-dri-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "lib" / "dri");
    fs::create_directories(dir / "own");
    const auto touch = [](const fs::path& p) { std::ofstream(p) << "x"; };
    touch(dir / "lib" / "dri" / "swrast_dri.so");
    {
        // Beside the vendor library, without a drivers path.
        EnvVar paths("LIBGL_DRIVERS_PATH", std::nullopt);
        EXPECT_EQ(Engine::GLDriverPreload::DriverPath((dir / "lib" / "libEGL_mesa.so.0").string()),
                  (dir / "lib" / "dri" / "swrast_dri.so").string());
        EXPECT_EQ(Engine::GLDriverPreload::DriverPath(""), "");
    }
    {
        // The first folder of the drivers path wins over the vendor's own;
        // an empty folder there gives nothing rather than a wrong file.
        EnvVar paths("LIBGL_DRIVERS_PATH", (dir / "own").string() + ":" + (dir / "lib" / "dri").string());
        EXPECT_EQ(Engine::GLDriverPreload::DriverPath((dir / "lib" / "libEGL_mesa.so.0").string()), "");
        touch(dir / "own" / "kms_swrast_dri.so");
        EXPECT_EQ(Engine::GLDriverPreload::DriverPath((dir / "lib" / "libEGL_mesa.so.0").string()),
                  (dir / "own" / "kms_swrast_dri.so").string());
    }
    fs::remove_all(dir);
}

TEST(GLDriverPreload, LeavesTheDriverLoadedForTheWindow) {
    EnvVar video("SDL_VIDEODRIVER", std::string("offscreen"));
    void* vendor = dlopen(Engine::GLDriverPreload::VendorLibrary().c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!vendor) {
        vendor = dlopen(Engine::GLDriverPreload::VendorLibrary().c_str(), RTLD_LAZY);
        if (!vendor) GTEST_SKIP() << "no Mesa EGL library on this machine";
    }
    Dl_info info{};
    ASSERT_TRUE(dladdr(dlsym(vendor, "__egl_Main"), &info) && info.dli_fname);
    const std::string driver = Engine::GLDriverPreload::DriverPath(info.dli_fname);
    ASSERT_FALSE(driver.empty()) << "no DRI driver beside " << info.dli_fname;
    {
        Engine::GLDriverPreload preload;
        preload.Start();
        preload.Wait();
    }
    EXPECT_NE(dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << driver;
}

// What the window shows, rows from the bottom, as GL reads it.
std::vector<uint8_t> WindowPixels(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Each frame goes to the window whole and unchanged at the same size (no
// filtering, no blending, not upside down), and scaled to fill it otherwise,
// on the desktop and the phone context alike.
TEST(GLRenderWindow, TheWindowShowsTheFrame) {
    ASSERT_NE(RenderTest::GLWindow(), nullptr);
    const struct {
        int frameWidth, frameHeight;
        bool gles;
    } cases[] = {{200, 200, false}, {200, 200, true}, {100, 100, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frameWidth) + (c.gles ? ", phone context" : ", desktop context"));
        RenderTest::AssetsFolder assets;
        RenderTest::ScreenSize screen{c.frameWidth, c.frameHeight};
        Engine::Window::Options o;
        o.width = 200;
        o.height = 200;
        o.visible = true; // the offscreen driver needs no display for it
        o.resizable = false;
        o.vsync = false;
        o.preferGles = c.gles;
        std::string error;
        auto window = Engine::Window::Create(o, error);
        ASSERT_TRUE(window) << error;
        int dw = 0, dh = 0;
        window->DrawableSize(dw, dh);
        ASSERT_EQ(dw, 200);
        Engine::Screen::SetSize(c.frameWidth, c.frameHeight);
        {
            Engine::Runtime rt;
            auto& renderer = rt.AddSubsystem(std::make_unique<Engine::GLRenderer>(window.get()));
            rt.sceneManager().SetBuildList({"scenes/Pixels.scene.json"});
            Engine::SceneManager::LoadScene(0);
            rt.StepFrames(2, 0.02f);
            const Engine::PixelImage frame = renderer.ReadFrame();
            const std::vector<uint8_t> shown = WindowPixels(dw, dh);
            const int scale = dw / c.frameWidth;
            int differing = 0;
            for (int y = 0; y < c.frameHeight; ++y)
                for (int x = 0; x < c.frameWidth; ++x) {
                    const RenderTest::Rgba f = RenderTest::PixelAt(frame, x, y);
                    // The middle of the window pixels this frame pixel covers.
                    const size_t at = (static_cast<size_t>(y * scale + scale / 2) * dw + x * scale + scale / 2) * 4;
                    const RenderTest::Rgba w{shown[at], shown[at + 1], shown[at + 2], 255};
                    if (scale == 1 ? (w.r != f.r || w.g != f.g || w.b != f.b) : !RenderTest::Near(w, f, 40)) ++differing;
                }
            // Scaled, the edges between colours blend: only those may differ.
            if (scale == 1) EXPECT_EQ(differing, 0);
            else EXPECT_LT(differing, c.frameWidth * c.frameHeight / 20);
        }
        window.reset();
    }
    RenderTest::GLWindow()->MakeCurrent();
}

} // namespace
