#pragma once
// Collects the message keys the game asks for: string literals passed
// straight to GetMessage in the sources (or to a screen's one-line wrapper
// of it named Message, LocalizedMessage or Localized), and key fields in scenes, prefabs
// and data assets. A field holds a message key when it is a level's
// "Location" or its name ends in "MessageKey", "MessageKeys",
// "LocalizationKey" or "LocalizationKeys" (any letter case); its value is a
// text or a list of texts.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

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

inline bool IsKeyField(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    auto ends = [&](const std::string& s) { return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0; };
    return name == "location" || ends("messagekey") || ends("messagekeys") || ends("localizationkey") ||
           ends("localizationkeys");
}

inline void ScanJson(const nlohmann::json& json, const std::string& where, KeyUses& keys) {
    if (json.is_array()) {
        for (const auto& item : json) ScanJson(item, where, keys);
    } else if (json.is_object()) {
        for (const auto& [name, value] : json.items()) {
            if (IsKeyField(name)) {
                if (value.is_string()) keys.emplace(value.get<std::string>(), where + " (" + name + ")");
                if (value.is_array())
                    for (const auto& v : value)
                        if (v.is_string()) keys.emplace(v.get<std::string>(), where + " (" + name + ")");
            }
            ScanJson(value, where, keys);
        }
    }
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
