// The code is layered: the game stands on the helper library, the texts and
// the services, which stand on the engine; inside the engine each floor
// stands only on the floors below it. This test reads every source file and
// fails on an include that runs back up, naming the file, the line and the
// rule it breaks.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Lowest first; engine/README.md says what each floor is for.
const std::vector<std::string> kEngineFloors = {"core",    "platform", "serialize", "motion", "physics",
                                                "anim",    "render",   "ui",        "audio",  "input"};

// The top-level folders each top-level folder may include.
const std::map<std::string, std::set<std::string>> kTopLevel = {
    {"engine", {"engine"}},
    {"helper", {"engine", "helper"}},
    {"text", {"engine", "helper", "text"}},
    {"services", {"engine", "helper", "services"}},
    {"game", {"engine", "helper", "text", "services", "game"}},
    {"app", {"engine", "helper", "text", "services", "game", "app"}},
};

struct Include {
    std::string target; // root-relative path as written
    int line = 0;
};

// Matches only quoted includes that start their line, apart from spaces, so angle-bracket headers
// and includes behind // are passed over. The pattern is static because building a regex is slow
// and this runs for each source file. Line numbers start at 1.
std::vector<Include> IncludesOf(const fs::path& file) {
    static const std::regex quoted(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Include> out;
    std::ifstream in(file);
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        std::smatch m;
        if (std::regex_search(text, m, quoted)) out.push_back({m[1].str(), line});
    }
    return out;
}

// "engine/core/Log.h" becomes "engine", "core", "Log.h".
std::vector<std::string> Parts(const std::string& path) {
    std::vector<std::string> parts;
    for (const auto& p : fs::path(path)) parts.push_back(p.string());
    return parts;
}

// The position in kEngineFloors is the height: "core" is 0 and "input" is 9. An unknown name gives
// -1, which callers must check before comparing heights.
int FloorOf(const std::string& floor) {
    const auto it = std::find(kEngineFloors.begin(), kEngineFloors.end(), floor);
    return it == kEngineFloors.end() ? -1 : static_cast<int>(it - kEngineFloors.begin());
}

// Every broken rule of one include, as a readable line.
std::vector<std::string> Violations(const std::string& file, const Include& inc) {
    std::vector<std::string> out;
    const auto from = Parts(file);
    const auto to = Parts(inc.target);
    const std::string where = file + ":" + std::to_string(inc.line) + ": includes \"" + inc.target + "\"";
    if (to.size() < 2 || !kTopLevel.count(to[0])) return out; // a library header or a local one
    // The file's first folder must be a key of kTopLevel, or at() throws. The test over the source
    // tree keeps to this by walking only those folders and passing paths relative to the root.
    const auto& allowed = kTopLevel.at(from[0]);
    if (!allowed.count(to[0])) {
        out.push_back(where + ", but " + from[0] + "/ may not include " + to[0] + "/");
        return out;
    }
    if (from[0] == "engine" && to[0] == "engine") {
        // More than two parts are needed for a floor. A file directly in engine/ has its own name
        // as second part, so it is given "" and ends up with -1.
        const int own = FloorOf(from.size() > 2 ? from[1] : "");
        const int other = FloorOf(to.size() > 2 ? to[1] : "");
        // Includes within one floor or downwards pass. For engine/render/Camera.cpp including
        // engine/input/Input.h the heights are 6 and 9, so it is reported.
        if (own < 0) out.push_back(file + ": engine/" + from[1] + " is not a floor of the engine");
        else if (other < 0) out.push_back(where + ", which is on no floor of the engine");
        else if (other > own)
            out.push_back(where + ", but the " + from[1] + " floor is below the " + to[1] + " floor");
    }
    return out;
}

TEST(IncludeFloors, NoIncludeRunsBackUp) {
    const fs::path root = KORVANE_SOURCE_DIR;
    std::vector<std::string> problems;
    int files = 0;
    for (const auto& [top, allowed] : kTopLevel) {
        // A top-level folder that is absent is skipped, since the directory iterator would throw
        // on it.
        if (!fs::is_directory(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            ++files;
            // generic_string uses forward slashes on each platform, so the reported paths look the
            // same everywhere.
            const std::string rel = fs::relative(entry.path(), root).generic_string();
            for (const auto& inc : IncludesOf(entry.path()))
                for (auto& v : Violations(rel, inc)) problems.push_back(std::move(v));
        }
    }
    // A wrong root would otherwise find no files, hence no problems, and pass.
    EXPECT_GT(files, 0) << "no sources found under " << root;
    // Joins all problems into one message, so that a single run shows everything to mend.
    std::string all;
    for (const auto& p : problems) all += p + "\n";
    EXPECT_TRUE(problems.empty()) << all;
}

// A source tree without problems would pass even if Violations caught nothing, so the rules are
// also tried on made-up pairs. No file is opened; only the paths count.
TEST(IncludeFloors, RulesCatchUpwardIncludes) {
    struct Case {
        std::string file;
        std::string include;
        bool allowed;
    };
    // The newfloor case fails although its target is the lowest floor, because the including
    // file's own floor is unknown. The json.hpp case passes because its first folder is not one of
    // ours.
    const std::vector<Case> cases = {
        {"engine/core/Scene.cpp", "engine/core/Log.h", true},
        {"engine/render/Camera.cpp", "engine/core/Log.h", true},
        {"engine/core/Scene.cpp", "engine/platform/Paths.h", false},
        {"engine/platform/Prefs.cpp", "engine/serialize/Reflector.h", false},
        {"engine/motion/Tween.cpp", "engine/ui/Graphic.h", false},
        {"engine/ui/Text.cpp", "engine/render/Material.h", true},
        {"engine/render/Camera.cpp", "engine/input/Input.h", false},
        {"engine/newfloor/X.cpp", "engine/core/Log.h", false},
        {"engine/core/X.cpp", "game/level/GameManager.h", false},
        {"helper/Helper.cpp", "text/DarkModeManager.h", false},
        {"text/DarkModeManager.cpp", "helper/Singleton.h", true},
        {"services/KyxSDKManager.cpp", "game/sdk/SDKManager.h", false},
        {"game/level/GameManager.cpp", "services/GameSetting.h", true},
        {"game/level/GameManager.cpp", "app/Command.h", false},
        {"app/main.cpp", "game/level/GameManager.h", true},
        {"engine/core/Scene.cpp", "nlohmann/json.hpp", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Violations(c.file, {c.include, 1}).empty(), c.allowed) << c.file << " -> " << c.include;
}

} // namespace
