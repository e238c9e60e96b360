#pragma once
// The checks `korvane validate` makes of every level in the build list for
// what would make it unplayable, on the scene as the game loads it:
//   - a lane without an exit (its route never leaves the map), or a counting
//     lane that never reaches a finish zone;
//   - a light whose stop position is off every counting lane;
//   - spawn points of different entrances on top of each other;
//   - a counting route that meets another (or a train, tram, crossing
//     vehicle or tinted traffic) on the same road level with no light of
//     its own, or of the other route, a short way before the meeting.
#include <string>
#include <vector>

namespace Korvane {

class LevelPlayability {
public:
    // Centre lines closer than this carry cars that can touch.
    static constexpr float Clearance = 1.2f;
    // How far past a light a guarded meeting may lie.
    static constexpr float GuardedStretch = 8.0f;
    // Levels are build indices from this one on.
    static constexpr int FirstLevelBuildIndex = 5;

    // One line per problem, "scenes/LevelN.scene.json: ..."; loads each level
    // into a world of its own.
    static std::vector<std::string> CheckAll();
};

} // namespace Korvane
