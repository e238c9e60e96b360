#pragma once
// A level made as busy as it can get, for measuring: loaded into its own
// world and started as the goal page starts it, then every lane sends a car
// every 0.4 to 0.8 s, every light is held green (so the junctions fill and
// cars crash), every train, tram and aeroplane runs every 2 to 4 s, wrecks
// are swept away once a second and the level never ends.

#include <cstdint>
#include <memory>
#include <string>

namespace Engine {
class Runtime;
}

namespace Korvane {
class GameManager;
}

namespace Korvane::Bot {

class BusyLevel {
public:
    static constexpr float FrameTime = 1.0f / 60.0f;

    BusyLevel();
    ~BusyLevel();

    // Loads level `level` (1 is the first city) and warms it up for
    // `warmUpSeconds` of game time.
    bool Load(int level, std::string& error, float warmUpSeconds = 60.0f);

    // Frames of 1/60 s for `seconds` of game time.
    void Run(float seconds);
    // One frame of 1/60 s (input, fixed steps as owed, every behaviour,
    // routines, physics).
    void Frame();
    // One frame of exactly one fixed step.
    void FixedStepFrame();
    // The physics layer's own step alone (our bodies, colliders and
    // messages on Box2D), on the same live world.
    void PhysicsStep();
    // Box2D's own step alone on the same bodies, without our layer.
    void Box2DStep();

    int CarsOnMap() const;

private:
    void SweepWrecks();

    std::unique_ptr<Engine::Runtime> _rt;
    GameManager* _manager = nullptr;
    int64_t _frames = 0;
};

} // namespace Korvane::Bot
