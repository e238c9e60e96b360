#include "engine/serialize/ParsedFileCache.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/JsonLimits.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Paths.h"

namespace Engine {
namespace {

constexpr char kMagic[4] = {'K', 'V', 'J', 'B'};

// Fixed-size head of an entry; the tree's bytes follow it.
struct Header {
    char magic[4];
    uint32_t version;
    uint64_t textHash;
    uint64_t textSize;
    uint64_t bodySize;
    uint64_t bodyHash;
};
static_assert(sizeof(Header) == 40, "the entry head is read and written as it lies in memory");

// Eight bytes at a time: hashing the text must cost a small part of
// parsing it.
uint64_t Mix(uint64_t h, uint64_t word) {
    h ^= word * 0x9E3779B97F4A7C15ull;
    h = (h << 31) | (h >> 33);
    return h * 0xBF58476D1CE4E5B9ull;
}

uint64_t Hash(const char* data, size_t n) {
    uint64_t h = 0x243F6A8885A308D3ull ^ (n * 0x94D049BB133111EBull);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, 8);
        h = Mix(h, word);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, data + i, n - i);
    h = Mix(h, tail ^ (static_cast<uint64_t>(n - i) << 56));
    h ^= h >> 29;
    return h * 0x94D049BB133111EBull;
}

// The tree as its own kinds and bytes: a kind byte, then for a text or a
// list or an object its count (4 bytes), for a number its 8 bytes as they
// lie in memory, for an object each key as a counted text followed by its
// value. Keys come in the tree's order (sorted), so reading puts each one at
// the end of its object. Reading a text is one copy, not a byte at a time.
enum Kind : uint8_t { Null, False, True, Signed, Unsigned, Real, Text, List, Map };

void PutCount(std::string& out, size_t n) {
    const auto v = static_cast<uint32_t>(n);
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void Put(std::string& out, const nlohmann::json& j) {
    using T = nlohmann::json::value_t;
    switch (j.type()) {
    case T::boolean: out.push_back(static_cast<char>(j.get<bool>() ? True : False)); return;
    case T::number_integer: {
        out.push_back(static_cast<char>(Signed));
        const auto v = j.get<int64_t>();
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
        return;
    }
    case T::number_unsigned: {
        out.push_back(static_cast<char>(Unsigned));
        const auto v = j.get<uint64_t>();
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
        return;
    }
    case T::number_float: {
        out.push_back(static_cast<char>(Real));
        const auto v = j.get<double>();
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
        return;
    }
    case T::string: {
        const auto& text = j.get_ref<const std::string&>();
        out.push_back(static_cast<char>(Text));
        PutCount(out, text.size());
        out.append(text);
        return;
    }
    case T::array:
        out.push_back(static_cast<char>(List));
        PutCount(out, j.size());
        for (const auto& e : j) Put(out, e);
        return;
    case T::object:
        out.push_back(static_cast<char>(Map));
        PutCount(out, j.size());
        for (const auto& [key, value] : j.items()) {
            PutCount(out, key.size());
            out.append(key);
            Put(out, value);
        }
        return;
    default: out.push_back(static_cast<char>(Null)); return; // null (a parse makes no other kinds)
    }
}

// Reads what Put wrote; false for bytes it did not write (cut short, an
// unknown kind, counts past the end, nesting deeper than a parse allows).
class Reader {
public:
    Reader(const char* at, const char* end) : _at(at), _end(end) {}
    bool Read(nlohmann::json& j, int depth = 0) {
        if (_at >= _end || depth > JsonLimits::MaxDepth) return false;
        const auto kind = static_cast<uint8_t>(*_at++);
        switch (kind) {
        case Null: j = nullptr; return true;
        case False: j = false; return true;
        case True: j = true; return true;
        case Signed: return Number<int64_t>(j);
        case Unsigned: return Number<uint64_t>(j);
        case Real: return Number<double>(j);
        case Text: {
            std::string text;
            if (!String(text)) return false;
            j = std::move(text);
            return true;
        }
        case List: {
            uint32_t n = 0;
            if (!Count(n) || n > static_cast<size_t>(_end - _at)) return false;
            j = nlohmann::json::array();
            auto& list = j.get_ref<nlohmann::json::array_t&>();
            list.resize(n);
            for (auto& e : list)
                if (!Read(e, depth + 1)) return false;
            return true;
        }
        case Map: {
            uint32_t n = 0;
            if (!Count(n) || n > static_cast<size_t>(_end - _at)) return false;
            j = nlohmann::json::object();
            auto& map = j.get_ref<nlohmann::json::object_t&>();
            for (uint32_t i = 0; i < n; ++i) {
                std::string key;
                if (!String(key)) return false;
                // Sorted keys: each goes at the end (a repeat would be no tree Put wrote).
                if (!map.empty() && !(map.rbegin()->first < key)) return false;
                auto it = map.emplace_hint(map.end(), std::move(key), nullptr);
                if (!Read(it->second, depth + 1)) return false;
            }
            return true;
        }
        default: return false;
        }
    }
    bool AtEnd() const { return _at == _end; }

private:
    bool Count(uint32_t& n) {
        if (_end - _at < static_cast<std::ptrdiff_t>(sizeof n)) return false;
        std::memcpy(&n, _at, sizeof n);
        _at += sizeof n;
        return true;
    }
    bool String(std::string& out) {
        uint32_t n = 0;
        if (!Count(n) || n > static_cast<size_t>(_end - _at)) return false;
        out.assign(_at, n);
        _at += n;
        return true;
    }
    template <class V>
    bool Number(nlohmann::json& j) {
        if (_end - _at < static_cast<std::ptrdiff_t>(sizeof(V))) return false;
        V v;
        std::memcpy(&v, _at, sizeof v);
        _at += sizeof v;
        j = v;
        return true;
    }
    const char* _at;
    const char* _end;
};

} // namespace

