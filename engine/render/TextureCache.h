#pragma once
// Picture files turned into regions of the sprite atlas. A file that is
// missing or broken gets the placeholder picture and one warning naming it;
// the game goes on.
//
// Vector pictures are rasterised at the scale they are drawn at, taken from
// the disk cache when it has them. A later request for a larger scale than
// the one held draws the picture again at that scale (nothing is shown
// magnified for long; see SetSettleFrames); smaller requests share the
// picture held.
//
// While a frame's draw lists are built the cache can defer: requests for
// pictures it lacks are noted (and answered with the placeholder), then
// LoadDeferred() decodes all of them at once on several threads and the
// frame builds its lists again. So the first frame of a scene decodes its
// pictures in parallel, and no frame is drawn with a half-loaded atlas.
//
// Decoding in the background (while the screen is covered, see
// PictureLoading): LoadDeferred() hands what was noted to background threads
// and the frame goes on without it; a later LoadDeferred() stores the batch
// once it is done (or waits for it, once background decoding is off).

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RasterCache.h"
#include "engine/render/TextureAtlas.h"

namespace Engine {

class TextureCache {
public:
    struct Entry {
        AtlasRegion region;
        float scale = 1.0f;       // picture pixels per pixel of the file's own size
        bool placeholder = false; // the file could not be used
    };

    // `diskCache` empty: SVGs are drawn every run, nothing is written.
    explicit TextureCache(int pageSize = 2048, std::filesystem::path diskCache = {});

    // The region of a picture file under the assets folder. An SVG is
    // rasterised at `svgScale` times its own size (or a larger scale asked
    // for earlier).
    const Entry& Get(const std::string& assetFile, float svgScale = 1.0f);
    // The entry held for a file, if any; loads nothing.
    const Entry* Find(const std::string& assetFile) const {
        const auto it = _entries.find(assetFile);
        return it == _entries.end() ? nullptr : &it->second;
    }
    // A small opaque white region, for geometry without a picture.
    const AtlasRegion& White() const { return _white; }
    const Entry& Placeholder() const { return _placeholder; }

    // Frames: a request for a larger scale than the one held is served
    // once it has been made in `frames` frames in a row (0, the default:
    // at once). The renderer counts its frames with NextFrame().
    void SetSettleFrames(int frames) { _settleFrames = std::max(frames, 0); }
    void NextFrame() { ++_frame; }

    // Note missing pictures instead of loading them, until LoadDeferred().
    void BeginDeferring();
    // Loads what was noted since BeginDeferring() (in parallel) and stops
    // deferring; true when anything was loaded, so lists built meanwhile
    // are stale.
    bool LoadDeferred();
    bool deferring() const { return _deferring; }
    // Whether LoadDeferred() may leave the decoding to background threads.
    void SetDecodeInBackground(bool background) { _background = background; }
    // A batch of pictures is being decoded in the background.
    bool decodingInBackground() const { return _batch != nullptr; }

    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    TextureAtlas& atlas() { return _atlas; }
    const TextureAtlas& atlas() const { return _atlas; }
    size_t size() const { return _entries.size(); }
    RasterCache& diskCache() { return _disk; }

    // The scale to rasterise a vector picture at when one of its own pixels
    // covers `seen` screen pixels: the next step up of a ladder of quarter
    // octaves (each step 19% above the one before), so a picture is never
    // shown magnified, never more than a fifth larger than it is drawn, and
    // nearby sizes share one picture. Kept between 1/16 and 4.
    static float RasterScaleFor(float seen);

    // How many threads decode a batch of pictures at most.
    static int DecodeThreads(size_t pictures);

private:
    struct Decoded;
    struct Batch;
    // Starts decoding what was noted (what is still wanted) on threads.
    void StartBatch();
    // Waits for the batch and puts its pictures into the atlas.
    void FinishBatch();
    bool Wants(const std::string& assetFile, float svgScale, const Entry** held) const;
    Decoded Decode(const std::string& assetFile, float svgScale);
    const Entry& Store(const std::string& assetFile, Decoded decoded);
    void RefreshRegions();

    TextureAtlas _atlas;
    RasterCache _disk;
    AtlasRegion _white;
    Entry _placeholder;
    Entry _pending; // answers deferred requests
    std::map<std::string, Entry> _entries;
    std::map<std::string, float> _deferred; // file -> largest scale asked for
    bool _deferring = false;
    bool _background = false;
    std::unique_ptr<Batch> _batch;
    struct Want {
        float scale = 0.0f;
        int64_t since = 0, last = -2;
    };
    std::map<std::string, Want> _wanted; // sharper copies asked for, not yet served
    int64_t _frame = 0;
    int _settleFrames = 0;
    int _layoutSeen = 0;
};

} // namespace Engine
