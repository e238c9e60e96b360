#pragma once
// The smart bot's reading of the map and its plan.
//
// When play starts it reads the map once: every lane's route as a line of
// points, the lights each counting lane stops at, the tracks of trains,
// trams and crossing vehicles, and every stretch where one route comes close
// enough to another for two vehicles on them to touch (a conflict zone).
//
// Then, once a frame, it first sweeps away any wreck, and otherwise looks
// for the light whose queue has waited longest and opens it for one car if
// that car can cross every conflict zone on its way to the next light (or
// its exit) well clear of every vehicle that may be there at the same time
// (a car that has waited long is not overtaken by cars that would cross its
// way):
// cars already driving, tinted cars that ignore lights (and those a lane
// may still send in), trains, trams and crossing vehicles (and the next run
// their timetable allows). Vehicles are predicted along their routes at
// their top speeds, with a margin of time on either side.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Korvane {
class Cars;
class Path;
class TrafficLight;
class TrainSystem;
class Tram;
class StraightMovingVehicles;
class ControlExtraVehicleSpawn;
} // namespace Korvane

namespace Korvane::Bot {

class TrafficPlanner {
public:
    // Two routes closer than this (centre line to centre line) can carry
    // vehicles that touch.
    static constexpr float Clearance = 0.9f;
    // Seconds kept free before and after a vehicle's passage of a zone.
    static constexpr float TimeMargin = 0.45f;
    // A car held this long gets its turn before any car that would cross
    // its way (patience runs out after about 20 s).
    static constexpr float PriorityWait = 8.0f;

    TrafficPlanner();
    ~TrafficPlanner();
    TrafficPlanner(const TrafficPlanner&) = delete;
    TrafficPlanner& operator=(const TrafficPlanner&) = delete;

    // Watches the map; when `canTap`, a screen point to tap, or nothing.
    std::optional<Engine::Vector2> Decide(bool canTap);

    // A route as a line of points with the distance along it at each.
    class Polyline {
    public:
        void Add(const Engine::Vector2& p);
        bool empty() const { return _points.size() < 2; }
        float length() const { return _arc.empty() ? 0.0f : _arc.back(); }
        const std::vector<Engine::Vector2>& points() const { return _points; }
        const std::vector<float>& arc() const { return _arc; }
        Engine::Vector2 At(float s) const;
        // The distance along the line of the point nearest to `q`, and how
        // far `q` is from it.
        float Project(const Engine::Vector2& q, float* distance = nullptr) const;
        // Whether the boxes around the two lines come within `margin`.
        bool NearBox(const Polyline& other, float margin) const;
        // The same as Project, with the search bounded from the segment at
        // the distance `nearArc` (where the answer likely lies).
        float ProjectFrom(const Engine::Vector2& q, float nearArc, float* distance = nullptr) const;
        // The same among the stretch within `window` of the distance `around`.
        float ProjectNear(const Engine::Vector2& q, float around, float window, float* distance = nullptr) const;

    private:
        // Segments [i, i + 1] in runs of ChunkSize: the box around a run's
        // points, so that a search skips the runs that cannot beat the
        // nearest point found so far.
        static constexpr size_t ChunkSize = 4;
        // Runs of GroupSize segments (GroupSize / ChunkSize runs) boxed the
        // same way: a search along a long route skips most of it a group at
        // a time instead of a run at a time.
        static constexpr size_t GroupSize = 8 * ChunkSize;
        struct ChunkBox {
            Engine::Vector2 lo, hi;
        };
        void Nearest(const Engine::Vector2& q, size_t first, size_t last, size_t hint, float& best, float& bestArc) const;

        std::vector<Engine::Vector2> _points;
        std::vector<float> _arc;
        std::vector<ChunkBox> _chunks;
        std::vector<ChunkBox> _groups;
    };

    // A stretch of a counting lane's route [a, b] within Clearance of another
    // track's stretch [c, d].
    struct Zone {
        int other = -1;
        float a = 0, b = 0, c = 0, d = 0;
    };

    // A time window, seconds from now; `end` may be infinite.
    struct Window {
        float start = 0, end = 0;
    };

private:
    struct Track;
    struct CarSeen;

    bool Initialise();
    void Observe();
    std::optional<Engine::Vector2> SweepWrecks() const;
    std::optional<Engine::Vector2> ReleaseACar();
    bool SafeToRelease(const Cars& car, int lane, float carArc, float limitArc) const;
    // When a track may hold something in its stretch [c, d] from now on.
    std::vector<Window> Occupancy(int track, float c, float d, const Cars* except) const;
    void CarWindows(const Cars& car, int track, float c, float d, std::vector<Window>& out) const;
    void HazardWindows(const Track& t, float c, float d, std::vector<Window>& out) const;
    // The distance along `lane` of the next closed light's stop point after
    // `arc` (the route's end when there is none).
    float NextClosedStop(int lane, float arc) const;
    std::optional<Engine::Vector2> ScreenPoint(const Engine::Vector2& world) const;
    // Where a car is along its own lane's route (measured once a frame).
    float ArcOf(const Cars& car) const;
    int TrackOf(const Path* lane) const;

    std::vector<Track> _tracks;
    std::map<const Cars*, CarSeen> _cars;
    // The cars on the map this frame, in scene order.
    std::vector<const Cars*> _onMap;
    // Where the cars sit in the world's behaviour list, for the list's
    // layout they were found in (the list only moves when that changes).
    std::vector<size_t> _carSlots;
    uint64_t _carSlotsLayout = 0;
    const void* _carSlotsWorld = nullptr;
    std::vector<Engine::Ref<TrafficLight>> _lights;
    std::map<const Path*, int> _laneTracks;
    bool _initialised = false;
    // The second half of a double tap, given as soon as a tap can be.
    std::optional<Engine::Vector2> _secondTap;
    int64_t _framesWatched = 0;
    double _startTime = 0.0;
};

} // namespace Korvane::Bot
