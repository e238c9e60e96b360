/*
 * Turns a level description into the scene, its data asset and its mesh files, all as JSON text.
 * Builder samples lanes and hazards into points about 0.1 apart, finds where these come too close,
 * places and checks the lights, and then writes zones, lanes, lights, hazards and artwork from the
 * same shared vectors, so Run must fill them in a fixed order. Complaints are collected instead of
 * thrown, and a level that adds one hands out no files. The static functions at the end write the
 * traffic assets and append the levels to the build list.
 */
#include "tools/levels/LevelGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include <glm/geometric.hpp>

#include "tools/levels/MeshBuilder.h"

namespace Korvane::Levels {
namespace {

using Json = nlohmann::ordered_json;

constexpr float Pi = 3.14159265f;
// The spacing sets how finely meetings are found, and Art also divides by it to turn an arc length
// into a sample index.
constexpr float SampleStep = 0.1f;
// A light's trigger box and the distance from its centre back to where a
// stopped car's front rests (the light prefab's own layout).
constexpr float LightHalfAlong = 0.5f, LightHalfAcross = 0.9f, LightToStop = 0.7f;
// What a neighbouring route may not come within, around a light's box.
constexpr float LightReach = 0.45f;
// Used both to decide which samples lie on a deck and to draw the deck, so the two agree.
constexpr float DeckHalfWidth = 1.3f;
// The map's edge zones: a lane starts inside one and ends beyond them all.
constexpr float EdgeX = 6.5f, EdgeY = 10.5f, EdgeDepth = 3.0f;

// Rounds to three decimals and turns negative zero into plain zero, so that the files do not show
// -0.0: -0.0004 times 1000 rounds to -0, which equals 0.0 and is returned as 0.0.
double R3(double v) {
    const double r = std::round(v * 1000.0) / 1000.0;
    return r == 0.0 ? 0.0 : r;
}
Json P(const Vec2& v) { return Json::array({R3(v.x), R3(v.y)}); }
Json RangeJson(const Range& r) { return Json{{"Minimum", R3(r.min)}, {"Maximum", R3(r.max)}}; }
float Degrees(const Vec2& d) { return std::atan2(d.y, d.x) * 180.0f / Pi; }
Vec2 FromDegrees(float a) { return {std::cos(a * Pi / 180.0f), std::sin(a * Pi / 180.0f)}; }
// A quarter turn counter-clockwise: (1, 0) gives (0, 1). Subtracting it gives the right-hand side.
Vec2 Left(const Vec2& d) { return {-d.y, d.x}; }

// A sampled line: points about SampleStep apart.
struct Sampled {
    RouteLine line;
    // pts, arcs and level run in parallel: index k is the same place in all three. Make clears
    // level, so deck marks have to be set after it.
    std::vector<Vec2> pts;
    std::vector<float> arcs;
    std::vector<uint8_t> level; // 1 on a bridge deck
    void Make(const RouteLine& l) {
        line = l;
        line.Sample(SampleStep, pts, arcs);
        level.assign(pts.size(), 0);
    }
    // Nearest sample to q, and the distance.
    size_t Nearest(const Vec2& q, float& distance) const {
        // A plain search over all samples; the first of equally near ones wins. With no samples it
        // returns 0 and a distance of 1e9, so callers test the distance before they use the index.
        size_t best = 0;
        distance = 1e9f;
        for (size_t i = 0; i < pts.size(); ++i)
            if (const float d = glm::length(pts[i] - q); d < distance) {
                distance = d;
                best = i;
            }
        return best;
    }
};

// src points into the level's own lane list, so the level must outlive the route. siblings holds
// indices into _routes and is filled only once all routes exist.
struct Route {
    const LaneSource* src = nullptr;
    Sampled s;
    bool counting = true;
    std::vector<size_t> siblings; // routes from the same entrance (this one too)
};

struct Hazard {
    const HazardSource* src = nullptr;
    Sampled s;
};

// position is not at stop but LightToStop beyond it, which is why Zones adds that distance to get
// the arc of the light itself.
struct Light {
    const LightSource* src = nullptr;
    size_t route = 0;
    float stop = 0; // arc of the stop point
    Vec2 position{}, direction{};
};

// Measures p along the bridge axis and across it. For a bridge from (-3, 0) to (3, 0) the point
// (0, 1.2) has t = 3 and 1.2 across and is inside, (0, 1.4) is not. The two ends must differ,
// because the length divides.
bool InsideDeck(const BridgeSource& b, const Vec2& p) {
    const Vec2 axis = b.to - b.from;
    const float len = glm::length(axis);
    const Vec2 d = axis / len;
    const float t = glm::dot(p - b.from, d);
    const float across = std::fabs(glm::dot(p - b.from, Left(d)));
    return t >= 0 && t <= len && across <= DeckHalfWidth;
}

// Counts the edges crossed by a ray going towards +x; an odd count means inside. The first test
// passes only edges whose ends lie on different sides of p.y, so a level edge never reaches the
// division by its zero height. An empty polygon contains nothing.
bool InsidePolygon(const std::vector<Vec2>& poly, const Vec2& p) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
            p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    return in;
}

// Matches the four RoadEnd boxes that Zones writes, borders included: sides at |x| 6.5 to 9.5,
// caps at |y| 10.5 to 13.5 that also take in the corners. So (7, 0) and (8, 12) are inside and (5,
// 5) is not.
bool InEdgeZone(const Vec2& p) {
    const bool side = std::fabs(p.x) >= EdgeX && std::fabs(p.x) <= EdgeX + EdgeDepth && std::fabs(p.y) <= EdgeY;
    const bool cap = std::fabs(p.y) >= EdgeY && std::fabs(p.y) <= EdgeY + EdgeDepth && std::fabs(p.x) <= EdgeX + EdgeDepth;
    return side || cap;
}
bool BeyondEdges(const Vec2& p) { return std::fabs(p.x) > EdgeX + EdgeDepth || std::fabs(p.y) > EdgeY + EdgeDepth; }

Json Box(const std::string& name, const std::string& tag, const Vec2& at, const Vec2& size, float rotation) {
    Json o;
    o["name"] = name;
    o["tag"] = tag;
    o["layer"] = "Zone";
    o["position"] = P(at);
    if (rotation != 0.0f) o["rotation"] = R3(rotation);
    o["components"] = Json::array({Json{{"type", "Engine::BoxCollider2D"}, {"isTrigger", true}, {"size", P(size)}}});
    return o;
}

Json Sprite(const std::string& name, const Vec2& at, const std::string& sprite, int order) {
    Json o;
    o["name"] = name;
    o["position"] = P(at);
    o["components"] =
        Json::array({Json{{"type", "Engine::SpriteRenderer"}, {"sprite", sprite}, {"sortingOrder", order}}});
    return o;
}

Json MeshObject(const std::string& name, const std::string& mesh, int order) {
    Json o;
    o["name"] = name;
    o["components"] = Json::array({Json{{"type", "Engine::MeshFilter"}, {"mesh", mesh}},
                                   Json{{"type", "Engine::MeshRenderer"},
                                        {"material", "materials/Sprites-Default"},
                                        {"sortingOrder", order}}});
    return o;
}

// Replaces the template's placeholders.
void Fill(Json& j, const std::map<std::string, std::string>& values) {
    // A string is replaced only when the whole of it is a placeholder: "@LEVEL@" changes,
    // "x@LEVEL@" stays. Object keys are left as they are, and a replaced value is not looked up
    // again.
    if (j.is_string()) {
        const auto it = values.find(j.get<std::string>());
        if (it != values.end()) j = it->second;
    } else if (j.is_structured()) {
        for (auto& child : j) Fill(child, values);
    }
}

// Works on one level and keeps references to the level and the problem list, so both must outlive
// it. Run fills _hazards, _routes and _lights first; the methods that return JSON read these and
// do not change them.
class Builder {
public:
    Builder(const LevelSource& level, std::vector<std::string>& problems) : _level(level), _problems(problems) {}

