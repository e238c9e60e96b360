// Picture files, the sprite atlas, and the sprite and mesh asset files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <set>

#include "RenderTestSupport.h"
#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/render/ImageLoader.h"
#include "engine/render/Mesh.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/TextureCache.h"
#include "engine/render/PictureLoading.h"

#include <chrono>
#include <thread>

namespace {

using Engine::ImageLoader;
using Engine::PixelImage;

// Scale applies to vector pictures only: the 100-pixel SVG at scale 2 comes out 200 wide, while
// the PNG asked for at scale 3 keeps its 4 pixels.
TEST(ImageLoader, ReadsSvgAtAnyScaleAndPngPremultiplied) {
    RenderTest::AssetsFolder assets;
    std::string error;
    const auto svg = ImageLoader::Load(assets.path() / "sprites/red.svg", 2.0f, error);
    ASSERT_TRUE(svg) << error;
    EXPECT_EQ(svg->width(), 200);
    EXPECT_EQ(svg->height(), 200);
    EXPECT_TRUE(RenderTest::Near(RenderTest::PixelAt(*svg, 100, 100), {255, 0, 0, 255}, 0));

    // Half a picture: the other half is fully clear, colour and all.
    const auto half = ImageLoader::Load(assets.path() / "sprites/half.svg", 1.0f, error);
    ASSERT_TRUE(half);
    // pixel() points at four bytes in the order red, green, blue, alpha. With premultiplied alpha
    // a clear pixel must have zero colour as well, or the leftover would be added when the picture
    // is blended.
    const uint8_t* clear = half->pixel(90, 50);
    EXPECT_EQ(clear[3], 0);
    EXPECT_EQ(clear[0] + clear[1] + clear[2], 0);

    const auto png = ImageLoader::Load(assets.path() / "sprites/halfalpha.png", 3.0f, error);
    ASSERT_TRUE(png) << error;
    EXPECT_EQ(png->width(), 4); // bitmaps keep their size
    const uint8_t* p = png->pixel(1, 1);
    EXPECT_EQ(p[3], 128);
    // 255 * 128 / 255 = 128; without premultiplying, this byte would still be 255.
    EXPECT_EQ(p[0], 128); // white at half alpha, premultiplied

    // Gives the picture's own size and takes no scale.
    const auto size = ImageLoader::ReadSize(assets.path() / "sprites/yellow.png", error);
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, Engine::Vector2(50, 50));
}

TEST(ImageLoader, NamesWhatIsWrongWithABrokenOrMissingFile) {
    RenderTest::AssetsFolder assets;
    struct Case {
        const char* file;
        const char* reason;
    };
    const Case cases[] = {{"sprites/broken.svg", "XML"}, {"sprites/none.svg", "no such file"},
                          {"materials/Map.mat.json", "not a readable picture"}};
    for (const auto& c : cases) {
        // Declared inside the loop, so the text from one case cannot satisfy the search in the
        // next.
        std::string error;
        EXPECT_FALSE(ImageLoader::Load(assets.path() / c.file, 1.0f, error)) << c.file;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.file << ": " << error;
    }
}

// What the GPU page holds once every patch so far is copied in.
PixelImage Compose(const Engine::TextureAtlas& atlas, int page) {
    // Uses the page's present size. Patches made before a growth still land correctly, because
    // growing does not move what was placed.
    PixelImage out(atlas.pageWidth(page), atlas.pageHeight(page));
    for (const auto& patch : atlas.patches(page))
        for (int y = 0; y < patch.image.height(); ++y)
            for (int x = 0; x < patch.image.width(); ++x)
                std::memcpy(out.pixel(patch.x + x, patch.y + y), patch.image.pixel(x, y), 4);
    return out;
}

