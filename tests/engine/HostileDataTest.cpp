// Outside data written to hurt: numbers no field can hold, JSON nested far
// deeper than any file of ours, oversized files. Each is refused with the
// file and field named, and nothing crashes.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "support/RunKorvane.h"
#include "support/TestDataFolder.h"

namespace fs = std::filesystem;
using Engine::Prefs;

namespace {

// Nested(2) is "[[]]": balanced, valid JSON, so that only the depth can be the reason for refusing
// it.
std::string Nested(int depth) { return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']'); }

// Creates missing parent folders and replaces an earlier file. The stream closes at the end of the
// statement, so the text is on disk before Prefs or a started program reads it.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

TEST(JsonLimits, DepthIsCountedOutsideStringsOnly) {
    // An empty answer means no problem. The limit itself is allowed: 200 levels pass and 201 do
    // not.
    EXPECT_EQ(Engine::JsonLimits::DepthProblem(Nested(200)), "");
    EXPECT_NE(Engine::JsonLimits::DepthProblem(Nested(201)), "");
    // The real depth is 1. The 500 brackets stand inside a string, and the escaped quote after
    // them does not end it, so the bracket behind that quote is text too.
    EXPECT_EQ(Engine::JsonLimits::DepthProblem("[\"" + std::string(500, '[') + "\\\"[\"]"), "");
    EXPECT_TRUE(Engine::JsonLimits::ParseOrDiscard(Nested(100000)).is_discarded());
}

TEST(JsonLimits, NumbersAreCheckedAgainstTheirTypeBeforeConverting) {
    using nlohmann::json;
    struct Case {
        const char* text;
        bool isInt, isFloat;
    };
    // The cases sit on the edges. 2147483648 is one more than an int holds, while -2147483648 just
    // fits. 3.0 counts as whole and 3.5 does not. 18446744073709551615 would turn into -1 if
    // simply cast to int. The largest float is about 3.4028e38, so 3.4e38 passes and 3.5e38 does
    // not.
    for (const Case& c : {Case{"1e100", false, false}, Case{"-1e100", false, false}, Case{"2147483648", false, true},
                          Case{"-2147483648", true, true}, Case{"3.0", true, true}, Case{"3.5", false, true},
                          Case{"18446744073709551615", false, true}, Case{"3.4e38", false, true},
                          Case{"3.5e38", false, false}}) {
        const json j = json::parse(c.text);
        EXPECT_EQ(Engine::JsonLimits::ToInt(j).has_value(), c.isInt) << c.text;
        EXPECT_EQ(Engine::JsonLimits::ToFloat(j).has_value(), c.isFloat) << c.text;
    }
}

class HostilePrefs : public testing::Test {
protected:
    // The data path is shared by the whole program, so it is remembered for TearDown. Reload comes
    // after the switch, so that no values from the previous folder stay in use.
    void SetUp() override {
        _previous = Engine::Paths::PersistentDataPath();
        Data = TestSupport::UseFreshDataFolder("hostile");
        Prefs::Reload();
    }
    // The path goes back before the reload; the other way round, Prefs could still take its values
    // from the test's folder.
    void TearDown() override {
        Engine::Paths::SetPersistentDataPath(_previous);
        Prefs::Reload();
    }
    fs::path Data;

private:
    fs::path _previous;
};

