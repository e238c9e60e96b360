#pragma once
// Collects the message keys the game asks for: string literals passed
// straight to GetMessage in the sources (or to a screen's one-line wrapper
// of it named Message, LocalizedMessage or Localized), and key fields in scenes, prefabs
// and data assets (the fields LocalizationFiles::KeyFields names).
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "text/LocalizationFiles.h"

namespace TextTests {

// Key -> the first place that asks for it.
using KeyUses = std::map<std::string, std::string>;

inline std::string ReadWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::string Unescape(const std::string& literal) {
    std::string out;
    for (size_t i = 0; i < literal.size(); ++i) {
        if (literal[i] == '\\' && i + 1 < literal.size()) ++i;
        out.push_back(literal[i]);
    }
    return out;
}

inline void ScanSource(const std::string& text, const std::string& where, KeyUses& keys) {
    // GetMessage("KEY") with only the literal between the brackets; a key
    // built at run time ("TUT_" + n + "A") is not a literal and is listed by
    // hand where the test uses the scanner.
    static const std::regex call(R"re(\b(?:GetMessage|Message|LocalizedMessage|Localized)\s*\(\s*"((?:[^"\\]|\\.)*)"\s*\))re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it)
        keys.emplace(Unescape((*it)[1].str()), where);
}

inline void ScanJson(const nlohmann::json& json, const std::string& where, KeyUses& keys) {
    for (const auto& [key, field] : Korvane::LocalizationFiles::KeyFields(json)) keys.emplace(key, where + " (" + field + ")");
}

// Every key asked for under `root`: sources (*.h, *.cpp) and asset files
// (*.json). Unreadable JSON is reported through `errors`.
inline KeyUses ScanTree(const std::filesystem::path& root, std::vector<std::string>* errors = nullptr) {
    KeyUses keys;
    std::error_code ec;
    if (!std::filesystem::exists(root, ec)) return keys;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec)) {
        if (!entry.is_regular_file()) continue;
        const auto& path = entry.path();
        const std::string ext = path.extension().string();
        const std::string where = path.lexically_relative(root.parent_path()).generic_string();
        if (ext == ".h" || ext == ".cpp") {
            ScanSource(ReadWhole(path), where, keys);
        } else if (ext == ".json") {
            try {
                ScanJson(nlohmann::json::parse(ReadWhole(path)), where, keys);
            } catch (const std::exception& e) {
                if (errors) errors->push_back(where + ": " + e.what());
            }
        }
    }
    return keys;
}

} // namespace TextTests
