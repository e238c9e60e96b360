// Large JSON files parsed once and read back from their kept tree: the tree
// read back is the parsed tree to the kind and the bit, and an entry that
// cannot be trusted is parsed again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/core/JsonLimits.h"
#include "engine/serialize/ParsedFileCache.h"

namespace {

using Engine::ParsedFileCache;
using Json = nlohmann::json;

// Checks a cache of parsed JSON by sending the same text through cache.Parse and JsonLimits::Parse
// and comparing the trees with SameTree. The fixture gives each test its own folder and the text
// from LargeText. Since the returned tree should be the same whichever way it was obtained, the
// hit, miss and rejected counters tell which path a call took. ReadFile and WriteFile work on raw
// bytes, so that a kept entry can be damaged and compared exactly. The last test repeats the
// comparison over the large .json files in the assets folder.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream closes at the end of the statement, so the bytes can be read back as soon
// as this returns. An empty string still truncates the file to nothing.
void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Equal kinds all the way down and numbers equal to the bit (nlohmann's ==
// takes 1, 1u and 1.0 for one another, and -0.0 for 0.0).
bool SameTree(const Json& a, const Json& b) {
    // Signed, unsigned and floating numbers are separate types here, so 1 and 1u already differ at
    // this point. Everything below may take both sides to be of one kind.
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        // The sizes are equal, so k cannot run past its end. Objects keep their keys sorted, so
        // equal trees meet the same key at the same position.
        for (auto i = a.begin(), k = b.begin(); i != a.end(); ++i, ++k)
            if (i.key() != k.key() || !SameTree(*i, *k)) return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!SameTree(a[i], b[i])) return false;
        return true;
    }
    if (a.is_number_float()) {
        // Comparing the bytes tells -0.0 from 0.0, which == would not.
        const double x = a.get<double>(), y = b.get<double>();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    // Only nulls, booleans, strings and integers of the same kind get here, and for them == is
    // exact.
    return a == b;
}

// Every kind a parse makes, numbers at their edges, texts with zero bytes and
// non-ASCII letters, and enough filler to be worth keeping.
std::string LargeText() {
    std::string text = R"({"name":"Fixture","zero":0,"negZero":-0.0,"one":1,"real":1.0,"small":1e-300,)"
                       R"("big":18446744073709551615,"low":-9223372036854775808,"tenth":0.1,"yes":true,"no":false,)"
                       R"("none":null,"text":"caf\u00e9 \u0000 \"q\" \u0645\u0631\u062d\u0628\u0627","empty":{},)"
                       R"("list":[],"nested":{"b":[1,[2,[3,{"c":-4.5}]]],"a":"x"},"filler":[)";
    // A comma goes before each item but the first. For i = 1 this adds ,{"x":0.370000,"k":"key1"}
    // because to_string writes six decimals.
    for (int i = 0; i < 2000; ++i) text += (i ? "," : "") + std::string(R"({"x":)") + std::to_string(i * 0.37) + R"(,"k":"key)" + std::to_string(i) + "\"}";
    return text + "]}";
}

class KeptTrees : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Must stay declared before cache, which is built from it. The process id and the test name
    // keep tests that run side by side out of each other's folders.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("korvane-parsed-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ParsedFileCache cache{folder};
    std::string text = LargeText();
};

TEST_F(KeptTrees, ParsesOnceThenReadsTheSameTreeBack) {
    // The counters below mean something only for a text large enough to be kept, so the test stops
    // here if the filler ever gets too short.
    ASSERT_GE(text.size(), ParsedFileCache::MinTextSize);
    const Json parsed = Engine::JsonLimits::Parse(text);
    const Json first = cache.Parse(text);
    EXPECT_EQ(cache.misses(), 1);
    EXPECT_TRUE(std::filesystem::exists(cache.EntryPath(text)));
    const Json second = cache.Parse(text);
    EXPECT_EQ(cache.hits(), 1);
    EXPECT_TRUE(SameTree(first, parsed));
    EXPECT_TRUE(SameTree(second, parsed));
    EXPECT_EQ(second.dump(), parsed.dump());
    // SameTree only shows that both trees agree; these checks fix the kinds themselves. signbit is
    // needed because -0.0 compares equal to 0.0.
    EXPECT_TRUE(second["negZero"].is_number_float() && std::signbit(second["negZero"].get<double>()));
    EXPECT_TRUE(second["big"].is_number_unsigned());
    EXPECT_TRUE(second["low"].is_number_integer());
}