ParsedFileCache::ParsedFileCache(std::filesystem::path folder) : _folder(std::move(folder)) {}

ParsedFileCache& ParsedFileCache::Shared() {
    // Made again when the engine's cache path has moved (a test's own
    // folder); the caches made before live on, for a reader still using one.
    static std::mutex mutex;
    static std::vector<std::unique_ptr<ParsedFileCache>> caches;
    const std::lock_guard lock(mutex);
    const std::filesystem::path folder = Paths::CachePath() / "parsed";
    if (caches.empty() || caches.back()->folder() != folder) caches.push_back(std::make_unique<ParsedFileCache>(folder));
    return *caches.back();
}

uint64_t ParsedFileCache::HashBytes(std::string_view bytes) { return Hash(bytes.data(), bytes.size()); }

std::filesystem::path ParsedFileCache::EntryPath(std::string_view text) const {
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-%llu.tree", static_cast<unsigned long long>(HashBytes(text)),
                  static_cast<unsigned long long>(text.size()));
    return _folder / name;
}

nlohmann::json ParsedFileCache::Parse(std::string_view text) {
    if (_folder.empty() || text.size() < MinTextSize) return JsonLimits::Parse(text);
    const uint64_t hash = HashBytes(text);
    const auto entry = EntryPath(text);
    if (const auto bytes = AtomicFile::ReadWhole(entry)) {
        Header h{};
        const bool sound = [&] {
            if (bytes->size() < sizeof h) return false;
            std::memcpy(&h, bytes->data(), sizeof h);
            if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.version != FormatVersion) return false;
            if (h.textHash != hash || h.textSize != text.size()) return false;
            if (h.bodySize != bytes->size() - sizeof h) return false;
            return Hash(bytes->data() + sizeof h, h.bodySize) == h.bodyHash;
        }();
        if (sound) {
            // The body is what this cache wrote from a parsed tree (its
            // checksum says so); should it still not read, the text decides.
            nlohmann::json tree;
            Reader reader(bytes->data() + sizeof h, bytes->data() + bytes->size());
            if (reader.Read(tree) && reader.AtEnd()) {
                ++_hits;
                return tree;
            }
        }
        ++_rejected;
    }
    ++_misses;
    nlohmann::json tree = JsonLimits::Parse(text);
    std::string body;
    Put(body, tree);
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.version = FormatVersion;
    h.textHash = hash;
    h.textSize = text.size();
    h.bodySize = body.size();
    h.bodyHash = Hash(body.data(), body.size());
    std::string bytes(sizeof h + body.size(), '\0');
    std::memcpy(bytes.data(), &h, sizeof h);
    std::memcpy(bytes.data() + sizeof h, body.data(), body.size());
    std::error_code ec;
    std::filesystem::create_directories(_folder, ec);
    std::string error;
    if (!ec) AtomicFile::WriteCacheFile(entry, bytes, error);
    return tree;
}

} // namespace Engine
