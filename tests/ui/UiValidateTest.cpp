// `korvane validate` on interface files: what a designer gets wrong in a
// canvas is reported with its file and field.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/platform/Paths.h"
#include "engine/platform/Resources.h"
#include "engine/serialize/Validator.h"

namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so the file is closed before Write returns and the validator can read
// all of it. The parent folders come first because an ofstream does not create them.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(UiValidateTest, ReportsBadAnchorsMissingSpritesUnknownFontsAndBrokenHandlers) {
    // The process id keeps test runs at the same time out of each other's folder; remove_all
    // clears what an earlier run with the same id may have left.
    const fs::path dir = fs::temp_directory_path() / ("korvane-ui-validate-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // Put back right after the run, so later tests in this process see the assets folder they
    // started with.
    const fs::path previous = Engine::Paths::AssetsPath();
    // The control: this font must not turn up in the report, while the next one names a file that
    // does not exist.
    Write(dir / "Fonts/Good.font.json", R"({"regular": "NotoSans-Regular.ttf"})");
    Write(dir / "Fonts/Broken.font.json", R"({"regular": "NoSuchFont.ttf"})");
    // Each fault sits in a different field: 1.2 in Bar's anchorMin is above 1, two asset paths
    // lead nowhere, and Play's handlers name an unknown action and a non-boolean argument.
    Write(dir / "scenes/Menu.scene.json", R"({"name": "Menu", "objects": [
      {"name": "Canvas", "components": [{"component": "Engine::UI::RectTransform"}, {"component": "Engine::UI::Canvas"}],
       "children": [
         {"name": "Bar", "components": [
            {"component": "Engine::UI::RectTransform", "anchorMin": [0, 1.2], "anchorMax": [1, 1]},
            {"component": "Engine::UI::Image", "sprite": "sprites/ui/nothing"}]},
         {"name": "Label", "components": [
            {"component": "Engine::UI::RectTransform"},
            {"component": "Engine::UI::Text", "font": "Fonts/Missing", "text": "x"}]},
         {"name": "Play", "components": [
            {"component": "Engine::UI::RectTransform"}, {"component": "Engine::UI::Image", "sprite": null},
            {"component": "Engine::UI::Button", "onClick": [
               {"target": "Canvas/Play", "component": "Engine::UI::Button", "method": "Explode"},
               {"target": "Canvas/Label", "component": "GameObject", "method": "SetActive", "argument": "maybe"}]}]}]}]})");
    const Engine::Validator::Report report = Engine::Validator::Run(dir);
    Engine::Paths::SetAssetsPath(previous);
    Engine::Resources::UnloadAll();
    fs::remove_all(dir);

    const char* expected[] = {"Fonts/Broken.font.json: field 'regular': font file 'NoSuchFont.ttf' not found",
                              "anchors must lie between 0 and 1",
                              "missing asset 'sprites/ui/nothing'",
                              "missing asset 'Fonts/Missing'",
                              "Engine::UI::Button has no action 'Explode'",
                              "expects true or false, got 'maybe'"};
    // Matches by substring, so the order of the problems and the text around them are free.
    // Further problems do not fail this loop.
    for (const char* e : expected) {
        bool found = false;
        for (const auto& p : report.problems) found = found || p.find(e) != std::string::npos;
        EXPECT_TRUE(found) << "not reported: " << e;
    }
    for (const auto& p : report.problems)
        if (p.find("Good.font.json") != std::string::npos) ADD_FAILURE() << "a good font was reported: " << p;
    for (const auto& p : report.problems) EXPECT_NE(p.find(".json"), std::string::npos) << "no file named: " << p;
}

} // namespace
