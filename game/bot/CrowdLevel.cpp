#include "game/bot/CrowdLevel.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/serialize/SceneBuilder.h"
#include "game/bot/AutoplaySession.h"
#include "game/level/GameManager.h"
#include "game/screens/GoalScreen.h"
#include "game/stamina/PowerManager.h"
#include "game/traffic/Cars.h"
#include "game/traffic/Path.h"
#include "game/traffic/PathGroup.h"
#include "game/traffic/TrafficLight.h"
#include "helper/Helper.h"

namespace Korvane::Bot {
namespace {

// Green for half of a light's period, red for the other half.
constexpr int64_t LightPeriodFrames = 480;
// Light i starts its period this many frames times i later, so the lights
// of a tile do not all change at once.
constexpr int64_t LightPhaseStep = 97;
const GameHelper::Helper::Range CrowdSpawnDelay{1.2f, 2.4f};

} // namespace

CrowdLevel::CrowdLevel() = default;
CrowdLevel::~CrowdLevel() = default;

bool CrowdLevel::Load(int cars, std::string& error, float warmUpSeconds) {
    Engine::Screen::SetSize(AutoplaySession::ScreenWidth, AutoplaySession::ScreenHeight);
    _rt = std::make_unique<Engine::Runtime>();
    Engine::Random::InitState(1);
    const int index = AutoplaySession::FirstLevelBuildIndex + TileLevel;
    if (index >= Engine::SceneManager::sceneCountInBuildSettings()) {
        error = "level " + std::to_string(TileLevel) + " is not in the build";
        return false;
    }
    // A level start costs stamina: every load starts with a full stock (the
    // benches run on scratch data).
    PowerManager::SavePower(PowerManager::DefaultPower);
    Engine::SceneManager::LoadScene(index);
    for (int i = 0; i < 30 && Engine::SceneManager::GetActiveScene().buildIndex() != index; ++i) _rt->Step(FrameTime);
    _manager = GameManager::Instance.Get();
    if (!_manager) {
        error = "the level has no GameManager";
        return false;
    }
    Engine::GameObject* map = nullptr;
    for (Engine::GameObject* root : Engine::SceneManager::GetActiveScene().GetRootGameObjects())
        if (root->name() == "Map") map = root;
    if (!map) {
        error = "level " + std::to_string(TileLevel) + " has no Map object";
        return false;
    }
    // Endless, and nothing fails it.
    _manager->MaxPoints = 1 << 30;
    _manager->LevelIsTutorail();
    for (Path* p : map->GetComponentsInChildren<Path>(true)) p->SpawnDelay = CrowdSpawnDelay;
    for (PathGroup* p : map->GetComponentsInChildren<PathGroup>(true)) p->SpawnDelay = CrowdSpawnDelay;
    // Started as the goal page's start button starts it, or as the page
    // would when a scene has none.
    GoalScreen* page = nullptr;
    for (Engine::GameObject* g : Engine::SceneManager::GetActiveScene().AllObjects())
        if (GoalScreen* p = g->GetComponent<GoalScreen>(); p && g->activeInHierarchy()) page = p;
    if (page) {
        page->StartGame();
    } else {
        _manager->ToggleInteractables(true);
        _manager->GameStarted();
    }
    _rt->StepFrames(2, FrameTime);
    if (!_manager->LevelActive()) {
        error = "level " + std::to_string(TileLevel) + " did not start";
        return false;
    }

    // The other tiles, row by row on a square grid; the level's own map is
    // the first. Each copy's lanes start spawning at the copy's first frame.
    _tiles = std::max(1, static_cast<int>(std::lround(static_cast<double>(cars) / CarsPerTile)));
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(_tiles))));
    const Engine::Vector3 origin = map->transform().position();
    for (int t = 1; t < _tiles; ++t) {
        const Engine::Vector3 at = origin + Engine::Vector3{static_cast<float>(t % columns) * TileSpacing,
                                                            static_cast<float>(t / columns) * TileSpacing, 0.0f};
        Engine::Instantiate(*map, at, map->transform().rotationZ());
    }
    for (Engine::GameObject* g : Engine::SceneManager::GetActiveScene().AllObjects())
        for (TrafficLight* light : g->GetComponents<TrafficLight>()) _lights.emplace_back(light);
    Run(warmUpSeconds);
    return true;
}

void CrowdLevel::Frame() { _rt->Step(FrameTime); }

void CrowdLevel::Tend() {
    ++_frames;
    for (size_t i = 0; i < _lights.size(); ++i) {
        TrafficLight* light = _lights[i].Get();
        if (!light) continue;
        const int64_t phase = (_frames + static_cast<int64_t>(i) * LightPhaseStep) % LightPeriodFrames;
        if (phase == 0) light->ToggleGreen();
        else if (phase == LightPeriodFrames / 2) light->ToggleRed();
    }
    if (_frames % 60 == 0) SweepWrecks();
}

void CrowdLevel::Run(float seconds) {
    const int frames = static_cast<int>(seconds / FrameTime);
    for (int i = 0; i < frames; ++i) {
        Frame();
        Tend();
    }
}

int CrowdLevel::CarsOnMap() const {
    int n = 0;
    for (Engine::GameObject* g : Engine::SceneManager::GetActiveScene().AllObjects())
        if (g->activeInHierarchy() && g->GetComponent<Cars>()) ++n;
    return n;
}

void CrowdLevel::SweepWrecks() {
    for (Engine::GameObject* g : Engine::SceneManager::GetActiveScene().AllObjects())
        if (Cars* car = g->GetComponent<Cars>();
            car && g->activeInHierarchy() && car->CurrentCarStatus() == CarStatus::Damaged)
            car->TapDown();
}

} // namespace Korvane::Bot