TEST(TextureAtlas, PacksWithoutOverlapAndCopiesEdgesIntoThePadding) {
    // The arguments are the largest page size, the padding around each picture, and the size a
    // page starts at.
    Engine::TextureAtlas atlas(256, 2, 64);
    std::vector<Engine::AtlasRegion> regions;
    for (int i = 0; i < 40; ++i) {
        // Widths run from 10 to 40 in steps of 5 and heights from 8 to 32 in steps of 6. The
        // cycles of 7 and 5 share no factor, so the first 35 pictures all differ in shape.
        PixelImage img(10 + i % 7 * 5, 8 + i % 5 * 6);
        // The red byte carries the picture's index, which lets the checks below tell whose pixels
        // they find on a page.
        img.Fill(static_cast<uint8_t>(i), 10, 20, 255);
        regions.push_back(atlas.Add(img));
    }
    std::vector<PixelImage> pages;
    // Done only after the last Add, when the page sizes are final. patches() leaves the list in
    // place, unlike TakePatches().
    for (int p = 0; p < atlas.pageCount(); ++p) pages.push_back(Compose(atlas, p));
    for (size_t i = 0; i < regions.size(); ++i) {
        // A copy, so refreshing it leaves the stored region alone. The overlap check below needs
        // only pixel positions, which stay true when a page grows.
        auto a = regions[i];
        ASSERT_TRUE(a.valid());
        atlas.Refresh(a); // pages grew after some were placed
        EXPECT_GE(a.x, 2);
        EXPECT_LE(a.x + a.width + 2, atlas.pageWidth(a.page));
        EXPECT_FLOAT_EQ(a.uvMin.x, static_cast<float>(a.x) / atlas.pageWidth(a.page));
        EXPECT_LE(a.uvMax.y, 1.0f);
        // The picture is where the region says, border included.
        const PixelImage& page = pages[static_cast<size_t>(a.page)];
        EXPECT_EQ(page.pixel(a.x, a.y)[0], i);
        // One pixel outside the top left corner, and next one past the bottom right: both lie in
        // the padding and must repeat the edge colour, so that filtered sampling at the border
        // does not pick up a neighbour.
        EXPECT_EQ(page.pixel(a.x - 1, a.y - 1)[0], i);
        EXPECT_EQ(page.pixel(a.x + a.width, a.y + a.height)[0], i);
        for (size_t j = 0; j < i; ++j) {
            const auto& b = regions[j];
            if (a.page != b.page) continue;
            // Each picture is widened by its own 2 pixels of padding, and a gap along one axis is
            // enough. A picture at x 2 with width 10 ends at 14 with its padding, so a neighbour
            // to its right starts at 16 or later.
            const bool apart = a.x + a.width + 2 <= b.x - 2 || b.x + b.width + 2 <= a.x - 2 ||
                               a.y + a.height + 2 <= b.y - 2 || b.y + b.height + 2 <= a.y - 2;
            EXPECT_TRUE(apart) << "regions " << i << " and " << j << " overlap";
        }
    }
    EXPECT_GE(atlas.pageCount(), 1);
    // Too big for a page: a page of its own.
    const auto big = atlas.Add(PixelImage(300, 40));
    EXPECT_EQ(big.width, 300);
    // 300 plus 2 pixels of padding on both sides; such a page may exceed the 256 limit that
    // growing pages keep to.
    EXPECT_EQ(atlas.pageWidth(big.page), 304);
    // An unusable picture gives an invalid region, so callers have to check valid() before drawing
    // from it.
    EXPECT_FALSE(atlas.Add(PixelImage()).valid());
    EXPECT_FALSE(atlas.Add(PixelImage(4, 4, 1)).valid()) << "colour pictures only";
    // Larger than a first page, though smaller than the largest: its own
    // page too, of its own size.
    const auto backdrop = atlas.Add(PixelImage(70, 200));
    // 70 + 4 wide and 200 + 4 high: a page made for one picture fits it exactly and is not rounded
    // up to a step of the growth.
    EXPECT_EQ(atlas.pageWidth(backdrop.page), 74);
    EXPECT_EQ(atlas.pageHeight(backdrop.page), 204);
}

