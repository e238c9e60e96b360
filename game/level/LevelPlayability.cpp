/*
 * Loads the levels of the build one after another, steps each until it is the active scene, and
 * tests its routes, lights and entrances for layouts that can't be played. CheckLevel reduces
 * lanes, trains, trams and crossing vehicles to sampled Lines, then checks exits and finishes,
 * light stops, entrances and, last, meetings between routes. The meeting test needs the road
 * levels and the stop distances gathered earlier, so those steps must stay ahead of it. Findings
 * are collected as text and do not end the run.
 */
#include "game/level/LevelPlayability.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/motion/Spline.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "game/hazards/StraightMovingVehicles.h"
#include "game/hazards/TrainSystem.h"
#include "game/hazards/Tram.h"
#include "game/road/LayerChanger.h"
#include "game/traffic/Path.h"
#include "game/traffic/TrafficLight.h"

namespace Korvane {
namespace {

using Engine::Vector2;
using Engine::Vector3;

Vector2 Flat(const Vector3& v) { return {v.x, v.y}; }

std::string At(const Vector2& p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f, %.2f)", p.x, p.y);
    return text;
}

// A route sampled about every 0.1 units, with the distance along it and the
// road level (1 on a bridge) at each point.
struct Line {
    std::string name;
    std::vector<Vector2> points;
    // Starts at 0 and grows with each Add, so the difference of two entries is the route length
    // between their samples.
    std::vector<float> along;
    // Needs one entry per point before the meeting test, which indexes it with the same sample
    // numbers as `points`.
    std::vector<int> level;
    // Both stay false for trains, trams and crossing vehicles, which is how the checks tell
    // hazards from lanes.
    bool counting = false, lane = false;
    void Add(const Vector2& p) {
        along.push_back(points.empty() ? 0.0f : along.back() + glm::length(p - points.back()));
        points.push_back(p);
    }
    // The distance along the line of its point nearest to `q`, between the
    // samples as well as on them.
    float Project(const Vector2& q, float* distance) const {
        float bestD = 1e9f, bestS = 0.0f;
        for (size_t i = 1; i < points.size(); ++i) {
            const Vector2 ab = points[i] - points[i - 1];
            const float l2 = glm::dot(ab, ab);
            // `f` is how far along the segment the nearest spot lies, clamped so that it stays
            // between the two ends. Halfway along a segment whose ends are at 3.0 and 3.1, it is
            // 0.5 and the distance becomes 3.05. Two equal points give a squared length of 0,
            // which must not be divided by.
            const float f = l2 > 0 ? std::clamp(glm::dot(q - points[i - 1], ab) / l2, 0.0f, 1.0f) : 0.0f;
            if (const float d = glm::length(q - (points[i - 1] + ab * f)); d < bestD) {
                bestD = d;
                bestS = along[i - 1] + f * (along[i] - along[i - 1]);
            }
        }
        if (distance) *distance = bestD;
        return bestS;
    }
    // Looks at the samples alone, because the caller needs an index into `level` and `along`. With
    // no points it returns 0 and leaves `d` at 1e9, so test the distance before using the index.
    size_t Nearest(const Vector2& q, float& d) const {
        size_t best = 0;
        d = 1e9f;
        for (size_t i = 0; i < points.size(); ++i)
            if (const float e = glm::length(points[i] - q); e < d) {
                d = e;
                best = i;
            }
        return best;
    }
};

Line Between(const std::string& name, Vector2 a, Vector2 b) {
    Line l;
    l.name = name;
    // A run of 4 units gets about 40 steps. The minimum of 2 keeps a line with equal ends from
    // dividing by zero below.
    const int n = std::max(2, static_cast<int>(glm::length(b - a) / 0.1f));
    for (int i = 0; i <= n; ++i) l.Add(a + (b - a) * (static_cast<float>(i) / static_cast<float>(n)));
    return l;
}

Line OfSpline(const std::string& name, const Engine::Spline& s) {
    Line l;
    l.name = name;
    // At least 16 steps, so that a short curve still keeps its bends; a length of 25 gives about
    // 250.
    const int n = std::max(16, static_cast<int>(s.GetLength() / 0.1f));
    for (int i = 0; i <= n; ++i) l.Add(Flat(s.GetPosition(static_cast<float>(i) / static_cast<float>(n))));
    return l;
}

// Objects waiting to be destroyed are passed over, so the checks judge what will remain in the
// level.
template <class T>
std::vector<T*> All(Engine::Scene& scene) {
    std::vector<T*> out;
    for (Engine::GameObject* g : scene.AllObjects())
        if (!g->IsDestroyPending())
            for (T* c : g->GetComponents<T>()) out.push_back(c);
    return out;
}

void CheckLevel(Engine::Scene& scene, const std::string& file, std::vector<std::string>& problems) {
    // Each finding carries the scene's name, since those of all levels end up in one list.
    const auto problem = [&](const std::string& what) { problems.push_back(file + ": " + what); };
    std::vector<Engine::BoxCollider2D*> edges, finishes, bridgeOn, bridgeOff;
    for (auto* box : All<Engine::BoxCollider2D>(scene)) {
        if (box->gameObject().CompareTag("RoadEnd")) edges.push_back(box);
        if (box->gameObject().CompareTag("NearEnd")) finishes.push_back(box);
        // A LayerChanger of any other road type than Bridge counts as the way back down to the
        // ground.
        if (const auto* changer = box->GetComponent<LayerChanger>())
            (changer->roadType == LayerChanger::RoadType::Bridge ? bridgeOn : bridgeOff).push_back(box);
    }
    const auto inside = [](const std::vector<Engine::BoxCollider2D*>& boxes, const Vector2& p) {
        return std::any_of(boxes.begin(), boxes.end(), [&](auto* b) { return b->OverlapPoint(p); });
    };

    // Routes, with the road level along each.
    std::vector<Line> lines;
    std::vector<Path*> lanes = All<Path>(scene);
    for (Path* lane : lanes) {
        const std::string name = lane->gameObject().name();
        Line l;
        if (lane->Mode == Path::FollowMode::Spline) {
            if (!lane->spline) {
                problem("lane '" + name + "' follows a spline but has none");
                continue;
            }
            l = OfSpline(name, *lane->spline);
        } else {
            Vector2 d{0, 0};
            // A lane that follows no spline becomes a straight run of 40 units from its own
            // position. That has to carry it beyond the far edge zone, or the exit check below
            // reports it.
            lane->CorrectDirection(d);
            const Vector2 start = Flat(lane->transform().position());
            l = Between(name, start, start + d * 40.0f);
        }
        l.lane = true;
        l.counting = lane->CountPoint;
        // A route begins on the ground and keeps its level between zones: samples after a bridge
        // zone stay at 1 until one lies in an off zone. Where both kinds overlap, the off zone
        // wins because it is tested second.
        int level = 0;
        for (const Vector2& p : l.points) {
            if (inside(bridgeOn, p)) level = 1;
            if (inside(bridgeOff, p)) level = 0;
            l.level.push_back(level);
        }
        lines.push_back(std::move(l));
    }
    for (auto* t : All<TrainSystem>(scene))
        if (t->StartPoint && t->EndPoint)
            lines.push_back(Between("the train " + t->gameObject().name(), Flat(t->StartPoint->position()),
                                    Flat(t->EndPoint->position())));
    for (auto* t : All<Tram>(scene))
        if (t->path) lines.push_back(OfSpline("the tram " + t->gameObject().name(), *t->path));
    for (auto* v : All<StraightMovingVehicles>(scene)) {
        if (!v->Vehicle) continue;
        const Engine::Transform* parent = v->Vehicle->parent();
        // StartPos and EndPos are taken in the space of the vehicle's parent, or as world
        // positions when it has none, so they must be converted before being compared with the
        // lanes.
        const auto world = [&](Vector2 p) { return Flat(parent ? parent->TransformPoint({p.x, p.y, 0}) : Vector3{p.x, p.y, 0}); };
        lines.push_back(Between("the crossing vehicle " + v->gameObject().name(), world(v->StartPos), world(v->EndPos)));
    }
    // Hazards have no levels yet; zeros put them on the ground and give the list its full length.
    for (Line& l : lines)
        if (l.level.empty()) l.level.assign(l.points.size(), 0);

    // Exits and finishes.
    for (const Line& l : lines) {
        if (!l.lane || l.points.empty()) continue;
        if (!inside(edges, l.points.front())) problem("lane '" + l.name + "' starts inside the map at " + At(l.points.front()));
        // Past the edge zone it starts in, the route must reach an edge zone
        // again and run on beyond it.
        const auto onMap = std::find_if(l.points.begin(), l.points.end(), [&](const Vector2& p) { return !inside(edges, p); });
        const bool leaves = std::any_of(onMap, l.points.end(), [&](const Vector2& p) { return inside(edges, p); });
        if (inside(edges, l.points.back()) || !leaves)
            problem("lane '" + l.name + "' has no exit: its route ends at " + At(l.points.back()) + " before leaving the map");
        // Lanes that don't count are exempt from needing a finish zone.
        if (l.counting && !std::any_of(l.points.begin(), l.points.end(), [&](const Vector2& p) { return inside(finishes, p); }))
            problem("lane '" + l.name + "' never reaches a finish zone");
    }

    // Lights and where they stop cars.
    std::vector<std::vector<float>> stops(lines.size());
    for (TrafficLight* light : All<TrafficLight>(scene)) {
        const std::string name = light->gameObject().name();
        if (!light->StopPosition) {
            problem("light '" + name + "' has no stop position");
            continue;
        }
        const Vector2 stop = Flat(light->StopPosition->position());
        bool on = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!lines[i].lane || !lines[i].counting) continue;
            float d = 0;
            const float s = lines[i].Project(stop, &d);
            // A stop must lie almost exactly on the centre line to belong to a lane. One light can
            // serve several lanes, for instance where routes share a stretch, so the search goes
            // on after a match.
            if (d < 0.05f) {
                on = true;
                stops[i].push_back(s);
            }
        }
        if (!on) problem("light '" + name + "' stops cars at " + At(stop) + ", off every counting lane");
    }

    // Entrances on top of each other.
    struct Entrance {
        std::string lane;
        // `start` is the first point of the route and tells entrances apart; `at` is the centre of
        // one spawn circle, of which a lane may have several.
        Vector2 start, at;
        float radius;
    };
    std::vector<Entrance> entrances;
    for (size_t i = 0; i < lanes.size() && i < lines.size(); ++i) {
        if (!lanes[i]->CountPoint) continue;
        for (Engine::CircleCollider2D* c : lanes[i]->gameObject().GetComponentsInChildren<Engine::CircleCollider2D>(true))
            entrances.push_back({lines[i].name, lines[i].points.front(), Flat(c->transform().position()), c->radius()});
    }
    for (size_t a = 0; a < entrances.size(); ++a)
        for (size_t b = a + 1; b < entrances.size(); ++b) {
            if (glm::length(entrances[a].start - entrances[b].start) < 0.05f) continue; // one entrance, several routes
            // Circles that merely touch pass: radii of 0.4 and 0.5 are reported when the centres
            // are less than 0.9 apart.
            if (glm::length(entrances[a].at - entrances[b].at) < entrances[a].radius + entrances[b].radius)
                problem("the spawn points of lanes '" + entrances[a].lane + "' and '" + entrances[b].lane + "' overlap at " +
                        At(entrances[a].at));
        }

    // Meetings with nothing to keep the cars apart.
    const auto guarded = [&](size_t line, float s) {
        // The light has to come before the point, and not too far before. With a stop at 12.0, a
        // meeting at 19.5 is guarded, while one at 11.9 or 20.0 is not.
        return std::any_of(stops[line].begin(), stops[line].end(),
                           [&](float stop) { return s > stop && s - stop < LevelPlayability::GuardedStretch; });
    };
    // The outer loop takes counting lanes only, the inner one every other line. Two counting lanes
    // are therefore compared from both sides, and one bad crossing can be listed twice, once under
    // each name.
    for (size_t a = 0; a < lines.size(); ++a) {
        const Line& own = lines[a];
        if (!own.lane || !own.counting) continue;
        for (size_t b = 0; b < lines.size(); ++b) {
            if (b == a) continue;
            const Line& other = lines[b];
            // Routes from one entrance run together at first, which would read as a meeting, so
            // such pairs are left out along their whole length.
            if (other.lane && glm::length(other.points.front() - own.points.front()) < 0.05f) continue;
            for (size_t k = 0; k < own.points.size(); ++k) {
                float d = 0;
                const size_t m = other.Nearest(own.points[k], d);
                // This must come before `m` is used, since a line without points has no valid
                // index.
                if (d >= LevelPlayability::Clearance) continue;
                if (other.lane && other.level[m] != own.level[k]) continue; // a bridge between them
                if (!other.lane && own.level[k] != 0) continue;            // hazards run on the ground
                // Two counting routes: a light on either may hold its cars.
                const bool ok = guarded(a, own.along[k]) || (other.lane && other.counting && guarded(b, other.along[m]));
                if (!ok) {
                    problem("lane '" + own.name + "' meets " + (other.lane ? "lane '" + other.name + "'" : other.name) + " at " +
                            At(own.points[k]) + " with no light a short way before it");
                    // One report per pair is enough. Guarded points don't end the walk, so a later
                    // meeting of the same two routes, beyond the reach of the light, is still
                    // found.
                    break;
                }
            }
        }
    }
}

} // namespace

std::vector<std::string> LevelPlayability::CheckAll() {
    std::vector<std::string> problems;
    Engine::Runtime rt;
    const int count = Engine::SceneManager::sceneCountInBuildSettings();
    for (int index = FirstLevelBuildIndex; index < count; ++index) {
        // Names the scene in reports; without a path, index 7 appears as "build index 7".
        const std::string file = Engine::SceneManager::ScenePathByBuildIndex(index).value_or("build index " + std::to_string(index));
        const int before = Engine::SceneManager::GetActiveScene().handle();
        Engine::SceneManager::LoadScene(index);
        // A load takes effect while the world steps, so frames are run until the active scene's
        // handle changes. The limit of 10 keeps a level that fails to load from hanging the run.
        for (int i = 0; i < 10 && Engine::SceneManager::GetActiveScene().handle() == before; ++i) rt.Step(1.0f / 60.0f);
        Engine::Scene& scene = Engine::SceneManager::GetActiveScene();
        // After a failed load another scene is still active, and checking it would report its
        // problems under this level's name.
        if (scene.buildIndex() != index) {
            problems.push_back(file + ": the level does not load");
            continue;
        }
        CheckLevel(scene, file, problems);
    }
    return problems;
}

} // namespace Korvane
