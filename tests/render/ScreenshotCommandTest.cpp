// `korvane screenshot` end to end: the real binary, a real GL context
// without a display, a PNG on disk.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <stb/stb_image.h>

#include "RenderTestSupport.h"

namespace {

namespace fs = std::filesystem;

struct CommandRun {
    int exitCode;
    std::string output;
};

// `env`: variable settings put before the program, as a shell reads them.
CommandRun Korvane(const std::string& args, const std::string& env = "") {
    const std::string command = std::string("SDL_VIDEODRIVER=offscreen ") + env + "'" + KORVANE_BINARY + "' " + args + " 2>&1";
    CommandRun run{-1, ""};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe)) run.output += buffer.data();
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

struct Png {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    RenderTest::Rgba At(int x, int yFromTop) const {
        const unsigned char* p = rgba.data() + (static_cast<size_t>(yFromTop) * width + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

Png ReadPng(const fs::path& file) {
    Png png;
    int n = 0;
    unsigned char* data = stbi_load(file.c_str(), &png.width, &png.height, &n, 4);
    if (data) {
        png.rgba.assign(data, data + static_cast<size_t>(png.width) * png.height * 4);
        stbi_image_free(data);
    }
    return png;
}

std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ScreenshotCommand : public ::testing::Test {
protected:
    RenderTest::AssetsFolder assets;
    fs::path out = assets.path() / "shot.png";
    std::string Assets() const { return "--assets '" + assets.path().string() + "' "; }
};

TEST_F(ScreenshotCommand, WritesTheFrameOfASceneFile) {
    const auto run = Korvane(Assets() + "screenshot --scene Pixels --at 0.2 --size 200x200 --out '" + out.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("wrote"), std::string::npos) << run.output;
    const Png png = ReadPng(out);
    ASSERT_EQ(png.width, 200);
    ASSERT_EQ(png.height, 200);
    // Camera: orthographic size 5 on 200 pixels, so 20 pixels a unit.
    EXPECT_TRUE(RenderTest::Near(png.At(100, 100), {255, 255, 0, 255})) << "the yellow picture in the middle";
    EXPECT_TRUE(RenderTest::Near(png.At(34, 40), {255, 0, 0, 255})) << "red, upper left";
    EXPECT_TRUE(RenderTest::Near(png.At(100, 70), {51, 102, 153, 255})) << "background";
}

TEST_F(ScreenshotCommand, DarkInvertsTheThemeWithoutTouchingThePlayersData) {
    const fs::path data = assets.path() / "player-data";
    fs::create_directories(data);
    std::ofstream(data / "prefs.json") << R"({"values": {"DarkMode": {"type": "int", "value": 0}}})";
    const std::string before = Slurp(data / "prefs.json");

    auto run = Korvane(Assets() + "--data-dir '" + data.string() + "' screenshot --scene Themed --at 0.1 --size 100x100 --dark --out '" +
                       out.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Png png = ReadPng(out);
    ASSERT_EQ(png.width, 100);
    EXPECT_TRUE(RenderTest::Near(png.At(50, 50), {0, 255, 255, 255})) << "red shows inverted";
    EXPECT_TRUE(RenderTest::Near(png.At(2, 2), {26, 26, 26, 255})) << "the dark camera background";
    EXPECT_EQ(Slurp(data / "prefs.json"), before);
    EXPECT_FALSE(fs::exists(data / "setting.ank"));

    run = Korvane(Assets() + "screenshot --scene Themed --at 0.1 --size 100x100 --out '" + out.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    png = ReadPng(out);
    EXPECT_TRUE(RenderTest::Near(png.At(50, 50), {255, 0, 0, 255})) << "light theme";
    EXPECT_TRUE(RenderTest::Near(png.At(2, 2), {255, 255, 255, 255}));
}

TEST_F(ScreenshotCommand, OpensLevelsByNumberAndExplainsWhatItCannotDo) {
    const std::string game = "--assets '" + std::string(KORVANE_ASSETS_DIR) + "' ";
    // Level 0 is the tutorial scene, build index 4.
    auto run = Korvane(game + "screenshot --level 0 --at 0.1 --size 64x64 --out '" + out.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadPng(out).width, 64);

    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {game + "screenshot --level 40 --at 1 --out x.png", "level 40 (build index 44) is not in the build list"},
        {game + "screenshot --at 1 --out x.png", "name a --scene or a --level"},
        {game + "screenshot --scene Nowhere --at 1 --out x.png", "no scene 'Nowhere'"},
        {game + "screenshot --level 0 --at -3 --out x.png", "--at must be between 0 and 3600 seconds"},
        {game + "screenshot --level 0 --at 1 --size 12x --out x.png", "size '12x' is not WIDTHxHEIGHT"},
        {game + "screenshot --level 0 --at 1 --size 9000x100 --out x.png", "outside 16x16 to 8192x8192"},
        {game + "screenshot --level 0 --at 0.1 --out /nonexistent-dir/x.png", "cannot write '/nonexistent-dir/x.png'"},
    };
    for (const auto& c : cases) {
        run = Korvane(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args << "\n" << run.output;
    }
}

} // namespace

namespace {

// The game's own pictures and animations with a small junction scene laid
// over them: road, bridge, cars with shadows and status icons, lights with
// their markers.
class JunctionScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("korvane-junction-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Links to the game's folders, except those the overlay adds to:
        // those are copies, so nothing is ever written into the game's own.
        const fs::path overlay = fs::path(KORVANE_TEST_FIXTURES) / "render/demo";
        for (const auto& entry : fs::directory_iterator(KORVANE_ASSETS_DIR)) {
            const fs::path target = dir / entry.path().filename();
            if (fs::exists(overlay / entry.path().filename())) fs::copy(entry.path(), target, fs::copy_options::recursive);
            else fs::create_directory_symlink(entry.path(), target);
        }
        fs::copy(overlay, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    void TearDown() override { fs::remove_all(dir); }

    Png Shoot(const std::string& extra, CommandRun& run) {
        const fs::path out = dir / "junction.png";
        run = Korvane("--assets '" + dir.string() + "' screenshot --scene Junction --at 1 --out '" + out.string() + "' " + extra);
        return ReadPng(out);
    }
    // 540x960, orthographic size 10: 48 pixels a unit.
    static RenderTest::Rgba At(const Png& png, float x, float y) {
        return png.At(static_cast<int>(270 + x * 48), static_cast<int>(480 - y * 48));
    }

    fs::path dir;
};

TEST_F(JunctionScreenshot, CarsOnTheBridgeAreAboveItAndCarsBelowAreHidden) {
    CommandRun run;
    const Png light = Shoot("", run);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(light.width, 540);
    for (const char* problem : {"could not be loaded", "not found", "cannot be drawn", "does not compile"})
        EXPECT_EQ(run.output.find(problem), std::string::npos) << run.output;
    // The deck repeats every unit along x: the car under it at x 0.5 leaves
    // the deck as it is at x -1.5.
    EXPECT_TRUE(RenderTest::Near(At(light, 0.5f, 3.6f), At(light, -1.5f, 3.6f), 2)) << "hidden under the deck";
    const auto car = At(light, -3.0f, 3.5f), deck = At(light, -5.0f, 3.5f);
    EXPECT_GT(std::abs(car.r - deck.r) + std::abs(car.g - deck.g) + std::abs(car.b - deck.b), 60)
        << "the car on the bridge shows: " << RenderTest::ToString(car) << " over " << RenderTest::ToString(deck);
    // A handful of draw calls for the whole map.
    const auto calls = run.output.find(" draw calls");
    ASSERT_NE(calls, std::string::npos);
    const auto start = run.output.rfind(' ', calls - 1) + 1;
    EXPECT_LE(std::stoi(run.output.substr(start, calls - start)), 8) << run.output;

    const Png dark = Shoot("--dark", run);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const auto& p : {Engine::Vector2{-4.5f, -1.5f}, Engine::Vector2{-4.0f, 0.0f}, Engine::Vector2{-4.5f, -4.2f}}) {
        const auto l = At(light, p.x, p.y), d = At(dark, p.x, p.y);
        EXPECT_TRUE(RenderTest::Near(d, {255 - l.r, 255 - l.g, 255 - l.b, 255}, 3))
            << "at " << p.x << ", " << p.y << ": light " << RenderTest::ToString(l);
    }
}

} // namespace

// The SVG library is opened only to draw a picture the disk cache lacks: the
// first shot draws the level's pictures (and fills the cache), the next one
// reads them back without loading librsvg, and both show the same.
TEST_F(ScreenshotCommand, AFullPictureCacheNeedsNoSvgLibrary) {
    const fs::path cache = assets.path() / "cache";
    const std::string game = "--assets '" + std::string(KORVANE_ASSETS_DIR) + "' ";
    const std::string env = "XDG_CACHE_HOME='" + cache.string() + "' LD_DEBUG=libs ";
    const fs::path second = assets.path() / "second.png";
    // The loader's lines name every library it maps, also those opened later.
    const auto shot = [&](const fs::path& file) {
        return Korvane(game + "screenshot --level 1 --at 0.5 --size 108x192 --out '" + file.string() + "'", env);
    };
    const auto first = shot(out);
    ASSERT_EQ(first.exitCode, 0) << first.output.substr(first.output.size() > 3000 ? first.output.size() - 3000 : 0);
    EXPECT_NE(first.output.find("librsvg-2.so"), std::string::npos) << "the first shot drew no SVG";
    const auto again = shot(second);
    ASSERT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.output.find("librsvg-2.so"), std::string::npos) << "librsvg was loaded with every picture cached";
    const Png a = ReadPng(out), b = ReadPng(second);
    ASSERT_EQ(a.width, 108);
    EXPECT_TRUE(a.rgba == b.rgba) << "the cached pictures draw otherwise";
}
