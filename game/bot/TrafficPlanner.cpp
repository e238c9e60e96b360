#include "game/bot/TrafficPlanner.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <typeinfo>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/motion/Spline.h"
#include "engine/render/Camera.h"
#include "game/traffic/Cars.h"
#include "game/hazards/ControlExtraVehicleSpawn.h"
#include "game/level/GameManager.h"
#include "game/road/LayerChanger.h"
#include "game/traffic/Path.h"
#include "game/traffic/PathGroup.h"
#include "game/hazards/StraightMovingVehicles.h"
#include "game/traffic/TrafficLight.h"
#include "game/hazards/TrainSystem.h"
#include "game/hazards/Tram.h"

namespace Korvane::Bot {
namespace {

using Engine::Vector2;
using Engine::Vector3;

// Equal to the bit (a search from -0 is not taken for one from 0).
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(const Vector2& a, const Vector2& b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y); }

constexpr float Infinity = std::numeric_limits<float>::infinity();
// Route lines are sampled this finely.
constexpr float SampleSpacing = 0.2f;
// A car that finished its spline coasts straight on for about this far
// before it leaves the map; a straight lane runs on to the map's edge.
constexpr float CoastLength = 12.0f;
constexpr float StraightLaneLength = 60.0f;
// A light's stop point this close to a lane's route is a stop of that lane.
constexpr float StopOnRoute = 0.75f;
// Of a stretch two routes share in the same direction only its start can
// bring two vehicles together (where one joins the other).
constexpr float MergeLength = 2.0f;
// From a tap to the car's first move: the press, the light's switch and the
// car's next look-ahead.
constexpr float ReleaseLatency = 0.06f;
// Half a car's length and width when nothing better is known.
constexpr float DefaultHalfLength = 0.6f;

Vector2 Flat(const Vector3& v) { return {v.x, v.y}; }

// A straight stretch, sampled as finely as the curves are, so that every
// stretch of it can be compared with the other routes.
void AddLine(TrafficPlanner::Polyline& line, const Vector2& from, const Vector2& to) {
    const int steps = std::max(1, static_cast<int>(glm::length(to - from) / SampleSpacing));
    for (int i = 0; i <= steps; ++i) line.Add(from + (to - from) * (static_cast<float>(i) / steps));
}

// Time for a car that accelerates as the cars do (speed factor closing on 1
// at rate 2 per second) from speed `v0` to cover `distance`.
float TimeToCover(float v0, float distance) {
    if (distance <= 0.0f) return 0.0f;
    const float top = Cars::Speed;
    v0 = std::clamp(v0, 0.0f, top);
    const auto covered = [&](float t) {
        return top * t - (top - v0) * (1.0f - std::exp(-Cars::AcceraltionDamp * t)) / Cars::AcceraltionDamp;
    };
    float lo = 0.0f, hi = distance / top + 2.0f;
    while (covered(hi) < distance) hi *= 2.0f;
    for (int i = 0; i < 40; ++i) {
        const float mid = 0.5f * (lo + hi);
        (covered(mid) < distance ? lo : hi) = mid;
    }
    return hi;
}

float HalfLengthOf(const Cars& car) {
    const float h = glm::length(car.CarFront() - Flat(car.transform().position()));
    return h > 0.05f ? h : DefaultHalfLength;
}

// The largest extent of an object's colliders (a hazard's length).
float ExtentOf(const Engine::GameObject& object) {
    float extent = 0.0f;
    for (const Engine::Collider2D* c : object.GetComponentsInChildren<Engine::Collider2D>(true)) {
        const Vector3 size = c->bounds().size;
        extent = std::max({extent, size.x, size.y});
    }
    return extent;
}

bool Overlaps(const TrafficPlanner::Window& w, float start, float end) { return w.start < end && start < w.end; }

} // namespace

// ---- Polyline ---------------------------------------------------------------

void TrafficPlanner::Polyline::Add(const Vector2& p) {
    if (!_points.empty() && glm::length(p - _points.back()) < 1e-5f) return;
    _arc.push_back(_points.empty() ? 0.0f : _arc.back() + glm::length(p - _points.back()));
    _points.push_back(p);
    // Chunk c holds the segments starting at points c * ChunkSize to
    // (c + 1) * ChunkSize - 1: its box covers the points c * ChunkSize to
    // (c + 1) * ChunkSize, the last one ending its last segment.
    const auto extend = [&p](ChunkBox& box) {
        box.lo = glm::min(box.lo, p);
        box.hi = glm::max(box.hi, p);
    };
    const size_t i = _points.size() - 1;
    const auto add = [&](std::vector<ChunkBox>& boxes, size_t size) {
        const size_t box = i / size;
        if (box == boxes.size()) boxes.push_back({p, p});
        else extend(boxes[box]);
        if (i > 0 && i % size == 0) extend(boxes[box - 1]);
    };
    add(_chunks, ChunkSize);
    add(_groups, GroupSize); // (the same for groups of segments)
}

