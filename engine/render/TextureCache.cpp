#include "engine/render/TextureCache.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/render/ImageLoader.h"
#include "engine/render/PictureLoading.h"

namespace Engine {

struct TextureCache::Decoded {
    std::optional<PixelImage> image;
    std::string error;
    float scale = 1.0f;
};

TextureCache::TextureCache(int pageSize, std::filesystem::path diskCache) : _atlas(pageSize), _disk(std::move(diskCache)) {
    PixelImage white(4, 4);
    white.Fill(255, 255, 255, 255);
    _white = _atlas.Add(white);
    _placeholder.region = _atlas.Add(ImageLoader::Placeholder(16));
    _placeholder.placeholder = true;
    _pending = _placeholder;
    RefreshRegions();
}

void TextureCache::RefreshRegions() {
    _layoutSeen = _atlas.layoutVersion();
    _atlas.Refresh(_white);
    // Sample the middle of the white square only, never its edge.
    const Vector2 mid = (_white.uvMin + _white.uvMax) * 0.5f;
    _white.uvMin = _white.uvMax = mid;
    _atlas.Refresh(_placeholder.region);
    _atlas.Refresh(_pending.region);
    for (auto& [file, entry] : _entries) _atlas.Refresh(entry.region);
}

bool TextureCache::Wants(const std::string& assetFile, float svgScale, const Entry** held) const {
    const auto it = _entries.find(assetFile);
    *held = it == _entries.end() ? nullptr : &it->second;
    if (!*held) return true;
    const Entry& e = **held;
    // Bitmaps have one size; a broken file stays broken for the run.
    if (e.placeholder || !ImageLoader::IsSvg(assetFile)) return false;
    return svgScale > e.scale * 1.001f;
}

TextureCache::Decoded TextureCache::Decode(const std::string& assetFile, float svgScale) {
    Decoded d;
    const bool svg = ImageLoader::IsSvg(assetFile);
    d.scale = svg ? svgScale : 1.0f;
    if (assetFile.empty() || assetFile.find("..") != std::string::npos) {
        d.error = "not a path inside the assets folder";
        return d;
    }
    const auto file = Paths::AssetsPath() / assetFile;
    d.image = svg ? _disk.Load(file, svgScale, d.error) : ImageLoader::Load(file, 1.0f, d.error);
    return d;
}

const TextureCache::Entry& TextureCache::Store(const std::string& assetFile, Decoded decoded) {
    Entry entry;
    if (decoded.image) {
        entry.region = _atlas.Add(*decoded.image);
        entry.scale = decoded.scale;
    }
    if (!entry.region.valid()) {
        if (!_entries.count(assetFile))
            Log::Warning("Picture '" + assetFile + "' could not be loaded (" +
                         (decoded.error.empty() ? "no pixels" : decoded.error) + "); drawing a placeholder.");
        else return _entries[assetFile]; // a sharper copy failed: keep the one held
        entry = _placeholder;
    }
    Entry& stored = _entries[assetFile];
    stored = entry;
    if (_atlas.layoutVersion() != _layoutSeen) RefreshRegions();
    return stored;
}

const TextureCache::Entry& TextureCache::Get(const std::string& assetFile, float svgScale) {
    if (!(svgScale > 0.0f) || !std::isfinite(svgScale)) svgScale = 1.0f;
    const Entry* held = nullptr;
    if (!Wants(assetFile, svgScale, &held)) return *held;
    if (held && _settleFrames > 0) {
        // A sharper copy only once the larger size has been asked for over
        // several frames in a row, at the largest size asked meanwhile: a
        // picture scaling in is drawn again once, not at every step.
        Want& want = _wanted[assetFile];
        if (want.last < _frame - 1) {
            want.since = _frame;
            want.scale = 0.0f;
        }
        want.last = _frame;
        want.scale = std::max(want.scale, svgScale);
        if (_frame - want.since + 1 < _settleFrames) return *held;
        svgScale = want.scale;
        _wanted.erase(assetFile);
    }
    if (_deferring) {
        float& scale = _deferred[assetFile];
        scale = std::max(scale, svgScale);
        return held ? *held : _pending;
    }
    return Store(assetFile, Decode(assetFile, svgScale));
}

void TextureCache::BeginDeferring() { _deferring = true; }

float TextureCache::RasterScaleFor(float seen) {
    constexpr float kSmallest = 1.0f / 16.0f, kLargest = 4.0f;
    if (!(seen > kSmallest) || !std::isfinite(seen)) return std::isfinite(seen) || std::isnan(seen) ? kSmallest : kLargest;
    // A hair of tolerance keeps an exact step (0.5 drawn at 0.5) on its step
    // despite rounding in the matrices it came from.
    const float steps = std::ceil(std::log2(seen) * 4.0f - 0.01f);
    return std::clamp(std::exp2(steps / 4.0f), kSmallest, kLargest);
}

int TextureCache::DecodeThreads(size_t pictures) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::min<size_t>({pictures, static_cast<size_t>(cores), 8}));
}