TEST_F(KeptTrees, AnEntryThatCannotBeTrustedIsParsedAgainAndWrittenAnew) {
    const Json parsed = Engine::JsonLimits::Parse(text);
    cache.Parse(text);
    const auto entry = cache.EntryPath(text);
    // An untouched copy: every case starts from it, so damage does not add up from one case to the
    // next.
    const std::string good = ReadFile(entry);
    struct Case {
        const char* what;
        std::function<std::string(std::string)> damage;
    };
    // Each function gets its own copy of the good bytes. The two single-byte changes keep the
    // length, so size alone cannot give them away, while the added "x" leaves all the earlier
    // bytes intact.
    const std::vector<Case> cases = {
        {"cut short", [](std::string b) { return b.substr(0, b.size() / 2); }},
        {"only part of its head", [](std::string b) { return b.substr(0, 10); }},
        {"empty", [](std::string) { return std::string(); }},
        {"a byte of the tree changed", [](std::string b) { b[b.size() - 7] ^= 0x20; return b; }},
        {"another format version", [](std::string b) { b[4] = static_cast<char>(b[4] + 1); return b; }},
        {"bytes after the tree", [](std::string b) { return b + "x"; }},
    };
    int rejected = 0;
    for (const Case& c : cases) {
        WriteFile(entry, c.damage(good));
        const Json read = cache.Parse(text);
        EXPECT_TRUE(SameTree(read, parsed)) << c.what;
        // The counter runs on over the whole loop, so it must grow by exactly one for each case.
        EXPECT_EQ(cache.rejected(), ++rejected) << c.what;
        // Byte equality also requires that writing the same tree twice gives the same file.
        EXPECT_EQ(ReadFile(entry), good) << c.what << ": the entry is written again";
    }
}

TEST_F(KeptTrees, AnotherTextNeverReadsAnEntryOfTheFirst) {
    cache.Parse(text);
    std::string changed = text;
    changed[changed.find("Fixture")] = 'f'; // same length, one letter
    EXPECT_NE(cache.EntryPath(changed), cache.EntryPath(text));
    const Json read = cache.Parse(changed);
    EXPECT_EQ(read["name"], "fixture");
    // Neither call may be a hit: the first finds an empty folder, the second a text that was never
    // kept.
    EXPECT_EQ(cache.hits(), 0);
}

TEST_F(KeptTrees, BadTextFailsAsAPlainParseDoesAndIsNotKept) {
    struct Case {
        const char* what;
        std::string text;
    };
    // The first text loses only its closing brace, so the parse fails at the very end. The second
    // is well formed, so only its depth can be the reason to refuse it.
    const std::vector<Case> cases = {
        {"not JSON", text.substr(0, text.size() - 1)},
        {"nested too deep", std::string(20000, '[') + std::string(20000, ']')},
    };
    for (const Case& c : cases) {
        std::string plain, kept;
        try {
            Engine::JsonLimits::Parse(c.text);
        } catch (const std::exception& e) {
            plain = e.what();
        }
        try {
            cache.Parse(c.text);
        } catch (const std::exception& e) {
            kept = e.what();
        }
        // Without this check two parses that both succeed would leave two empty strings and pass
        // as equal.
        EXPECT_FALSE(plain.empty()) << c.what;
        EXPECT_EQ(kept, plain) << c.what;
        EXPECT_FALSE(std::filesystem::exists(cache.EntryPath(c.text))) << c.what;
    }
}

TEST(KeptTreesFolder, AFolderThatCannotBeWrittenOnlyCostsTheParse) {
    const auto file = std::filesystem::temp_directory_path() / ("korvane-parsed-file-" + std::to_string(::getpid()));
    WriteFile(file, "not a folder");
    // A folder cannot be made below a regular file, whatever rights the user has, so every attempt
    // to keep an entry must fail.
    ParsedFileCache cache{file / "parsed"};
    const std::string text = LargeText();
    EXPECT_TRUE(SameTree(cache.Parse(text), Engine::JsonLimits::Parse(text)));
    EXPECT_TRUE(SameTree(cache.Parse(text), Engine::JsonLimits::Parse(text)));
    EXPECT_EQ(cache.hits(), 0);
    std::filesystem::remove(file);
}

} // namespace

namespace {

// The game's own large files, kept and read back.
TEST(KeptTreesOfTheAssets, EveryLargeAssetFileReadsBackAsItParses) {
    const auto folder = std::filesystem::temp_directory_path() / ("korvane-parsed-assets-" + std::to_string(::getpid()));
    Engine::ParsedFileCache cache{folder};
    int large = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(KORVANE_ASSETS_DIR)) {
        if (entry.path().extension() != ".json") continue;
        const std::string text = ReadFile(entry.path());
        if (text.size() < Engine::ParsedFileCache::MinTextSize) continue;
        ++large;
        const Json parsed = Engine::JsonLimits::Parse(text);
        cache.Parse(text);
        // The call before this one keeps the tree, so this one has to read it back.
        EXPECT_TRUE(SameTree(cache.Parse(text), parsed)) << entry.path();
    }
    // Keeps the test from passing when the folder holds no large file at all.
    EXPECT_GT(large, 0);
    // One hit per file holds only while no two large files have the same text; a duplicate would
    // already hit on its first call.
    EXPECT_EQ(cache.hits(), large);
    std::filesystem::remove_all(folder);
}

} // namespace
