// The language files, the lookups and the start-up choice of language.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/Locale.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "support/TestDataFolder.h"
#include "text/LocalizationManager.h"

using Korvane::LocalizationManager;

namespace {

// Checks the path from the raw text of a language file to the answer of a lookup. The parse cases
// hand text straight to ParseMessages and compare both the messages and the reported problems. The
// start-up tests point the assets path at a small fixture folder, choose the device's languages
// and let the first GetMessage load the files and settle the language. Messages, preferences,
// resources and the locale override are shared by the whole process, so the fixture clears them
// around each test. The last tests call Engine::Locale directly.
const std::filesystem::path kFixtures = std::filesystem::path(KORVANE_TEST_FIXTURES) / "text";

// The problems are compared in order and their number must match, so an empty list demands that
// nothing is reported. A problem can leave the message in place: the key made only of spaces is
// reported and still stored.
struct ParseCase {
    const char* name;
    std::string text;
    std::vector<std::pair<std::string, std::string>> expected; // normalized key, message
    std::vector<std::string> problems;                         // leading text of each reported problem
};

class LocalizationParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(LocalizationParseTest, ReadsTheMessagesOfAFile) {
    const ParseCase& c = GetParam();
    std::vector<std::string> problems;
    const auto messages = LocalizationManager::ParseMessages(c.text, &problems);
    // With equal sizes, finding each expected key in the loop also rules out extra ones, since the
    // keys within a case differ from one another.
    ASSERT_EQ(messages.size(), c.expected.size());
    for (const auto& [key, message] : c.expected) {
        ASSERT_TRUE(messages.count(key)) << key;
        EXPECT_EQ(messages.at(key), message) << key;
    }
    // This has to stop the test on a mismatch, because the loop after it uses one index for both
    // lists and would read past the end of the shorter one.
    ASSERT_EQ(problems.size(), c.problems.size()) << testing::PrintToString(problems);
    // rfind with position 0 can match only at the very start, so this is a starts-with check.
    for (size_t i = 0; i < problems.size(); ++i) EXPECT_EQ(problems[i].rfind(c.problems[i], 0), 0u) << problems[i];
    // The game's own reading sees the same messages.
    EXPECT_EQ(LocalizationManager::ParseMessages(c.text), messages);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocalizationParseTest,
    testing::Values(
        ParseCase{"KeyAndMessage", "PLAY~Play", {{"play", "Play"}}, {}},
        ParseCase{"FirstOfTwoSpellingsWins",
                  "LEVEL SELECT~First\nlevelselect~Second\nLevel Select~Third",
                  {{"levelselect", "First"}},
                  {"line 2: key \"levelselect\" repeats line 1", "line 3: key \"levelselect\" repeats line 1"}},
        ParseCase{"FurtherTildesStayInTheMessage", "a~one~two~", {{"a", "one~two~"}}, {}},
        ParseCase{"LeadingTildesAndARunAfterTheKeyAreSkipped", "~~b~~~msg~x", {{"b", "msg~x"}}, {}},
        ParseCase{"LinesWithoutTildeOrMessageAreIgnored",
                  "no tilde here\nkey~\n~~~\nok~fine",
                  {{"ok", "fine"}},
                  {"line 1: no \"~\"", "line 2: key \"key\" has no message", "line 3: no key and no message"}},
        ParseCase{"EveryLineEndingSplitsAndBlankLinesAreSkipped",
                  "a~1\r\nb~2\rc~3\n\n\r\n\rd~4\r\n",
                  {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}},
                  {}},
        ParseCase{"MessageIsKeptUntrimmedWithItsTags",
                  "RATE1~  <color=#FFD400>5</color> stars ",
                  {{"rate1", "  <color=#FFD400>5</color> stars "}},
                  {}},
        ParseCase{"ByteOrderMarkIsNotPartOfTheFirstKey", "\xEF\xBB\xBFPLAY~Play", {{"play", "Play"}}, {}},
        ParseCase{"UnicodeMessagesAndAPlaceholder", "SAVE_FAILED~无法保存进度：{0}", {{"save_failed", "无法保存进度：{0}"}}, {}},
        ParseCase{"SpacesOnlyKeyIsReported", "  ~x", {{"", "x"}}, {"line 1: the key is only spaces"}},
        ParseCase{"BrokenUtf8IsReported", "a~ok\nb~\xC3(", {{"a", "ok"}, {"b", "\xC3("}}, {"line 2: not UTF-8"}},
        ParseCase{"EmptyFile", "", {}, {}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// Files and lookups meet on this form, which is why "LEVEL SELECT" and "LevelSelect" find the same
// message. Underscores stay, so "TUT_1A" and "TUT 1A" are two different keys.
TEST(LocalizationKeys, NormalizeToLowerCaseWithoutSpaces) {
    EXPECT_EQ(LocalizationManager::StandarizeString("LEVEL SELECT"), "levelselect");
    EXPECT_EQ(LocalizationManager::StandarizeString(" Chaos Mode Description "), "chaosmodedescription");
    EXPECT_EQ(LocalizationManager::StandarizeString("TUT_1A"), "tut_1a");
    // Only the space character goes; other white space is part of the key.
    EXPECT_EQ(LocalizationManager::StandarizeString("a\tB"), "a\tb");
}

// A run of the game against a small assets folder, with a device language
// and a stored preference of the test's choosing.
class LocalizationStartTest : public testing::Test {
protected:
    void SetUp() override {
        TestSupport::UseFreshDataFolder("text");
        Engine::Prefs::Reload();
        Engine::Prefs::DeleteAll();
        // Has to be read before Use replaces the path, as TearDown puts this value back.
        _assets = Engine::Paths::AssetsPath();
        Use("two_languages", {});
    }
    void TearDown() override {
        LocalizationManager::Unload();
        // nullopt hands the question back to the system, whereas an empty list stands for a device
        // that names no language.
        Engine::Locale::SetPreferredOverride(std::nullopt);
        Engine::Paths::SetAssetsPath(_assets);
        Engine::Resources::UnloadAll();
        Engine::Prefs::DeleteAll();
    }
    // Messages already loaded would go on answering after the folder changes, so they are unloaded
    // and the next lookup starts again from the new folder.
    void Use(const std::string& folder, std::vector<Engine::Locale::Entry> device) {
        LocalizationManager::Unload();
        Engine::Resources::UnloadAll();
        Engine::Paths::SetAssetsPath(kFixtures / folder);
        Engine::Locale::SetPreferredOverride(std::move(device));
    }
    std::filesystem::path _assets;
};

TEST_F(LocalizationStartTest, FirstLookupLoadsEveryFileAndStartsInChinese) {
    // The capture has to exist before the first lookup, since that lookup does the loading and
    // writes the lines checked below.
    Engine::Log::Capture log;
    EXPECT_EQ(LocalizationManager::GetMessage("PLAY"), "开始");
    EXPECT_EQ(LocalizationManager::userLanguage, "zh");
    EXPECT_TRUE(LocalizationManager::HasLanguage("en"));
    EXPECT_TRUE(LocalizationManager::HasLanguage("de"));
    EXPECT_FALSE(LocalizationManager::HasLanguage("fr"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "语言: zh"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info,
                             "localization manager initialized: 3 languages detected; this device language is: zh"));
    // A missing language file is skipped without a word.
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Warning, "Localization"));
    // The choice made at the start is also stored as a preference, not just held in userLanguage.
    EXPECT_EQ(Engine::Prefs::GetString("Language"), "zh");
}

TEST_F(LocalizationStartTest, AnswersForEveryKindOfLookup) {
    // Loads the files and settles the start-up language first, so the languages assigned below
    // come after that choice.
    LocalizationManager::GetMessage("PLAY");
    LocalizationManager::userLanguage = "en";
    EXPECT_EQ(LocalizationManager::GetMessage("LEVEL SELECT"), "Level select");
    EXPECT_EQ(LocalizationManager::GetMessage("level select"), "Level select");
    EXPECT_EQ(LocalizationManager::GetMessage("LevelSelect"), "Level select");
    EXPECT_EQ(LocalizationManager::GetMessage("play"), "Play");
    // The answers tell failures apart: "?" means the language is loaded but lacks the key, "."
    // that the language has no messages at all.
    EXPECT_EQ(LocalizationManager::GetMessage("NoSuchKey"), "?");
    LocalizationManager::userLanguage = "fr"; // a language without a file
    EXPECT_EQ(LocalizationManager::GetMessage("PLAY"), ".");
    LocalizationManager::userLanguage = "";
    EXPECT_EQ(LocalizationManager::GetMessage("PLAY"), "-");
    // A language picked later is answered from the files already loaded.
    LocalizationManager::userLanguage = "de";
    EXPECT_EQ(LocalizationManager::GetMessage("PLAY"), "Spielen");
    EXPECT_EQ(LocalizationManager::GetMessage("Tutorial"), "?");
    // Keys answered "?" are remembered as they were asked for.
    EXPECT_EQ(LocalizationManager::MissingKeys(), (std::set<std::string>{"NoSuchKey", "Tutorial"}));
}

// Neither the stored "de" nor a German device wins while the folder has a Chinese file, and the
// start replaces the stored value with "zh".
TEST_F(LocalizationStartTest, AStoredLanguageFromAnEarlierRunStillStartsInChinese) {
    Engine::Prefs::SetString("Language", "de");
    // Saving and then reloading plays the part of a restart, so the value has to survive being
    // written out.
    ASSERT_TRUE(Engine::Prefs::Save());
    Engine::Prefs::Reload();
    Use("two_languages", {{"de", "DE"}});
    EXPECT_EQ(LocalizationManager::GetMessage("PLAY"), "开始");
    EXPECT_EQ(LocalizationManager::userLanguage, "zh");
    EXPECT_EQ(Engine::Prefs::GetString("Language"), "zh");
}

// In the French case the match stops at "fr"; "en" is not tried although its file is there, so the
// language becomes "zh" and PLAY is answered with ".".
TEST_F(LocalizationStartTest, WithoutTheChineseFileTheDeviceLanguageDecides) {
    struct Case {
        std::vector<Engine::Locale::Entry> device;
        std::string language;
        std::string play;
    };
    const std::vector<Case> cases{
        {{{"pt", "BR"}}, "pt_BR", "Jogar"},
        {{{"sv", "SE"}, {"en", "GB"}}, "en", "Play"}, // the first preferred language the game has
        {{{"fr", "FR"}, {"en", "GB"}}, "zh", "."},    // French has no file: the default language, which has none
        {{}, "zh", "."},                              // the system names no language (LANG=C)
    };
    for (const auto& c : cases) {
        // Unloads the messages of the previous case, so each pass makes the start-up choice
        // afresh.
        Use("no_chinese", c.device);
        Engine::Log::Capture log;
        EXPECT_EQ(LocalizationManager::GetMessage("PLAY"), c.play) << c.language;
        EXPECT_EQ(LocalizationManager::userLanguage, c.language);
        // This line says "zh" in each case, even where "pt_BR" or "en" is chosen. The language
        // decided on is the one in the next line.
        EXPECT_TRUE(log.Contains("语言: zh"));
        EXPECT_TRUE(log.Contains("2 languages detected; this device language is: " + c.language));
    }
}

// The answer may be a code outside the known list, as "sv_SE" shows, so a caller must still check
// it. The case of "pt" without a country depends on the order of validLanguages: moving pt_PT
// ahead of pt_BR would change it.
TEST(DeviceLocale, MatchesTheGamesLanguageCodes) {
    const std::vector<std::string>& known = LocalizationManager::validLanguages;
    struct Case {
        std::vector<Engine::Locale::Entry> preferred;
        std::string expected;
    };
    const std::vector<Case> cases{
        {{{"pt", "BR"}}, "pt_BR"},
        {{{"pt", "PT"}}, "pt_PT"},
        {{{"pt", ""}}, "pt_BR"},       // Portuguese in general: the first Portuguese of the list
        {{{"de", "AT"}}, "de"},        // a country the list does not name
        {{{"EN", "us"}}, "en"},        // letter case as systems write it
        {{{"zh_CN.UTF-8", ""}}, "zh"}, // a whole locale name in the language field
        {{{"pt-br", ""}}, "pt_BR"},
        {{{"sv", "SE"}, {"fi", "FI"}}, "fi"}, // the first preferred locale that the game has
        {{{"sv", "SE"}}, "sv_SE"},            // none: the most preferred, as it stands
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::Locale::Match(c.preferred, known), c.expected)
            << (c.preferred.empty() ? "(none)" : c.preferred.front().language);
}

// Reads the real settings of the machine, so it checks only what must hold everywhere; an empty
// list passes.
TEST(DeviceLocale, TheSystemListNeverHoldsAnEmptyOrPosixLanguage) {
    Engine::Locale::SetPreferredOverride(std::nullopt);
    for (const auto& e : Engine::Locale::Preferred()) {
        EXPECT_FALSE(e.language.empty());
        EXPECT_NE(e.language, "c");
        EXPECT_NE(e.language, "posix");
    }
}

} // namespace
