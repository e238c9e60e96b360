#pragma once
// Loads every scene, prefab and data asset under an assets folder without
// waking anything, and lists every problem with file and field: unknown
// fields and types, wrong value kinds, references to missing objects or
// assets, unknown tags and layers, and build-list entries with no file.
// File kinds that belong to the floors above (animator controllers, sprites,
// pictures, materials, shaders, meshes, and any later kind such as language
// files and fonts) register their own check by file-name suffix. A folder
// that is missing or holds nothing to check is itself a problem.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Engine {

class Validator {
public:
    struct Report {
        int filesChecked = 0;
        std::vector<std::string> problems;
    };
    // Uses `assetsDir` as the assets folder while it runs.
    static Report Run(const std::filesystem::path& assetsDir);

    // Adds the problems of one file whose name ends in the registered
    // suffix; `relative` is its path under the assets folder, the form every
    // problem line starts with.
    using FileCheck = std::function<void(const std::filesystem::path& file, const std::string& relative,
                                         std::vector<std::string>& problems)>;
    static bool RegisterFileCheck(std::string suffix, FileCheck check);
};

} // namespace Engine
