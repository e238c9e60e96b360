#pragma once
// Whole-file replacement that survives a kill or power loss at any moment:
// write a temporary file beside the target, flush it to disk, rename it over
// the target, flush the folder. Readers see the old file or the new one.

#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

class AtomicFile {
public:
    static bool Write(const std::filesystem::path& target, std::string_view bytes, std::string& error);
};

} // namespace Engine
