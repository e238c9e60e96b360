#pragma once
// A level as its designer writes it: a small line-based text, one thing per
// line, `#` to the end of a line is a comment.
//
//   level 4                          number (build index 4 + number)
//   city city_copenhagen             message key of the city's name
//   cars 16                          cars to bring home
//   traffic CityTraffic              car mix (a set named in traffic.txt)
//   ground #9BD77E                   colour of the land
//   group NAME delay MIN MAX         lanes that share one spawning loop
//   lane NAME [tint] [group G] [delay MIN MAX] [radius R] [over BRIDGE] : x,y x,y ...
//                                    a lane from the map's edge to its exit;
//                                    corners rounded (radius 1.5 unless given);
//                                    tint: background traffic that ignores lights;
//                                    over: drives over the named bridge
//   light LANE [double] [at S]       a light on the lane, its stop S units from
//                                    the lane's start (default: just before the
//                                    lane's first meeting with another route)
//   bridge NAME : x,y x,y            a bridge deck along the segment
//   train NAME delay MIN MAX at x,y angle A        a railway through x,y
//   tram NAME delay MIN MAX [speed V] : x,y ...    a tram line
//   planes NAME delay MIN MAX at x,y angle A       a runway, planes both ways
//   crossing NAME delay MIN MAX [seconds T] at x,y angle A
//                                    trucks crossing both ways, ignoring lights
//   water : x,y ...   park : x,y ...   plaza : x,y ...     ground areas
//   block a|b x,y     tree x,y       buildings and trees placed by hand
//   decor N                          N buildings and trees placed where roads leave room
#include <optional>
#include <string>
#include <vector>

#include "tools/levels/RouteLine.h"

namespace Korvane::Levels {

struct Range {
    float min = 0, max = 0;
};

struct LaneSource {
    std::string name;
    bool tint = false;
    std::string group;
    Range delay{2.5f, 4.5f};
    float radius = 1.5f;
    std::string over;
    std::vector<Vec2> points;
    int line = 0;
};

struct GroupSource {
    std::string name;
    Range delay{2.5f, 4.5f};
};

struct LightSource {
    std::string lane;
    bool doubleTap = false;
    std::optional<float> at;
    int line = 0;
};

struct BridgeSource {
    std::string name;
    Vec2 from{}, to{};
    int line = 0;
};

struct HazardSource {
    enum class Kind { Train, Tram, Planes, Crossing };
    Kind kind = Kind::Train;
    std::string name;
    Range delay{16, 24};
    Vec2 at{};
    float angle = 0;
    float speed = 3.0f;   // trams
    float seconds = 6.0f; // crossing trucks
    std::vector<Vec2> points;
    int line = 0;
};

struct AreaSource {
    enum class Kind { Water, Park, Plaza };
    Kind kind = Kind::Water;
    std::vector<Vec2> points;
};

struct PropSource {
    std::string kind; // "a", "b" or "tree"
    Vec2 at{};
};

struct LevelSource {
    std::string file;
    int number = 0;
    std::string city;
    int cars = 20;
    std::string traffic = "CityTraffic";
    std::string ground = "#9BD77E";
    int decor = 0;
    std::vector<GroupSource> groups;
    std::vector<LaneSource> lanes;
    std::vector<LightSource> lights;
    std::vector<BridgeSource> bridges;
    std::vector<HazardSource> hazards;
    std::vector<AreaSource> areas;
    std::vector<PropSource> props;

    const LaneSource* Lane(const std::string& name) const;
    const GroupSource* Group(const std::string& name) const;
    const BridgeSource* Bridge(const std::string& name) const;

    // Nothing, and `error` says "file:line: what", for text that is no level.
    static std::optional<LevelSource> Parse(const std::string& text, const std::string& file, std::string& error);
};

// A car mix: traffic NAME main PREFAB [other PREFAB WEIGHT]...
struct TrafficSource {
    std::string name;
    std::string main;
    std::vector<std::pair<std::string, float>> others;

    static std::optional<std::vector<TrafficSource>> Parse(const std::string& text, const std::string& file,
                                                           std::string& error);
};

} // namespace Korvane::Levels
