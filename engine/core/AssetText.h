#pragma once
// Text assets by their path under the assets folder ("scenes/build.json").
// The core reads its own few files (the scene build list, scene files, the
// tag and layer table) through this, without knowing where the assets live:
// the platform floor installs the reader when the program starts.

#include <functional>
#include <optional>
#include <string>

namespace Engine::AssetText {

// Answers the file's whole text, or nothing when it cannot be read; sets
// `where` to the file's full path either way, for messages.
using Reader = std::function<std::optional<std::string>(const std::string& relative, std::string& where)>;

void SetReader(Reader reader);
std::optional<std::string> Read(const std::string& relative, std::string* where = nullptr);

} // namespace Engine::AssetText