TEST(TextureAtlas, APageStartsSmallAndGrowsBeforeANewOneOpens) {
    Engine::TextureAtlas atlas(256, 1, 64);
    const auto first = atlas.Add(PixelImage(30, 30));
    EXPECT_EQ(atlas.pageWidth(0), 64);
    EXPECT_EQ(atlas.layoutVersion(), 0);
    // The first picture sits one padding pixel in from the edge, at x 1 on a page 64 wide.
    EXPECT_FLOAT_EQ(first.uvMin.x, 1.0f / 64.0f);
    // Handed over to the GPU: the atlas keeps none of it.
    EXPECT_EQ(atlas.TakePatches(0).size(), 1u);
    EXPECT_TRUE(atlas.patches(0).empty());

    // With padding this takes 62 by 42. Beside the first picture's 32 it would need a width of 94,
    // and below it a height of 74, so neither fits in 64 and the page doubles.
    const auto second = atlas.Add(PixelImage(60, 40));
    EXPECT_EQ(second.page, 0);
    EXPECT_EQ(atlas.pageWidth(0), 128) << "doubled to fit";
    EXPECT_EQ(atlas.layoutVersion(), 1);
    auto moved = first;
    // Texture coordinates are fractions of the page, so they go stale when it grows: x stays 1,
    // but 1/64 has to become 1/128. Whoever holds a region must refresh it when layoutVersion
    // changes.
    atlas.Refresh(moved);
    EXPECT_EQ(moved.x, first.x) << "what a page held keeps its pixels";
    EXPECT_FLOAT_EQ(moved.uvMin.x, 1.0f / 128.0f);

    // Until the largest size, then a second page.
    int added = 0;
    // The limit of 100 ends the loop if a second page never opens.
    while (atlas.pageCount() == 1 && added < 100) {
        atlas.Add(PixelImage(60, 60));
        ++added;
    }
    EXPECT_EQ(atlas.pageWidth(0), 256);
    // The count includes the picture that opened the second page, so eight went onto the first.
    // Padded to 62 pixels, four of them take 248 of the 256 across.
    EXPECT_EQ(added, 9) << "two rows of four fit under the first two pictures";
    ASSERT_EQ(atlas.pageCount(), 2);
    EXPECT_EQ(atlas.pageWidth(1), 64);
}

TEST(TextureCache, ABrokenPictureBecomesThePlaceholderAndWarnsOnce) {
    RenderTest::AssetsFolder assets;
    Engine::Log::Capture cap;
    Engine::TextureCache cache(512);
    // This reference is read again after further calls to Get, so adding entries must not move the
    // ones already handed out.
    const auto& bad = cache.Get("sprites/broken.svg");
    cache.Get("sprites/broken.svg");
    // Asking for a larger scale must not count as a reason to try a failed file again, or it would
    // warn a second time.
    cache.Get("sprites/broken.svg", 4.0f);
    cache.Get("../outside.svg");
    EXPECT_TRUE(bad.placeholder);
    EXPECT_EQ(bad.region.page, cache.Placeholder().region.page);
    EXPECT_EQ(cap.Count("Picture 'sprites/broken.svg' could not be loaded"), 1);
    EXPECT_TRUE(cap.Contains("Picture '../outside.svg' could not be loaded (not a path inside the assets folder)"));
}

TEST(TextureCache, ALargerScaleDrawsThePictureAgainAndSmallerOnesShareIt) {
    RenderTest::AssetsFolder assets;
    Engine::TextureCache cache(512);
    const auto& entry = cache.Get("sprites/red.svg", 0.5f);
    EXPECT_FALSE(entry.placeholder);
    EXPECT_EQ(entry.region.width, 50);
    // The copy held is already sharp enough, so it stays at 50 pixels instead of being drawn again
    // at 25.
    EXPECT_EQ(cache.Get("sprites/red.svg", 0.25f).region.width, 50) << "a smaller use shares the picture";
    const auto& sharper = cache.Get("sprites/red.svg", 2.0f);
    // The larger drawing replaces the old one inside the same entry, so a region copied out
    // earlier no longer describes it.
    EXPECT_EQ(&sharper, &entry) << "one entry per file";
    EXPECT_EQ(sharper.region.width, 200);
    EXPECT_FLOAT_EQ(sharper.scale, 2.0f);
    EXPECT_EQ(cache.Get("sprites/red.svg", 1.0f).region.width, 200);
    // Bitmaps have one size whatever is asked.
    EXPECT_EQ(cache.Get("sprites/yellow.png", 3.0f).region.width, 50);
}

