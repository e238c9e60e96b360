#pragma once
// Turns a level source into the files the game loads: the level scene (the
// shared template's managers plus the generated map), the level data, and
// the meshes of the road art. Lights without a stop given are placed just
// before their lane first meets another route; finish zones just after the
// lane's last meeting; layer zones where bridge lanes climb on and off the
// deck; buildings and trees where the roads leave room.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/levels/LevelSource.h"

namespace Korvane::Levels {

struct GeneratedFile {
    std::string path; // relative to the assets folder
    std::string text;
};

class LevelGenerator {
public:
    // Centre lines closer than this carry cars that can touch.
    static constexpr float Clearance = 1.25f;
    // How far past one of its lights a lane may meet another route.
    static constexpr float GuardedStretch = 8.0f;
    // The part of the map every phone shows (portrait, camera size 10).
    static constexpr float VisibleHalfWidth = 4.4f;
    static constexpr float VisibleTop = 7.4f;
    static constexpr float VisibleBottom = -9.6f;

    explicit LevelGenerator(nlohmann::ordered_json sceneTemplate) : _template(std::move(sceneTemplate)) {}

    // Appends the level's files; false, with the reasons in `problems`, for a
    // level that cannot be built.
    bool Build(const LevelSource& level, std::vector<GeneratedFile>& out, std::vector<std::string>& problems) const;

    static GeneratedFile Traffic(const TrafficSource& traffic);
    // The build list with levels 1..count after the entries before them.
    static std::string BuildList(const std::string& current, int count, std::string& error);
    // JSON as every generated file writes it.
    static std::string Text(const nlohmann::ordered_json& j, bool compact);

private:
    nlohmann::ordered_json _template;
};

} // namespace Korvane::Levels
