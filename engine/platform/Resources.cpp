/*
 * Turns a type and a resource path into a loaded object that later callers share. FindFile tries
 * the type's extensions under the assets folder; LoadAs then runs the loader registered for the
 * type or, for a data asset, builds the object its JSON names and has the installed field reader
 * fill it. Found files and loaded objects, failed loads included, are remembered until UnloadAll.
 * Loaders and the field reader therefore have to be in place before the first load that needs
 * them.
 */
#include "engine/core/JsonLimits.h"
#include "engine/platform/Resources.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Paths.h"

namespace Engine {

using Json = nlohmann::json;
namespace {

// The order of the extensions matters: FindFile takes the first one that has a file.
struct LoaderEntry {
    std::vector<std::string> extensions;
    Resources::Loader loader;
};

// A static inside the function, so a registration that runs while other static objects are still
// being built finds the map ready.
std::map<std::type_index, LoaderEntry>& Loaders() {
    static std::map<std::type_index, LoaderEntry> loaders;
    return loaders;
}

// The type is part of the key because one path can be loaded as several kinds. A null entry
// records a failed load. The map shares ownership, so an asset nobody uses stays in memory until
// UnloadAll.
std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Object>>& Cache() {
    static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Object>> cache;
    return cache;
}

const std::vector<std::string> kDataAssetExtensions{".asset.json"};

bool IsDataAssetType(std::type_index type) {
    if (type == std::type_index(typeid(ScriptableObject))) return true;
    const auto* entry = TypeRegistry::Instance().Find(type);
    return entry && !entry->isComponent;
}

// A registered loader goes before the data asset rule. Null means the type cannot be a resource at
// all.
const std::vector<std::string>* ExtensionsFor(std::type_index type) {
    if (const auto it = Loaders().find(type); it != Loaders().end()) return &it->second.extensions;
    if (IsDataAssetType(type)) return &kDataAssetExtensions;
    return nullptr;
}

// Compares whole parts: "cars/../x" is refused, "a..b" is accepted. An empty path and one starting
// with a slash are refused too.
bool SafeResourcePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    // No part between slashes may be "..".
    for (size_t start = 0; start <= path.size();) {
        // After the last slash `find` gives npos, which `min` turns into the length; `start` then
        // passes the end and the loop stops.
        const size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

// `ok` tells whether the file could be opened; an empty file gives an empty text with `ok` true.
std::string ReadFile(const std::filesystem::path& file, bool& ok) {
    std::ifstream in(file, std::ios::binary);
    ok = static_cast<bool>(in);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Resources::LoadResult LoadText(const std::filesystem::path& file, const std::string&) {
    bool ok = false;
    auto asset = std::make_shared<TextAsset>();
    asset->text = ReadFile(file, ok);
    if (!ok) return {nullptr, "cannot read the file"};
    asset->SetName(file.stem().string());
    return {asset, ""};
}

} // namespace

// The empty extension comes last: "intro" is tried as intro.txt, intro.json and intro.bytes before
// a file named just "intro".
ENGINE_REGISTER_ASSET(TextAsset, (std::vector<std::string>{".txt", ".json", ".bytes", ""}), LoadText)

bool Resources::RegisterLoader(std::type_index type, std::vector<std::string> extensions, Loader loader) {
    // Registering a type again replaces its earlier entry.
    Loaders()[type] = LoaderEntry{std::move(extensions), std::move(loader)};
    return true;
}

namespace {

// Files found, by assets folder, type and resource path: a scene names the
// same few assets many times (every panel its sprite), and each look for
// one is a file system call per extension. Only files that were there are
// kept; a missing one is looked for again.
using FoundKey = std::tuple<std::string, std::type_index, std::string>;
std::map<FoundKey, std::filesystem::path, std::less<>>& FoundFiles() {
    static std::map<FoundKey, std::filesystem::path, std::less<>> found;
    return found;
}

} // namespace

// Asked for "ui/car.svg" with the extension ".svg", this tries "ui/car.svg.svg" first and then the
// path as given.
std::optional<std::filesystem::path> Resources::FindFile(std::type_index type, std::string_view path) {
    if (!SafeResourcePath(path)) return std::nullopt;
    const auto* exts = ExtensionsFor(type);
    if (!exts) return std::nullopt;
    const auto assets = Paths::AssetsPath();
    FoundKey key{assets.native(), type, std::string(path)};
    auto& found = FoundFiles();
    if (const auto it = found.find(key); it != found.end()) return it->second;
    const auto base = assets / std::string(path);
    std::error_code ec;
    for (const auto& ext : *exts) {
        auto candidate = base;
        // Appends to the name. Replacing the extension instead would turn "car.v2" into "car.svg"
        // and lose the ".v2".
        candidate += ext;
        if (std::filesystem::is_regular_file(candidate, ec)) return found.emplace(std::move(key), candidate).first->second;
    }
    // A path given with its extension already.
    for (const auto& ext : *exts)
        if (!ext.empty() && path.size() > ext.size() && path.substr(path.size() - ext.size()) == ext &&
            std::filesystem::is_regular_file(base, ec))
            return found.emplace(std::move(key), base).first->second;
    return std::nullopt;
}

// Lists the folder itself, not its subfolders, as paths without extension that LoadAs accepts. A
// missing or refused folder gives an empty list.
std::vector<std::string> Resources::List(std::type_index type, std::string_view folder) {
    std::vector<std::string> out;
    const auto* exts = ExtensionsFor(type);
    if (!exts || !SafeResourcePath(folder)) return out;
    const auto dir = Paths::AssetsPath() / std::string(folder);
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return out;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        for (const auto& ext : *exts) {
            // "car.sprite.json" less the 12 characters of ".sprite.json" gives "car". The first
            // match wins, so a type that also has ".json" must name the longer extension earlier,
            // or the result is "car.sprite". A file named only by its extension is skipped.
            if (ext.empty() || name.size() <= ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
                continue;
            std::string resource(folder);
            if (!resource.empty() && resource.back() != '/') resource += '/';
            out.push_back(resource + name.substr(0, name.size() - ext.size()));
            break;
        }
    }
    // "car.sprite.json" beside "car.svg" is one resource, not two.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Problems go to `errors` when the caller gives a list, else to the log. Null means no object
// could be made; trouble with single fields is reported, but the asset is still returned.
std::shared_ptr<ScriptableObject> Resources::LoadScriptableObject(const std::filesystem::path& file,
                                                                   const std::string& resourcePath,
                                                                   std::vector<std::string>* errors) {
    const std::string where = file.string();
    auto report = [&](const std::string& m) {
        if (errors) errors->push_back(where + ": " + m);
        else Log::Warning(where + ": " + m);
    };
    bool ok = false;
    const std::string text = ReadFile(file, ok);
    if (!ok) {
        report("cannot read the file");
        return nullptr;
    }
    Json json;
    try {
        json = JsonLimits::Parse(text);
    } catch (const std::exception& e) {
        report(std::string("not valid JSON: ") + e.what());
        return nullptr;
    }
    // The order of the tests matters: `[]` throws on a JSON array or text, and on an object it
    // would add a missing key.
    if (!json.is_object() || !json.contains("type") || !json["type"].is_string()) {
        report("a data asset needs a \"type\" text naming its kind");
        return nullptr;
    }
    const std::string typeName = json["type"].get<std::string>();
    const auto* entry = TypeRegistry::Instance().Find(typeName);
    if (!entry || entry->isComponent) {
        report("unknown data asset type '" + typeName + "'");
        return nullptr;
    }
    // `made` keeps its share of the object, so if the cast fails the object is freed on return.
    std::shared_ptr<Object> made(entry->make().release());
    auto asset = std::dynamic_pointer_cast<ScriptableObject>(made);
    if (!asset) {
        report("type '" + typeName + "' is not a data asset");
        return nullptr;
    }
    // Cuts at the first dot: "taxi.asset.json" becomes "taxi", where stem() would leave
    // "taxi.asset".
    asset->SetName(file.filename().string().substr(0, file.filename().string().find('.')));
    asset->_assetPath = resourcePath;
    std::vector<std::string> local;
    // Without a reader the asset keeps the field values it was constructed with. `local` collects
    // the reader's messages when the caller gave no list, and they are logged below.
    if (FieldReader()) FieldReader()(*asset, json, where, errors ? *errors : local);
    else report("no reader for the fields of data assets is installed");
    for (const auto& m : local) Log::Warning(m);
    return asset;
}

Resources::FieldReaderFn& Resources::FieldReader() {
    static FieldReaderFn reader;
    return reader;
}

void Resources::SetFieldReader(FieldReaderFn reader) { FieldReader() = std::move(reader); }

// `quiet` silences only the warning about a file not found; a loader's error is still logged.
std::shared_ptr<Object> Resources::LoadAs(std::type_index type, std::string_view path, bool quiet) {
    const auto key = std::make_pair(type, std::string(path));
    auto& cache = Cache();
    if (const auto it = cache.find(key); it != cache.end()) return it->second;

    std::shared_ptr<Object> result;
    const auto file = FindFile(type, path);
    if (!file) {
        if (!quiet) Log::Warning("Resource not found: '" + std::string(path) + "'");
    } else if (const auto it = Loaders().find(type); it != Loaders().end()) {
        try {
            // A loader may return an asset together with an error: the error is logged and the
            // asset kept. An exception leaves the result null and does not reach the caller.
            LoadResult loaded = it->second.loader(*file, std::string(path));
            if (!loaded.error.empty()) Log::Warning("Resource '" + std::string(path) + "' could not be loaded: " + loaded.error);
            result = loaded.asset;
        } catch (const std::exception& e) {
            Log::Warning("Resource '" + std::string(path) + "' could not be loaded: " + e.what());
        }
    } else {
        auto asset = LoadScriptableObject(*file, std::string(path), nullptr);
        // Only warns: the object is still returned and cached under the type asked for, so a
        // caller must check its real type before using it as that type.
        if (asset && TypeRegistry::Instance().Find(type) &&
            std::type_index(typeid(*asset)) != type && type != std::type_index(typeid(ScriptableObject))) {
            Log::Warning("Resource '" + std::string(path) + "' is a " + std::string(asset->name()) +
                         " of another type than asked for.");
        }
        result = asset;
    }
    cache[key] = result; // failures too, so a missing asset warns once
    return result;
}

// Loads the path as every registered kind that has a file for it, so one name can give several
// assets. Data assets without a loader of their own are not covered.
std::vector<std::shared_ptr<Object>> Resources::Preload(std::string_view path) {
    std::vector<std::shared_ptr<Object>> loaded;
    if (!SafeResourcePath(path)) return loaded;
    const auto base = Paths::AssetsPath() / std::string(path);
    std::error_code ec;
    for (const auto& [type, entry] : Loaders()) {
        // Kinds tried before are answered from the cache, and one that failed is passed over
        // without another attempt.
        if (const auto it = Cache().find(std::make_pair(type, std::string(path))); it != Cache().end()) {
            if (it->second) loaded.push_back(it->second);
            continue;
        }
        bool found = false;
        // Only kinds with a file extension of their own: a bare path would
        // make every file a text asset too.
        for (const auto& ext : entry.extensions) {
            if (ext.empty() || found) continue;
            auto candidate = base;
            candidate += ext;
            const bool named = path.size() > ext.size() && path.substr(path.size() - ext.size()) == ext;
            found = std::filesystem::is_regular_file(candidate, ec) || (named && std::filesystem::is_regular_file(base, ec));
        }
        // Testing for the file first keeps LoadAs from caching a null for each kind that has none.
        if (!found) continue;
        if (auto asset = LoadAs(type, path, /*quiet=*/true)) loaded.push_back(std::move(asset));
    }
    return loaded;
}

// Assets still held elsewhere live on, but the next load makes a new object. Remembered failures
// go too, so a file added since can be found.
void Resources::UnloadAll() {
    Cache().clear();
    FoundFiles().clear();
}

} // namespace Engine