TEST(TextureCache, ASharperCopyWaitsUntilTheLargerSizeHasHeldForSomeFrames) {
    RenderTest::AssetsFolder assets;
    Engine::TextureCache cache(512);
    // A picture already held is redrawn only after larger scales were asked for in three frames
    // running. The test above leaves this unset and gets the larger copy at once.
    cache.SetSettleFrames(3);
    EXPECT_EQ(cache.Get("sprites/red.svg", 0.25f).region.width, 25) << "a first request loads at once";
    // Scaling in: a larger size each frame, drawn from the copy held...
    const float sizes[] = {0.5f, 0.75f};
    for (const float s : sizes) {
        cache.NextFrame();
        EXPECT_EQ(cache.Get("sprites/red.svg", s).region.width, 25) << s;
    }
    // ...until the third frame in a row, at the largest size asked for.
    cache.NextFrame();
    // 0.6 is less than the 0.75 before it but still above the 0.25 held, so it counts as the third
    // frame. The redraw uses the largest request of the run: 100 * 0.75 = 75.
    EXPECT_EQ(cache.Get("sprites/red.svg", 0.6f).region.width, 75);

    // A frame without the larger request starts the count again.
    cache.NextFrame();
    // The copy held is now at 0.75. This request counts one, the 0.5 after it clears the count,
    // and the next two requests for 1.0 count one and two, so the width is still 75. The third
    // brings 100.
    cache.Get("sprites/red.svg", 1.0f);
    cache.NextFrame();
    cache.Get("sprites/red.svg", 0.5f);
    cache.NextFrame();
    cache.Get("sprites/red.svg", 1.0f);
    cache.NextFrame();
    EXPECT_EQ(cache.Get("sprites/red.svg", 1.0f).region.width, 75);
    cache.NextFrame();
    EXPECT_EQ(cache.Get("sprites/red.svg", 1.0f).region.width, 100);
}

TEST(TextureCache, DeferredRequestsLoadTogetherAndRefreshWhatAPageGrowthMoved) {
    RenderTest::AssetsFolder assets;
    Engine::TextureCache cache(2048);
    const auto& white = cache.Get("sprites/white.svg", 0.25f);
    // Taken by value, because the entry behind the reference is updated when the page grows.
    const Engine::Vector2 before = white.region.uvMax;

    // From here until LoadDeferred, a Get for a picture not yet held only notes the request and
    // returns the placeholder.
    cache.BeginDeferring();
    const auto& red = cache.Get("sprites/red.svg", 2.0f);
    EXPECT_TRUE(red.placeholder) << "not loaded yet";
    cache.Get("sprites/red.svg", 4.0f); // the largest scale asked for wins
    cache.Get("sprites/green.svg", 4.0f);
    cache.Get("sprites/blue.svg", 4.0f);
    cache.Get("sprites/white.svg", 0.25f); // held already: no request
    // Only the white picture counts; requests still waiting are not entries yet.
    EXPECT_EQ(cache.size(), 1u);
    // Also ends the deferring, so a new batch needs another BeginDeferring.
    ASSERT_TRUE(cache.LoadDeferred());
    EXPECT_FALSE(cache.deferring());
    EXPECT_FALSE(cache.LoadDeferred()) << "nothing left";

    EXPECT_EQ(cache.size(), 4u);
    const auto& loaded = cache.Get("sprites/red.svg", 2.0f);
    EXPECT_FALSE(loaded.placeholder);
    // Asked for at 2 but drawn at 4, the largest scale requested while deferring: 100 * 4 = 400.
    EXPECT_EQ(loaded.region.width, 400);
    // Three 400-pixel pictures outgrow the first page size: the page grew
    // and regions placed before it hold coordinates for its new size.
    const auto& atlas = cache.atlas();
    EXPECT_GT(atlas.layoutVersion(), 0);
    const auto& again = cache.Get("sprites/white.svg", 0.25f);
    EXPECT_FLOAT_EQ(again.region.uvMax.x, static_cast<float>(again.region.x + again.region.width) / atlas.pageWidth(again.region.page));
    // Loading the batch has to refresh older entries too; with the old coordinates the white
    // picture would be drawn from the wrong part of the larger page.
    EXPECT_NE(again.region.uvMax, before);
}

