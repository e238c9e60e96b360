// korvane validate on a copy of the assets with one level broken at a time:
// each fault that makes a level unplayable is named with its file and the
// lane or light at fault, and the shipped levels have none.

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/wait.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/platform/Paths.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The code stays -1 when the pipe cannot be opened or the command does not exit normally, so it
// never matches the 0 or 1 the tests expect.
struct CommandRun {
    int code = -1;
    std::string out;
};

CommandRun Validate(const fs::path& assets, const fs::path& data) {
    const std::string command = std::string(KORVANE_BINARY) + " --data-dir '" + data.string() +
                                "' validate '" + assets.string() + "' 2>&1";
    CommandRun r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buffer{};
    while (const size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) r.out.append(buffer.data(), n);
    // The output is read to its end first: waiting on a program that still fills the pipe could
    // hang both.
    const int status = pclose(pipe);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Returns a pointer into the parsed tree, so a change through it changes the scene; adding or
// erasing siblings can make it stale. Null when no direct child has the name.
Json* Child(Json& parent, const std::string& name) {
    for (auto& c : parent["children"])
        if (c.value("name", "") == name) return &c;
    return nullptr;
}

// Looks only at the direct children of the top-level Map object. The cases below use the result
// unchecked, so the names they ask for must exist in the shipped scenes.
Json* MapPart(Json& scene, const std::string& part) {
    for (auto& o : scene["objects"])
        if (o.value("name", "") == "Map") return Child(o, part);
    return nullptr;
}

TEST(LevelPlayability, ValidateNamesWhatMakesALevelUnplayable) {
    // Each case edits the parsed scene in place through breakIt; message is a piece of text the
    // output must then contain.
    struct Case {
        const char* what;
        int level;
        std::function<void(Json&)> breakIt;
        const char* message;
    };
    const Case cases[] = {
        {"a light moved beside the road", 1,
         [](Json& s) { (*Child(*MapPart(s, "Lights"), "LightNorth"))["position"] = {4.0, 4.0}; },
         "light 'LightNorth' stops cars at"},
        {"a curved lane that ends inside the map", 5,
         [](Json& s) {
             Json& lane = *Child(*MapPart(s, "Lanes"), "Ring");
             // Entries go from the end until four are left, so the lane keeps its start and loses
             // its way out.
             auto& points = lane["components"][0]["points"];
             while (points.size() > 4) points.erase(points.size() - 1);
         },
         "lane 'Ring' has no exit"},
        {"two entrances on one spot", 1,
         [](Json& s) {
             Json& east = *Child(*MapPart(s, "Lanes"), "East");
             (*Child(east, "Entrance"))["position"] = {10.9, -11.2};
         },
         "the spawn points of lanes 'North' and 'East' overlap"},
        {"a crossing with its lights taken away", 1, [](Json& s) { (*MapPart(s, "Lights"))["children"] = Json::array(); },
         "lane 'North' meets lane 'East' at"},
        {"a railway with no light before it", 8,
         [](Json& s) {
             auto& lights = (*MapPart(s, "Lights"))["children"];
             lights.erase(lights.begin());
         },
         "meets the train Marmaray"},
    };
    const fs::path root = Engine::Paths::PersistentDataPath() / "playability";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root);
        fs::create_directories(root);
        const fs::path assets = root / "assets";
        // A full copy, so the shipped files stay untouched and the edited scene is the one
        // difference from them.
        fs::copy(Engine::Paths::AssetsPath(), assets, fs::copy_options::recursive);
        const fs::path file = assets / "scenes" / ("Level" + std::to_string(c.level) + ".scene.json");
        Json scene = Json::parse(std::ifstream(file));
        c.breakIt(scene);
        // The unnamed stream closes at the end of this statement, so the whole file is on disk
        // before the other program reads it.
        std::ofstream(file) << scene.dump(1);
        const CommandRun r = Validate(assets, root / "data");
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find("scenes/Level" + std::to_string(c.level) + ".scene.json: "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
    fs::remove_all(root);
}

TEST(LevelPlayability, TheShippedLevelsPassEveryCheck) {
    const fs::path root = Engine::Paths::PersistentDataPath() / "playability-shipped";
    fs::create_directories(root);
    const CommandRun r = Validate(Engine::Paths::AssetsPath(), root);
    EXPECT_EQ(r.code, 0) << r.out;
    // The leading space matters: "10 problems" holds "0 problems" but not " 0 problems".
    EXPECT_NE(r.out.find(" 0 problems"), std::string::npos) << r.out;
}

} // namespace