TEST_F(HostilePrefs, OutOfRangeNumbersAreLeftOutAndNamed) {
    // Written after SetUp's Reload, yet seen without another one: the file is read at the first
    // question put to Prefs. The log capture therefore has to start before the first HasKey, or
    // the messages would be missed. 4294967296 is 2 to the 32nd and would become 0 if cut to 32
    // bits.
    Write(Data / "prefs.json", R"({"version": 1, "values": {
        "PowerNum": {"type": "int", "value": 1e100},
        "NeverShowRate": {"type": "float", "value": -1e300},
        "DarkMode": {"type": "int", "value": 1},
        "sound": {"type": "int", "value": 4294967296}}})");
    Engine::Log::Capture cap;
    EXPECT_FALSE(Prefs::HasKey("PowerNum"));
    // A key that was left out behaves like one never stored, so the caller's default of 3 comes
    // back.
    EXPECT_EQ(Prefs::GetInt("PowerNum", 3), 3);
    EXPECT_FALSE(Prefs::HasKey("NeverShowRate"));
    EXPECT_FALSE(Prefs::HasKey("sound"));
    EXPECT_EQ(Prefs::GetInt("DarkMode"), 1) << "the good keys stay";
    EXPECT_TRUE(cap.Contains(Engine::LogLevel::Error, "prefs.json: \"PowerNum\" = 1e+100 is out of range for a whole number"));
    EXPECT_TRUE(cap.Contains(Engine::LogLevel::Error, "\"NeverShowRate\" = -1e+300 is out of range for a real number"));
}

TEST_F(HostilePrefs, OversizedOrDeepFilesAreSetAsideAndDefaultsUsed) {
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    std::string big = R"({"version": 1, "values": {"Language": {"type": "string", "value": ")";
    // The run of x alone is as long as the limit, so the text around it pushes the file over. It
    // is otherwise well formed, which leaves size as the only reason to refuse it.
    big += std::string(Prefs::MaxFileSize, 'x') + "\"}}}";
    const std::vector<Case> cases = {
        {"larger than a preferences file may be", big, "more than the 1048576 a preferences file may hold"},
        {"nested a hundred thousand deep", R"({"version": 1, "values": )" + Nested(100000) + "}", "nested deeper than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the previous round set aside, so that the exists check below speaks for
        // this round.
        fs::remove(Data / "prefs.json.bad");
        Write(Data / "prefs.json", c.text);
        Prefs::Reload();
        Engine::Log::Capture cap;
        // This first question triggers the load, and with it the log message and the renaming
        // checked below.
        EXPECT_FALSE(Prefs::HasKey("Language"));
        EXPECT_TRUE(cap.Contains(Engine::LogLevel::Error, c.reason));
        EXPECT_TRUE(fs::exists(Data / "prefs.json.bad"));
        // The file is moved, not copied, so the next load does not meet it again.
        EXPECT_FALSE(fs::exists(Data / "prefs.json"));
    }
}

TEST(HostileAssets, ValidateNamesDeepAndOutOfRangeScenesAndDoesNotCrash) {
    const fs::path assets = fs::temp_directory_path() / ("korvane-hostile-assets-" + std::to_string(::getpid()));
    // Clears what an earlier run that had the same process id may have left behind.
    fs::remove_all(assets);
    fs::create_directories(assets);
    fs::copy(fs::path(KORVANE_TEST_FIXTURES) / "validate/broken/ProjectSettings", assets / "ProjectSettings",
             fs::copy_options::recursive);
    Write(assets / "scenes/Deep.scene.json", R"({"name": "Deep", "objects": )" + Nested(50000) + "}");
    // Well-formed JSON with one number too large, so the finding must name the object, component
    // and field instead of calling the file invalid.
    Write(assets / "scenes/Huge.scene.json", R"({"name": "Huge", "objects": [{"name": "Road", "components": [
        {"type": "Engine::SpriteRenderer", "sortingOrder": 1e100}]}]})");
    Write(assets / "prefabs/Deep.prefab.json", "{\"name\": \"P\", \"x\": " + Nested(50000) + "}");
    const auto run = TestSupport::RunKorvaneProgram({"validate", assets.string()});
    // Exit code 1 shows that the program reached its end and reported findings; a crash would give
    // another code.
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    for (const char* expected : {"scenes/Deep.scene.json: not valid JSON: nested deeper than 200 levels",
                                 "prefabs/Deep.prefab.json: not valid JSON: nested deeper than 200 levels",
                                 "scenes/Huge.scene.json: object 'Road' component 'Engine::SpriteRenderer' field "
                                 "'sortingOrder': 1e+100 is out of range"})
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
    fs::remove_all(assets);
}

} // namespace