TEST(TextureCache, UnderACoverPicturesDecodeInTheBackgroundAndComeInWhenDone) {
    RenderTest::AssetsFolder assets;
    Engine::TextureCache cache(2048);
    cache.SetDecodeInBackground(true);
    cache.BeginDeferring();
    cache.Get("sprites/red.svg", 2.0f);
    cache.Get("sprites/green.svg", 2.0f);
    // In background mode this starts the decoding and returns false, since no picture has come in
    // yet.
    EXPECT_FALSE(cache.LoadDeferred()) << "the frame goes on without them";
    EXPECT_TRUE(Engine::PictureLoading::Decoding());
    // Asked again while the batch runs: drawn as pending, decoded once.
    for (int frame = 0; frame < 10000 && cache.decodingInBackground(); ++frame) {
        // Each pass plays one frame in the order the cache expects: next frame, begin deferring,
        // requests, then LoadDeferred, which takes in the batch if it has finished.
        cache.NextFrame();
        cache.BeginDeferring();
        // Read before LoadDeferred, because that call may replace the placeholder with the
        // finished picture.
        const bool pending = cache.Get("sprites/red.svg", 2.0f).placeholder;
        if (cache.LoadDeferred()) {
            EXPECT_TRUE(pending);
            break;
        }
        // Gives the decoding threads time. Over 10000 passes this waits at least ten seconds
        // before the loop gives up and the check below fails.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(cache.decodingInBackground());
    EXPECT_FALSE(Engine::PictureLoading::Decoding());
    // Asking for red in every pass added no second entry.
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.Get("sprites/red.svg", 2.0f).region.width, 200);
    EXPECT_FALSE(cache.Get("sprites/green.svg", 2.0f).placeholder);

    // Once the cover is gone, a batch still running is waited for in the frame.
    cache.BeginDeferring();
    cache.Get("sprites/blue.svg", 1.0f);
    EXPECT_FALSE(cache.LoadDeferred());
    cache.SetDecodeInBackground(false);
    cache.BeginDeferring();
    // Nothing new was requested in this frame: true comes from the blue batch started above, which
    // is now waited for because background decoding is off.
    EXPECT_TRUE(cache.LoadDeferred());
    EXPECT_FALSE(cache.Get("sprites/blue.svg", 1.0f).placeholder);
    EXPECT_FALSE(Engine::PictureLoading::Decoding());

    // A cache gone with a batch running waits for its threads.
    {
        Engine::TextureCache short_lived(512);
        short_lived.SetDecodeInBackground(true);
        short_lived.BeginDeferring();
        short_lived.Get("sprites/red.svg", 4.0f);
        // The result does not matter here; the call is made to start a batch that should still be
        // running when the scope ends.
        short_lived.LoadDeferred();
    }
    // Decoding() is not tied to one cache, so it can be asked after the destructor has run, and
    // false shows that no work was left behind.
    EXPECT_FALSE(Engine::PictureLoading::Decoding());
}

TEST(TextureCache, SizingRulesNeverMagnifyAndStayWithinAFifth) {
    struct Case {
        float seen, expected;
    };
    // The fourth root of 2, about 1.189: four steps double the scale. A seen size of 0.51 is
    // therefore raised from 0.5 to about 0.595.
    const float step = std::exp2(0.25f);
    const Case cases[] = {
        {0.5f, 0.5f},                  // an exact step stays
        {0.48f, 0.5f},                 // the next step up
        {0.51f, 0.5f * step},
        {0.96f, 1.0f},
        {1.0f, 1.0f},
        {1.1f, step},
        {2.0f, 2.0f},
        {100.0f, 4.0f},                // the largest
        {0.0f, 1.0f / 16.0f},          // hidden or collapsed: the smallest
        {-1.0f, 1.0f / 16.0f},
        {std::nanf(""), 1.0f / 16.0f},
        {INFINITY, 4.0f},
    };
    for (const auto& c : cases) {
        const float got = Engine::TextureCache::RasterScaleFor(c.seen);
        EXPECT_NEAR(got, c.expected, 1e-4f) << "seen " << c.seen;
        // The bounds hold only inside the ladder's range. Beyond it the result is clamped, so 100
        // gives 4 and is magnified after all; NaN fails both comparisons and is skipped too.
        if (c.seen >= 1.0f / 16.0f && c.seen <= 4.0f) {
            // The small factors here and below leave room for float rounding when the seen size
            // lies exactly on a step.
            EXPECT_GE(got, c.seen * 0.999f) << "magnified at " << c.seen;
            EXPECT_LE(got, c.seen * step * 1.001f) << "too large at " << c.seen;
        }
    }
}

