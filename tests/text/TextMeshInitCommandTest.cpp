// korvane textmesh-init on scene and prefab files: every plain text gets one
// label pointing at it, paths as the file writes references, nothing else
// changes, and a second run changes nothing.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Parsing throws on malformed text, and on the empty stream a missing file gives, so a command
// that damaged or lost its output fails the test here.
json Read(const fs::path& f) {
    std::ifstream in(f);
    return json::parse(in);
}

// Folds stderr into the pipe, so messages and errors both land in the returned text. `code` is the
// exit code, or -1 when the process could not be started or was ended by a signal.
std::string RunInit(const std::string& args, int& code) {
    const std::string cmd = std::string(KORVANE_BINARY) + " textmesh-init " + args + " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[512];
    while (p && fgets(buf, sizeof buf, p)) out += buf;
    const int status = p ? pclose(p) : -1;
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

TEST(TextMeshInitCommand, LabelsEveryPlainTextOfScenesAndPrefabsOnce) {
    // The process id keeps test runs at the same time out of each other's folder; the removal
    // below clears what an earlier process with the same id left behind.
    const fs::path dir = fs::temp_directory_path() / ("korvane-textmesh-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // command reads it. Done already has a label and writes its text under the key "type", Page
    // has no component list, and the last child is only a reference to a prefab.
    std::ofstream(dir / "Menu.scene.json") << R"({"name": "Menu", "objects": [
      {"name": "Canvas", "components": [{"component": "Engine::UI::Canvas"}], "children": [
        {"name": "Title", "components": [{"component": "Engine::UI::Text", "text": "PLAY"}]},
        {"name": "Done", "components": [{"type": "Engine::UI::Text"}, {"component": "Tessel::MultiText::TSTextMesh"}]},
        {"name": "Page", "children": [{"name": "Hint", "components": [{"component": "Engine::UI::Text"}]}]},
        {"prefab": "prefabs/Button"}]}]})";
    std::ofstream(dir / "Button.prefab.json") << R"({"name": "Button", "components": [{"component": "Engine::UI::Image"}],
      "children": [{"name": "Label", "components": [{"component": "Engine::UI::Text"}]}]})";

    int code = 0;
    const std::string out = RunInit((dir / "Menu.scene.json").string() + " " + (dir / "Button.prefab.json").string(), code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("TSTextMesh added to Title"), std::string::npos) << out;
    EXPECT_NE(out.find("TSTextMesh added to Hint"), std::string::npos) << out;
    EXPECT_NE(out.find("TSTextMesh added to Label"), std::string::npos) << out;
    EXPECT_EQ(out.find("added to Done"), std::string::npos) << "an object with a label got another";

    const json scene = Read(dir / "Menu.scene.json");
    const json& title = scene["objects"][0]["children"][0]["components"];
    // An assertion that stops the test, since the lines below index element 1 and a const array
    // must not be read past its end.
    ASSERT_EQ(title.size(), 2u);
    EXPECT_EQ(title[1]["component"], "Tessel::MultiText::TSTextMesh");
    EXPECT_EQ(title[1]["TextComponent"], "Canvas/Title");
    EXPECT_EQ(title[0]["text"], "PLAY");
    // The path joins the object names from the scene root down: Canvas, then Page, then Hint, even
    // though Page carries no components.
    EXPECT_EQ(scene["objects"][0]["children"][2]["children"][0]["components"][1]["TextComponent"], "Canvas/Page/Hint");
    EXPECT_EQ(scene["objects"][0]["children"][1]["components"].size(), 2u);
    const json prefab = Read(dir / "Button.prefab.json");
    // A scene path includes its root object, a prefab path does not: Label here, not Button/Label.
    EXPECT_EQ(prefab["children"][0]["components"][1]["TextComponent"], "Label") << "prefab paths start below its root";

    // Nothing left to do the second time; a broken file is refused.
    EXPECT_EQ(RunInit((dir / "Menu.scene.json").string(), code), "");
    EXPECT_EQ(code, 0);
    std::ofstream(dir / "Broken.scene.json") << "{ not json";
    // Exit code 2 sets a refused file apart from a run that had nothing to do, which ends with 0.
    RunInit((dir / "Broken.scene.json").string(), code);
    EXPECT_EQ(code, 2);
    fs::remove_all(dir);
}

} // namespace