namespace {

// A copy of the shipped assets with one broken file of each kind the game
// draws, and a truncated level scene.
TEST(HostileAssets, EveryCommandNamesABrokenAssetWithItsReason) {
    const fs::path assets = fs::temp_directory_path() / ("korvane-broken-kinds-" + std::to_string(::getpid()));
    fs::remove_all(assets);
    fs::copy(KORVANE_ASSETS_DIR, assets, fs::copy_options::recursive);
    // The sprite file beside this picture stays as shipped. One broken picture must therefore give
    // two findings: the picture itself and the sprite that draws it.
    Write(assets / "sprites/cars/car_hatchback.svg", "garbage");
    Write(assets / "sprites/cars/ghost.sprite.json", R"({"texture": "sprites/cars/none.svg"})");
    // Begins with the first four bytes of a real PNG, so a check of those alone would accept it.
    Write(assets / "sprites/cars/broken.png", "\x89PNG not really");
    Write(assets / "materials/Bad.mat.json", R"({"shader": "Nope/None"})");
    Write(assets / "materials/Huge.mat.json", R"({"shader": "Sprites/Default", "floats": {"_Inverted": 1e300}})");
    Write(assets / "shaders/Bad.glsl", "void main() {}");
    std::string level1;
    {
        std::ifstream in(assets / "scenes/Level1.scene.json");
        level1.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Half of a JSON object lacks its closing brackets, so it cannot parse.
    Write(assets / "scenes/Level1.scene.json", level1.substr(0, level1.size() / 2));

    const auto validate = TestSupport::RunKorvaneProgram({"validate", assets.string()});
    EXPECT_EQ(validate.exitCode, 1);
    // All of these must come out of a single run, so validate may not stop at its first finding.
    // The texts are searched for separately; order is not checked, and where a message is split in
    // two, the part between is left open.
    for (const char* expected : {
             "sprites/cars/car_hatchback.svg: not a picture the game can draw: ",
             "sprites/cars/car_hatchback.sprite.json: its texture 'sprites/cars/car_hatchback.svg' cannot be drawn",
             "sprites/cars/ghost.sprite.json: ", "texture 'sprites/cars/none.svg' not found",
             "sprites/cars/broken.png: not a picture the game can draw",
             "materials/Bad.mat.json: its shader 'Nope/None' is not in shaders/",
             "materials/Huge.mat.json: ", "'floats._Inverted' = 1e+300 is out of range for a real number",
             "shaders/Bad.glsl: a shader needs a vertex and a fragment part",
             "scenes/Level1.scene.json: not valid JSON",
         })
        EXPECT_NE(validate.out.find(expected), std::string::npos) << expected << "\n" << validate.out;

    // The same broken scene stops autoplay: exit code 2 and a message on the error stream, where
    // validate lists it as a finding with code 1.
    const auto autoplay = TestSupport::RunKorvaneProgram({"--assets", assets.string(), "autoplay", "--level", "1"});
    EXPECT_EQ(autoplay.exitCode, 2);
    EXPECT_NE(autoplay.err.find("did not load: Scene file scenes/Level1.scene.json is not valid JSON"), std::string::npos)
        << autoplay.err;
    fs::remove_all(assets);
}

TEST(HostileAssets, ValidateRefusesAnEmptyOrMissingFolder) {
    const fs::path empty = fs::temp_directory_path() / ("korvane-empty-assets-" + std::to_string(::getpid()));
    fs::create_directories(empty);
    const auto emptyRun = TestSupport::RunKorvaneProgram({"validate", empty.string()});
    // A folder that exists but holds nothing is a finding: code 1, on standard output. A folder
    // that does not exist is a wrong call: code 2, on the error stream.
    EXPECT_EQ(emptyRun.exitCode, 1);
    EXPECT_NE(emptyRun.out.find("holds no assets to check"), std::string::npos) << emptyRun.out;
    const auto missing = TestSupport::RunKorvaneProgram({"validate", (empty / "none").string()});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("there is no folder"), std::string::npos) << missing.err;
    fs::remove(empty);
}

} // namespace
