#pragma once
// Assets found by path under the assets folder, without their extension:
// Resources::Load<TextAsset>("Localization/en"),
// Resources::Load<LevelData>("Data/LevelData/Level1"). A missing or broken
// asset gives nothing and logs a warning; assets are loaded once and shared.
//
// Each asset type registers how it loads (its file extensions and a loader)
// with ENGINE_REGISTER_ASSET. Data assets (ScriptableObject) are JSON files
// "*.asset.json" naming their registered type: {"type": "Korvane::LevelData", ...}.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace Engine {

class Reflector;

class TextAsset : public Object {
public:
    std::string text;
};

// A designer-made data object stored as an asset.
class ScriptableObject : public Object {
public:
    virtual void Reflect(Reflector&) {}
    const std::string& assetPath() const { return _assetPath; }

private:
    friend class Resources;
    std::string _assetPath;
};

class Resources {
public:
    struct LoadResult {
        std::shared_ptr<Object> asset;
        std::string error; // set when the file exists but cannot be used
    };
    using Loader = std::function<LoadResult(const std::filesystem::path& file, const std::string& resourcePath)>;

    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        return std::dynamic_pointer_cast<T>(LoadAs(typeid(T), path, /*quiet=*/false));
    }
    // Every asset of type T in a folder (not below it), ordered by path.
    template <class T>
    static std::vector<std::shared_ptr<T>> LoadAll(std::string_view folder) {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& p : List(typeid(T), folder))
            if (auto a = std::dynamic_pointer_cast<T>(LoadAs(typeid(T), p, false))) out.push_back(a);
        return out;
    }
    template <class T>
    static bool Exists(std::string_view path) {
        return FindFile(typeid(T), path).has_value();
    }

    // The file behind a resource path, if there is one.
    static std::optional<std::filesystem::path> FindFile(std::type_index type, std::string_view path);
    static std::vector<std::string> List(std::type_index type, std::string_view folder);
    static std::shared_ptr<Object> LoadAs(std::type_index type, std::string_view path, bool quiet);
    // Loads a data asset file and reports every problem with it.
    static std::shared_ptr<ScriptableObject> LoadScriptableObject(const std::filesystem::path& file,
                                                                   const std::string& resourcePath,
                                                                   std::vector<std::string>* errors);

    // Fills a new data asset's fields from its file; installed by the floor
    // that knows how fields are described (serialize), so this one only
    // finds, parses and caches files.
    using FieldReaderFn = std::function<void(ScriptableObject& asset, nlohmann::json& file,
                                             const std::string& where, std::vector<std::string>& errors)>;
    static void SetFieldReader(FieldReaderFn reader);

    static bool RegisterLoader(std::type_index type, std::vector<std::string> extensions, Loader loader);
    // Loads every asset that `path` names, of each registered kind that has
    // a file there, as the first Load of that kind would (so that a scene
    // about to be built finds them ready). A path that names no such file
    // is left alone: nothing is remembered as missing.
    static std::vector<std::shared_ptr<Object>> Preload(std::string_view path);
    // Forgets every loaded asset (tests, asset reloads).
    static void UnloadAll();

private:
    static FieldReaderFn& FieldReader();
};

// A field that names an asset by resource path; loaded on first use.
template <class T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(std::string path) : _path(std::move(path)) {}
    AssetRef(std::shared_ptr<T> asset) : _cache(std::move(asset)) {}

    const std::string& path() const { return _path; }
    void SetPath(std::string path) {
        _path = std::move(path);
        _cache.reset();
        _tried = false;
    }
    std::shared_ptr<T> shared() const {
        if (!_cache && !_tried && !_path.empty()) {
            _tried = true;
            _cache = Resources::Load<T>(_path);
        }
        return _cache;
    }
    T* Get() const { return shared().get(); }
    T* operator->() const {
        T* p = Get();
        if (!p) throw MissingReferenceException("Asset '" + _path + "' is missing.");
        return p;
    }
    explicit operator bool() const { return Get() != nullptr; }
    bool empty() const { return _path.empty() && !_cache; }

private:
    std::string _path;
    mutable std::shared_ptr<T> _cache;
    mutable bool _tried = false;
};

} // namespace Engine

#define ENGINE_REGISTER_ASSET(T, EXTENSIONS, LOADER)                                                           \
    namespace {                                                                                                \
    [[maybe_unused]] const bool ENGINE_CONCAT(_engineAssetLoader, __LINE__) =                                  \
        ::Engine::Resources::RegisterLoader(typeid(T), EXTENSIONS, LOADER);                                    \
    }
