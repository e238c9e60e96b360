// Rasterised SVGs kept on disk: drawn once, read back after, and drawn
// again whenever an entry cannot be trusted.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "RenderTestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/ImageLoader.h"
#include "engine/render/RasterCache.h"

namespace {

using Engine::PixelImage;
using Engine::RasterCache;

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

bool SamePixels(const PixelImage& a, const PixelImage& b) {
    return a.width() == b.width() && a.height() == b.height() && std::memcmp(a.data(), b.data(), a.byteSize()) == 0;
}

// GoogleTest builds a new fixture for each test, so the hit, miss and rejected counts start afresh
// and the exact numbers compared below do not depend on test order.
class DiskCache : public ::testing::Test {
protected:
    // Hashes the bytes the SVG holds at the moment of the call, so after a test rewrites the SVG
    // the path follows the new content.
    std::filesystem::path Entry(float scale) const {
        return cache.EntryPath(RasterCache::HashBytes(ReadFile(svg)), scale);
    }
    PixelImage Load(float scale) {
        std::string error;
        auto image = cache.Load(svg, scale, error);
        EXPECT_TRUE(image) << error;
        return image ? *image : PixelImage();
    }

    // Must stay first: members are initialised in declaration order, `folder` and `svg` take their
    // paths from it, and `cache` is built from `folder`.
    RenderTest::AssetsFolder assets;
    std::filesystem::path folder = assets.path() / "cache" / "pictures";
    std::filesystem::path svg = assets.path() / "sprites" / "half.svg";
    RasterCache cache{folder};
};

TEST_F(DiskCache, DrawsOnceThenReadsTheSamePixelsBack) {
    const PixelImage drawn = Load(0.5f);
    EXPECT_EQ(cache.misses(), 1);
    EXPECT_TRUE(std::filesystem::exists(Entry(0.5f)));
    const PixelImage read = Load(0.5f);
    EXPECT_EQ(cache.hits(), 1);
    EXPECT_TRUE(SamePixels(read, drawn));
    std::string error;
    EXPECT_TRUE(SamePixels(read, *Engine::ImageLoader::Load(svg, 0.5f, error))) << "exactly what the SVG draws";

    // Another scale is another entry.
    EXPECT_EQ(Load(1.0f).width(), 100);
    EXPECT_EQ(cache.misses(), 2);
    EXPECT_NE(Entry(1.0f), Entry(0.5f));
}

TEST_F(DiskCache, AnEntryThatCannotBeTrustedIsDrawnAgainAndRewritten) {
    const PixelImage good = Load(0.5f);
    const std::string sound = ReadFile(Entry(0.5f));
    // The damages below need this length: the huge size overwrites bytes 20 to 23, and keeping the
    // first 40 bytes has to cut something off.
    ASSERT_GT(sound.size(), 40u);
    struct Case {
        const char* what;
        // Takes the bytes by value, so a case damages its own copy of `sound` and nothing builds
        // up from one case to the next.
        std::function<std::string(std::string)> damage;
    };
    const Case cases[] = {
        {"empty", [](std::string) { return std::string(); }},
        {"cut short", [](std::string b) { return b.substr(0, b.size() - 7); }},
        {"head only", [](std::string b) { return b.substr(0, 40); }},
        {"one pixel changed", [](std::string b) { b[b.size() / 2] ^= 0x40; return b; }},
        {"another format version", [](std::string b) { b[4] = static_cast<char>(RasterCache::FormatVersion + 1); return b; }},
        {"made from other content", [](std::string b) { b[8] ^= 1; return b; }},
        {"a huge size claimed", [](std::string b) { std::memset(b.data() + 20, 0x7f, 4); return b; }},
        {"not an entry at all", [](std::string) { return std::string(1000, 'x'); }},
    };
    for (const auto& c : cases) {
        WriteFile(Entry(0.5f), c.damage(sound));
        // The counts run on across the cases, so the checks compare with the values just before
        // the load: one more rejection and one more miss.
        const int rejected = cache.rejected(), misses = cache.misses();
        EXPECT_TRUE(SamePixels(Load(0.5f), good)) << c.what;
        EXPECT_EQ(cache.rejected(), rejected + 1) << c.what;
        EXPECT_EQ(cache.misses(), misses + 1) << c.what;
        EXPECT_EQ(ReadFile(Entry(0.5f)), sound) << c.what << ": the entry is written again";
    }
}

TEST_F(DiskCache, ChangedArtIsDrawnAfreshNotTakenFromTheOldEntry) {
    Load(1.0f);
    WriteFile(svg, R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50"><rect width="100" height="50" fill="#00FF00"/></svg>)");
    const PixelImage now = Load(1.0f);
    // One miss for the old content and one for the new: path and scale are the same, so the
    // changed bytes alone lead to a new entry.
    EXPECT_EQ(cache.misses(), 2);
    EXPECT_EQ(now.height(), 50);
    EXPECT_EQ(now.pixel(10, 10)[1], 255);
}

TEST_F(DiskCache, WithoutAWritableFolderPicturesAreStillDrawn) {
    std::filesystem::create_directories(folder.parent_path());
    // A plain file at this path keeps the cache from creating its folder there. The parent is made
    // first because an ofstream does not create directories.
    WriteFile(folder, "a file where the folder should be");
    Engine::Log::Capture cap;
    EXPECT_EQ(Load(0.5f).width(), 50);
    // Had the first load been kept, this one would be a hit; it draws again instead, and the
    // message must still be logged once.
    EXPECT_EQ(Load(0.5f).width(), 50);
    EXPECT_EQ(cache.hits(), 0);
    EXPECT_EQ(cap.Count("Rasterised pictures are not kept on disk"), 1) << "said once";

    // No folder at all: nothing is written anywhere.
    RasterCache none{{}};
    std::string error;
    EXPECT_TRUE(none.Load(svg, 0.5f, error));
    // The picture is drawn, yet a cache without a folder counts no miss.
    EXPECT_EQ(none.misses(), 0);

    // A broken SVG says why, as the loader does.
    EXPECT_FALSE(cache.Load(assets.path() / "sprites/broken.svg", 1.0f, error));
    EXPECT_NE(error.find("XML"), std::string::npos) << error;
}

} // namespace