Vector2 TrafficPlanner::Polyline::At(float s) const {
    if (_points.empty()) return {0, 0};
    if (s <= 0.0f || _points.size() == 1) return _points.front();
    if (s >= _arc.back()) return _points.back();
    const auto it = std::upper_bound(_arc.begin(), _arc.end(), s);
    const size_t i = static_cast<size_t>(it - _arc.begin());
    const float span = _arc[i] - _arc[i - 1];
    const float f = span > 0.0f ? (s - _arc[i - 1]) / span : 0.0f;
    return _points[i - 1] + (_points[i] - _points[i - 1]) * f;
}

bool TrafficPlanner::Polyline::NearBox(const Polyline& other, float margin) const {
    if (_points.empty() || other._points.empty()) return false;
    const auto box = [](const std::vector<Vector2>& pts, Vector2& lo, Vector2& hi) {
        lo = hi = pts.front();
        for (const Vector2& p : pts) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    };
    Vector2 alo, ahi, blo, bhi;
    box(_points, alo, ahi);
    box(other._points, blo, bhi);
    return alo.x - margin <= bhi.x && blo.x - margin <= ahi.x && alo.y - margin <= bhi.y && blo.y - margin <= ahi.y;
}

float TrafficPlanner::Polyline::Project(const Vector2& q, float* distance) const {
    return ProjectNear(q, 0.0f, Infinity, distance);
}

