/*
 * Runs a level from its start to its stored result, and leads every scene change through a fade.
 * Awake copies the goal and car kinds from the level data and loads the progress; Start then
 * applies the theme and sets the score to 0. Cars and the HUD report deliveries, anger, accidents
 * and VIP crashes, and the paths that end a level meet in LevelCompleted, which rates the run,
 * shows the end screen and saves the stars. _levelActive is the shared latch: once it is cleared,
 * reports and taps are ignored until GameStarted sets it again. Delayed work runs through the
 * Helper and holds a Ref to the manager, which may be gone by then.
 */
#include "game/level/GameManager.h"

#include <cmath>
#include <string>
#include <utility>

#include <spdlog/fmt/fmt.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Url.h"
#include "services/cloud/CloudGames.h"
#include "engine/motion/Pool.h"
#include "engine/render/Camera.h"
#include "engine/serialize/Reflector.h"
#include "engine/serialize/SceneBuilder.h"
#include "game/traffic/Cars.h"
#include "game/hazards/ControlExtraVehicleSpawn.h"
#include "game/hazards/ExtraVehicle.h"
#include "game/screens/InGameMenu.h"
#include "game/screens/InGameUIManager.h"
#include "game/traffic/Path.h"
#include "game/traffic/PathGroup.h"
#include "game/traffic/RandomiseCarType.h"
#include "game/sound/SoundManager.h"
#include "game/traffic/TrafficLight.h"
#include "game/progress/GameProgress.h"
#include "game/progress/GameSettings.h"
#include "game/progress/StoredPreferences.h"
#include "game/level/Constant.h"
#include "game/level/SceneLoader.h"
#include "game/menus/LevelSelectScreen.h"
#include "game/menus/MainMenu.h"
#include "helper/Helper.h"
#include "helper/ui/ScreenFader.h"
#include "text/DarkModeManager.h"

ENGINE_REGISTER_TYPE(Korvane::GameManager, "Korvane::GameManager")

