// korvane level build [--check] [--source DIR]: writes every level's scene,
// level data, road meshes and car mixes from the level sources (by default
// tools/levels beside the assets), and the levels' place in the build list.
// --check writes nothing and fails when a committed file differs from what
// its source makes.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/Command.h"
#include "engine/platform/Paths.h"
#include "tools/levels/LevelGenerator.h"
#include "tools/levels/LevelSource.h"

namespace {

namespace fs = std::filesystem;
using namespace Korvane::Levels;

// Reads in binary, so the text can be compared byte for byte with generated text. When the file
// cannot be opened, text is left as it was and the result is false; an empty file still counts as
// read.
bool ReadFile(const fs::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// Leaves by exception, so callers need no return after it. Code 2 stands for input or output
// trouble; exit code 1 is kept for --check finding differences.
[[noreturn]] void Fail(const std::string& message, int code = 2) {
    std::cerr << "korvane level build: " << message << "\n";
    throw CLI::RuntimeError(code);
}

// Everything is generated in memory first, and the assets are written only once no problem is
// left. Unreadable inputs stop the run at once, while faults in single levels are collected so
// that one run reports them together.
void Build(const fs::path& source, bool check) {
    std::string text;
    if (!ReadFile(source / "LevelTemplate.json", text)) Fail("cannot read " + (source / "LevelTemplate.json").string());
    // With exceptions turned off, bad JSON gives a discarded value, which the next check reports.
    // The ordered type keeps the keys in the file's order instead of sorting them.
    const auto sceneTemplate = nlohmann::ordered_json::parse(text, nullptr, false);
    if (sceneTemplate.is_discarded() || !sceneTemplate.contains("objects"))
        Fail((source / "LevelTemplate.json").string() + " is not a scene");
    std::vector<GeneratedFile> files;
    std::vector<std::string> problems;
    std::string error;

    if (!ReadFile(source / "traffic.txt", text)) Fail("cannot read " + (source / "traffic.txt").string());
    const auto traffic = TrafficSource::Parse(text, "traffic.txt", error);
    if (!traffic) Fail(error);
    for (const auto& t : *traffic) files.push_back(LevelGenerator::Traffic(t));

    std::vector<fs::path> sources;
    std::error_code ec;
    // A folder that cannot be opened sets ec and gives no entries, so the loop is skipped and the
    // check after it reports the reason.
    for (const auto& entry : fs::directory_iterator(source / "cities", ec))
        if (entry.path().extension() == ".level") sources.push_back(entry.path());
    if (ec) Fail("cannot list " + (source / "cities").string() + ": " + ec.message());
    // Directory order is unspecified; sorting gives the same order of files and messages on each
    // run.
    std::sort(sources.begin(), sources.end());
    const LevelGenerator generator(sceneTemplate);
    std::vector<int> numbers;
    for (const fs::path& file : sources) {
        if (!ReadFile(file, text)) Fail("cannot read " + file.string());
        const auto level = LevelSource::Parse(text, file.filename().string(), error);
        // A skipped level leaves its number out as well, so a numbering problem can follow from
        // it: with level 2 of 3 unreadable, the numbers are 1 and 3.
        if (!level) {
            problems.push_back(error);
            continue;
        }
        if (std::none_of(traffic->begin(), traffic->end(), [&](const TrafficSource& t) { return t.name == level->traffic; }))
            problems.push_back(file.filename().string() + ": no traffic named '" + level->traffic + "' in traffic.txt");
        numbers.push_back(level->number);
        generator.Build(*level, files, problems);
    }
    std::sort(numbers.begin(), numbers.end());
    // Once sorted, position i must hold i + 1. For 1, 2, 2 the last position expects 3 and finds
    // 2, a repeat; for 1, 3 the second expects 2 and finds 3, a gap. Only the first mismatch is
    // told, as later ones mostly follow from it.
    for (size_t i = 0; i < numbers.size(); ++i)
        if (numbers[i] != static_cast<int>(i) + 1) {
            problems.push_back("the levels must be numbered 1 to " + std::to_string(numbers.size()) +
                               " without gaps or repeats; found level " + std::to_string(numbers[i]));
            break;
        }
    const fs::path assets = Engine::Paths::AssetsPath();
    if (!ReadFile(assets / "scenes/build.json", text)) Fail("cannot read " + (assets / "scenes/build.json").string());
    const std::string buildList = LevelGenerator::BuildList(text, static_cast<int>(numbers.size()), error);
    if (buildList.empty()) problems.push_back("scenes/build.json: " + error);
    else files.push_back({"scenes/build.json", buildList});
    if (!problems.empty()) {
        for (const auto& p : problems) std::cerr << p << "\n";
        Fail(std::to_string(problems.size()) + " problem" + (problems.size() == 1 ? "" : "s") + " in the level sources");
    }

    int differing = 0, written = 0;
    for (const GeneratedFile& f : files) {
        std::string current;
        // A file that cannot be read counts as different, so a new level's files get created, or
        // are reported by --check. Matching files are not rewritten and keep their modification
        // times.
        const bool same = ReadFile(assets / f.path, current) && current == f.text;
        if (same) continue;
        if (check) {
            std::cout << f.path << " differs from what its source makes\n";
            ++differing;
            continue;
        }
        fs::create_directories((assets / f.path).parent_path());
        std::ofstream out(assets / f.path, std::ios::binary | std::ios::trunc);
        out << f.text;
        if (!out) Fail("cannot write " + (assets / f.path).string());
        ++written;
    }
    if (check) {
        std::cout << files.size() << " generated files checked, " << differing << " differ\n";
        // Thrown only after the loop and the summary, so the differing files are all listed before
        // the exit code is set.
        if (differing > 0) throw CLI::RuntimeError(1);
    } else {
        std::cout << numbers.size() << " levels: " << written << " files written, " << files.size() - written
                  << " unchanged\n";
    }
}

} // namespace

KORVANE_COMMAND([](CLI::App& app, const Korvane::App::AppOptions&) {
    auto* level = app.add_subcommand("level", "Level content tools");
    level->require_subcommand(1);
    auto* build = level->add_subcommand("build", "Write the level scenes and their data from the level sources");
    // The callback runs after this setup function has returned, so the option values live in
    // shared pointers that it holds copies of; plain locals would be gone by the time of parsing.
    auto check = std::make_shared<bool>(false);
    auto source = std::make_shared<std::string>();
    build->add_flag("--check", *check, "Write nothing; exit 1 when a generated file differs from its source");
    build->add_option("--source", *source, "Folder of the level sources (default: tools/levels beside the assets)");
    build->callback([check, source] {
        // The default comes from the assets folder fixed at compile time: /x/assets gives
        // /x/tools/levels. Build writes under the run's own assets path instead.
        const fs::path dir = source->empty() ? fs::path(KORVANE_ASSETS_DIR).parent_path() / "tools" / "levels" : fs::path(*source);
        Build(dir, *check);
    });
})
