#pragma once
// What the window and the screenshot tool are asked to open, turned into a
// build index: a level number (build index 4 + N), a scene of the build
// list by name, or a scene file (added to the end of the current world's
// build list so the others keep their indices). Also reads "WxH" sizes.
// Needs a current Runtime (for its build list).

#include <optional>
#include <string>

namespace Engine {

class LaunchTarget {
public:
    static constexpr int FirstLevelBuildIndex = 4;

    static std::optional<int> ForLevel(int level, std::string& error);
    static std::optional<int> ForScene(const std::string& nameOrFile, std::string& error);
    // "540x960": both between 16 and 8192.
    static bool ParseSize(const std::string& text, int& width, int& height, std::string& error);
};

} // namespace Engine