TEST(SpriteAsset, ReadsSizesFromThePictureAndTheSheetRectangle) {
    RenderTest::AssetsFolder assets;
    const auto bare = Engine::Resources::Load<Engine::Sprite>("sprites/yellow");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->texturePath, "sprites/yellow.png");
    EXPECT_EQ(bare->pixelSize, Engine::Vector2(50, 50));
    // 50 pixels at 100 pixels a unit, which applies when only a picture exists and no sprite file
    // sets another value.
    EXPECT_EQ(bare->worldSize(), Engine::Vector2(0.5f, 0.5f));
    // Named with its extension, the picture is still found once.
    const auto withExt = Engine::Resources::Load<Engine::Sprite>("sprites/red.svg");
    ASSERT_TRUE(withExt);
    EXPECT_EQ(withExt->texturePath, "sprites/red.svg");

    const auto sheet = Engine::Resources::Load<Engine::Sprite>("sprites/sheet_right");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->hasRect());
    EXPECT_EQ(sheet->pixelSize, Engine::Vector2(100, 100));
    const auto panel = Engine::Resources::Load<Engine::Sprite>("sprites/panel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->border, glm::vec4(25, 25, 25, 25));
}

TEST(SpriteAsset, ABrokenSpriteFileIsReportedWithItsField) {
    RenderTest::AssetsFolder assets;
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {R"({"size": [1, 1]})", "texture"},
        {R"({"texture": "sprites/nothing.svg"})", "texture 'sprites/nothing.svg' not found"},
        {R"({"texture": "sprites/red.svg", "pivot": [0.5]})", "'pivot' needs 2 numbers"},
        {R"({"texture": "sprites/red.svg", "pixelsPerUnit": 0})", "'pixelsPerUnit' must be above 0"},
        {R"({"texture": "sprites/red.svg", "rect": [0, 0, 0, 10]})", "'rect' needs a width and height above 0"},
        {R"([1, 2])", "expected a JSON object"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new name for each case, so no result can come from an asset loaded earlier under the
        // same path.
        const std::string name = "bad" + std::to_string(n++);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before Load reads it.
        std::ofstream(assets.path() / "sprites" / (name + ".sprite.json")) << c.json;
        Engine::Log::Capture cap;
        EXPECT_FALSE(Engine::Resources::Load<Engine::Sprite>("sprites/" + name)) << c.json;
        // The message has to name the asset as well as the faulty field, so a reader of the log
        // can find the file.
        EXPECT_TRUE(cap.Contains("sprites/" + name)) << c.json;
        EXPECT_TRUE(cap.Contains(c.message)) << c.json << " should say: " << c.message;
    }
}

TEST(MeshAsset, LoadsTrianglesAndRefusesIndicesOutsideTheVertices) {
    RenderTest::AssetsFolder assets;
    const auto quad = Engine::Resources::Load<Engine::Mesh>("meshes/Quad");
    ASSERT_TRUE(quad);
    EXPECT_EQ(quad->vertices.size(), 4u);
    // Three indices make a triangle: 0, 2, 1 and 2, 3, 1 share the edge between vertices 1 and 2.
    EXPECT_EQ(quad->triangles, (std::vector<int>{0, 2, 1, 2, 3, 1}));
    EXPECT_EQ(quad->bounds.size, Engine::Vector3(1, 1, 0));
    auto copy = quad->Clone();
    copy->vertices[0] = {9, 9, 0};
    // Needed after writing to vertices directly: it is a plain public field, so nothing else
    // updates the bounds.
    copy->RecalculateBounds();
    EXPECT_EQ(quad->vertices[0], Engine::Vector3(-0.5f, -0.5f, 0));
    EXPECT_EQ(copy->bounds.max(), Engine::Vector3(9, 9, 0));

    Engine::Log::Capture cap;
    EXPECT_FALSE(Engine::Resources::Load<Engine::Mesh>("meshes/Broken"));
    // With 2 vertices only the indices 0 and 1 are valid. The message gives both the bad value and
    // its place in the list.
    EXPECT_TRUE(cap.Contains("triangle index 7 (entry 2) is outside the 2 vertices"));
}

} // namespace
