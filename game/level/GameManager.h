#pragma once
// The level manager of every scene (menu scenes too). In every scene it ties
// the stored progress to the running scene: which level is being played,
// storing its stars, whether the next level is open, and merging the cloud
// progress when the cloud load completes. In a level scene it also runs the
// level: it counts deliveries, angry drivers and accidents, ends the level
// once and rates it, makes and removes cars for the lanes, turns the player's
// taps into commands for lights and wrecks, and carries the level-wide
// switches (pause, chaos, the tutorial's no-fail mode, colour-blind lights,
// the theme, sound).

#include <memory>
#include <optional>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Event.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/platform/Resources.h"
#include "engine/serialize/Prefab.h"
#include "game/level/CarsSpawnData.h"
#include "game/level/EndGameInfo.h"
#include "game/level/LevelData.h"
#include "helper/Singleton.h"

namespace Engine {
class AsyncOperation;
class GameObject;
}

namespace Korvane {

class Cars;
class Path;
class TrafficLight;
class DarkModeManager;

class GameManager : public GameHelper::Singleton<GameManager> {
public:
    // ---- Designer settings -------------------------------------------------
    float TapRadius = 0.5f;
    // Instantiated when the scene has no screen fader yet.
    Engine::AssetRef<Engine::Prefab> ScreenFaderTemplate;
    // Tint of cars whose lane does not count toward the goal.
    Engine::Color BlackCarsColor{0.2f, 0.2f, 0.2f, 1.0f};
    // The layers of cars (taps, lane entrance checks) and of lights (taps,
    // the cars' look-ahead).
    Engine::LayerMask VehicleMask;
    Engine::LayerMask TrafficLightMask;
    Engine::AssetRef<Engine::AnimatorController> ColorBlind_TL_Controller;
    Engine::AssetRef<Engine::AnimatorController> Normal_TL_Controller;
    Engine::AssetRef<LevelData> levelData;
    Engine::Ref<DarkModeManager> darkModeManager;
    bool isDarkModeAvailable = true;
    // The publisher's developer page in the app store (the cloud button of
    // the level list opens it).
    std::string DeveloperPageUrl;

    // ---- State of the running level ---------------------------------------
    // Copied from the level data when the manager wakes.
    std::shared_ptr<CarsSpawnData> CarsData;
    int32_t MaxPoints = 0;
    // Taps are processed.
    bool ProcessInput = true;
    // Every lane, lane group, car, hazard vehicle, light and hazard spawner
    // that was active when the map was first switched on or off.
    std::vector<Engine::Ref<Engine::GameObject>> allInteractables;
    // Raised with the new value whenever the theme is set.
    Engine::Event<bool> SetDarkModeEvent;

    // The dark theme is on ("DarkMode" = 1).
    bool darkMode = false;
    bool DarkMode() const { return darkMode; }

    // Raised after the progress was loaded or merged from the cloud, so that
    // a level-select screen, while one exists, rebuilds its buttons.
    static inline Engine::Event<> ProgressReloaded;

    // ---- Read-only properties ---------------------------------------------
    int32_t CurrentScore() const { return _currentScore; }
    int32_t GetAccidentCount() const { return _collision; }
    int32_t AngryCount() const { return _angry; }
    bool VIPHasCrashed() const { return _vipCrashed; }
    LevelData* CurrentLevelData() const { return levelData.Get(); }
    bool CanFail() const { return _canFail; }
    bool LevelActive() const { return _levelActive; }
    bool GamePaused() const { return _gamePaused; }
    bool ChaosMode() const { return _chaosMode; }
    bool IsDarkModeAvailable() const { return isDarkModeAvailable; }
    void SetIsDarkModeAvailable(bool value) { isDarkModeAvailable = value; }
    // The fixed point from which car shadows are cast.
    static Engine::Vector3 LightSourcePosition() { return {-25.0f, -21.9f, 0.0f}; }
    bool UsingCloud() const { return _usingCloud; }

    // The result of this scene's level once it has ended (the record handed
    // to the level-end screen), with the base stars it earned (0 to 3).
    const std::optional<EndGameInfo>& LastEndGameInfo() const { return _endGameInfo; }
    int LastStars() const { return _lastStars; }

    // ---- Engine calls ------------------------------------------------------
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;
    void Reflect(Engine::Reflector& r) override;

    // ---- Level play --------------------------------------------------------
    // A car entered its finish zone.
    void OnCarFinish(Cars* car);
    void OnCarAngry();
    void OnCarHit();
    void VIPCrashed();
    // The HUD crossed its last diamond.
    void AllDiamondCrossed();
    void GameStarted();
    void ActivateChaosMode();
    void GameOnGoalScreen();
    void TogglePauseGame();
    // Shows (true) or hides every moving part of the map.
    void ToggleInteractables(bool value);
    // Every light turns red (if open) and stops taking taps.
    void DeactivateAllTrafficLights();
    // A car of a weighted random kind for lane `p`, at `position`.
    Cars* CreateCar(Path* p, Engine::Vector3 position);
    void DestroyCar(Cars* c);
    // The tutorial's no-fail mode.
    void LevelIsTutorail();
    // Score, angry drivers and accidents back to 0 (the stored progress stays).
    void ResetProgress();
    // Sets the score (clamped to 0..MaxPoints), fills the HUD's bar and ends
    // the level at the goal.
    void SetCurrentScore(int32_t value);

