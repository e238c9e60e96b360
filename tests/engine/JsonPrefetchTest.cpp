// Files parsed ahead on a thread of their own, and the asset files the
// resource lookups remember.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <condition_variable>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/core/JsonLimits.h"
#include "engine/core/JsonPrefetch.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Resources.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

struct TempFolder {
    fs::path dir = fs::temp_directory_path() /
                   ("korvane-prefetch-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempFolder() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~TempFolder() {
        JsonPrefetch::Reset();
        fs::remove_all(dir);
    }
    fs::path Write(const std::string& name, const std::string& text) const {
        const fs::path file = dir / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
};

std::string Message(const std::string& text) {
    try {
        JsonLimits::Parse(text);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(JsonPrefetchTest, AParseIsHandedOverOnceAndOnlyForTheTextItWasMadeFrom) {
    TempFolder t;
    const std::string sceneText = R"({"objects": [{"prefab": "b"}], "n": 1.5})";
    const std::string namedText = R"({"name": "B", "list": [1, 2, 3]})";
    const std::string badText = R"({"objects": [1, 2,]})";
    const std::string deepText = std::string(300, '[') + std::string(300, ']');
    const fs::path scene = t.Write("a.json", sceneText);
    const fs::path named = t.Write("b.json", namedText);
    const fs::path bad = t.Write("bad.json", badText);
    const fs::path deep = t.Write("deep.json", deepText);
    const fs::path changed = t.Write("changed.json", R"({"v": 1})");
    // The scene names the second file, which is then read after it.
    JsonPrefetch::Start({scene, bad, deep, changed}, [&](const nlohmann::json& parsed) {
        std::vector<fs::path> more;
        if (parsed.contains("objects") && parsed["objects"].is_array())
            for (const auto& o : parsed["objects"])
                if (o.is_object() && o.contains("prefab")) more.push_back(t.dir / (o["prefab"].get<std::string>() + ".json"));
        return more;
    });
    // A parse made by the caller itself is kept the same way.
    const std::string keptText = R"({"kept": true})";
    const fs::path kept = t.Write("kept.json", keptText);
    JsonPrefetch::Keep(kept, keptText, JsonLimits::Parse(keptText));
    JsonPrefetch::Finish();
    EXPECT_EQ(JsonPrefetch::Take(kept, keptText), JsonLimits::Parse(keptText));

    const auto a = JsonPrefetch::Take(scene, sceneText);
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, JsonLimits::Parse(sceneText));
    EXPECT_FALSE(JsonPrefetch::Take(scene, sceneText)) << "a parse is handed over once";
    const auto b = JsonPrefetch::Take(named, namedText);
    ASSERT_TRUE(b) << "a file the first one names is read after it";
    EXPECT_EQ(*b, JsonLimits::Parse(namedText));

    // A reader whose text differs (the file changed in between) parses its
    // own; so does one whose file nobody asked for.
    EXPECT_FALSE(JsonPrefetch::Take(changed, R"({"v": 2})"));
    EXPECT_FALSE(JsonPrefetch::Take(t.Write("other.json", "{}"), "{}"));

    // Text that is no JSON, or nests too deep, fails at Take as the
    // reader's own parse would.
    for (const auto& [file, text] : {std::pair{bad, badText}, std::pair{deep, deepText}}) {
        std::string message;
        try {
            JsonPrefetch::Take(file, text);
        } catch (const std::exception& e) {
            message = e.what();
        }
        EXPECT_FALSE(message.empty()) << file;
        EXPECT_EQ(message, Message(text)) << file;
    }
}

TEST(JsonPrefetchTest, FoundAssetFilesAreRememberedPerAssetsFolder) {
    TempFolder t;
    Resources::UnloadAll(); // forgets the files found before, as an assets reload does
    const fs::path before = Paths::AssetsPath();
    t.Write("one/data/note.txt", "first");
    t.Write("two/data/note.txt", "second");
    Paths::SetAssetsPath(t.dir / "one");
    ASSERT_TRUE(Resources::FindFile(typeid(TextAsset), "data/note"));
    EXPECT_EQ(*Resources::FindFile(typeid(TextAsset), "data/note"), t.dir / "one/data/note.txt");
    EXPECT_FALSE(Resources::FindFile(typeid(TextAsset), "data/later"));
    // Another folder finds its own file; a file that was missing is looked
    // for again.
    Paths::SetAssetsPath(t.dir / "two");
    EXPECT_EQ(Resources::FindFile(typeid(TextAsset), "data/note"), t.dir / "two/data/note.txt");
    Paths::SetAssetsPath(t.dir / "one");
    t.Write("one/data/later.txt", "now");
    EXPECT_EQ(Resources::FindFile(typeid(TextAsset), "data/later"), t.dir / "one/data/later.txt");
    // Paths that leave the folder are no resources.
    for (const char* path : {"../two/data/note", "data/../../two/data/note", "/etc/hostname"})
        EXPECT_FALSE(Resources::FindFile(typeid(TextAsset), path)) << path;
    t.Write("one/data/..note.txt", "dots");
    EXPECT_TRUE(Resources::FindFile(typeid(TextAsset), "data/..note")) << "dots inside a name are no step up";
    Paths::SetAssetsPath(before);
}

TEST(JsonPrefetchTest, AFileNotBegunYetIsLeftToItsReader) {
    TempFolder t;
    const fs::path first = t.Write("first.json", "[1]");
    const fs::path second = t.Write("second.json", "[2]");
    // The thread is held in the first file's follow-up until the second
    // has been asked for.
    std::mutex m;
    std::condition_variable cv;
    bool asked = false;
    JsonPrefetch::Start({first, second}, [&](const nlohmann::json&) {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return asked; });
        return std::vector<fs::path>{};
    });
    EXPECT_FALSE(JsonPrefetch::Take(second, "[2]")) << "the reader parses it rather than wait for the files before it";
    {
        std::lock_guard lock(m);
        asked = true;
    }
    cv.notify_all();
    JsonPrefetch::Finish();
    EXPECT_EQ(JsonPrefetch::Take(first, "[1]"), nlohmann::json::parse("[1]"));
    EXPECT_FALSE(JsonPrefetch::Take(second, "[2]")) << "nor is it read ahead afterwards";
}
