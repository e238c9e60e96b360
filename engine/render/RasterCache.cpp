/*
 * Looks up a drawn SVG by a hash of its bytes and its scale, and falls back to ImageLoader when no
 * usable entry is found. Load drives the rest: EntryPath names the entry, Read checks it, and
 * Write stores a fresh drawing. Read and Write share Header, so a field added to one has to be
 * handled in the other. After construction only the counters and the warning flag change, and they
 * are atomic, so Load takes no lock.
 */
#include "engine/render/RasterCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Paths.h"
#include "engine/render/ImageLoader.h"

namespace Engine {
namespace {

constexpr char kMagic[4] = {'K', 'V', 'R', 'P'};
// Read's limit on each side, tested before it makes room for pixels: at most 8192 x 8192 x 4 =
// 268435456 bytes.
constexpr int kMaxSide = 8192;

// Fixed-size head of an entry; the pixels follow it.
struct Header {
    char magic[4];
    uint32_t version;
    uint64_t contentHash;
    uint32_t scaleMilli;
    uint32_t width;
    uint32_t height;
    // Keeps pixelHash on an 8-byte boundary without hidden padding: the fields before it take 4 +
    // 4 + 8 + 4 x 4 = 32 bytes, and the hash makes 40.
    uint32_t reserved;
    uint64_t pixelHash;
};
static_assert(sizeof(Header) == 40, "the entry head is read and written as it lies in memory");

uint32_t ScaleMilli(float scale) { return static_cast<uint32_t>(std::lround(std::clamp(scale, 0.0f, 1000.0f) * 1000.0f)); }

// The results are stored in entry names and heads, so changing a constant here makes existing
// entries unusable.
uint64_t Fnv1a(const uint8_t* data, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) {
        h ^= data[i];
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace

RasterCache::RasterCache(std::filesystem::path folder) : _folder(std::move(folder)) {}

std::filesystem::path RasterCache::DefaultFolder() { return Paths::CachePath() / "pictures"; }

uint64_t RasterCache::HashBytes(const std::string& bytes) {
    // The length goes in too, so a file cut short never hashes like its start.
    return Fnv1a(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) ^ (bytes.size() * 0x9E3779B97F4A7C15ull);
}

std::filesystem::path RasterCache::EntryPath(uint64_t contentHash, float scale) const {
    char name[64];
    // The hash is padded to 16 hex digits; at scale 1.5 the name ends in "-1500.px".
    std::snprintf(name, sizeof name, "%016llx-%u.px", static_cast<unsigned long long>(contentHash), ScaleMilli(scale));
    return _folder / name;
}

std::optional<PixelImage> RasterCache::Load(const std::filesystem::path& svg, float scale, std::string& error) {
    if (_folder.empty()) return ImageLoader::Load(svg, scale, error);
    // The SVG is read even on a hit, because its content is the key: an edited file gets a new
    // entry name without any date check.
    const auto bytes = AtomicFile::ReadWhole(svg);
    if (!bytes) return ImageLoader::Load(svg, scale, error); // says what is wrong with the file
    const uint64_t hash = HashBytes(*bytes);
    const auto entry = EntryPath(hash, scale);
    if (auto cached = Read(entry, hash, scale)) {
        ++_hits;
        return cached;
    }
    // A rejected entry counts here as well as in `_rejected`.
    ++_misses;
    auto image = ImageLoader::Load(svg, scale, error);
    if (image) Write(entry, hash, scale, *image);
    return image;
}

std::optional<PixelImage> RasterCache::Read(const std::filesystem::path& entry, uint64_t hash, float scale) {
    // Opened at its end, so that tellg gives the file's size; the seek below goes back to the
    // head.
    std::ifstream in(entry, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt; // no entry yet
    // The pixels go straight into the picture: a large backdrop is read
    // without a second copy of it in memory.
    const std::streamoff size = in.tellg();
    Header h{};
    in.seekg(0);
    std::optional<PixelImage> image;
    // The tests run from cheap to costly, and the pixels are hashed last. A failure after the
    // picture was made still returns nothing, so half-read pixels never get out.
    const bool sound = [&] {
        if (size < static_cast<std::streamoff>(sizeof h) || !in.read(reinterpret_cast<char*>(&h), sizeof h)) return false;
        if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.version != FormatVersion) return false;
        if (h.contentHash != hash || h.scaleMilli != ScaleMilli(scale)) return false;
        if (h.width < 1 || h.height < 1 || h.width > kMaxSide || h.height > kMaxSide) return false;
        const size_t pixels = static_cast<size_t>(h.width) * h.height * 4;
        // The length must match exactly: a 2 x 3 picture needs 40 + 24 = 64 bytes.
        if (static_cast<size_t>(size) != sizeof h + pixels) return false;
        image.emplace(static_cast<int>(h.width), static_cast<int>(h.height));
        if (!in.read(reinterpret_cast<char*>(image->data()), static_cast<std::streamsize>(pixels))) return false;
        return Fnv1a(image->data(), pixels) == h.pixelHash;
    }();
    if (!sound) {
        ++_rejected;
        return std::nullopt;
    }
    return image;
}

void RasterCache::Write(const std::filesystem::path& entry, uint64_t hash, float scale, const PixelImage& image) {
    // Read assumes four bytes a pixel and sides of at least 1, so other pictures are not stored.
    if (image.channels() != 4 || image.empty()) return;
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.version = FormatVersion;
    h.contentHash = hash;
    h.scaleMilli = ScaleMilli(scale);
    h.width = static_cast<uint32_t>(image.width());
    h.height = static_cast<uint32_t>(image.height());
    h.pixelHash = Fnv1a(image.data(), image.byteSize());
    std::string bytes(sizeof h + image.byteSize(), '\0');
    std::memcpy(bytes.data(), &h, sizeof h);
    std::memcpy(bytes.data() + sizeof h, image.data(), image.byteSize());

    std::error_code ec;
    std::filesystem::create_directories(_folder, ec);
    std::string error;
    if (!ec && AtomicFile::WriteCacheFile(entry, bytes, error)) return;
    if (ec) error = "cannot create " + _folder.string() + ": " + ec.message();
    // Said once a run: the game plays on, drawing its pictures each time.
    if (!_warnedWrite.exchange(true)) Log::Warning("Rasterised pictures are not kept on disk: " + error);
}

} // namespace Engine
