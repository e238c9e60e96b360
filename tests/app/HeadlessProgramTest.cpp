// The two programs: `korvane`, the headless one, needs none of the window,
// GL, picture or sound-device libraries (read from its ELF dynamic section
// and those of everything it pulls in, and seen in what the loader maps
// while it runs); window runs reach `korvane-window` through it; both give
// the same bot results and recordings.
#include <elf.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

const fs::path kHeadless = KORVANE_BINARY;
const fs::path kWindow = fs::path(KORVANE_BINARY).parent_path() / "korvane-window";

// What a headless run must never load.
const std::vector<std::string> kDisplayLibraries = {"libSDL2",  "libGL",     "libEGL",   "libOpenGL", "libepoxy",
                                                    "librsvg",  "libstb",    "libcairo", "libpango",  "libgdk_pixbuf",
                                                    "libX11",   "libwayland", "libpulse", "libasound", "libxml2"};

struct ProgramRun {
    int exitCode = -1;
    std::string output; // stdout and stderr
};

ProgramRun Shell(const std::string& command) {
    ProgramRun run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// The DT_NEEDED names of a 64-bit ELF file; empty when it is not one.
std::vector<std::string> Needed(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> out;
    if (data.size() < sizeof(Elf64_Ehdr) || std::memcmp(data.data(), ELFMAG, SELFMAG) != 0 ||
        data[EI_CLASS] != ELFCLASS64)
        return out;
    Elf64_Ehdr eh;
    std::memcpy(&eh, data.data(), sizeof eh);
    std::vector<Elf64_Phdr> headers(eh.e_phnum);
    for (size_t i = 0; i < headers.size(); ++i) {
        const size_t at = eh.e_phoff + i * eh.e_phentsize;
        if (at + sizeof(Elf64_Phdr) > data.size()) return out;
        std::memcpy(&headers[i], data.data() + at, sizeof(Elf64_Phdr));
    }
    // The string table is named by its address: find the file offset.
    const auto offsetOf = [&](uint64_t address) -> uint64_t {
        for (const auto& ph : headers)
            if (ph.p_type == PT_LOAD && address >= ph.p_vaddr && address < ph.p_vaddr + ph.p_filesz)
                return address - ph.p_vaddr + ph.p_offset;
        return UINT64_MAX;
    };
    for (const auto& ph : headers) {
        if (ph.p_type != PT_DYNAMIC) continue;
        std::vector<uint64_t> names;
        uint64_t strtab = 0;
        for (uint64_t at = ph.p_offset; at + sizeof(Elf64_Dyn) <= ph.p_offset + ph.p_filesz && at + sizeof(Elf64_Dyn) <= data.size();
             at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn d;
            std::memcpy(&d, data.data() + at, sizeof d);
            if (d.d_tag == DT_NULL) break;
            if (d.d_tag == DT_NEEDED) names.push_back(d.d_un.d_val);
            if (d.d_tag == DT_STRTAB) strtab = d.d_un.d_ptr;
        }
        const uint64_t base = offsetOf(strtab);
        for (const uint64_t name : names)
            if (base != UINT64_MAX && base + name < data.size()) out.emplace_back(data.c_str() + base + name);
    }
    return out;
}

// Every library a program needs, directly or through the ones it needs,
// found in the system's library folders.
std::set<std::string> NeededClosure(const fs::path& program) {
    const std::vector<fs::path> folders = {"/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/lib/aarch64-linux-gnu",
                                           "/usr/lib/aarch64-linux-gnu", "/lib64", "/usr/lib64", "/lib", "/usr/lib",
                                           "/usr/local/lib"};
    std::set<std::string> seen;
    std::vector<fs::path> queue{program};
    while (!queue.empty()) {
        const fs::path file = queue.back();
        queue.pop_back();
        for (const std::string& name : Needed(file)) {
            if (!seen.insert(name).second) continue;
            for (const auto& folder : folders) {
                std::error_code ec;
                if (fs::exists(folder / name, ec)) {
                    queue.push_back(folder / name);
                    break;
                }
            }
        }
    }
    return seen;
}

std::vector<std::string> DisplayLibrariesIn(const std::string& text) {
    std::vector<std::string> found;
    for (const auto& lib : kDisplayLibraries)
        if (text.find(lib + ".so") != std::string::npos || text.find(lib + "-") != std::string::npos) found.push_back(lib);
    return found;
}

std::string Joined(const std::set<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += n + " ";
    return out;
}

TEST(HeadlessProgram, NeedsNoWindowGlPictureOrSoundLibrary) {
    const auto headless = NeededClosure(kHeadless);
    ASSERT_FALSE(headless.empty()) << "no dynamic section read from " << kHeadless;
    EXPECT_TRUE(headless.count("libstdc++.so.6")) << Joined(headless);
    EXPECT_TRUE(headless.count("libbox2d.so.2")) << Joined(headless);
    EXPECT_EQ(DisplayLibrariesIn(Joined(headless)), std::vector<std::string>{}) << Joined(headless);

    // The same reading finds them in the window program (librsvg and cairo
    // it opens only when it first draws an SVG).
    const auto window = NeededClosure(kWindow);
    for (const std::string lib : {"libSDL2", "libepoxy", "libstb"}) {
        const auto found = DisplayLibrariesIn(Joined(window));
        EXPECT_NE(std::find(found.begin(), found.end(), lib), found.end()) << lib << " in " << Joined(window);
    }
}

// The window program does not load the sound mixer (and its decoders'
// libraries) as it starts: it opens it when sound is first needed. `validate`
// decodes every sound through it, so it must find and open it.
TEST(HeadlessProgram, TheWindowProgramOpensTheSoundMixerWhenSoundIsFirstNeeded) {
    const auto window = NeededClosure(kWindow);
    ASSERT_FALSE(window.empty()) << "no dynamic section read from " << kWindow;
    for (const std::string lib : {"libSDL2_mixer-2.0.so.0", "libfluidsynth.so.3", "libmodplug.so.1"})
        EXPECT_FALSE(window.count(lib)) << lib << " is loaded at start: " << Joined(window);

    const fs::path data = fs::temp_directory_path() / ("korvane-mixer-" + std::to_string(::getpid()));
    fs::create_directories(data);
    const ProgramRun run =
        Shell("SDL_AUDIODRIVER=dummy LD_DEBUG=libs " + Quoted(kHeadless) + " --data-dir " + Quoted(data) + " validate");
    EXPECT_EQ(run.exitCode, 0) << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
    EXPECT_NE(run.output.find("libSDL2_mixer-2.0.so"), std::string::npos) << "the sounds were checked without the mixer";
    EXPECT_EQ(run.output.find("is missing"), std::string::npos);
    fs::remove_all(data);
}

// LD_DEBUG=libs makes the loader name every library it maps, also those
// opened while the program runs.
TEST(HeadlessProgram, HeadlessRunsMapNoDisplayLibrary) {
    const fs::path data = fs::temp_directory_path() / ("korvane-headless-" + std::to_string(::getpid()));
    fs::create_directories(data);
    const fs::path record = data / "run.rec";
    const std::string program = "LD_DEBUG=libs " + Quoted(kHeadless) + " --data-dir " + Quoted(data) + " ";
    const std::vector<std::string> runs = {"progress", "autoplay --level 1 --seed 2 --record " + Quoted(record),
                                           "replay " + Quoted(record), "autoplay --level 0", "soak --levels 2"};
    for (const auto& args : runs) {
        const ProgramRun run = Shell(program + args);
        EXPECT_EQ(run.exitCode, 0) << args << "\n" << run.output.substr(0, 2000);
        EXPECT_NE(run.output.find("libstdc++"), std::string::npos) << "the loader said nothing: " << args;
        EXPECT_EQ(DisplayLibrariesIn(run.output), std::vector<std::string>{}) << args;
    }
    // And a window run does load them, through the hand-over.
    const fs::path shot = data / "shot.png";
    const ProgramRun window = Shell("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + program +
                             "screenshot --level 1 --at 0.5 --size 108x192 --out " + Quoted(shot));
    EXPECT_EQ(window.exitCode, 0) << window.output.substr(0, 2000);
    EXPECT_NE(window.output.find("libSDL2"), std::string::npos);
    EXPECT_TRUE(fs::exists(shot));
    fs::remove_all(data);
}

// The bot's result lines and its recordings, less the time they took.
std::string WithoutWallTime(std::string text) { return std::regex_replace(text, std::regex(R"(\\?"wallMs\\?":[0-9]+)"), ""); }

TEST(HeadlessProgram, BothProgramsPlayAndReplayAlike) {
    const fs::path data = fs::temp_directory_path() / ("korvane-alike-" + std::to_string(::getpid()));
    fs::create_directories(data);
    struct Case {
        std::string args;
    };
    const std::vector<Case> cases = {{"--level 0 --seed 1"}, {"--level 3 --seed 2"}, {"--level 7 --seed 1 --chaos"},
                                     {"--level 12 --seed 3 --policy careless"}};
    for (const auto& c : cases) {
        std::string lines[2], recordings[2], replays[2];
        const fs::path programs[2] = {kHeadless, kWindow};
        for (int p = 0; p < 2; ++p) {
            const fs::path record = data / ("run" + std::to_string(p) + ".rec");
            const ProgramRun run = Shell("SDL_AUDIODRIVER=dummy " + Quoted(programs[p]) + " autoplay " + c.args + " --record " +
                                  Quoted(record));
            ASSERT_EQ(run.exitCode, 0) << programs[p] << " " << c.args << "\n" << run.output;
            lines[p] = WithoutWallTime(run.output);
            std::ifstream in(record, std::ios::binary);
            recordings[p] = WithoutWallTime(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
            // Each program replays the other's recording.
            replays[1 - p] = WithoutWallTime(Shell("SDL_AUDIODRIVER=dummy " + Quoted(programs[1 - p]) + " replay " + Quoted(record)).output);
        }
        EXPECT_EQ(lines[0], lines[1]) << c.args;
        EXPECT_EQ(recordings[0], recordings[1]) << c.args;
        EXPECT_EQ(replays[0], lines[0]) << c.args;
        EXPECT_EQ(replays[1], lines[0]) << c.args;
    }
    fs::remove_all(data);
}

std::string FileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The headless program leaves as soon as its command is done, its log
// written out at the end instead of line by line: what the window program
// (which takes everything apart and writes each line at once) leaves in a
// data folder, it leaves too, down to the log's last line.
TEST(HeadlessProgram, BothProgramsLeaveTheSameSavesAndLog) {
    const fs::path data = fs::temp_directory_path() / ("korvane-leave-" + std::to_string(::getpid()));
    const fs::path folders[2] = {data / "a", data / "b"};
    const fs::path programs[2] = {kHeadless, kWindow};
    for (int p = 0; p < 2; ++p) {
        fs::create_directories(folders[p]);
        const std::string program = "SDL_AUDIODRIVER=dummy " + Quoted(programs[p]) + " --data-dir " + Quoted(folders[p]);
        for (const std::string args : {" autoplay --level 1 --seed 1", " autoplay --level 2 --seed 1 --chaos",
                                       " autoplay --level 99", " progress"}) {
            const ProgramRun run = Shell(program + args);
            ASSERT_NE(run.exitCode, -1) << programs[p] << args;
        }
    }
    // Times, the folder and the cloud account's random id differ by run.
    const auto comparable = [](std::string text, const fs::path& folder) {
        text = std::regex_replace(text, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d+ )"), "");
        text = std::regex_replace(text, std::regex(R"([0-9a-f]{14,16})"), "ID");
        for (size_t at; (at = text.find(folder.string())) != std::string::npos;) text.replace(at, folder.string().size(), "DATA");
        return text;
    };
    for (const std::string file : {"progress.ank", "Backup_progress.ank", "prefs.json", "cloud/variables.json", "korvane.log"}) {
        ASSERT_TRUE(fs::exists(folders[0] / file)) << file;
        EXPECT_EQ(comparable(FileText(folders[0] / file), folders[0]), comparable(FileText(folders[1] / file), folders[1]))
            << file;
    }
    const std::string log = FileText(folders[0] / "korvane.log");
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(log.back(), '\n') << "the log's last line is cut";
    fs::remove_all(data);
}

TEST(HeadlessProgram, WindowRunsWithoutTheWindowProgramFailWithItsPath) {
    const fs::path alone = fs::temp_directory_path() / ("korvane-alone-" + std::to_string(::getpid()));
    fs::create_directories(alone);
    fs::copy_file(kHeadless, alone / "korvane");
    const std::string program = Quoted(alone / "korvane") + " --data-dir " + Quoted(alone) + " ";
    for (const std::string args : {"", "play --level 1", "--lang de screenshot --level 1 --at 1 --out x.png",
                                   "validate", "autoplay --level 1 --record-audio=x.wav"}) {
        const ProgramRun run = Shell(program + args);
        EXPECT_EQ(run.exitCode, 2) << args << "\n" << run.output;
        EXPECT_NE(run.output.find((alone / "korvane-window").string()), std::string::npos) << args << "\n" << run.output;
    }
    // What needs no window still runs, and the help lists the window's commands.
    EXPECT_EQ(Shell(program + "progress").exitCode, 0);
    const ProgramRun help = Shell(program + "--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("play"), std::string::npos);
    EXPECT_NE(help.output.find("screenshot"), std::string::npos);
    fs::remove_all(alone);
}

} // namespace
