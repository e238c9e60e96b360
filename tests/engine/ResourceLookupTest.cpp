// The asset files the resource lookups remember.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/platform/Paths.h"
#include "engine/platform/Resources.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

struct TempFolder {
    fs::path dir = fs::temp_directory_path() /
                   ("korvane-lookup-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempFolder() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~TempFolder() { fs::remove_all(dir); }
    void Write(const std::string& name, const std::string& text) const {
        const fs::path file = dir / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
};

} // namespace

TEST(ResourceLookupTest, FoundAssetFilesAreRememberedPerAssetsFolder) {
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