    bool Run(const Json& sceneTemplate, std::vector<GeneratedFile>& out);

private:
    // Only records; callers carry on or skip the item, so one run can report several problems. A
    // line of 0 is left out of the text, as for an empty group.
    void Problem(int line, const std::string& what) {
        _problems.push_back(_level.file + (line > 0 ? ":" + std::to_string(line) : "") + ": " + what);
    }
    void MakeRoutes();
    void MakeHazards();
    bool Conflicts(size_t route, size_t k, bool withSiblings) const;
    bool BoxTouchesOthers(size_t route, const Vec2& centre, const Vec2& dir) const;
    void PlaceLights();
    void CheckGuards();
    Json Zones();
    Json Lanes();
    Json Lights();
    Json Hazards();
    Json Art(std::vector<GeneratedFile>& out);
    void Decor(Json& art);
    std::string Dir() const { return "levels/Level" + std::to_string(_level.number); }

    const LevelSource& _level;
    std::vector<std::string>& _problems;
    std::vector<Route> _routes;
    std::vector<Hazard> _hazards;
    std::vector<Light> _lights;
    std::vector<float> _finish; // per route, arc of its finish zone (counting lanes)
};

// Samples each lane, marks the part on its bridge and checks both ends. Indices in _routes follow
// the order of the level's lanes, and lights and siblings refer to routes by them.
void Builder::MakeRoutes() {
    for (const LaneSource& lane : _level.lanes) {
        Route r;
        r.src = &lane;
        r.counting = !lane.tint;
        r.s.Make(RouteLine(lane.points, lane.radius));
        if (!lane.over.empty()) {
            const BridgeSource& b = *_level.Bridge(lane.over);
            // first starts past the end and last at 0, so a lane that misses the deck marks
            // nothing. Otherwise everything from the first to the last sample inside counts as
            // deck, including a stretch between them that strays outside.
            size_t first = r.s.pts.size(), last = 0;
            for (size_t k = 0; k < r.s.pts.size(); ++k)
                if (InsideDeck(b, r.s.pts[k])) {
                    first = std::min(first, k);
                    last = k;
                }
            if (first >= r.s.pts.size()) Problem(lane.line, "lane '" + lane.name + "' never reaches bridge '" + b.name + "'");
            for (size_t k = first; k <= last && k < r.s.pts.size(); ++k) r.s.level[k] = 1;
        }
        if (!InEdgeZone(lane.points.front()))
            Problem(lane.line, "lane '" + lane.name + "' must start inside an edge zone (|x| 6.5..9.5 or |y| 10.5..13.5)");
        if (!BeyondEdges(lane.points.back()))
            Problem(lane.line, "lane '" + lane.name + "' must end beyond the edge zones (|x| > 9.5 or |y| > 13.5)");
        _routes.push_back(std::move(r));
    }
    // Runs after all routes are in place because the indices must be final. Each route is its own
    // sibling, its distance to itself being 0, and the sibling loop in PlaceLights counts on that.
    for (size_t i = 0; i < _routes.size(); ++i)
        for (size_t j = 0; j < _routes.size(); ++j)
            if (glm::length(_routes[i].s.pts.front() - _routes[j].s.pts.front()) < 0.05f)
                _routes[i].siblings.push_back(j);
}

// Hazards become sampled lines too, so that the same distance tests serve them. Their level stays
// 0, on the ground, since Make clears it and nothing marks it here.
void Builder::MakeHazards() {
    for (const HazardSource& h : _level.hazards) {
        Hazard z;
        z.src = &h;
        const Vec2 d = FromDegrees(h.angle);
        switch (h.kind) {
            case HazardSource::Kind::Train: z.s.Make(RouteLine({h.at - d * 16.0f, h.at + d * 16.0f}, 0)); break;
            case HazardSource::Kind::Planes: z.s.Make(RouteLine({h.at - d * 12.0f, h.at + d * 12.0f}, 0)); break;
            case HazardSource::Kind::Tram: z.s.Make(RouteLine(h.points, 1.5f)); break;
            case HazardSource::Kind::Crossing: {
                // Two trucks, one each way, 0.75 either side of the line.
                Hazard other = z;
                // At angle 0 this truck drives towards +x at y = -0.75 and the other towards -x at
                // y = 0.75, the offsets and the half turn that Hazards writes for the two prefabs.
                z.s.Make(RouteLine({h.at - d * 12.0f - Left(d) * 0.75f, h.at + d * 12.0f - Left(d) * 0.75f}, 0));
                other.s.Make(RouteLine({h.at + d * 12.0f + Left(d) * 0.75f, h.at - d * 12.0f + Left(d) * 0.75f}, 0));
                _hazards.push_back(std::move(other));
                break;
            }
        }
        _hazards.push_back(std::move(z));
    }
}

// Tells whether sample k of a route comes too near another line. Lanes count only on the same
// level, so one passing under a bridge does not meet the lane above it, and hazards count only for
// samples on the ground. withSiblings adds the routes of the same entrance: PlaceLights leaves
// them out, Zones wants them in.
bool Builder::Conflicts(size_t route, size_t k, bool withSiblings) const {
    const Route& r = _routes[route];
    const Vec2 p = r.s.pts[k];
    for (size_t j = 0; j < _routes.size(); ++j) {
        if (j == route) continue;
        const bool sibling = std::find(r.siblings.begin(), r.siblings.end(), j) != r.siblings.end();
        if (sibling && !withSiblings) continue;
        float d = 0;
        const size_t m = _routes[j].s.Nearest(p, d);
        if (d >= LevelGenerator::Clearance || _routes[j].s.level[m] != r.s.level[k]) continue;
        if (sibling) {
            // Routes of one entrance only meet after they have parted.
            const float own = r.s.arcs[k], theirs = _routes[j].s.arcs[m];
            if (std::fabs(own - theirs) < 0.3f && d < 0.05f) continue;
            // Siblings nearer than 0.05 still run as one line, which is no meeting; from 0.05 up
            // to Clearance they count.
            if (d < 0.05f) continue;
        }
        return true;
    }
    if (r.s.level[k] == 0)
        for (const Hazard& h : _hazards) {
            float d = 0;
            h.s.Nearest(p, d);
            // An aeroplane's wings reach far to either side of its line.
            const float reach = h.src->kind == HazardSource::Kind::Planes ? 1.9f : LevelGenerator::Clearance;
            if (d < reach) return true;
        }
    return false;
}

bool Builder::BoxTouchesOthers(size_t route, const Vec2& centre, const Vec2& dir) const {
    const Route& r = _routes[route];
    const auto inside = [&](const Vec2& q) {
        const Vec2 v = q - centre;
        return std::fabs(glm::dot(v, dir)) < LightHalfAlong + LightReach &&
               std::fabs(glm::dot(v, Left(dir))) < LightHalfAcross + LightReach;
    };
    for (size_t j = 0; j < _routes.size(); ++j) {
        if (std::find(r.siblings.begin(), r.siblings.end(), j) != r.siblings.end()) continue;
        for (const Vec2& q : _routes[j].s.pts)
            if (inside(q)) return true;
    }
    for (const Hazard& h : _hazards)
        for (const Vec2& q : h.s.pts)
            if (inside(q)) return true;
    return false;
}

// Looks only at hazards and tinted lanes; meetings between two counting lanes are not tested here.
// The inner loop stops at the first unguarded sample, so a lane is reported once at most.
void Builder::CheckGuards() {
    // Every meeting of a counting lane with another route lies a short way
    // past one of its lights, so that a light can keep its cars out.
    for (size_t i = 0; i < _routes.size(); ++i) {
        const Route& r = _routes[i];
        if (!r.counting) continue;
        std::vector<float> stops;
        // A sibling's light counts too: its stop is an arc from the same entrance, so it can be
        // compared with arcs of this route.
        for (const Light& l : _lights)
            if (l.route == i || std::find(r.siblings.begin(), r.siblings.end(), l.route) != r.siblings.end())
                stops.push_back(l.stop);
        for (size_t k = 0; k < r.s.pts.size(); ++k) {
            // What no light of another lane holds back: hazards and the
            // tinted cars that ignore lights.
            bool danger = false;
            for (const Hazard& h : _hazards) {
                float d = 0;
                h.s.Nearest(r.s.pts[k], d);
                danger = danger || (r.s.level[k] == 0 && d < LevelGenerator::Clearance);
            }
            for (const Route& t : _routes) {
                if (t.counting) continue;
                float d = 0;
                const size_t m = t.s.Nearest(r.s.pts[k], d);
                danger = danger || (d < LevelGenerator::Clearance && t.s.level[m] == r.s.level[k]);
            }
            if (!danger) continue;
            const float s = r.s.arcs[k];
            // The danger must lie past the stop and nearer than GuardedStretch; a light further
            // back does not count, nor does one at or beyond the danger.
            const bool guarded = std::any_of(stops.begin(), stops.end(), [&](float stop) {
                return s > stop && s - stop < LevelGenerator::GuardedStretch;
            });
            if (!guarded) {
                Problem(r.src->line, "lane '" + r.src->name + "' meets a hazard or tinted traffic at (" +
                                         std::to_string(r.s.pts[k].x) + ", " + std::to_string(r.s.pts[k].y) +
                                         ") with no light of its own just before");
                break;
            }
        }
    }
}

// Gives each light a stop, either the one written in the level or one worked out from the
// meetings, and puts both through the same checks. A light that fails the room test is left out of
// _lights; one off the screen is reported but kept.
void Builder::PlaceLights() {
    for (const LightSource& src : _level.lights) {
        size_t route = 0;
        for (size_t i = 0; i < _routes.size(); ++i)
            if (_routes[i].src->name == src.lane) route = i;
        const Route& r = _routes[route];
        if (!r.counting) {
            Problem(src.line, "a light on lane '" + src.lane + "', whose tinted cars ignore lights");
            continue;
        }
        float stop = 0;
        if (src.at) {
            stop = *src.at;
        } else {
            // Before the first meeting of any route from this entrance, and
            // before those routes part.
            float first = r.s.line.length();
            // Siblings are searched by their own samples, since any of them may meet traffic
            // first. The second search finds where this route is more than 0.05 from the sibling's
            // line, because a light past the parting would no longer stand on the shared stretch.
            for (const size_t sib : r.siblings) {
                const Route& s = _routes[sib];
                for (size_t k = 0; k < s.s.pts.size(); ++k)
                    if (Conflicts(sib, k, false)) {
                        first = std::min(first, s.s.arcs[k]);
                        break;
                    }
                if (sib != route)
                    for (size_t k = 0; k < r.s.pts.size(); ++k) {
                        float d = 0;
                        s.s.line.Project(r.s.pts[k], &d);
                        if (d > 0.05f) {
                            first = std::min(first, r.s.arcs[k]);
                            break;
                        }
                    }
            }
            // A first meeting at arc 12 puts the centre at 12 - 0.5 - 0.45 - 0.1 = 10.95. If the
            // box is free there, the stop is 10.95 - 0.7 = 10.25, cut down to 10.2; cutting down
            // moves it away from the meeting.
            float centre = first - LightHalfAlong - LightReach - 0.1f;
            // Steps back a tenth at a time until no other line touches the box. If it runs down to
            // 2.0 without success the stop ends up at 1.3 or less, which the test below rejects.
            while (centre > 2.0f && BoxTouchesOthers(route, r.s.line.At(centre), r.s.line.DirectionAt(centre)))
                centre -= SampleStep;
            // A whole number of tenths from the start: lights sit on round places.
            stop = std::floor((centre - LightToStop) * 10.0f) / 10.0f;
        }
        if (stop < 4.5f || stop > r.s.line.length() - 2.0f) {
            Problem(src.line, "the light on lane '" + src.lane + "' leaves no room for a queue of three cars (stop at " +
                                  std::to_string(stop) + ")");
            continue;
        }
        Light l;
        l.src = &src;
        l.route = route;
        l.stop = stop;
        l.direction = r.s.line.DirectionAt(stop + LightToStop);
        l.position = r.s.line.At(stop) + l.direction * LightToStop;
        // Its head, 1.05 to the right, must be on every phone's screen.
        const Vec2 head = l.position - Left(l.direction) * 1.05f;
        for (const Vec2& p : {l.position, head})
            if (std::fabs(p.x) > LevelGenerator::VisibleHalfWidth || p.y > LevelGenerator::VisibleTop ||
                p.y < LevelGenerator::VisibleBottom)
                Problem(src.line, "the light on lane '" + src.lane + "' sits off the screen at (" + std::to_string(p.x) +
                                      ", " + std::to_string(p.y) + ")");
        _lights.push_back(l);
    }
}

Json Builder::Zones() {
    Json zones = Json::array();
    const float sideCentre = EdgeX + EdgeDepth * 0.5f, capCentre = EdgeY + EdgeDepth * 0.5f;
    zones.push_back(Box("RoadEndLeft", "RoadEnd", {-sideCentre, 0}, {EdgeDepth, 2 * EdgeY}, 0));
    zones.push_back(Box("RoadEndRight", "RoadEnd", {sideCentre, 0}, {EdgeDepth, 2 * EdgeY}, 0));
    zones.push_back(Box("RoadEndBottom", "RoadEnd", {0, -capCentre}, {2 * (EdgeX + EdgeDepth), EdgeDepth}, 0));
    zones.push_back(Box("RoadEndTop", "RoadEnd", {0, capCentre}, {2 * (EdgeX + EdgeDepth), EdgeDepth}, 0));

    // Finish zones, after the lane's last meeting with another route and
    // its last light, near where it leaves the screen.
    _finish.assign(_routes.size(), -1.0f);
    std::vector<Vec2> placed;
    for (size_t i = 0; i < _routes.size(); ++i) {
        const Route& r = _routes[i];
        if (!r.counting) continue;
        // last is the arc the finish must clear: the last sample that conflicts, siblings
        // included, or the centre of the last light from this entrance if that is further.
        float last = 0;
        for (size_t k = 0; k < r.s.pts.size(); ++k)
            if (Conflicts(i, k, true)) last = r.s.arcs[k];
        for (const Light& l : _lights)
            if (l.route == i || std::find(r.siblings.begin(), r.siblings.end(), l.route) != r.siblings.end())
                last = std::max(last, l.stop + LightToStop);
        // exit is the arc of the last sample inside the window; it stays 0 for a lane that never
        // enters it.
        float exit = 0;
        for (size_t k = 0; k < r.s.pts.size(); ++k) {
            const Vec2 p = r.s.pts[k];
            if (std::fabs(p.x) < 5.0f && p.y > -9.3f && p.y < 9.0f) exit = r.s.arcs[k];
        }
        // Prefers 0.8 before the exit and at least 3 before the lane's end, but never less than
        // 1.3 past the last meeting. With last 12, exit 20 and length 25 this gives max(13.3,
        // min(19.2, 22)) = 19.2; with last 19 it gives 20.3.
        const float at = std::max(last + 1.3f, std::min(exit - 0.8f, r.s.line.length() - 3.0f));
        if (at > r.s.line.length() - 2.0f || InEdgeZone(r.s.line.At(at)) || BeyondEdges(r.s.line.At(at))) {
            Problem(r.src->line, "lane '" + r.src->name + "' has no room for its finish after its last meeting");
            continue;
        }
        _finish[i] = at;
        const Vec2 p = r.s.line.At(at);
        // Lanes whose finishes fall within 0.6 of each other share the first one's box.
        if (std::any_of(placed.begin(), placed.end(), [&](const Vec2& q) { return glm::length(p - q) < 0.6f; })) continue;
        placed.push_back(p);
        zones.push_back(Box("Finish" + r.src->name, "NearEnd", p, {1.0f, 1.2f}, Degrees(r.s.line.DirectionAt(at))));
    }

    // Layer zones where bridge lanes climb onto the deck and back down.
    for (size_t i = 0; i < _routes.size(); ++i) {
        const Route& r = _routes[i];
        if (r.src->over.empty()) continue;
        size_t first = r.s.pts.size(), last = 0;
        for (size_t k = 0; k < r.s.pts.size(); ++k)
            if (r.s.level[k]) {
                first = std::min(first, k);
                last = k;
            }
        if (first >= r.s.pts.size()) continue;
        const auto zone = [&](const std::string& name, float arc, const char* roadType) {
            Json z = Box(name, "Change", r.s.line.At(arc), {0.4f, 1.2f}, Degrees(r.s.line.DirectionAt(arc)));
            z["components"].push_back(Json{{"type", "Korvane::LayerChanger"}, {"roadType", roadType}});
            zones.push_back(z);
        };
        // Both zones lie 0.3 inside the marked stretch, so the change to Bridge comes once the
        // lane is on the deck and the change to Road before it leaves.
        zone("OnBridge" + r.src->name, r.s.arcs[first] + 0.3f, "Bridge");
        zone("OffBridge" + r.src->name, r.s.arcs[last] - 0.3f, "Road");
    }
    return zones;
}

Json Builder::Lanes() {
    // A two-point lane sits at its start and its children are relative to that; a longer one has
    // no position, so its spline points are map coordinates.
    const auto laneObject = [&](const Route& r) {
        const LaneSource& src = *r.src;
        Json o;
        o["name"] = src.name;
        Json path{{"type", "Korvane::Path"}};
        const Vec2 start = src.points.front();
        const Vec2 dir = r.s.line.DirectionAt(0);
        Json children = Json::array();
        Json comps = Json::array();
        if (src.points.size() == 2) {
            o["position"] = P(start);
            path["Mode"] = "Child";
            children.push_back(Json{{"name", "Direction"}, {"position", P(dir)}});
        } else {
            Json pts = Json::array();
            for (const Vec2& p : r.s.line.Subdivided(2.0f)) pts.push_back(P(p));
            comps.push_back(Json{{"type", "Engine::Spline"}, {"points", pts}});
            path["Mode"] = "Spline";
        }
        path["SpawnDelay"] = RangeJson(src.delay);
        path["CountPoint"] = r.counting;
        comps.push_back(path);
        o["components"] = comps;
        if (r.counting) {
            // For a start at (-8, 1) heading (1, 0) a two-point lane puts the entrance at (0.8, 0)
            // relative to itself, a spline lane at (-7.2, 1).
            const Vec2 local = src.points.size() == 2 ? dir * 0.8f : start + dir * 0.8f;
            children.push_back(Json{{"name", "Entrance"},
                                    {"layer", "Zone"},
                                    {"position", P(local)},
                                    {"components", Json::array({Json{{"type", "Engine::CircleCollider2D"},
                                                                     {"isTrigger", true},
                                                                     {"radius", 0.5}}})}});
        }
        if (!children.empty()) o["children"] = children;
        return o;
    };
    Json lanes = Json::array();
    // Grouped lanes are written first, in the order of the groups, and lanes without a group after
    // them.
    for (const GroupSource& g : _level.groups) {
        Json group;
        group["name"] = g.name;
        group["components"] = Json::array({Json{{"type", "Korvane::PathGroup"}, {"SpawnDelay", RangeJson(g.delay)}}});
        Json children = Json::array();
        for (const Route& r : _routes)
            if (r.src->group == g.name) children.push_back(laneObject(r));
        if (children.empty()) Problem(0, "group '" + g.name + "' has no lanes");
        group["children"] = children;
        lanes.push_back(group);
    }
    for (const Route& r : _routes)
        if (r.src->group.empty()) lanes.push_back(laneObject(r));
    return lanes;
}

Json Builder::Lights() {
    Json lights = Json::array();
    std::map<std::string, int> count;
    for (const Light& l : _lights) {
        // n is the number of earlier lights on the lane, so a lane A gets LightA, LightA2,
        // LightA3.
        const int n = count[l.src->lane]++;
        Json o;
        o["prefab"] = "prefabs/lights/TrafficLight";
        o["name"] = "Light" + l.src->lane + (n > 0 ? std::to_string(n + 1) : "");
        o["position"] = P(l.position);
        if (const float a = Degrees(l.direction); std::fabs(a) > 1e-3f) o["rotation"] = R3(a);
        if (l.src->doubleTap)
            o["components"] = Json::array({Json{{"type", "Korvane::TrafficLight"}, {"OnlyDoubleTapMode", true}}});
        lights.push_back(o);
    }
    return lights;
}

Json Builder::Hazards() {
    Json hazards = Json::array();
    // Walks the sources, not _hazards, since a crossing has two entries there but is one object
    // here.
    for (const HazardSource& h : _level.hazards) {
        Json o;
        switch (h.kind) {
            case HazardSource::Kind::Train:
                o["prefab"] = "prefabs/hazards/TrainCrossing";
                o["name"] = h.name;
                o["position"] = P(h.at);
                if (h.angle != 0) o["rotation"] = R3(h.angle);
                o["components"] = Json::array({Json{{"type", "Korvane::TrainSystem"}, {"RandomTime", RangeJson(h.delay)}}});
                break;
            case HazardSource::Kind::Planes:
            case HazardSource::Kind::Crossing: {
                const bool planes = h.kind == HazardSource::Kind::Planes;
                const std::string prefab = planes ? "prefabs/hazards/Airplane" : "prefabs/hazards/CrossingTruck";
                o["name"] = h.name;
                o["position"] = P(h.at);
                if (h.angle != 0) o["rotation"] = R3(h.angle);
                o["components"] = Json::array({Json{{"type", "Korvane::ControlExtraVehicleSpawn"},
                                                    {"TimeDelayRange", RangeJson(h.delay)},
                                                    {"SpawnAlternate", true}}});
                Json one{{"prefab", prefab}, {"name", h.name + (planes ? "East" : "Out")}};
                Json two{{"prefab", prefab}, {"name", h.name + (planes ? "West" : "Back")}, {"rotation", 180}};
                if (!planes) {
                    // The same 0.75 offsets as in MakeHazards; the lanes were tested against those
                    // lines, so change both together.
                    one["position"] = P({0, -0.75f});
                    two["position"] = P({0, 0.75f});
                    const Json timing{{"type", "Korvane::StraightMovingVehicles"}, {"CompleteInSeconds", R3(h.seconds)}};
                    one["components"] = Json::array({timing});
                    two["components"] = Json::array({timing});
                }
                o["children"] = Json::array({one, two});
                break;
            }
            case HazardSource::Kind::Tram: {
                // The tram names its track by object path, so the track's name and the names Map
                // and Hazards given in Run must stay in step with it. The radius of 1.5 is the one
                // MakeHazards used, which keeps this track equal to the checked line.
                Json track;
                track["name"] = h.name + "Track";
                Json pts = Json::array();
                for (const Vec2& p : RouteLine(h.points, 1.5f).Subdivided(2.0f)) pts.push_back(P(p));
                track["components"] = Json::array({Json{{"type", "Engine::Spline"}, {"points", pts}}});
                hazards.push_back(track);
                o["prefab"] = "prefabs/hazards/Tram";
                o["name"] = h.name;
                o["components"] = Json::array({Json{{"type", "Korvane::Tram"},
                                                    {"path", "Map/Hazards/" + h.name + "Track"},
                                                    {"TramSpawnDelay", RangeJson(h.delay)},
                                                    {"speed", R3(h.speed)}}});
                break;
            }
        }
        hazards.push_back(o);
    }
    return hazards;
}

// The order of painting matters: a shape added later to a mesh covers earlier ones, so ground,
// areas, rail beds, roads, markings and rails follow in that sequence. Bridge surfaces go to a
// mesh of their own with a higher sorting order. Files are appended to out, while the returned
// array holds the objects that show them.
Json Builder::Art(std::vector<GeneratedFile>& out) {
    MeshBuilder ground, deck, shadow;
    ground.Rect({0, 0}, {1, 0}, 13.0f, 16.0f, Hex(_level.ground));
    for (const AreaSource& a : _level.areas) {
        switch (a.kind) {
            case AreaSource::Kind::Water: ground.Polygon(a.points, Hex("#7FB7E8")); break;
            case AreaSource::Kind::Park: ground.Polygon(a.points, Hex("#84C769")); break;
            case AreaSource::Kind::Plaza: ground.Polygon(a.points, Hex("#E8E3D9")); break;
        }
    }
    // Railway beds and sleepers, under the roads they cross.
    for (const Hazard& h : _hazards) {
        if (h.src->kind == HazardSource::Kind::Train) {
            ground.Strip(h.s.line.outline(), 0.62f, Hex("#B3ADA1"));
            const Vec2 d = h.s.line.DirectionAt(0);
            for (float s = 0.2f; s < h.s.line.length(); s += 0.45f)
                ground.Rect(h.s.line.At(s), d, 0.08f, 0.52f, Hex("#8A6A4F"));
        } else if (h.src->kind == HazardSource::Kind::Planes) {
            ground.Strip(h.s.line.outline(), 1.6f, Hex("#C5CBD5"));
            ground.Dashes(h.s.line, 0.0f, 0.8f, 0.6f, 0.06f, Hex("#F5F7FA"), [](const Vec2&) { return true; });
        } else if (h.src->kind == HazardSource::Kind::Crossing) {
            ground.Strip(h.s.line.outline(), 0.95f, Hex("#CDD3DC"));
            ground.Strip(h.s.line.outline(), 0.8f, Hex("#565E6E"));
        }
    }
    // Roads: kerb, gutter, asphalt, each for every lane before the next, so
    // neighbouring lanes join into one carriageway.
    const auto roadOutline = [](const Route& r) { return r.s.line.outline(); };
    for (const Route& r : _routes) ground.Strip(roadOutline(r), 0.98f, Hex("#CDD3DC"));
    for (const Route& r : _routes) ground.Strip(roadOutline(r), 0.86f, Hex("#4B5262"));
    for (const Route& r : _routes) ground.Strip(roadOutline(r), 0.8f, Hex("#565E6E"));
    // Crossing roads got their asphalt earlier; it is laid again so that the kerbs of the lanes
    // just drawn do not cut across it.
    for (const Hazard& h : _hazards)
        if (h.src->kind == HazardSource::Kind::Crossing) ground.Strip(h.s.line.outline(), 0.8f, Hex("#565E6E"));

    // Lines between neighbouring lanes: yellow between opposite directions,
    // white between lanes going the same way; none inside junctions.
    const auto inJunction = [&](const Vec2& p, size_t a, size_t b) {
        // A third lane nearer than 1.1 makes a junction only when it runs at an angle, |dot| below
        // 0.95 or more than about 18 degrees. A hazard within 1.0 counts at any angle.
        for (size_t j = 0; j < _routes.size(); ++j) {
            if (j == a || j == b) continue;
            float d = 0;
            _routes[j].s.line.Project(p, &d);
            if (d < 1.1f) {
                float da = 0;
                const float sa = _routes[a].s.line.Project(p, &da);
                const float sj = _routes[j].s.line.Project(p);
                if (std::fabs(glm::dot(_routes[a].s.line.DirectionAt(sa), _routes[j].s.line.DirectionAt(sj))) < 0.95f)
                    return true;
            }
        }
        for (const Hazard& h : _hazards) {
            float d = 0;
            h.s.line.Project(p, &d);
            if (d < 1.0f) return true;
        }
        return false;
    };
    for (size_t a = 0; a < _routes.size(); ++a)
        for (size_t b = a + 1; b < _routes.size(); ++b) {
            const RouteLine& la = _routes[a].s.line;
            const RouteLine& lb = _routes[b].s.line;
            // Two lanes at y = 0 and y = 1.5 heading (1, 0) and (-1, 0) are 1.5 apart with along =
            // -1, so a yellow dash lands at y = 0.75. The window of 1.2 to 1.8 leaves out lanes
            // that merge and lanes further away.
            for (float s = 0.25f; s < la.length(); s += 1.0f) {
                const Vec2 p = la.At(s), d = la.DirectionAt(s);
                float dist = 0;
                const float sb = lb.Project(p, &dist);
                if (dist < 1.2f || dist > 1.8f) continue;
                const float along = glm::dot(d, lb.DirectionAt(sb));
                if (std::fabs(along) < 0.97f) continue;
                const Vec2 mid = (p + lb.At(sb)) * 0.5f;
                if (inJunction(mid, a, b)) continue;
                // Turns the arc into a sample index, 3.25 / 0.1 giving 32, and holds it at the
                // last sample since the spacing is only approximate.
                const bool onDeck = _routes[a].s.level[std::min(_routes[a].s.pts.size() - 1, static_cast<size_t>(s / SampleStep))];
                (onDeck ? deck : ground).Rect(mid, d, 0.25f, 0.05f, Hex(along < 0 ? "#FFCF4A" : "#F5F7FA"));
            }
        }
    // Junction boxes where lanes cross, and stop lines at the lights.
    std::vector<Vec2> crossings;
    // Every second sample is enough: at a right-angle crossing one lies within about 0.1 of the
    // crossing and the other lane's nearest sample within about 0.05, some 0.11 apart and so under
    // 0.15.
    for (size_t a = 0; a < _routes.size(); ++a)
        for (size_t b = a + 1; b < _routes.size(); ++b)
            for (size_t k = 0; k < _routes[a].s.pts.size(); k += 2) {
                float d = 0;
                const size_t m = _routes[b].s.Nearest(_routes[a].s.pts[k], d);
                if (d > 0.15f || _routes[a].s.level[k] || _routes[b].s.level[m]) continue;
                const float cross = std::fabs(glm::dot(_routes[a].s.line.DirectionAt(_routes[a].s.arcs[k]),
                                                       _routes[b].s.line.DirectionAt(_routes[b].s.arcs[m])));
                // Lanes that meet at less than 60 degrees, such as a merge, get no box.
                if (cross > 0.5f) continue;
                const Vec2 p = _routes[a].s.pts[k];
                // Several samples can hit one crossing; a point within 1.2 of an earlier one is
                // taken as the same.
                if (std::none_of(crossings.begin(), crossings.end(), [&](const Vec2& q) { return glm::length(p - q) < 1.2f; }))
                    crossings.push_back(p);
            }
    for (const Vec2& c : crossings) {
        const Rgba yellow = Hex("#FFCF4A", 0.85f);
        for (int i = 0; i < 4; ++i) {
            const Vec2 d = FromDegrees(90.0f * static_cast<float>(i));
            ground.Rect(c + d * 0.62f, Left(d), 0.62f, 0.04f, yellow);
        }
        ground.Rect(c, {1, 1}, 0.8f, 0.035f, yellow);
        ground.Rect(c, {1, -1}, 0.8f, 0.035f, yellow);
    }
    for (const Light& l : _lights)
        ground.Rect(_routes[l.route].s.line.At(l.stop) + l.direction * 0.08f, l.direction, 0.06f, 0.62f, Hex("#F5F7FA"));
    // Rails: tram rails in the road, railway rails over everything.
    for (const Hazard& h : _hazards) {
        if (h.src->kind == HazardSource::Kind::Tram) {
            ground.Strip(h.s.line.outline(), 0.45f, Hex("#8E96A3", 0.35f));
            ground.OffsetStrip(h.s.line.outline(), 0.3f, 0.045f, Hex("#3E4658"));
            ground.OffsetStrip(h.s.line.outline(), -0.3f, 0.045f, Hex("#3E4658"));
        } else if (h.src->kind == HazardSource::Kind::Train) {
            ground.OffsetStrip(h.s.line.outline(), 0.32f, 0.05f, Hex("#3E4658"));
            ground.OffsetStrip(h.s.line.outline(), -0.32f, 0.05f, Hex("#3E4658"));
        }
    }
    // Bridge decks with railings, and their shadows on the ground.
    for (const BridgeSource& b : _level.bridges) {
        const Vec2 axis = b.to - b.from;
        const float half = glm::length(axis) * 0.5f;
        const Vec2 mid = (b.from + b.to) * 0.5f, d = glm::normalize(axis);
        shadow.Rect(mid + Vec2{0.3f, 0.3f}, d, half, DeckHalfWidth + 0.1f, Hex("#1C2230", 0.28f));
        deck.Rect(mid, d, half, DeckHalfWidth, Hex("#646C7D"));
        deck.Rect(mid + Left(d) * (DeckHalfWidth - 0.08f), d, half, 0.08f, Hex("#E4E8EE"));
        deck.Rect(mid - Left(d) * (DeckHalfWidth - 0.08f), d, half, 0.08f, Hex("#E4E8EE"));
        // Each piece is 0.11 long for samples about 0.1 apart, so neighbours overlap and leave no
        // gap. The deck mesh needs its own asphalt because it covers the road drawn on the ground.
        for (const Route& r : _routes)
            if (r.src->over == b.name)
                for (size_t k = 0; k + 1 < r.s.pts.size(); ++k)
                    if (r.s.level[k] && r.s.level[k + 1] && InsideDeck(b, r.s.pts[k]))
                        deck.Rect((r.s.pts[k] + r.s.pts[k + 1]) * 0.5f, r.s.pts[k + 1] - r.s.pts[k], 0.055f, 0.5f,
                                  Hex("#565E6E"));
    }

    Json art = Json::array();
    const auto write = [&](const MeshBuilder& m, const std::string& name, int order) {
        // An empty mesh leaves neither file nor object, so a level without bridges gets only
        // Ground. The object refers to the path without the ending that the file carries.
        if (m.empty()) return;
        const std::string path = Dir() + "/" + name;
        out.push_back({path + ".mesh.json", LevelGenerator::Text(m.ToJson(), true)});
        art.push_back(MeshObject(name, path, order));
    };
    // Props from Decor use sorting order 1, so they lie above the ground and below the deck's
    // shadow.
    write(ground, "Ground", 0);
    write(shadow, "DeckShadow", 3);
    write(deck, "Deck", 11);
    Decor(art);
    return art;
}

// Props written in the level are taken as they stand, without a room test, and then keep the
// generated ones away.
void Builder::Decor(Json& art) {
    struct Prop {
        std::string kind;
        Vec2 at;
    };
    std::vector<Prop> props;
    for (const PropSource& p : _level.props) props.push_back({p.kind, p.at});
    // need is the free distance from a line, 2.1 for a block and 1.25 for a tree. Bridges are
    // measured from their centre line, so 1.25 + 0.5 = 1.75 leaves a tree 0.45 beyond the deck's
    // edge at 1.3.
    const auto room = [&](const Vec2& p, float need) {
        for (const Route& r : _routes) {
            float d = 0;
            r.s.line.Project(p, &d);
            if (d < need) return false;
        }
        for (const Hazard& h : _hazards) {
            float d = 0;
            h.s.line.Project(p, &d);
            if (d < need + (h.src->kind == HazardSource::Kind::Planes ? 0.8f : 0.0f)) return false;
        }
        for (const BridgeSource& b : _level.bridges) {
            float d = 0;
            RouteLine({b.from, b.to}, 0).Project(p, &d);
            if (d < need + 0.5f) return false;
        }
        for (const AreaSource& a : _level.areas)
            if (a.kind == AreaSource::Kind::Water && InsidePolygon(a.points, p)) return false;
        // The distance depends on both props, need above 1.5 meaning a new block: tree to tree
        // 1.0, new block to tree 1.6, new tree to block 2.1, block to block 2.7.
        for (const Prop& q : props)
            if (glm::length(q.at - p) < (q.kind == "tree" ? 1.0f : 2.1f) + (need > 1.5f ? 0.6f : 0.0f)) return false;
        return true;
    };
    // A fixed pseudo-random walk over a grid of candidate places.
    uint32_t seed = 2654435761u * static_cast<uint32_t>(_level.number) + 97u;
    // The sequence depends only on the level number, so an unchanged level keeps its decor from
    // run to run. One more draw anywhere shifts everything after it. Unsigned overflow wraps by
    // definition, and the result lies in 0 to 1, both ends included.
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    std::vector<Vec2> candidates;
    // 14 rows of 8 give 112 places, each moved by up to 0.25 either way on both axes.
    for (float y = -9.0f; y <= 9.0f; y += 1.3f)
        for (float x = -5.0f; x <= 5.0f; x += 1.3f) candidates.push_back({x + (next() - 0.5f) * 0.5f, y + (next() - 0.5f) * 0.5f});
    // Shuffles from the back so that the props do not fill the map row by row. A draw of exactly 1
    // gives index i - 1, which is still in range.
    for (size_t i = candidates.size(); i > 1; --i) std::swap(candidates[i - 1], candidates[static_cast<size_t>(next() * static_cast<float>(i - 1))]);
    int placed = 0;
    for (const Vec2& c : candidates) {
        if (placed >= _level.decor) break;
        // A block without room is tried as a tree before the place is given up. Only generated
        // props count towards decor, and fewer appear when the places run out.
        const bool block = next() < 0.45f;
        if (block && room(c, 2.1f)) props.push_back({next() < 0.5f ? "a" : "b", c});
        else if (room(c, 1.25f)) props.push_back({"tree", c});
        else continue;
        ++placed;
    }
    // One counter serves both kinds, so names run like Tree1, Block2, Tree3.
    int n = 0;
    for (const Prop& p : props) {
        const std::string sprite = p.kind == "tree" ? "sprites/road/tree" : "sprites/road/city_block_" + p.kind;
        art.push_back(Sprite((p.kind == "tree" ? "Tree" : "Block") + std::to_string(++n), p.at, sprite, 1));
    }
}

// Later steps run even after a problem, so one pass can report many. The mesh files wait in a
// local list and reach out only on success, so a failed level adds nothing to it.
bool Builder::Run(const Json& sceneTemplate, std::vector<GeneratedFile>& out) {
    // The list may already hold problems of other levels; only its growth counts as failure.
    const size_t problemsBefore = _problems.size();
    // PlaceLights needs hazards and routes, CheckGuards needs the lights, and Art and Zones read
    // all three.
    MakeHazards();
    MakeRoutes();
    PlaceLights();
    CheckGuards();
    std::vector<GeneratedFile> files;
    Json map;
    map["name"] = "Map";
    Json children = Json::array();
    children.push_back(Json{{"name", "Art"}, {"children", Art(files)}});
    children.push_back(Json{{"name", "Zones"}, {"children", Zones()}});
    children.push_back(Json{{"name", "Lanes"}, {"children", Lanes()}});
    children.push_back(Json{{"name", "Lights"}, {"children", Lights()}});
    if (!_level.hazards.empty()) children.push_back(Json{{"name", "Hazards"}, {"children", Hazards()}});
    map["children"] = children;

    const std::string name = "Level" + std::to_string(_level.number);
    Json scene = sceneTemplate;
    // Works on a copy, so the template can serve the next level, and runs before the map goes in,
    // so names inside the map are not looked up.
    Fill(scene, {{"@LEVEL@", name}, {"@LEVELDATA@", "Data/LevelData/" + name}, {"@GROUND@", _level.ground}});
    bool mapPlaced = false;
    for (auto& o : scene["objects"])
        if (o.value("name", "") == "Map") {
            o = map;
            mapPlaced = true;
        }
    if (!mapPlaced) _problems.push_back("the scene template has no object named \"Map\" to replace");
    if (_problems.size() != problemsBefore) return false;

    Json data;
    data["type"] = "Korvane::LevelData";
    data["Location"] = _level.city;
    data["CarNeeded"] = _level.cars;
    data["SpawnData"] = "Data/CarsSpawnData/" + _level.traffic;
    out.push_back({"scenes/" + name + ".scene.json", LevelGenerator::Text(scene, false)});
    out.push_back({"Data/LevelData/" + name + ".asset.json", LevelGenerator::Text(data, false)});
    out.insert(out.end(), files.begin(), files.end());
    return true;
}

} // namespace

