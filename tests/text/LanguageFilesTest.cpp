// The shipped language files: clean, alike, and holding every key the game
// asks for; and the checks that `korvane validate` runs on them.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/Paths.h"
#include "engine/platform/Resources.h"
#include "engine/serialize/Validator.h"
#include "text/LocalizationFiles.h"
#include "text/LocalizationManager.h"
#include "MessageKeyScanner.h"

using Korvane::LocalizationFiles;
using Korvane::LocalizationManager;

namespace {

const std::filesystem::path kAssets = KORVANE_ASSETS_DIR;
const std::filesystem::path kSourceRoot = kAssets.parent_path();
const std::filesystem::path kFixtures = std::filesystem::path(KORVANE_TEST_FIXTURES) / "text";

bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l == text; });
}

std::unordered_map<std::string, std::string> Messages(const std::string& code) {
    return LocalizationManager::ParseMessages(TextTests::ReadWhole(kAssets / "Localization" / (code + ".txt")));
}

TEST(LanguageFiles, EveryLanguageHasACleanFileWithTheSameKeys) {
    const auto problems = LocalizationFiles::CheckFolder(kAssets / "Localization");
    EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
}

TEST(LanguageFiles, EveryKeyTheGameAsksForIsInEveryFile) {
    std::vector<std::string> errors;
    TextTests::KeyUses asked;
    for (const char* folder : {"app", "engine", "game", "helper", "services", "text"})
        for (auto& [key, where] : TextTests::ScanTree(kSourceRoot / folder)) asked.emplace(key, where);
    for (auto& [key, where] : TextTests::ScanTree(kAssets, &errors)) asked.emplace(key, where);
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);

    // Keys built at run time, which no literal shows: the tutorial tips
    // ("TUT_" + n + "A"/"B"/"C") and the tutorial's entry in the level list.
    for (int n = 1; n <= 8; ++n)
        for (const char* part : {"A", "B", "C"}) asked.emplace("TUT_" + std::to_string(n) + part, "tutorial tips");
    asked.emplace("Tutorial", "level list, entry 0");
    // What the screens, the tutorial and the level data show today.
    ASSERT_TRUE(asked.count("PLAY")) << "the scanner found no lookup in the sources";
    ASSERT_TRUE(asked.count("city_lisbon")) << "the scanner found no level's city key";

    for (const auto& code : LocalizationManager::validLanguages) {
        const auto messages = Messages(code);
        for (const auto& [key, where] : asked)
            EXPECT_TRUE(messages.count(LocalizationManager::StandarizeString(key)))
                << code << ".txt has no message for \"" << key << "\", which " << where << " asks for";
    }
}

TEST(LanguageFiles, TextsTheScreensBuildOnKeepTheirShape) {
    for (const auto& code : LocalizationManager::validLanguages) {
        const auto m = Messages(code);
        // The rate prompt splits its question at the first and the last "."
        // and ends each line with one: one "." between two sentences.
        const std::string& rate = m.at("rate1");
        EXPECT_EQ(std::count(rate.begin(), rate.end(), '.'), 1) << code << ": " << rate;
        EXPECT_NE(rate.back(), '.') << code << ": " << rate;
        // The tip pieces are joined around a colour tag; tags of their own
        // would break it.
        for (int n = 1; n <= 8; ++n)
            for (const char* part : {"a", "b", "c"})
                EXPECT_EQ(m.at("tut_" + std::to_string(n) + part).find('<'), std::string::npos) << code;
        EXPECT_NE(m.at("save_failed").find("{0}"), std::string::npos) << code;
    }
    // The English wording on record for the level-end screen.
    const auto en = Messages("en");
    EXPECT_EQ(en.at("failedtext"), "Failed!");
    EXPECT_EQ(en.at("vipcrashtext"), "VIP Crashed!");
    EXPECT_EQ(en.at("successtext"), "Completed!");
    EXPECT_EQ(en.at("rh_successtext"), "Rush Hour Completed!");
    EXPECT_EQ(en.at("vipinformationtext"), " ");
    EXPECT_EQ(en.at("endline1text"), "Drivers");
    EXPECT_EQ(en.at("endline2text"), "Angry");
    EXPECT_EQ(en.at("endline3text"), "Accident");
    // The goal page reads "goal1 N goal2", the sentence the level data gives.
    EXPECT_EQ(en.at("goal1") + " 20 " + en.at("goal2"), "Safely guide 20 cars to their destination.");
}

