// Files under a bot's scratch folder are replaced whole but not flushed to
// disk; every other file still is, and the rule ends with the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/AtomicFile.h"
#include "engine/platform/Paths.h"
#include "game/bot/ScratchDataFolder.h"

namespace {

// Checks which files AtomicFile flushes to disk, first with a throw-away folder set by hand, then
// with the one a ScratchDataFolder sets for its lifetime. The folder is a single process-wide
// setting, so a test has to leave it empty for those that follow.
struct FlushCase {
    const char* folder;
    const char* target;
    bool flushed;
};

TEST(ThrowAwayFolder, OnlyFilesInsideTheFolderSkipTheDisk) {
    // An empty folder means no exemption. Paths are compared by whole parts after ".." is
    // resolved: /tmp/a/../b is /tmp/b, and /tmp/ab merely begins with the same letters.
    const FlushCase cases[] = {
        {"", "/tmp/a/prefs.json", true},
        {"/tmp/a", "/tmp/a/prefs.json", false},
        {"/tmp/a/", "/tmp/a/prefs.json", false},
        {"/tmp/a", "/tmp/a/cloud/save.ank", false},
        {"/tmp/a", "/tmp/a/../b/prefs.json", true},
        {"/tmp/a", "/tmp/ab/prefs.json", true},
        {"/tmp/a", "/tmp/prefs.json", true},
        {"/tmp/a/b", "/tmp/a/prefs.json", true},
    };
    for (const auto& c : cases) {
        Engine::AtomicFile::SetThrowAwayFolder(c.folder);
        EXPECT_EQ(Engine::AtomicFile::NeedsFlush(c.target), c.flushed) << c.folder << " / " << c.target;
    }
    Engine::AtomicFile::SetThrowAwayFolder({});
}

TEST(ThrowAwayFolder, AScratchFolderWritesWholeFilesAndEndsItsRuleWithIt) {
    const std::filesystem::path before = Engine::Paths::PersistentDataPath();
    // Declared outside the blocks so the paths can still be asked about once their folders are
    // gone.
    std::filesystem::path outer, inner;
    {
        Korvane::ScratchDataFolder scratch;
        outer = scratch.path();
        EXPECT_FALSE(Engine::AtomicFile::NeedsFlush(outer / "prefs.json"));
        {
            Korvane::ScratchDataFolder nested;
            inner = nested.path();
            EXPECT_FALSE(Engine::AtomicFile::NeedsFlush(inner / "prefs.json"));
            // The regular data folder keeps its flushing while scratch folders exist.
            EXPECT_TRUE(Engine::AtomicFile::NeedsFlush(before / "prefs.json"));
        }
        // The outer folder's rule is back once the nested one is gone.
        EXPECT_FALSE(Engine::AtomicFile::NeedsFlush(outer / "prefs.json"));
        std::string error;
        ASSERT_TRUE(Engine::AtomicFile::Write(outer / "note.txt", "first", error)) << error;
        // Writes over an existing file; reading it back must give the second text alone.
        ASSERT_TRUE(Engine::AtomicFile::Write(outer / "note.txt", "second, longer", error)) << error;
        std::ifstream in(outer / "note.txt");
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), "second, longer");
    }
    // The same path that skipped the flush inside the block needs it again after the scratch
    // object ends.
    EXPECT_TRUE(Engine::AtomicFile::NeedsFlush(outer / "prefs.json"));
    EXPECT_EQ(Engine::AtomicFile::ThrowAwayFolder(), std::filesystem::path());
    EXPECT_EQ(Engine::Paths::PersistentDataPath(), before);
}

} // namespace
