/*
 * Forwards each read to the one installed reader, held in a function-local static.
 */
#include "engine/core/AssetText.h"

namespace Engine::AssetText {
namespace {

Reader& Installed() {
    static Reader reader;
    return reader;
}

} // namespace

void SetReader(Reader reader) { Installed() = std::move(reader); }

std::optional<std::string> Read(const std::string& relative, std::string* where) {
    // Starts as the relative path, so `where` still names the file when no reader is installed.
    std::string path = relative;
    std::optional<std::string> text;
    if (Installed()) text = Installed()(relative, path);
    if (where) *where = path;
    return text;
}

} // namespace Engine::AssetText
