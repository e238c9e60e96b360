#pragma once
// Checks of the shipped language files, for `korvane validate` and the
// tests: every file reads cleanly (no line the game would skip, no repeated
// key, UTF-8), every file holds the same keys, a message keeps the "{0}"
// placeholders and rich-text tags of its English original, and each
// language of the game has a file.

#include <filesystem>
#include <string>
#include <vector>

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

    // "{0}" placeholders and rich-text tags of a message, in order.
    static std::vector<std::string> Markup(const std::string& message);
};

} // namespace Korvane