namespace Korvane {
namespace {

using SavedData::GameProgress;
using SavedData::GameSettings;
using SavedData::StoredPreferences;

// Build index of level 0: entry, logo, menu and one unused scene come first.
constexpr int FirstLevelBuildIndex = SceneLoader::ExtraLevel;
// 180 / pi: atan2 gives radians, while MakeCar spawns with an angle in degrees.
constexpr float RadToDeg = 57.29578f;
// Taps count from this long after the start.
constexpr float InputDelayAfterStart = 0.5f;
// The map is switched off this long after the level ended.
constexpr float MapShutdownDelay = 1.5f;
// The game's one screen fader, for scenes that name none.
constexpr const char* SharedScreenFader = "prefabs/ui/ScreenFader";

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

// Walks the whole scene on each call and returns a snapshot, so callers may switch objects off
// while looping over it. Objects that are inactive or about to be destroyed are skipped, but a
// disabled component on an active object is still returned.
template <class T>
std::vector<T*> ActiveInScene(const Engine::Scene& scene) {
    std::vector<T*> found;
    for (Engine::GameObject* object : scene.AllObjects())
        if (object->activeInHierarchy() && !object->IsDestroyPending())
            for (T* t : object->GetComponents<T>()) found.push_back(t);
    return found;
}

} // namespace

// Holds the designer values only. State of the running level, such as MaxPoints and CarsData, is
// left out because Awake fills it from levelData.
void GameManager::Reflect(Engine::Reflector& r) {
    r.Field("TapRadius", TapRadius);
    r.Field("ScreenFaderTemplate", ScreenFaderTemplate);
    r.Field("BlackCarsColor", BlackCarsColor);
    r.Field("VehicleMask", VehicleMask);
    r.Field("TrafficLightMask", TrafficLightMask);
    r.Field("ColorBlind_TL_Controller", ColorBlind_TL_Controller);
    r.Field("Normal_TL_Controller", Normal_TL_Controller);
    r.Field("levelData", levelData);
    r.Field("darkModeManager", darkModeManager);
    r.Field("isDarkModeAvailable", isDarkModeAvailable);
    r.Field("DeveloperPageUrl", DeveloperPageUrl);
}

void GameManager::Awake() {
    Init();
    Engine::Log::Info(gameObject().scene().name());
    Engine::Time::SetTargetFrameRate(60);
    // Must be read before LoadDataIfNeccesary below, which asks for the cloud merge only if this
    // is true.
    _usingCloud = StoredPreferences::ReadUsingCloud();

    // Without level data MaxPoints stays 0 and CarsData stays null; Start then closes the level
    // before the score is touched.
    if (const LevelData* data = levelData.Get()) {
        MaxPoints = data->CarNeeded;
        CarsData = data->SpawnData.shared();
    }
    _chaosMode = false;
    ProcessInput = true;
    _canFail = true;
    _levelActive = true;

    if (!ScreenFaderTemplate.empty() && !GameHelper::ScreenFader::Instance)
        if (const Engine::Prefab* fader = ScreenFaderTemplate.Get()) Engine::Instantiate(*fader);

    LoadDataIfNeccesary();
    // Only read here. Start passes it to SetDarkMode, which applies it to the scene.
    darkMode = StoredPreferences::ReadDarkMode();
}

void GameManager::OnEnable() {
    // The callback captures this, so the token has to be kept: OnDisable uses it to end the
    // subscription before the manager goes away.
    _cloudLoadToken =
        Engine::CloudGames::OnCloudLoadComplete().Subscribe([this](bool success) { Cloud_OnCloudLoadComplete(success); });
}

void GameManager::OnDisable() {
    Engine::CloudGames::OnCloudLoadComplete().Unsubscribe(_cloudLoadToken);
    _cloudLoadToken = 0;
}

void GameManager::Start() {
    if (!levelData) {
        // Without its data the level cannot run: nothing scores, spawns or
        // takes taps, and above all nothing ends and stores a result.
        Engine::Log::Error("LevelData not assigned. Cannot Run The Game!");
        _levelActive = false;
        ProcessInput = false;
        return;
    }
    SetDarkMode(darkMode, true);
    // Empties the HUD bar. With a goal of 0 cars this call already ends the level: 0 >= 0 leads to
    // LevelCompleted, which gives three stars because nothing was angry or hit.
    SetCurrentScore(0);
}

void GameManager::Update() { ManageInput(); }

void GameManager::OnApplicationPause(bool) {
    Engine::Log::Info("Toggle Game Pause");
    TogglePauseGame();
}

// ---- Score and the end of the level ---------------------------------------

void GameManager::SetCurrentScore(int32_t value) {
    // Clamped so that the score can equal the goal but not pass it: with MaxPoints 20, a value of
    // 25 becomes 20 and -1 becomes 0. LevelCompleted and EndGameInfo both test for equality with
    // the goal.
    const int32_t v = value < 0 ? 0 : (value > MaxPoints ? MaxPoints : value);
    if (InGameUIManager* hud = InGameUIManager::Instance.Get()) {
        // A level that needs no car is complete from the start.
        const float fill = MaxPoints > 0 ? static_cast<float>(v) / static_cast<float>(MaxPoints) : 1.0f;
        // A share from 0 to 1: 12 of 20 cars fill the bar to 0.6.
        hud->ChangeScoreFillAmount(fill);
    }
    // Stored before the goal check, because LevelCompleted compares _currentScore with MaxPoints
    // to give the stars.
    _currentScore = v;
    if (v >= MaxPoints) LevelCompleted();
}

void GameManager::OnCarFinish(Cars* car) {
    if (!_levelActive || !car) return;
    // One point per car, and only on a lane with CountPoint set and for a car that arrives as
    // Normal or VIP. Cars in another state, such as Damaged, or without a lane leave the score as
    // it is.
    const CarStatus status = car->CurrentCarStatus();
    const Path* lane = car->CurrentPath.Get();
    if ((status == CarStatus::Normal || status == CarStatus::VIP) && lane && lane->CountPoint)
        SetCurrentScore(_currentScore + 1);
}

void GameManager::OnCarAngry() {
    if (!_canFail || !_levelActive) return;
    // Counted before the HUD is told: if this crosses the last diamond and the HUD answers with
    // AllDiamondCrossed, the result needs the new count. With 6 angry drivers and 4 accidents the
    // sum is 10, which EndGameInfo reads as a failure.
    ++_angry;
    if (InGameUIManager* hud = InGameUIManager::Instance.Get()) hud->IncreaseCross();
}

void GameManager::OnCarHit() {
    if (!_canFail || !_levelActive) return;
    // Raised before the HUD call for the same reason as in OnCarAngry.
    ++_collision;
    if (InGameUIManager* hud = InGameUIManager::Instance.Get()) hud->IncreaseCross();
}

void GameManager::VIPCrashed() {
    // A VIP that crashes after the end (cars drive on for a moment) does not
    // change the result already given.
    if (!_canFail || !_levelActive) return;
    // Set before LevelCompleted, which reads it to withhold the stars and to pass the crash on to
    // EndGameInfo.
    _vipCrashed = true;
    LevelCompleted();
}

// Carries no reason along: EndGameInfo works out the failure from the angry and accident counts.
void GameManager::AllDiamondCrossed() { LevelCompleted(); }

void GameManager::LevelCompleted() {
    if (!_levelActive) return;
    // Cleared before anything else, so a second report arriving during the steps below returns at
    // once and the result is shown and saved a single time.
    _levelActive = false;

    int stars = 0;
    // One star for the goal, one more without angry drivers and one more without accidents: the
    // goal with 2 angry drivers and no accident gives 2. A level ended by diamonds or a VIP crash
    // short of the goal gets 0.
    if (!_vipCrashed && _currentScore == MaxPoints) {
        stars = 1;
        if (_angry == 0) ++stars;
        if (_collision == 0) ++stars;
    }
    // True only for the first three-star result. It has to be worked out before SaveLevelStar at
    // the end, since it compares with the stars stored so far.
    const bool chaosUnlocked = stars == 3 && GetStarForCurrentLevel() < 3;

    if (InGameUIManager* hud = InGameUIManager::Instance.Get()) hud->DeactivateUI();

    // Kept in the manager before the menu is called, so LastEndGameInfo can give the result even
    // in a scene without an InGameMenu.
    _endGameInfo = EndGameInfo(_currentScore, MaxPoints, _angry, _collision, _vipCrashed, chaosUnlocked);
    _lastStars = stars;
    if (_endGameInfo->Status == EndGameInfo::EndGameStatus::Success) CheckAchievements();
    if (InGameMenu* menu = InGameMenu::Instance.Get()) menu->ShowEndScreen(*_endGameInfo);

    DeactivateAllTrafficLights();

    // The scene may be left before the delay is over; the Ref then gives null and the shutdown is
    // skipped, where a plain this would dangle.
    const Engine::Ref<GameManager> self(this);
    GameHelper::Helper::Instance()->WaitAndDo(MapShutdownDelay, [self] {
        if (GameManager* manager = self.Get()) {
            // Cars are turned off first, because TurnOffAllCars finds only active objects and
            // would miss those that ToggleInteractables has just hidden.
            manager->TurnOffAllCars();
            manager->ToggleInteractables(false);
        }
    });

    // Chaos results are stored above the normal ones: 0 to 3 stars become 3 to 6, so 2 stars in
    // chaos are saved as 5. Failed runs are saved too, with 0 stars in normal mode.
    SaveLevelStar(_chaosMode ? stars + 3 : stars, _usingCloud);
}

void GameManager::CheckAchievements() const {
    // Levels are grouped by six: index 11 gives 1.83 and reaches only the threshold 1, index 12
    // gives 2.0 and reaches 1 and 2.
    const float i = static_cast<float>(ResolvedLevelIndex()) / 6.0f;
    const std::pair<float, const char*> thresholds[] = {{5.0f, MasterAchievement},
                                                        {4.0f, HardAchievement},
                                                        {3.0f, MediumAchievement},
                                                        {2.0f, EasyAchievement},
                                                        {1.0f, BeginnerAchievement}};
    // There is no stop at the first match, so a high level also unlocks the lower achievements
    // still open: index 30 gives 5.0 and covers all five. Indices below 6 unlock none.
    for (const auto& [minimum, id] : thresholds)
        if (i >= minimum && !Engine::CloudGames::IsAchievementUnlocked(id)) Engine::CloudGames::UnlockAchievement(id);
}

void GameManager::TurnOffAllCars() {
    for (Cars* car : ActiveInScene<Cars>(gameObject().scene())) car->TurnOff();
}

// Resets the three counters only. It does not reopen a level that has ended: _levelActive,
// _vipCrashed and the kept result stay as they are.
void GameManager::ResetProgress() {
    SetCurrentScore(0);
    _angry = 0;
    _collision = 0;
}

// ---- Level flow -------------------------------------------------------------

void GameManager::GameStarted() {
    if (SoundManager* sound = SoundManager::Instance.Get()) sound->OnLevelStart();
    _levelActive = true;
    const Engine::Ref<GameManager> self(this);
    // This only turns taps on after the delay and does not turn them off first, so the wait is
    // felt where ProcessInput was false before, as after GameOnGoalScreen.
    GameHelper::Helper::Instance()->WaitAndDo(InputDelayAfterStart, [self] {
        if (GameManager* manager = self.Get()) manager->ProcessInput = true;
    });
    // With the setting off nothing is swapped and the lights keep the controllers they have.
    if (ColorBlindMode()) SwapTrafficLightControllers(true);
}

void GameManager::ActivateChaosMode() {
    // Changes two things from here on: CreateCar makes VIPs for the lanes that count, and
    // LevelCompleted saves the stars raised by 3. Cars already on the map are not changed.
    _chaosMode = true;
    if (SoundManager* sound = SoundManager::Instance.Get()) sound->OnChaosMode();
}

// Holds the level still: with _levelActive false, finishes, anger and crashes are not counted and
// LevelCompleted does nothing. GameStarted opens both switches again.
void GameManager::GameOnGoalScreen() {
    _levelActive = false;
    ProcessInput = false;
}

void GameManager::TogglePauseGame() {
    // The time scale decides the direction, not _gamePaused. Resuming sets the scale to 1,
    // whatever it was before the pause.
    const bool pausing = Engine::Time::timeScale() > 0.0f;
    Engine::Log::Info(std::string("TimeScale > 0: ") + TrueFalse(pausing));
    if (pausing) Engine::Log::Info("Pausing The game");
    if (InGameMenu* menu = InGameMenu::Instance.Get()) menu->TogglePauseUI(pausing);
    Engine::Time::SetTimeScale(pausing ? 0.0f : 1.0f);
    _gamePaused = pausing;
    if (SoundManager* sound = SoundManager::Instance.Get()) {
        if (pausing) sound->OnGamePause();
        else sound->OnGameUnPause();
    }
}

// Notes the game objects behind the map's components. An object carrying two of the listed types
// appears twice and simply gets the same SetActive call again.
void GameManager::GatherInteractables() {
    _interactablesGathered = true;
    allInteractables.clear();
    const Engine::Scene& scene = gameObject().scene();
    const auto add = [this](const auto& components) {
        for (const auto* c : components) allInteractables.emplace_back(&c->gameObject());
    };
    add(ActiveInScene<Path>(scene));
    add(ActiveInScene<PathGroup>(scene));
    add(ActiveInScene<Cars>(scene));
    add(ActiveInScene<ExtraVehicle>(scene));
    add(ActiveInScene<TrafficLight>(scene));
    add(ActiveInScene<ControlExtraVehicleSpawn>(scene));
}

void GameManager::ToggleInteractables(bool value) {
    // Gathered once and then kept: the search sees only active objects, so a new one after hiding
    // the map would find nothing to show again. Cars made on new objects later are not in the
    // list.
    if (!_interactablesGathered) GatherInteractables();
    for (const auto& entry : allInteractables)
        if (Engine::GameObject* object = entry.Get()) object->SetActive(value);
}

void GameManager::DeactivateAllTrafficLights() {
    for (TrafficLight* light : ActiveInScene<TrafficLight>(gameObject().scene())) light->Deactivate();
}

void GameManager::LevelIsTutorail() {
    // Stops the counting of anger, accidents and VIP crashes. Reaching the goal still ends the
    // level.
    _canFail = false;
    UnlockLevel1();
    // Goes through SetDarkMode, so where the dark theme is available the light choice is also
    // written to the preferences.
    SetDarkMode(false, true);
    if (ColorBlindMode()) SwapTrafficLightControllers(true);
}

// ---- Cars -------------------------------------------------------------------

Cars* GameManager::CreateCar(Path* p, Engine::Vector3 position) {
    // In chaos mode a counting lane gets car kind 0, made a VIP at once, with no weighted draw.
    // Lanes that do not count fall through to the random choice below, also in chaos mode.
    if (!p) return nullptr;
    if (_chaosMode && p->CountPoint) {
        Cars* vip = MakeCar(0, p, position);
        if (vip) vip->SetVIP();
        return vip;
    }
    // Checked here because RandomCarType is called on CarsData right below; MakeCar repeats the
    // check for the chaos path, which gets there without passing this line.
    if (!CarsData) {
        Engine::Log::Error("GameManager: the level data has no car kinds (SpawnData); no car made");
        return nullptr;
    }
    Cars* car = MakeCar(CarsData->RandomCarType(), p, position);
    // The promotion is an optional component next to the manager. It runs after MakeCar, which has
    // set CanBeVIP to false, and only for cars that can score.
    if (car && p->CountPoint)
        if (RandomiseCarType* promotion = GetComponent<RandomiseCarType>()) promotion->TestCar(car);
    return car;
}

// Takes a car from the pool, turns it along the lane and ties it to it. Returns null, with an
// error in the log, if the car kinds, the template or its Cars component are absent, so callers
// must check.
Cars* GameManager::MakeCar(int typeIndex, Path* p, const Engine::Vector3& position) {
    if (!CarsData) {
        Engine::Log::Error("GameManager: the level data has no car kinds (SpawnData); no car made");
        return nullptr;
    }
    Engine::Vector2 direction{0, 0};
    p->CorrectDirection(direction);
    // The lane writes its direction into the vector, and the angle is measured from the x axis:
    // (0, 1) gives 90 degrees, (-1, 0) gives 180.
    const float rotation = std::atan2(direction.y, direction.x) * RadToDeg;
    const Engine::Prefab* carTemplate = CarsData->TemplateOf(typeIndex).Get();
    if (!carTemplate) {
        Engine::Log::Error("GameManager: car kind " + std::to_string(typeIndex) + " of " + CarsData->assetPath() +
                           " has no template; no car made");
        return nullptr;
    }
    Engine::GameObject* object = Engine::Pool::Spawn(*carTemplate, position, rotation);
    Cars* car = object ? object->GetComponent<Cars>() : nullptr;
    if (!car) {
        Engine::Log::Error("GameManager: the car template " + carTemplate->resourcePath + " has no Korvane::Cars");
        // The object was already taken from the pool, so it is handed back before giving up.
        if (object) Engine::Pool::Despawn(object);
        return nullptr;
    }
    car->CurrentPath = p;
    // The reset of an enabled car needs its lane, so it must run after the
    // lane is set: a template whose behaviour starts enabled is cycled.
    if (car->enabled()) car->SetEnabled(false);
    car->SetEnabled(true);
    // Set on each spawn, since a pooled car may still carry the values of an earlier trip.
    car->CanBeVIP = false;
    car->SetCountPoint(p->CountPoint);
    return car;
}

// Disables the car before returning it, so it does not wait in the pool with running behaviour and
// MakeCar can enable it afresh on its next lane. The object may be reused, so pointers to the car
// must not be kept after this.
void GameManager::DestroyCar(Cars* c) {
    if (!c) return;
    c->SetEnabled(false);
    Engine::Pool::Despawn(&c->gameObject());
}

// ---- Taps -------------------------------------------------------------------

Engine::Vector2 GameManager::PointerWorldPoint() const {
    const Engine::Camera* camera = Engine::Camera::main();
    // (0, 0) is also a real place on the map, so it cannot serve as an error value; ManageInput
    // checks for a camera before it casts.
    if (!camera) return {0, 0};
    const Engine::Vector3 world = camera->ScreenToWorldPoint(Engine::Input::mousePosition());
    return {world.x, world.y};
}

// A cast with a zero direction does not travel: it finds what lies within TapRadius of the
// pointer. The list has one entry per hit and holds null for a collider without Cars, so callers
// must test each entry.
std::vector<Cars*> GameManager::RaycastAllCars() const {
    std::vector<Cars*> cars;
    const auto hits =
        Engine::Physics2D::CircleCastAll(PointerWorldPoint(), TapRadius, Engine::Vector2{0, 0}, 1.0f, VehicleMask);
    cars.reserve(hits.size());
    for (const auto& hit : hits) cars.push_back(hit.collider ? hit.collider->gameObject().GetComponent<Cars>() : nullptr);
    return cars;
}

TrafficLight* GameManager::RaycastTrafficLight() const {
    const auto hits =
        Engine::Physics2D::CircleCastAll(PointerWorldPoint(), TapRadius, Engine::Vector2{0, 0}, 1.0f, TrafficLightMask);
    // Takes the first hit that has a TrafficLight on the collider's own object; other colliders on
    // the layer are passed over.
    for (const auto& hit : hits)
        if (hit.collider)
            if (TrafficLight* light = hit.collider->gameObject().GetComponent<TrafficLight>()) return light;
    return nullptr;
}

void GameManager::ManageInput() {
    if (!ProcessInput || !_levelActive || _gamePaused) return;
    // Down is true only in the frame the press begins, while the held button is reported in the
    // frames after it. The two cases are handled differently below.
    const bool down = Engine::Input::GetMouseButtonDown(0);
    if (!down && !Engine::Input::GetMouseButton(0)) return;
    // A press on a button or a page belongs to the interface, not the map.
    if (Engine::EventSystem::PointerPressTaken()) return;
    // Without a camera there is no world point under the finger.
    if (!Engine::Camera::main()) return;
    const auto isWreck = [](const Cars* car) {
        return car && car->enabled() && car->CurrentCarStatus() == CarStatus::Damaged;
    };
    // A new press does one thing: the first wreck found takes it, and only without a wreck does it
    // go to a light. A light under a wreck is therefore not switched by accident.
    if (down) {
        for (Cars* car : RaycastAllCars())
            if (isWreck(car)) {
                car->TapDown();
                return;
            }
        if (TrafficLight* light = RaycastTrafficLight()) light->OnTapDown();
    } else {
        // While the finger stays down, all wrecks under it get TapDown in each frame, so they can
        // be held or swiped over. Lights are left out, or a held press would command them again
        // every frame.
        for (Cars* car : RaycastAllCars())
            if (isWreck(car)) car->TapDown();
    }
}

// ---- Switches ---------------------------------------------------------------

bool GameManager::ColorBlindMode() const { return GameSettings::ColorBlindMode(); }

// Stores the choice and updates this scene's lights at once; GameStarted and LevelIsTutorail apply
// the stored value in later scenes.
void GameManager::SetColorBlindMode(bool value) {
    GameSettings::SetColorBlindMode(value);
    SwapTrafficLightControllers(value);
}

void GameManager::SwapTrafficLightControllers(bool colorBlind) {
    const auto& controller = colorBlind ? ColorBlind_TL_Controller : Normal_TL_Controller;
    // Reaches only lights that are active now; one that is hidden at this moment keeps its
    // controller.
    for (TrafficLight* light : ActiveInScene<TrafficLight>(gameObject().scene())) light->SetAnimationController(controller);
}

void GameManager::SetDarkMode(bool value, bool instant) {
    // Returns before the write, so a scene without a dark theme does not overwrite the player's
    // stored choice.
    if (!isDarkModeAvailable) return;
    // Set before the event is raised, so a subscriber that reads DarkMode() or ThemeFadeImage()
    // sees the new theme.
    darkMode = value;
    StoredPreferences::WriteDarkMode(value);
    if (SetDarkModeEvent.HasSubscribers()) SetDarkModeEvent.Invoke(value);
    if (DarkModeManager* manager = darkModeManager.Get()) manager->SetDarkMode(value, instant);
}

void GameManager::ToggleDarkMode(bool instant) { SetDarkMode(!darkMode, instant); }

// The argument means sound on, the sound manager's flag means muted, hence the negation.
void GameManager::ToggleSound(bool value) { SoundManager::SetMuted(!value); }

void GameManager::TurnOnOffCloud(bool) { Engine::Url::Open(DeveloperPageUrl); }

// ---- Progress ---------------------------------------------------------------

void GameManager::LoadData(bool googlePlayGames) {
    // With 34 scenes in the build this asks for 34 - 4 + 1 = 31 slots, while the level scenes have
    // the indices 0 to 29: one slot more than there are levels.
    GameProgress::Load(Engine::SceneManager::sceneCountInBuildSettings() - FirstLevelBuildIndex + 1, googlePlayGames);
    ProgressReloaded.Invoke();
}

void GameManager::LoadDataIfNeccesary() {
    if (GameProgress::StarsReceived()) return;
    const bool signedIn = Engine::CloudGames::IsSignedIn();
    Engine::Log::Info(std::string("No Data, so load. Login : ") + TrueFalse(signedIn));
    // The cloud is used only if the player is signed in and the stored preference allows it;
    // otherwise the load is local.
    LoadData(signedIn && _usingCloud);
}

void GameManager::Cloud_OnCloudLoadComplete(bool success) {
    Engine::Log::Info(std::string("Loaded From Cloud Check ") + TrueFalse(success));
    // Merged before the event, so listeners rebuild from the new progress. The event is raised
    // after a failed load as well.
    if (success) GameProgress::UpdatedFromCloud();
    ProgressReloaded.Invoke();
}

void GameManager::SaveLevelStar(int starCount, bool useSaveCloud) {
    GameProgress::SetStar(ResolvedLevelIndex(), starCount, useSaveCloud);
}

int GameManager::ResolvedLevelIndex() {
    // Build index 4 is level 0 and build index 9 is level 5. In the scenes before the first level
    // the result is negative.
    return Engine::SceneManager::GetActiveScene().buildIndex() - FirstLevelBuildIndex;
}

int GameManager::GetStarForCurrentLevel() {
    LoadDataIfNeccesary();
    return GameProgress::ToStarCount(GameProgress::GetState(ResolvedLevelIndex()));
}

bool GameManager::IsNextLevelUnlocked() {
    // The last scene in the build has no level after it, so the answer is given without asking for
    // the progress of index + 1.
    if (Engine::SceneManager::GetActiveScene().buildIndex() == Engine::SceneManager::sceneCountInBuildSettings() - 1)
        return true;
    LoadDataIfNeccesary();
    return GameProgress::LevelUnlocked(ResolvedLevelIndex() + 1);
}

void GameManager::UnlockLevel1() {
    Engine::Log::Error("初始化成功");
    // A count of 0 stands for open without stars, as opposed to -1 for locked.
    GameProgress::SetStar(0, 0, _usingCloud);
    GameProgress::SetStar(1, 0, _usingCloud);
}

// ---- Scene changes ----------------------------------------------------------

std::shared_ptr<Engine::AsyncOperation> GameManager::NextLevel() { return SceneLoader::NextLevelAsync(); }

std::shared_ptr<Engine::AsyncOperation> GameManager::RestartLevel() { return SceneLoader::RestartLevelAsync(); }

// The level list and the main menu share one scene, so the ShowUI call, made before the load,
// chooses the page it opens on.
std::shared_ptr<Engine::AsyncOperation> GameManager::LoadLevelSelect() {
    MainMenu::LevelSelectScreen::ShowUI();
    return LoadScene(SceneLoader::MainMenuIndex);
}

std::shared_ptr<Engine::AsyncOperation> GameManager::LoadMainMenu() {
    MainMenu::MainMenu::ShowUI();
    return LoadScene(SceneLoader::MainMenuIndex);
}

std::shared_ptr<Engine::AsyncOperation> GameManager::LoadScene(int levelIndex) {
    return SceneLoader::LoadSceneAsync(levelIndex);
}

std::shared_ptr<Engine::AsyncOperation> GameManager::LoadLevel(int levelIndex) {
    return SceneLoader::LoadLevelAsync(levelIndex);
}

// The steps are chained: the load is held back, the cover fades in, then the load is awaited and
// the switch allowed, and completion fades the cover out. The callbacks capture only op or
// nothing, so they do not depend on the manager of the scene being left.
void GameManager::LoadAsynced(const std::shared_ptr<Engine::AsyncOperation>& op, int fadeImgIndex) {
    using GameHelper::ScreenFader;
    if (!op) return; // the scene loader has said why
    // The fade runs on scaled time and would stand still in a paused level.
    Engine::Time::SetTimeScale(1.0f);
    if (!ScreenFader::Instance) {
        // A scene opened on its own (a level started directly) may have no
        // fader yet: the shared one is made on the spot.
        const auto shared = Engine::Resources::Load<Engine::Prefab>(SharedScreenFader);
        if (shared) Engine::Instantiate(*shared);
    }
    if (!ScreenFader::Instance) {
        // Without a cover nothing would ever allow the switch: go without
        // the fade rather than hang on the old scene.
        Engine::Log::Error("Please Add The ScreenFader To The Scene Before using It");
        op->allowSceneActivation = true;
        return;
    }
    // The picture is chosen before the fade starts, so the cover does not change while it is
    // visible.
    ChangeLevelFadingImage(fadeImgIndex);
    op->allowSceneActivation = false;
    // Completion comes after the switch has been allowed, so this half-second fade uncovers the
    // new scene and not the old one.
    op->completed.Subscribe([](Engine::AsyncOperation&) { ScreenFader::StartFade(ScreenFader::FadeType::FadeOut, 0.5f); });
    ScreenFader::StartFade(ScreenFader::FadeType::FadeIn, 1.0f);
    ScreenFader::OnCompleted.push_back([op] {
        Engine::Log::Info(fmt::format("{}", op->progress()));
        // The load counts as ready at 0.9 and not at 1, because activation is still held back at
        // this point. A load slower than the one-second fade keeps the cover up until then.
        GameHelper::Helper::Instance()->WaitUntil([op] { return op->progress() >= 0.9f; },
                                                  [op] {
                                                      Engine::Log::Info("Activate Level");
                                                      op->allowSceneActivation = true;
                                                  });
    });
}

void GameManager::ChangeLevelFadingImage(int index) {
    if (GameHelper::ScreenFader::Instance) GameHelper::ScreenFader::Instance->ChangeFadeImage(index);
}

int GameManager::ThemeFadeImage() const { return darkMode ? Constant::FadeImages::Black : Constant::FadeImages::White; }

namespace {
// For the static loaders, which have no manager of their own to ask; without an instance the white
// picture is used.
int InstanceFadeImage() {
    return GameManager::Instance ? GameManager::Instance->ThemeFadeImage() : Constant::FadeImages::White;
}
} // namespace

void GameManager::NextLevelAsynced() { LoadAsynced(NextLevel(), ThemeFadeImage()); }

void GameManager::RestartLevelAsynced() { LoadAsynced(RestartLevel(), ThemeFadeImage()); }

void GameManager::LoadMainMenuAsynced() { LoadAsynced(LoadMainMenu(), ThemeFadeImage()); }

void GameManager::LoadLevelSelectAsynced(bool selectCurrentLevel) {
    LoadAsynced(LoadLevelSelect(), ThemeFadeImage());
    // The current scene can still be read after LoadAsynced, since that call only begins the
    // switch and the old level stays active for now.
    if (selectCurrentLevel) MainMenu::LevelSelectScreen::SelectLevel(SceneLoader::CurrentSceneIndex());
}

void GameManager::LoadLevelAsynced(int levelIndex) { LoadAsynced(LoadLevel(levelIndex), InstanceFadeImage()); }

void GameManager::LoadSceneAsynced(int sceneIndex) { LoadAsynced(LoadScene(sceneIndex), InstanceFadeImage()); }

} // namespace Korvane