TEST(LanguageFiles, TheCheckNamesFileLineAndKeyOfEachFault) {
    const auto problems = LocalizationFiles::CheckFolder(kFixtures / "broken_files" / "Localization");
    for (const char* expected : {
             "Localization/de.txt: line 4: key \"play\" repeats line 1 and is ignored",
             "Localization/de.txt: line 5: no \"~\" between key and message",
             "Localization/de.txt: no message for key \"rate2\" (en.txt has one)",
             "Localization/de.txt: key \"save_failed\" has placeholders and tags [none] where en.txt has [{0}]",
             "Localization/pt_br.txt: \"pt_br\" is not a language of the game (file names are the language "
             "codes, such as pt_BR.txt)",
             "Localization/zh.txt: missing: the language \"zh\" has no file",
             "Localization/pt_BR.txt: missing: the language \"pt_BR\" has no file",
         })
        EXPECT_TRUE(HasLine(problems, expected)) << expected << "\nin " << testing::PrintToString(problems);
    // The tags of the tip match, so nothing is said about them.
    for (const auto& p : problems) EXPECT_EQ(p.find("\"tip\""), std::string::npos) << p;
}

TEST(LanguageFiles, ValidateReportsTheLanguageFiles) {
    const auto report = Engine::Validator::Run(kFixtures / "broken_files");
    EXPECT_TRUE(HasLine(report.problems, "Localization/de.txt: no message for key \"rate2\" (en.txt has one)"))
        << testing::PrintToString(report.problems);
    // Message keys that data assets name, checked against the files.
    EXPECT_TRUE(HasLine(report.problems, "Data/LevelData/Level1.asset.json: Location: message key \"city_atlantis\" "
                                         "is missing from every language file"))
        << testing::PrintToString(report.problems);
    EXPECT_TRUE(HasLine(report.problems, "Data/LevelData/Level2.asset.json: Location: message key \"RATE2\" is "
                                         "missing from de.txt"))
        << testing::PrintToString(report.problems);
    EXPECT_EQ(report.filesChecked, 5);
    // The game's own assets pass.
    const auto shipped = Engine::Validator::Run(kAssets);
    for (const auto& p : shipped.problems) EXPECT_EQ(p.rfind("Localization/", 0), std::string::npos) << p;
}

TEST(LanguageFiles, MarkupListsPlaceholdersAndTagsInOrder) {
    EXPECT_EQ(LocalizationFiles::Markup("a {0} <color=#ef3860>b</color> {12}"),
              (std::vector<std::string>{"{0}", "<color=#ef3860>", "</color>", "{12}"}));
    // Braces and angles that are not markup.
    EXPECT_TRUE(LocalizationFiles::Markup("3 < 4 > 2, {x} {}").empty());
}

TEST(MessageKeyScanner, FindsLiteralLookupsAndKeyFields) {
    TextTests::KeyUses keys = TextTests::ScanTree(kFixtures / "scan");
    std::vector<std::string> found;
    for (const auto& [key, _] : keys) found.push_back(key);
    EXPECT_EQ(found, (std::vector<std::string>{"CHAOS", "FailedText", "LEVEL SELECT", "NORMAL", "PAUSED", "city_lisbon",
                                               "location_harbour", "say \"hi\""}));
    EXPECT_EQ(keys.at("city_lisbon"), "scan/Page.scene.json (messageKey)");
}

} // namespace
