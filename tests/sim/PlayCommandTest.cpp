// `korvane play` end to end: the real binary in a real window (SDL's
// offscreen driver), the level opened as a run of the game reaches it, the
// bot's taps posted to the window's own event queue as mouse clicks. Cars
// spawn, drive and reach their exits; the log goes to the data folder's
// log file, and the terminal says only what the command has to say.

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "support/TestDataFolder.h"

namespace {

namespace fs = std::filesystem;

struct CommandRun {
    int exitCode = -1;
    std::string output;
};

// Both streams of the command, as a player's terminal shows them.
CommandRun Korvane(const std::string& args) {
    const std::string command =
        std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") + KORVANE_BINARY + "' " + args + " 2>&1";
    CommandRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe)) run.output += buffer.data();
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(PlayCommand, TheWindowsLevelSpawnsDrivesAndDeliversCars) {
    const fs::path data = TestSupport::UseFreshDataFolder("play");
    const auto run = Korvane("--data-dir '" + data.string() + "' play --level 1 --bot smart --size 270x480 --quit-after 25 --stats");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    std::smatch m;
    const std::regex line(R"(level 1: (\d+) of (\d+) cars delivered, (\d+) angry, (\d+) accidents)");
    ASSERT_TRUE(std::regex_search(run.output, m, line)) << run.output;
    EXPECT_GT(std::stoi(m[1]), 0) << "no car reached its exit in 25 seconds of the window:\n" << run.output;
    EXPECT_GT(std::stoi(m[2]), 0);
    EXPECT_NE(run.output.find("fps"), std::string::npos) << run.output;

    // The game's log is in the data folder, not on the terminal; a level
    // opened directly still has what the entry scene sets up.
    EXPECT_EQ(run.output.find("[info]"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
    const std::string log = Slurp(data / "korvane.log");
    EXPECT_NE(log.find("[info] Level1"), std::string::npos) << log;
    EXPECT_NE(log.find("KyxSDKManager._interface: KyxSDKInterfaceNoAd"), std::string::npos) << log;
    EXPECT_EQ(log.find("GameSettingis nothing"), std::string::npos) << log;
    // The bot played on a scratch copy: the player's folder holds only the log.
    EXPECT_FALSE(fs::exists(data / "progress.ank"));
}

TEST(PlayCommand, VerboseEchoesTheLogAndAnUnknownBotIsRefused) {
    const fs::path data = TestSupport::UseFreshDataFolder("play");
    const auto quiet = Korvane("--data-dir '" + data.string() + "' progress");
    const auto verbose = Korvane("--verbose --data-dir '" + data.string() + "' progress");
    EXPECT_EQ(quiet.output.find("[warning]"), std::string::npos) << quiet.output;
    EXPECT_NE(verbose.output.find("[warning] File has not been created yet"), std::string::npos) << verbose.output;
    EXPECT_NE(Slurp(data / "korvane.log").find("File has not been created yet"), std::string::npos);

    const auto bad = Korvane("--data-dir '" + data.string() + "' play --level 1 --bot clever --quit-after 1");
    EXPECT_EQ(bad.exitCode, 2) << bad.output;
    EXPECT_NE(bad.output.find("unknown bot 'clever'"), std::string::npos) << bad.output;
}

} // namespace
