#pragma once
// Checks of the shipped language files, for `korvane validate` and the
// tests: every file reads cleanly (no line the game would skip, no repeated
// key, UTF-8), every file holds the same keys, a message keeps the "{0}"
// placeholders and rich-text tags of its English original, and each
// language of the game has a file.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace Korvane {

class LocalizationFiles {
public:
    // The problems of one language file, `relative` being its path under the
    // assets folder ("Localization/de.txt"); each problem line starts with
    // it. The other files of its folder are read to compare key sets.
    static void Check(const std::filesystem::path& file, const std::string& relative,
                      std::vector<std::string>& problems);

    // Every problem of a whole Localization folder.
    static std::vector<std::string> CheckFolder(const std::filesystem::path& folder);

    // The message keys a scene, prefab or data asset names: the values of
    // every field that is a level's "Location" or whose name ends in
    // "MessageKey(s)" or "LocalizationKey(s)" (any letter case), a text or a
    // list of texts. Pairs of key and field name, in file order.
    static bool IsKeyField(std::string name);
    static std::vector<std::pair<std::string, std::string>> KeyFields(const nlohmann::json& json);

    // The problems of one scene, prefab or data asset file whose key fields
    // name a key that a language file of `assetsDir`/Localization lacks.
    static void CheckKeyFields(const std::filesystem::path& file, const std::string& relative,
                               const std::filesystem::path& assetsDir, std::vector<std::string>& problems);

    // "{0}" placeholders and rich-text tags of a message, in order.
    static std::vector<std::string> Markup(const std::string& message);
};

} // namespace Korvane