    // Colour-blind traffic lights (the stored setting).
    bool ColorBlindMode() const;
    void SetColorBlindMode(bool value);
    void SetDarkMode(bool value, bool instant);
    void ToggleDarkMode(bool instant = false);
    void ToggleSound(bool value);
    // Opens the publisher's developer page; the value and the stored cloud
    // preference are left as they are.
    void TurnOnOffCloud(bool value);

    // ---- Progress ----------------------------------------------------------
    // Loads the progress for the running build (scenes - 4 + 1 slots);
    // `googlePlayGames` asks for the cloud merge.
    static void LoadData(bool googlePlayGames);
    // Loads only when the progress has not been loaded in this run.
    void LoadDataIfNeccesary();
    // The cloud load finished; on success the cloud progress is merged.
    void Cloud_OnCloudLoadComplete(bool success);
    // Stores the stars of the level being played.
    static void SaveLevelStar(int starCount, bool useSaveCloud);
    // The level index of the active scene (its build index - 4).
    static int ResolvedLevelIndex();
    // -1 for a locked level, else 0 to 6 stars.
    int GetStarForCurrentLevel();
    bool IsNextLevelUnlocked();
    // The tutorial's start: levels 0 and 1 become playable.
    void UnlockLevel1();

    // ---- Scene changes ----------------------------------------------------
    // Every change of screen after start-up is a faded switch: the next
    // scene loads in the background under a cover that comes in over one
    // second; it is switched in once the cover is up and the load ready, and
    // the cover goes out over the new scene.
    std::shared_ptr<Engine::AsyncOperation> NextLevel();
    std::shared_ptr<Engine::AsyncOperation> RestartLevel();
    // The menu scene, opening on the level list / on the main menu.
    std::shared_ptr<Engine::AsyncOperation> LoadLevelSelect();
    std::shared_ptr<Engine::AsyncOperation> LoadMainMenu();
    // A background load of build index `levelIndex` (a build index, despite
    // the name).
    static std::shared_ptr<Engine::AsyncOperation> LoadScene(int levelIndex);
    static std::shared_ptr<Engine::AsyncOperation> LoadLevel(int levelIndex);
    // The faded switch to the scene `op` loads, under fade picture
    // `fadeImgIndex`.
    static void LoadAsynced(const std::shared_ptr<Engine::AsyncOperation>& op, int fadeImgIndex = 0);
    static void ChangeLevelFadingImage(int index);
    void NextLevelAsynced();
    void RestartLevelAsynced();
    void LoadMainMenuAsynced();
    // `selectCurrentLevel`: the list opens at the level being left.
    void LoadLevelSelectAsynced(bool selectCurrentLevel);
    static void LoadLevelAsynced(int levelIndex);
    static void LoadSceneAsynced(int sceneIndex);
    // The fade picture of the theme: black in the dark theme, else white.
    int ThemeFadeImage() const;

    // Achievement ids unlocked by a successful level, by level index / 6.
    static constexpr const char* MasterAchievement = "master_levels_completed";
    static constexpr const char* HardAchievement = "hard_levels_completed";
    static constexpr const char* MediumAchievement = "medium_levels_completed";
    static constexpr const char* EasyAchievement = "easy_levels_completed";
    static constexpr const char* BeginnerAchievement = "beginner_levels_completed";
    // The number of diamonds of the HUD: anger and crashes adding up to it
    // fail the level.
    static constexpr int DiamondCount = EndGameInfo::DiamondCount;

private:
    void ManageInput();
    std::vector<Cars*> RaycastAllCars() const;
    TrafficLight* RaycastTrafficLight() const;
    // The world point under the pointer.
    Engine::Vector2 PointerWorldPoint() const;

    void LevelCompleted();
    void CheckAchievements() const;
    void SwapTrafficLightControllers(bool colorBlind);
    void GatherInteractables();
    Cars* MakeCar(int typeIndex, Path* p, const Engine::Vector3& position);
    void TurnOffAllCars();

    int32_t _currentScore = 0;
    int32_t _angry = 0;
    int32_t _collision = 0;
    bool _vipCrashed = false;
    bool _usingCloud = true;
    bool _canFail = true;
    bool _levelActive = true;
    bool _gamePaused = false;
    bool _chaosMode = false;
    bool _interactablesGathered = false;
    std::optional<EndGameInfo> _endGameInfo;
    int _lastStars = 0;
    Engine::Event<bool>::Token _cloudLoadToken = 0;
};

} // namespace Korvane