// The nearest point to `q` of the segments starting at points first to
// last - 2: the first segment met at the least distance wins, exactly as a
// plain walk over them would find it. A run of segments is skipped when its
// box lies farther than a distance some segment is known to reach (segment
// `hint`'s at first, then the best so far), with a margin far above the
// rounding of the distances: no segment in it can be the nearest. A
// segment's root is only taken when its squared distance is below the best
// one's.
void TrafficPlanner::Polyline::Nearest(const Vector2& q, size_t first, size_t last, size_t hint, float& best,
                                       float& bestArc) const {
    constexpr float Slack = 1e-3f;
    const auto segmentDistance = [&](size_t i, float& f) {
        const Vector2 a = _points[i], ab = _points[i + 1] - a;
        const float len2 = glm::dot(ab, ab);
        f = len2 > 0.0f ? std::clamp(glm::dot(q - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const Vector2 v = q - (a + ab * f);
        return glm::dot(v, v);
    };
    float bound = Infinity;
    if (hint + 1 < last && hint >= first) {
        float f = 0.0f;
        bound = std::sqrt(segmentDistance(hint, f));
    }
    float bestSquared = Infinity;
    // Groups only pay on a long stretch (a whole route, not a car's window).
    const bool groups = last - first > 2 * GroupSize;
    size_t i = first;
    while (i + 1 < last) {
        const size_t chunk = i / ChunkSize;
        const size_t chunkEnd = std::min(last - 1, (chunk + 1) * ChunkSize);
        if (const float known = std::min(bound, best); known < Infinity) {
            const float reach = known + Slack * (1.0f + known);
            const auto beyond = [&](const ChunkBox& box) {
                const Vector2 outside = glm::max(glm::max(box.lo - q, q - box.hi), Vector2{0.0f, 0.0f});
                return glm::dot(outside, outside) > reach * reach;
            };
            // A whole group where the search begins or enters one.
            if (groups && (i == first || i % GroupSize == 0)) {
                const size_t group = i / GroupSize;
                if (beyond(_groups[group])) {
                    i = std::min(last - 1, (group + 1) * GroupSize);
                    continue;
                }
            }
            if (beyond(_chunks[chunk])) {
                i = chunkEnd;
                continue;
            }
        }
        for (; i < chunkEnd; ++i) {
            float f = 0.0f;
            const float squared = segmentDistance(i, f);
            if (squared >= bestSquared) continue; // its root cannot be below the best
            const float d = std::sqrt(squared);
            if (d < best) {
                best = d;
                bestSquared = squared;
                bestArc = _arc[i] + f * (_arc[i + 1] - _arc[i]);
            }
        }
    }
}

float TrafficPlanner::Polyline::ProjectFrom(const Vector2& q, float nearArc, float* distance) const {
    float best = Infinity, bestArc = 0.0f;
    const size_t count = _points.size();
    size_t hint = 0;
    if (count > 1) {
        const size_t at = static_cast<size_t>(std::upper_bound(_arc.begin(), _arc.end(), nearArc) - _arc.begin());
        hint = std::min(at > 0 ? at - 1 : 0, count - 2);
    }
    Nearest(q, 0, count, hint, best, bestArc);
    if (count == 1) best = glm::length(q - _points[0]);
    if (distance) *distance = best;
    return bestArc;
}

float TrafficPlanner::Polyline::ProjectNear(const Vector2& q, float around, float window, float* distance) const {
    float best = Infinity, bestArc = 0.0f;
    size_t first = 0, last = _points.size();
    if (window < Infinity && !_arc.empty()) {
        first = static_cast<size_t>(std::lower_bound(_arc.begin(), _arc.end(), around - window) - _arc.begin());
        if (first > 0) --first;
        last = std::min(_points.size(),
                        static_cast<size_t>(std::upper_bound(_arc.begin(), _arc.end(), around + window) - _arc.begin()) + 1);
    }
    // The segment at `around` most likely holds the nearest point (a car
    // seen a frame ago is close to where it was): its distance bounds the
    // search from the start.
    size_t hint = first;
    if (window < Infinity && !_arc.empty()) {
        const size_t at = static_cast<size_t>(std::upper_bound(_arc.begin(), _arc.end(), around) - _arc.begin());
        hint = std::clamp(at > 0 ? at - 1 : 0, first, last > 1 ? last - 2 : first);
    }
    Nearest(q, first, last, hint, best, bestArc);
    if (_points.size() == 1) best = glm::length(q - _points[0]);
    if (distance) *distance = best;
    return bestArc;
}

// ---- What the planner knows of each route ----------------------------------

struct TrafficPlanner::Track {
    enum class Kind { Lane, Train, Tram, Straight };
    Kind kind = Kind::Lane;
    Polyline route;

    // Lanes.
    Engine::Ref<Path> lane;
    bool counting = false;
    std::vector<std::pair<float, Engine::Ref<TrafficLight>>> stops; // by distance along the route
    float spawnMinimum = 0.0f;
    double lastSpawn = -1.0;
    std::vector<Zone> zones; // counting lanes only
    // Per route point: 0 on the road, 1 on a bridge (lanes only).
    std::vector<uint8_t> level;
    uint8_t LevelAt(float s) const {
        if (level.empty()) return 0;
        const auto& a = route.arc();
        const size_t i = static_cast<size_t>(std::lower_bound(a.begin(), a.end(), s) - a.begin());
        return level[std::min(i, level.size() - 1)];
    }

    // Hazards.
    Engine::Ref<TrainSystem> train;
    Engine::Ref<Tram> tram;
    Engine::Ref<StraightMovingVehicles> straight;
    Engine::Ref<ControlExtraVehicleSpawn> spawner;
    float speed = 1.0f;
    float length = 1.0f;     // of the vehicle (of one part for a tram)
    float partDelay = 0.0f;  // seconds between two tram parts
    int parts = 1;
    float ownMinimum = 0.0f; // shortest pause of its own timetable
    bool running = false;
    double lastStart = -1.0, lastEnd = -1.0;
};

struct TrafficPlanner::CarSeen {
    int64_t lastFrame = -2;
    double waitingSince = -1.0;
    int track = -1;
    float arc = 0.0f;
    bool entered = false;
    // The last search near the car's place: where it was, from where the
    // search started, and what it found. A car that stands still is
    // searched for from the same place again, with the same answer.
    bool searched = false;
    Engine::Vector2 searchedAt{0, 0};
    float searchedAround = 0.0f, foundArc = 0.0f, foundDistance = 0.0f;
};

TrafficPlanner::TrafficPlanner() = default;
TrafficPlanner::~TrafficPlanner() = default;

bool TrafficPlanner::Initialise() {
    const GameManager* manager = GameManager::Instance.Get();
    if (!manager || !manager->LevelActive()) return false;
    Engine::Scene& scene = Engine::SceneManager::GetActiveScene();
    _startTime = Engine::Time::timeAsDouble();

    std::vector<Path*> lanes;
    std::vector<PathGroup*> groups;
    for (Engine::GameObject* object : scene.AllObjects()) {
        if (!object->activeInHierarchy() || object->IsDestroyPending()) continue;
        for (Path* p : object->GetComponents<Path>()) lanes.push_back(p);
        for (PathGroup* g : object->GetComponents<PathGroup>()) groups.push_back(g);
        for (TrafficLight* l : object->GetComponents<TrafficLight>()) _lights.emplace_back(l);
    }

    for (Path* p : lanes) {
        Track t;
        t.kind = Track::Kind::Lane;
        t.lane = p;
        t.counting = p->CountPoint;
        if (p->Mode == Path::FollowMode::Spline && p->spline) {
            const Engine::Spline& spline = *p->spline;
            const float length = spline.GetLength();
            const int samples = std::clamp(static_cast<int>(length / SampleSpacing), 16, 4000);
            for (int i = 0; i <= samples; ++i) t.route.Add(Flat(spline.GetPosition(static_cast<float>(i) / samples)));
            const auto& pts = t.route.points();
            if (pts.size() >= 2) {
                const Vector2 end = pts.back();
                const Vector2 dir = glm::normalize(end - pts[pts.size() - 2]);
                AddLine(t.route, end, end + dir * CoastLength);
            }
        } else {
            Vector2 dir{1, 0};
            p->CorrectDirection(dir);
            const Vector2 start = Flat(p->transform().position());
            AddLine(t.route, start, start + dir * StraightLaneLength);
        }
        t.spawnMinimum = p->SpawnDelay.Minimum;
        for (const PathGroup* g : groups)
            for (const auto& child : g->childs)
                if (child.Get() == p) t.spawnMinimum = g->SpawnDelay.Minimum;
        if (t.counting)
            for (const auto& light : _lights) {
                const Vector2 stop = Flat(light->StopPosition ? light->StopPosition->position() : light->transform().position());
                float distance = 0.0f;
                const float arc = t.route.Project(stop, &distance);
                if (distance < StopOnRoute) t.stops.emplace_back(arc, light);
            }
        std::sort(t.stops.begin(), t.stops.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        t.lastSpawn = _startTime;
        _laneTracks[p] = static_cast<int>(_tracks.size());
        _tracks.push_back(std::move(t));
    }

    // The road level of each lane point: layer-change zones move the cars
    // that pass through them onto the bridge or back to the road, and cars
    // on different levels never touch.
    std::vector<std::pair<const Engine::Collider2D*, uint8_t>> changers;
    for (Engine::GameObject* object : scene.AllObjects()) {
        if (!object->activeInHierarchy() || object->IsDestroyPending()) continue;
        if (const LayerChanger* changer = object->GetComponent<LayerChanger>())
            for (const Engine::Collider2D* c : object->GetComponents<Engine::Collider2D>())
                changers.emplace_back(c, changer->roadType == LayerChanger::RoadType::Bridge ? 1 : 0);
    }
    for (Track& t : _tracks) {
        uint8_t level = 0;
        for (const Vector2& p : t.route.points()) {
            for (const auto& [collider, zoneLevel] : changers)
                if (collider->OverlapPoint(p)) level = zoneLevel;
            t.level.push_back(level);
        }
    }

    for (Engine::GameObject* object : scene.AllObjects()) {
        if (!object->activeInHierarchy() || object->IsDestroyPending()) continue;
        for (TrainSystem* train : object->GetComponents<TrainSystem>()) {
            if (!train->StartPoint || !train->EndPoint || !train->Train) continue;
            Track t;
            t.kind = Track::Kind::Train;
            t.train = train;
            AddLine(t.route, Flat(train->StartPoint->position()), Flat(train->EndPoint->position()));
            t.speed = TrainSystem::Speed;
            t.length = std::max(train->TrainSize(), ExtentOf(train->Train->gameObject()));
            t.ownMinimum = train->SpawnDelay().Minimum;
            _tracks.push_back(std::move(t));
        }
        for (Tram* tram : object->GetComponents<Tram>()) {
            if (!tram->path) continue;
            Track t;
            t.kind = Track::Kind::Tram;
            t.tram = tram;
            const float length = tram->path->GetLength();
            const int samples = std::clamp(static_cast<int>(length / SampleSpacing), 16, 4000);
            for (int i = 0; i <= samples; ++i)
                t.route.Add(Flat(tram->path->GetPosition(static_cast<float>(i) / samples)));
            // A part's target moves on at most one percent a physics step.
            t.speed = std::min(tram->speed, length * 0.01f / Engine::Time::fixedDeltaTime());
            t.parts = std::max(1, tram->transform().childCount());
            t.partDelay = tram->speed > 0.0f ? tram->DistanceBetweenTramParts / tram->speed : 0.0f;
            float partLength = tram->DistanceBetweenTramParts;
            for (const Engine::Transform* part : tram->transform().children())
                partLength = std::max(partLength, ExtentOf(part->gameObject()));
            t.length = partLength;
            t.ownMinimum = tram->SpawnDelay().Minimum;
            _tracks.push_back(std::move(t));
        }
        for (StraightMovingVehicles* v : object->GetComponents<StraightMovingVehicles>()) {
            if (!v->Vehicle) continue;
            Track t;
            t.kind = Track::Kind::Straight;
            t.straight = v;
            const Engine::Transform* parent = v->Vehicle->parent();
            const auto world = [parent](Vector2 local) {
                const Vector3 p{local.x, local.y, 0.0f};
                return Flat(parent ? parent->TransformPoint(p) : p);
            };
            AddLine(t.route, world(v->StartPos), world(v->EndPos));
            t.speed = v->CompleteInSeconds > 0.0f ? t.route.length() / v->CompleteInSeconds : Infinity;
            t.length = std::max(1.0f, ExtentOf(v->Vehicle->gameObject()));
            t.ownMinimum = v->SpawnDelay().Minimum;
            _tracks.push_back(std::move(t));
        }
    }
    // Which hazards run on a spawner's timetable.
    for (Engine::GameObject* object : scene.AllObjects())
        for (ControlExtraVehicleSpawn* spawner : object->GetComponents<ControlExtraVehicleSpawn>())
            for (Track& t : _tracks) {
                const Engine::Component* vehicle = t.train ? static_cast<Engine::Component*>(t.train.Get())
                                                   : t.tram   ? static_cast<Engine::Component*>(t.tram.Get())
                                                               : static_cast<Engine::Component*>(t.straight.Get());
                if (!vehicle || t.kind == Track::Kind::Lane) continue;
                for (const Engine::Transform* p = &vehicle->transform(); p; p = p->parent())
                    if (p == &spawner->transform()) t.spawner = spawner;
            }

    // The conflict zones of every counting lane with every other route.
    for (size_t i = 0; i < _tracks.size(); ++i) {
        Track& own = _tracks[i];
        if (own.kind != Track::Kind::Lane || !own.counting) continue;
        const auto& pts = own.route.points();
        const auto& arc = own.route.arc();
        for (size_t j = 0; j < _tracks.size(); ++j) {
            if (j == i || _tracks[j].route.empty()) continue;
            const Track& otherTrack = _tracks[j];
            const Polyline& other = otherTrack.route;
            if (!own.route.NearBox(other, Clearance)) continue;
            const bool bothCars = otherTrack.kind == Track::Kind::Lane;
            // Whether a vehicle at own point k can touch one on the other route.
            // (Each point's search is bounded from the segment nearest to
            // the point before it, close by along a route; the answer is
            // the same from any start.)
            float lastFound = 0.0f;
            const auto touching = [&](size_t k, float& s) {
                float distance = 0.0f;
                s = other.ProjectFrom(pts[k], lastFound, &distance);
                lastFound = s;
                if (distance >= Clearance) return false;
                return !bothCars || own.level[k] == otherTrack.LevelAt(s);
            };
            size_t k = 0;
            while (k < pts.size()) {
                float s0 = 0.0f;
                if (!touching(k, s0)) {
                    ++k;
                    continue;
                }
                Zone z;
                z.other = static_cast<int>(j);
                z.a = arc[k];
                z.c = Infinity;
                z.d = -Infinity;
                size_t last = k;
                for (; k < pts.size(); ++k) {
                    float s = 0.0f;
                    if (!touching(k, s)) break;
                    z.c = std::min(z.c, s);
                    z.d = std::max(z.d, s);
                    last = k;
                }
                z.b = arc[last];
                // The other route's own stretch near this one: every point of
                // it within reach of this zone.
                {
                    const float mid = 0.5f * (z.a + z.b);
                    const float reach = 0.5f * (z.b - z.a) + Clearance;
                    const auto& otherPts = other.points();
                    for (size_t m = 0; m < otherPts.size(); ++m) {
                        float gap = 0.0f;
                        const float at = own.route.ProjectNear(otherPts[m], mid, reach, &gap);
                        if (gap < Clearance && at >= z.a - Clearance && at <= z.b + Clearance) {
                            z.c = std::min(z.c, other.arc()[m]);
                            z.d = std::max(z.d, other.arc()[m]);
                        }
                    }
                }
                // A stretch both routes run along the same way: only the
                // join can bring two vehicles together.
                const float mid = 0.5f * (z.a + z.b);
                const Vector2 ownDir = own.route.At(mid + 0.05f) - own.route.At(mid - 0.05f);
                const float otherMid = other.Project(own.route.At(mid));
                const Vector2 otherDir = other.At(otherMid + 0.05f) - other.At(otherMid - 0.05f);
                const float lengths = glm::length(ownDir) * glm::length(otherDir);
                const bool sameWay = lengths > 0.0f && glm::dot(ownDir, otherDir) / lengths > 0.7f;
                // Routes of one entrance share their start: the entrance
                // check keeps a new car off an old one, and a car that
                // follows another out of it stays behind it.
                if (sameWay && z.a <= SampleSpacing && z.c <= SampleSpacing &&
                    glm::length(pts.front() - other.points().front()) < 0.05f)
                    continue;
                if (sameWay && z.b - z.a > MergeLength) {
                    z.b = z.a + MergeLength;
                    z.d = std::min(z.d, z.c + MergeLength);
                }
                own.zones.push_back(z);
            }
        }
    }
    _initialised = true;
    return true;
}

// ---- Watching the map -------------------------------------------------------

int TrafficPlanner::TrackOf(const Path* lane) const {
    const auto it = _laneTracks.find(lane);
    return it == _laneTracks.end() ? -1 : it->second;
}

float TrafficPlanner::ArcOf(const Cars& car) const {
    const auto it = _cars.find(&car);
    if (it != _cars.end() && it->second.track >= 0) return it->second.arc;
    const int track = TrackOf(car.CurrentPath.Get());
    return track >= 0 ? _tracks[static_cast<size_t>(track)].route.Project(Flat(car.transform().position())) : 0.0f;
}

void TrafficPlanner::Observe() {
    const double now = Engine::Time::timeAsDouble();
    const int64_t frame = Engine::Time::frameCount();
    _onMap.clear();
    // The world's behaviours, not every object of the map: the map's art
    // outnumbers its cars many times over.
    Engine::Runtime& world = Engine::Runtime::Current();
    const std::vector<Engine::Behaviour*>& behaviours = world.behaviours();
    if (_carSlotsWorld != &world || _carSlotsLayout != world.behavioursLayout()) {
        _carSlots.clear();
        for (size_t i = 0; i < behaviours.size(); ++i)
            if (behaviours[i] && typeid(*behaviours[i]) == typeid(Cars)) _carSlots.push_back(i);
        _carSlotsWorld = &world;
        _carSlotsLayout = world.behavioursLayout();
    }
    for (const size_t slot : _carSlots) {
        // A behaviour that went this frame leaves its slot empty.
        const Engine::Behaviour* behaviour = behaviours[slot];
        if (!behaviour) continue;
        const auto* car = static_cast<const Cars*>(behaviour);
        const Engine::GameObject& object = car->gameObject();
        if (!object.activeInHierarchy() || object.IsDestroyPending() || car->IsDestroyPending()) continue;
        _onMap.push_back(car);
        CarSeen& seen = _cars[car];
        // Newly on the map. The pool may hand the same car out again in the
        // very frame it took it back, so a new lane, or a car that has not
        // yet entered the map after one that had, is a new car too.
        const int track = TrackOf(car->CurrentPath.Get());
        const bool fresh = seen.lastFrame != frame - 1 || track != seen.track || (seen.entered && !car->CrossedRoadEnd);
        seen.entered = car->CrossedRoadEnd;
        if (fresh) {
            seen.waitingSince = -1.0;
            seen.track = track;
            if (seen.track >= 0) _tracks[static_cast<size_t>(seen.track)].lastSpawn = now;
        }
        if (seen.track >= 0) {
            const Polyline& route = _tracks[static_cast<size_t>(seen.track)].route;
            const Vector2 at = Flat(car->transform().position());
            float distance = 0.0f;
            if (fresh) {
                seen.arc = route.Project(at);
                seen.searched = false;
            } else if (seen.searched && SameBits(at, seen.searchedAt) && SameBits(seen.arc, seen.searchedAround)) {
                seen.arc = seen.foundArc;
                distance = seen.foundDistance;
            } else {
                seen.searched = true;
                seen.searchedAt = at;
                seen.searchedAround = seen.arc;
                seen.arc = route.ProjectNear(at, seen.arc, 2.0f, &distance);
                seen.foundArc = seen.arc;
                seen.foundDistance = distance;
            }
            if (!fresh && distance > 1.5f) seen.arc = route.Project(at); // pushed off its way
        }
        seen.lastFrame = frame;
        if (car->enabled() && car->Waiting) {
            if (seen.waitingSince < 0.0) seen.waitingSince = now;
        } else {
            seen.waitingSince = -1.0;
        }
    }
    for (Track& t : _tracks) {
        bool running = t.running;
        if (t.train) running = t.train->trainMoving;
        else if (t.tram) running = t.tram->Busy();
        else if (t.straight) running = t.straight->Busy();
        else continue;
        if (running && !t.running) t.lastStart = now;
        if (!running && t.running) t.lastEnd = now;
        t.running = running;
    }
}

float TrafficPlanner::NextClosedStop(int lane, float arc) const {
    const Track& t = _tracks[static_cast<size_t>(lane)];
    for (const auto& [stopArc, light] : t.stops)
        if (stopArc >= arc && light && !light->isGreen()) return stopArc;
    return Infinity;
}

void TrafficPlanner::CarWindows(const Cars& car, int track, float c, float d, std::vector<Window>& out) const {
    const Track& t = _tracks[static_cast<size_t>(track)];
    const CarStatus status = car.CurrentCarStatus();
    if (status == CarStatus::Dead) return; // its collider no longer touches anything
    const float half = HalfLengthOf(car);
    const float x = ArcOf(car);
    const float front = x + half, back = x - half;
    const bool overlapsNow = back < d + half && front > c - half;

    if (status == CarStatus::Damaged) {
        if (overlapsNow) out.push_back({0.0f, Infinity});
        return;
    }
    bool held = !car.Moving;
    if (held) {
        // A car held by a light that has just opened is about to drive.
        if (const Engine::GameObject* obstacle = car.Obstacle())
            if (const TrafficLight* light = obstacle->GetComponent<TrafficLight>(); light && light->isGreen())
                held = false;
    }
    if (held) {
        const float stopFront = std::max(front, t.route.ProjectNear(car.StopPosition, x, 3.0f));
        if (back < d + half && stopFront > c - half) out.push_back({0.0f, Infinity});
        return;
    }
    const Engine::Rigidbody2D* body = car.Body();
    const float v0 = body ? glm::length(body->velocity()) : Cars::Speed * car.SpeedMul;
    const float limit = car.CountPoint ? NextClosedStop(track, front - 0.25f) : Infinity;
    if (limit < c) {
        // It stops before the stretch; only a car already on it matters.
        if (overlapsNow) out.push_back({0.0f, Infinity});
        return;
    }
    if (back > d) return; // past it
    const float enter = TimeToCover(v0, c - front);
    const float leave = limit < d + 2.0f * half ? Infinity : TimeToCover(v0, d - back);
    out.push_back({enter, leave});
}

void TrafficPlanner::HazardWindows(const Track& t, float c, float d, std::vector<Window>& out) const {
    const double now = Engine::Time::timeAsDouble();
    const float v = t.speed;
    const float half = 0.5f * t.length;
    // The passage of one run that left the start of its track at `start`
    // (seconds from now), all its parts included.
    const auto run = [&](float start, bool openEnded) {
        const float enter = start + (c - half) / v;
        const float leave = openEnded ? Infinity : start + (t.parts - 1) * t.partDelay + (d + half) / v;
        if (leave > 0.0f) out.push_back({std::max(0.0f, enter), leave});
    };
    // When the next run may begin, as the vehicle's timetable allows.
    float nextStart = 0.0f;
    if (t.spawner) {
        double lastCycle = _startTime;
        for (const Track& other : _tracks)
            if (other.spawner.Get() == t.spawner.Get()) lastCycle = std::max(lastCycle, other.lastStart);
        nextStart = static_cast<float>(lastCycle + t.spawner->TimeDelayRange.Minimum - now);
    } else {
        double from = t.lastEnd >= 0.0 ? t.lastEnd : _startTime;
        if (t.running) from = now + t.route.length() / v + (t.parts - 1) * t.partDelay;
        nextStart = static_cast<float>(from + t.ownMinimum - now);
    }
    nextStart = std::max(0.0f, nextStart);

    if (t.train) {
        if (t.running) {
            const float x = t.route.Project(Flat(t.train->Train->position()));
            const float enter = (c - half - x) / v, leave = (d + half - x) / v;
            if (leave > 0.0f) out.push_back({std::max(0.0f, enter), leave});
        }
    } else if (t.tram) {
        if (t.running) run(static_cast<float>(t.lastStart - now), false);
    } else if (t.straight) {
        if (t.running) {
            const Vector2 pos = Flat(t.straight->Vehicle->position());
            const float x = t.route.Project(pos);
            if (glm::length(pos - t.route.At(0.0f)) < 1e-3f) {
                // Set up at its start, waiting out a delay it does not show.
                run(0.0f, true);
            } else {
                const float enter = (c - half - x) / v, leave = (d + half - x) / v;
                if (leave > 0.0f) out.push_back({std::max(0.0f, enter), leave});
            }
        }
    }
    run(nextStart, true);
}

std::vector<TrafficPlanner::Window> TrafficPlanner::Occupancy(int track, float c, float d, const Cars* except) const {
    std::vector<Window> windows;
    const Track& t = _tracks[static_cast<size_t>(track)];
    if (t.kind != Track::Kind::Lane) {
        HazardWindows(t, c, d, windows);
        return windows;
    }
    for (const Cars* car : _onMap) {
        if (car == except || car->CurrentPath.Get() != t.lane.Get()) continue;
        if (!car->enabled() && car->CurrentCarStatus() != CarStatus::Damaged) {
            // A car whose route has ended coasts on at its last speed.
            const float x = ArcOf(*car);
            const float half = HalfLengthOf(*car);
            if (x - half > d) continue;
            const float enter = (c - x - half) / Cars::Speed, leave = (d - x + half) / Cars::Speed;
            if (leave > 0.0f) windows.push_back({std::max(0.0f, enter), leave});
            continue;
        }
        CarWindows(*car, track, c, d, windows);
    }
    // A car the lane may still send in, unless it would stop at a light first.
    const double now = Engine::Time::timeAsDouble();
    // A lane whose lights all stay open (a double-tap light once opened)
    // sends its cars straight through, as tinted lanes do.
    const float firstStop = t.counting ? NextClosedStop(track, 0.0f) : Infinity;
    if (c < firstStop) {
        const float spawn = std::max(0.0f, static_cast<float>(t.lastSpawn + t.spawnMinimum - now));
        windows.push_back({spawn + std::max(0.0f, c - DefaultHalfLength) / Cars::Speed, Infinity});
    }
    return windows;
}

bool TrafficPlanner::SafeToRelease(const Cars& car, int lane, float carArc, float limitArc) const {
    const Track& own = _tracks[static_cast<size_t>(lane)];
    const float half = HalfLengthOf(car);
    const float front = carArc + half, back = carArc - half;
    // Nothing may stand in its way on its own lane.
    for (const Cars* other : _onMap) {
        if (other == &car || other->CurrentCarStatus() != CarStatus::Damaged) continue;
        float distance = 0.0f;
        const float x = own.route.Project(Flat(other->transform().position()), &distance);
        if (distance < Clearance && x > back && x < limitArc + half) {
            return false;
        }
    }
    // A light that only answers double taps stays green once opened: its
    // lane holds every stretch it crosses from then on.
    bool staysOpen = false;
    for (const auto& [arc, light] : own.stops)
        if (arc >= front - 0.5f && arc <= limitArc + 0.5f && light && light->OnlyDoubleTapMode) staysOpen = true;
    for (const Zone& z : own.zones) {
        if (z.b < back || z.a > limitArc) continue;
        const float enter = ReleaseLatency + TimeToCover(0.0f, z.a - front);
        const float leave = staysOpen || limitArc < z.b + half ? Infinity : ReleaseLatency + TimeToCover(0.0f, z.b - back);
        for (const Window& w : Occupancy(z.other, z.c, z.d, &car))
            if (Overlaps(w, enter - TimeMargin, leave + TimeMargin)) {
                return false;
            }
    }
    return true;
}

// ---- Deciding ---------------------------------------------------------------

std::optional<Vector2> TrafficPlanner::ScreenPoint(const Vector2& world) const {
    const Engine::Camera* camera = Engine::Camera::main();
    if (!camera) return std::nullopt;
    const Vector3 screen = camera->WorldToScreenPoint({world.x, world.y, 0.0f});
    if (screen.x < 0.0f || screen.y < 0.0f || screen.x >= static_cast<float>(Engine::Screen::width()) ||
        screen.y >= static_cast<float>(Engine::Screen::height()))
        return std::nullopt;
    return Vector2{screen.x, screen.y};
}

std::optional<Vector2> TrafficPlanner::SweepWrecks() const {
    for (const Cars* car : _onMap) {
        if (!car->enabled() || car->CurrentCarStatus() != CarStatus::Damaged) continue;
        if (const auto point = ScreenPoint(Flat(car->transform().position()))) return point;
    }
    return std::nullopt;
}

std::optional<Vector2> TrafficPlanner::ReleaseACar() {
    const double now = Engine::Time::timeAsDouble();
    struct Candidate {
        double waited;
        const Cars* car;
        const TrafficLight* light;
        int lane;
        float stopArc;
    };
    std::vector<Candidate> candidates;
    for (const Cars* car : _onMap) {
        if (!car->enabled() || !car->CountPoint || car->Moving) continue;
        const CarStatus status = car->CurrentCarStatus();
        if (status == CarStatus::Damaged || status == CarStatus::Dead) continue;
        const Engine::GameObject* obstacle = car->Obstacle();
        const TrafficLight* light = obstacle ? obstacle->GetComponent<TrafficLight>() : nullptr;
        if (!light || light->currentState != TrafficLight::State::Red || light->isGreen() || !light->TakePlayerInput())
            continue;
        for (size_t i = 0; i < _tracks.size(); ++i) {
            const Track& t = _tracks[i];
            if (t.kind != Track::Kind::Lane || t.lane.Get() != car->CurrentPath.Get()) continue;
            for (const auto& [arc, stopLight] : t.stops)
                if (stopLight.Get() == light) {
                    const auto seen = _cars.find(car);
                    const double since = seen != _cars.end() && seen->second.waitingSince >= 0.0 ? seen->second.waitingSince : now;
                    candidates.push_back({now - since, car, light, static_cast<int>(i), arc});
                    break;
                }
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.waited > b.waited; });
    // Lanes kept clear for a car that has waited long: releasing a car that
    // crosses its way would only push its turn further back.
    std::vector<int> reserved;
    const auto crossesReserved = [&](int lane) {
        for (const int r : reserved)
            for (const Zone& z : _tracks[static_cast<size_t>(r)].zones)
                if (z.other == lane) return true;
        return false;
    };
    for (const Candidate& c : candidates) {
        if (crossesReserved(c.lane)) continue;
        const Track& t = _tracks[static_cast<size_t>(c.lane)];
        const float carArc = ArcOf(*c.car);
        const float limit = NextClosedStop(c.lane, c.stopArc + 0.5f);
        if (!SafeToRelease(*c.car, c.lane, carArc, std::min(limit, t.route.length()))) {
            if (c.waited >= PriorityWait) reserved.push_back(c.lane);
            continue;
        }
        const Engine::Collider2D* collider = c.light->gameObject().GetComponent<Engine::Collider2D>();
        const Vector2 at = collider ? Flat(collider->bounds().center) : Flat(c.light->transform().position());
        if (const auto point = ScreenPoint(at)) {
            // Such a light opens only to a second tap within half a second.
            if (c.light->OnlyDoubleTapMode) _secondTap = point;
            return point;
        }
    }
    return std::nullopt;
}

std::optional<Vector2> TrafficPlanner::Decide(bool canTap) {
    if (!_initialised && !Initialise()) return std::nullopt;
    Observe();
    const GameManager* manager = GameManager::Instance.Get();
    ++_framesWatched;
    if (!canTap || !manager || !manager->LevelActive() || !manager->ProcessInput || manager->GamePaused()) return std::nullopt;
    if (_secondTap) {
        const auto tap = _secondTap;
        _secondTap.reset();
        return tap;
    }
    if (auto wreck = SweepWrecks()) return wreck;
    // A light is looked at every third frame: soon enough for any queue.
    if (_framesWatched % 3 != 0) return std::nullopt;
    return ReleaseACar();
}

} // namespace Korvane::Bot
