#pragma once
// A crowd for measuring how the cost of a frame grows with the number of
// cars: a grid of junction tiles, each a copy of one shipped level's map
// (lanes, lights, zones) set far enough apart that no two tiles meet, with
// the tile count chosen from the number of cars asked for. The density of
// cars on each tile stays the same however large the grid is, so a cost
// that grows faster than the car count comes from the code, not from a
// more crowded road.
//
// Every lane sends a car every 1.2 to 2.4 s; each light goes green for 4 s
// and red for 4 s on its own phase (the queues fill and empty); wrecks are
// swept away once a second; the level never ends. The light timetable and
// the sweep are kept out of Frame(), so a timed Frame() is the game's own
// work: the fixed steps of one 60 fps frame, every Update and LateUpdate,
// routines and physics.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace Engine {
class GameObject;
class Runtime;
} // namespace Engine

namespace Korvane {
class GameManager;
class TrafficLight;
} // namespace Korvane

namespace Korvane::Bot {

class CrowdLevel {
public:
    static constexpr float FrameTime = 1.0f / 60.0f;
    // The level whose map makes a tile, and about how many cars one tile of
    // it carries once the crowd has settled.
    static constexpr int TileLevel = 17;
    static constexpr int CarsPerTile = 25;
    // Distance between the centres of neighbouring tiles, world units.
    static constexpr float TileSpacing = 40.0f;

    CrowdLevel();
    ~CrowdLevel();
    CrowdLevel(const CrowdLevel&) = delete;
    CrowdLevel& operator=(const CrowdLevel&) = delete;

    // Enough tiles for about `cars` cars, then `warmUpSeconds` of game time
    // for the crowd to settle.
    bool Load(int cars, std::string& error, float warmUpSeconds = 30.0f);

    // One frame of 1/60 s: the game's work only.
    void Frame();
    // The bench's own part of a frame: the light timetable and, once a
    // second, the wreck sweep. Call it after every Frame().
    void Tend();
    // Frame() and Tend() for `seconds` of game time.
    void Run(float seconds);

    int Tiles() const { return _tiles; }
    int CarsOnMap() const;

private:
    void SweepWrecks();

    std::unique_ptr<Engine::Runtime> _rt;
    GameManager* _manager = nullptr;
    std::vector<Engine::Ref<TrafficLight>> _lights;
    int _tiles = 0;
    int64_t _frames = 0;
};

} // namespace Korvane::Bot