struct TextureCache::Batch {
    struct Job {
        std::string file;
        float scale;
        Decoded result;
    };
    std::vector<Job> jobs;
    std::atomic<size_t> next{0};
    std::atomic<size_t> finished{0};
    std::vector<std::thread> pool;
    bool background = false;

    bool done() const { return finished.load(std::memory_order_acquire) == jobs.size(); }
};

TextureCache::~TextureCache() {
    if (_batch) {
        for (auto& t : _batch->pool) t.join();
        if (_batch->background) PictureLoading::BackgroundBatchEnded();
    }
}

void TextureCache::StartBatch() {
    auto batch = std::make_unique<Batch>();
    for (auto& [file, scale] : _deferred) {
        const Entry* held = nullptr;
        // Noted again while an earlier batch decoded it: nothing left to do.
        if (Wants(file, scale, &held)) batch->jobs.push_back({file, scale, {}});
    }
    _deferred.clear();
    if (batch->jobs.empty()) return;
    Batch* b = batch.get();
    auto work = [this, b] {
        for (size_t i = b->next++; i < b->jobs.size(); i = b->next++) {
            b->jobs[i].result = Decode(b->jobs[i].file, b->jobs[i].scale);
            b->finished.fetch_add(1, std::memory_order_release);
        }
    };
    b->background = _background;
    // Decoding in the frame, this thread takes its share; in the background
    // it leaves all of it to the pool.
    const int threads = DecodeThreads(b->jobs.size());
    for (int t = b->background ? 0 : 1; t < threads; ++t) b->pool.emplace_back(work);
    if (b->background) PictureLoading::BackgroundBatchStarted();
    else work();
    _batch = std::move(batch);
}

void TextureCache::FinishBatch() {
    std::unique_ptr<Batch> batch = std::move(_batch);
    for (auto& t : batch->pool) t.join();
    if (batch->background) PictureLoading::BackgroundBatchEnded();
    auto& jobs = batch->jobs;
    // Tallest first packs the shelves tightest; the name settles ties, so a
    // scene's atlas comes out the same every run.
    std::sort(jobs.begin(), jobs.end(), [](const Batch::Job& a, const Batch::Job& b) {
        const int ha = a.result.image ? a.result.image->height() : 0, hb = b.result.image ? b.result.image->height() : 0;
        return ha != hb ? ha > hb : a.file < b.file;
    });
    for (auto& job : jobs) {
        Store(job.file, std::move(job.result));
        job.result = {}; // each decoded picture goes as soon as the atlas has its copy
    }
#ifdef __GLIBC__
    // The decoding threads' allocator pools hold what the pictures took;
    // hand it back rather than keep it for the rest of the run.
    malloc_trim(0);
#endif
}

bool TextureCache::LoadDeferred() {
    _deferring = false;
    bool stored = false;
    // A background batch is taken in once done, or waited for once the
    // frames may no longer go on without it.
    if (_batch && (!_background || _batch->done())) {
        FinishBatch();
        stored = true;
    }
    if (_deferred.empty() || _batch) return stored;
    StartBatch();
    if (!_batch) return stored;
    if (_background) return stored;
    FinishBatch();
    return true;
}

} // namespace Engine
