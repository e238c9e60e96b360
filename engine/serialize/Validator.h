#pragma once
// Loads every scene, prefab and data asset under an assets folder without
// waking anything, and lists every problem with file and field: unknown
// fields and types, wrong value kinds, references to missing objects or
// assets, unknown tags and layers, and build-list entries with no file.

#include <filesystem>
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
};

} // namespace Engine
