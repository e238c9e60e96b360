#pragma once
// Shared set-up of the render tests: an assets folder made of the render
// fixtures and the game's own shaders, the one hidden GL window of the test
// program (SDL's offscreen driver: a real GL context without a display),
// and the screen size restored after each test.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "engine/render/PixelImage.h"

namespace Engine {
class Window;
}

namespace RenderTest {

// Copies tests/fixtures/render and the game's shaders into a scratch
// folder and makes it the assets folder while it lives.
class AssetsFolder {
public:
    AssetsFolder();
    ~AssetsFolder();
    const std::filesystem::path& path() const { return _dir; }

private:
    std::filesystem::path _dir;
    std::filesystem::path _previous;
};

// Keeps the Screen size a test sets from leaking into the next test.
class ScreenSize {
public:
    ScreenSize(int width, int height);
    ~ScreenSize();

private:
    int _width, _height;
};

// The GL window of the whole test program (made on first use); null when
// the machine offers no GL context at all.
Engine::Window* GLWindow();

// A pixel as 0..255 channels.
struct Rgba {
    int r, g, b, a;
};
Rgba PixelAt(const Engine::PixelImage& image, int x, int yFromBottom);
std::string ToString(const Rgba& p);
// Channels within `tolerance` of the expected ones (alpha ignored).
::testing::AssertionResult Near(const Rgba& actual, const Rgba& expected, int tolerance = 3);

} // namespace RenderTest