// Compact text is one line, used for the meshes; otherwise nesting is indented by one space. Both
// end with a newline.
std::string LevelGenerator::Text(const nlohmann::ordered_json& j, bool compact) {
    return (compact ? j.dump() : j.dump(1)) + "\n";
}

bool LevelGenerator::Build(const LevelSource& level, std::vector<GeneratedFile>& out,
                           std::vector<std::string>& problems) const {
    Builder b(level, problems);
    return b.Run(_template, out);
}

// The path is the one Run writes as SpawnData for a level that names this traffic, apart from the
// file ending.
GeneratedFile LevelGenerator::Traffic(const TrafficSource& traffic) {
    nlohmann::ordered_json j;
    j["type"] = "Korvane::CarsSpawnData";
    j["Main"] = traffic.main;
    j["otherCars"] = nlohmann::ordered_json::array();
    for (const auto& [prefab, weight] : traffic.others)
        j["otherCars"].push_back({{"CarTemplate", prefab}, {"Probabilty", R3(weight)}});
    return {"Data/CarsSpawnData/" + traffic.name + ".asset.json", Text(j, false)};
}

std::string LevelGenerator::BuildList(const std::string& current, int count, std::string& error) {
    // Parses without exceptions: bad text gives a discarded value, which the next test turns into
    // an error and an empty result.
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(current, nullptr, false);
    if (j.is_discarded() || !j.contains("scenes") || !j["scenes"].is_array()) {
        error = "the build list is not {\"scenes\": [...]}";
        return {};
    }
    const std::regex levelScene(R"(scenes/Level[0-9]+\.scene\.json)");
    // Old level entries are dropped and written anew below, so a second run does not double them;
    // other entries keep their order. The pattern must match the whole string:
    // scenes/Level12.scene.json goes, scenes/LevelSelect.scene.json stays.
    nlohmann::ordered_json scenes = nlohmann::ordered_json::array();
    for (const auto& s : j["scenes"])
        if (!s.is_string() || !std::regex_match(s.get<std::string>(), levelScene)) scenes.push_back(s);
    // Five scenes take the indices 0 to 4, so level 1 lands on 5 = 4 + 1. Another number would
    // shift every level.
    if (scenes.size() != 5) {
        error = "the build list must hold five scenes before the levels (level k is build index 4 + k), it holds " +
                std::to_string(scenes.size());
        return {};
    }
    for (int k = 1; k <= count; ++k) scenes.push_back("scenes/Level" + std::to_string(k) + ".scene.json");
    // Only the scenes are replaced; other keys of the build list stay as they were.
    j["scenes"] = scenes;
    return j.dump(2) + "\n";
}

} // namespace Korvane::Levels
