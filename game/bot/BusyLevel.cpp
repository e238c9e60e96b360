/*
 * Opens a level, shortens its spawn delays and puts its goal out of reach, so that it can be
 * stepped for as long as needed under heavy traffic. Load comes first and must succeed: the other
 * methods use the runtime and the active scene it sets up. Time then advances by whole frames,
 * which also sweep wrecks at intervals, or by physics steps alone.
 */
#include "game/bot/BusyLevel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "game/bot/AutoplaySession.h"
#include "game/hazards/ControlExtraVehicleSpawn.h"
#include "game/hazards/ExtraVehicle.h"
#include "game/level/GameManager.h"
#include "game/level/SceneStart.h"
#include "game/screens/GoalPageStart.h"
#include "game/stamina/PowerManager.h"
#include "game/traffic/Cars.h"
#include "game/traffic/Path.h"
#include "game/traffic/PathGroup.h"
#include "game/traffic/TrafficLight.h"

namespace Korvane::Bot {

BusyLevel::BusyLevel() = default;
BusyLevel::~BusyLevel() = default;

bool BusyLevel::Load(int level, std::string& error, float warmUpSeconds) {
    Engine::Screen::SetSize(AutoplaySession::ScreenWidth, AutoplaySession::ScreenHeight);
    _rt = std::make_unique<Engine::Runtime>();
    // A fixed seed, so that repeated loads begin with the same random sequence.
    Engine::Random::InitState(1);
    const int index = AutoplaySession::FirstLevelBuildIndex + level;
    if (index >= Engine::SceneManager::sceneCountInBuildSettings()) {
        error = "level " + std::to_string(level) + " is not in the build";
        return false;
    }
    // A level start costs stamina: every load starts with a full stock (the
    // benches run on scratch data).
    PowerManager::SavePower(PowerManager::DefaultPower);
    // Through the entry scene, as a run of the game reaches a level.
    if (!SceneStart::Open(index, [this] { _rt->Step(FrameTime); }, error)) return false;
    _manager = GameManager::Instance.Get();
    if (!_manager) {
        error = "the level has no GameManager";
        return false;
    }
    // Busy and endless: no goal in reach, no failure.
    _manager->MaxPoints = 1 << 30;
    _manager->LevelIsTutorail();
    // Done before the start button is tapped, so the short delays are in place when play begins.
    for (Engine::GameObject* g : Engine::SceneManager::GetActiveScene().AllObjects()) {
        for (Path* p : g->GetComponents<Path>()) p->SpawnDelay = {0.4f, 0.8f};
        for (PathGroup* p : g->GetComponents<PathGroup>()) p->SpawnDelay = {0.4f, 0.8f};
        for (ExtraVehicle* v : g->GetComponents<ExtraVehicle>()) v->SetSpawnDelay({2.0f, 4.0f});
        for (ControlExtraVehicleSpawn* c : g->GetComponents<ControlExtraVehicleSpawn>()) c->TimeDelayRange = {2.0f, 4.0f};
    }
    // The goal page's start button is tapped as a player taps it.
    _rt->Step(FrameTime);
    auto input = std::make_shared<Engine::ScriptedInput>();
    Engine::Input::SetSource(input);
    if (const auto button = GoalPageStart::ButtonPoint(false)) input->Tap(*button);
    // Gives the tap up to 30 frames to start the level. A level without a goal page skips both the
    // wait and the check after it.
    for (int i = 0; i < 30 && GoalPageStart::Page() && !GoalPageStart::Started(); ++i) _rt->Step(FrameTime);
    if (GoalPageStart::Page() && !GoalPageStart::Started()) {
        error = "level " + std::to_string(level) + " did not start from its goal page";
        return false;
    }
    _rt->StepFrames(2, FrameTime);
    // Toggled before the warm-up, so the traffic that builds up there already runs under the
    // changed lights.
    for (Engine::GameObject* g : Engine::SceneManager::GetActiveScene().AllObjects())
        for (TrafficLight* light : g->GetComponents<TrafficLight>()) light->ToggleGreen();
    Run(warmUpSeconds);
    return true;
}

void BusyLevel::Run(float seconds) {
    // The division is cut down to whole frames: time worth 2.5 frames runs two, and less than one
    // frame runs none.
    const int frames = static_cast<int>(seconds / FrameTime);
    for (int i = 0; i < frames; ++i) Frame();
}

void BusyLevel::Frame() {
    _rt->Step(FrameTime);
    // The count goes up before the test, so the first sweep comes after the 60th frame, not the
    // first.
    if (++_frames % 60 == 0) SweepWrecks();
}

void BusyLevel::FixedStepFrame() {
    // The frame is as long as one fixed time step. The count is shared with Frame, so mixed calls
    // still sweep once in 60 frames.
    _rt->Step(Engine::Time::fixedDeltaTime());
    if (++_frames % 60 == 0) SweepWrecks();
}

// Steps the physics world directly: the runtime's frame does not run, the frame count stands still
// and no wrecks are swept.
void BusyLevel::PhysicsStep() { _rt->GetSubsystem<Engine::PhysicsWorld>()->Step(Engine::Time::fixedDeltaTime()); }

void BusyLevel::Box2DStep() { _rt->GetSubsystem<Engine::PhysicsWorld>()->StepBox2DOnly(Engine::Time::fixedDeltaTime()); }

// Counts objects, not components, and leaves out cars that are inactive in the hierarchy.
int BusyLevel::CarsOnMap() const {
    int n = 0;
    for (Engine::GameObject* g : Engine::SceneManager::GetActiveScene().AllObjects())
        if (g->activeInHierarchy() && g->GetComponent<Cars>()) ++n;
    return n;
}

// Calls TapDown on each active damaged car itself, without a screen point or the input source, so
// wrecks outside the camera's view are reached as well.
void BusyLevel::SweepWrecks() {
    for (Engine::GameObject* g : Engine::SceneManager::GetActiveScene().AllObjects())
        if (Cars* car = g->GetComponent<Cars>();
            car && g->activeInHierarchy() && car->CurrentCarStatus() == CarStatus::Damaged)
            car->TapDown();
}

} // namespace Korvane::Bot
