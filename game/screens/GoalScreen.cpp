/*
 * Runs the page shown before a level: it holds the map, fills in the texts, then starts the level
 * in normal or chaos mode or goes back to level selection. Awake holds the map's interactables and
 * StartGame releases them. A start costs one stamina point from PowerManager; with none left the
 * ad panel opens and the page stays. StartRushMode adds its own checks and the mode switch, then
 * goes through StartGame.
 */
#include "game/screens/GoalScreen.h"

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/Reflector.h"
#include "engine/ui/UIActions.h"
#include "game/level/GameManager.h"
#include "game/screens/InGameMenu.h"
#include "game/screens/InGameUIManager.h"
#include "game/sound/SoundManager.h"
#include "game/stamina/PowerManager.h"
#include "helper/ActivateInTime.h"
#include "text/LocalizationManager.h"

ENGINE_REGISTER_TYPE(Korvane::GoalScreen, "Korvane::GoalScreen")
ENGINE_UI_ACTION(Korvane::GoalScreen, "StartGame", &Korvane::GoalScreen::StartGame)
ENGINE_UI_ACTION(Korvane::GoalScreen, "StartRushMode", &Korvane::GoalScreen::StartRushMode)
ENGINE_UI_ACTION(Korvane::GoalScreen, "BackToLevelSelect", &Korvane::GoalScreen::BackToLevelSelect)

namespace Korvane {
namespace {

constexpr const char* AdPanelLogLine = "显示广告面板";

SoundManager* Sound() { return SoundManager::Instance.Get(); }

// The run's stamina. The entry scene brings the manager along for the whole
// run; a level opened on its own (a test, a tool) gets one for the run here,
// holding the stored points, rather than letting every start fail.
PowerManager* Power() {
    if (PowerManager* power = PowerManager::Instance.Get()) return power;
    Engine::Log::Warning("GoalScreen: no PowerManager in this run; one is made with the stored points.");
    Engine::GameObject* host = Engine::GameObject::Create("PowerManager");
    host->AddComponent<PowerManager>();
    return PowerManager::Instance.Get();
}

} // namespace

void GoalScreen::Reflect(Engine::Reflector& r) {
    r.Field("ParentRaycaster", ParentRaycaster);
    r.Field("CountryName", CountryName);
    r.Field("Goal", Goal);
    r.Field("Line", Line);
    r.Field("chaosModeButton", chaosModeButton);
    r.Field("chaosButtonText", chaosButtonText);
    r.Field("normalButtonText", normalButtonText);
    r.Field("rateScreen", rateScreen);
    r.Field("LineToCharRatio", LineToCharRatio);
    r.Field("AdPanel", AdPanel);
    r.Field("normalModeButton", normalModeButton);
}

void GoalScreen::Awake() {
    // Nothing on the map may have its first frame behind the page: each
    // lane starts spawning at its first active frame, that is with the level.
    if (GameManager* manager = GameManager::Instance.Get()) manager->ToggleInteractables(false);
    else Engine::Log::Warning("GoalScreen: the scene has no level manager; the map is not held.");
}

void GoalScreen::Start() {
    // StartGame reverses these two steps when the level begins, so a change to one side needs its
    // match on the other.
    if (InGameUIManager* hud = InGameUIManager::Instance.Get()) hud->DeactivateUI();
    if (InGameMenu* menu = InGameMenu::Instance.Get()) menu->ActivateBlur(true);
    GameManager* manager = GameManager::Instance.Get();
    if (manager) manager->GameOnGoalScreen();
    if (SoundManager* sound = Sound()) sound->OnGoalScreen();

    if (manager)
        if (const LevelData* data = manager->CurrentLevelData())
            ScreenTexts::Set(CountryName.Get(), LocalizationManager::GetMessage(data->Location));
    // The underline follows the text the goal field holds now, before the
    // first frame writes the level's own sentence.
    if (Line) Line->SetLocalScale({LineToCharRatio * static_cast<float>(ScreenTexts::CharacterCount(Goal.Get())), 1.0f, 1.0f});
    // Chaos mode needs at least 3 stars on this level, and without a level manager the button
    // stays off. StartRushMode reads the same flag again before it starts anything.
    if (chaosModeButton) chaosModeButton->SetInteractable(manager && manager->GetStarForCurrentLevel() > 2);
    ScreenTexts::Set(normalButtonText.Get(), LocalizationManager::GetMessage("NORMAL"));
    ScreenTexts::Set(chaosButtonText.Get(), LocalizationManager::GetMessage("CHAOS"));

    // HasKey comes first because an absent countdown would read as the default 0 and look
    // finished. Only a stored 0 without the NeverShowRate key opens the prompt; a stored 2 does
    // not.
    if (Engine::Prefs::HasKey("CountdownToShowRate") && Engine::Prefs::GetInt("CountdownToShowRate", 0) == 0 &&
        !Engine::Prefs::HasKey("NeverShowRate"))
        if (Engine::GameObject* rate = rateScreen.Get()) rate->SetActive(true);
}

// The number stands between two translated parts, so each language can word the sentence around
// it: 20 cars give the goal1 text, 20 and the goal2 text, joined by single spaces.
std::string GoalScreen::GoalSentence(int carNeeded) {
    return LocalizationManager::GetMessage("goal1") + " " + std::to_string(carNeeded) + " " +
           LocalizationManager::GetMessage("goal2");
}

// The sentence is built afresh each frame, so a change in the level data or the looked-up texts
// shows without a further call.
void GoalScreen::Update() {
    const GameManager* manager = GameManager::Instance.Get();
    const LevelData* data = manager ? manager->CurrentLevelData() : nullptr;
    if (data) ScreenTexts::Set(Goal.Get(), GoalSentence(data->CarNeeded));
}

void GoalScreen::ShowAdPanel() {
    if (Engine::GameObject* panel = AdPanel.Get()) panel->SetActive(true);
    Engine::Log::Error(AdPanelLogLine);
}

void GoalScreen::StartGame() {
    if (SoundManager* sound = Sound()) sound->PlayUIForward();
    PowerManager* power = Power();
    // The check comes before any change to the level: a refused start leaves the map held, the
    // page shown and the stamina unspent.
    if (!power || !power->hasPower()) {
        ShowAdPanel();
        return;
    }
    power->ChangePower(-1);
    if (GameManager* manager = GameManager::Instance.Get()) {
        // Ends the hold set in Awake; without it the map would stay held after the page is gone.
        manager->ToggleInteractables(true);
        manager->GameStarted();
    }
    if (InGameMenu* menu = InGameMenu::Instance.Get()) menu->DeactivateBlur(false);
    if (InGameUIManager* hud = InGameUIManager::Instance.Get()) hud->ActivateUI();
    gameObject().SetActive(false);
    GameHelper::ActivateInTime::Activate();
}

void GoalScreen::StartRushMode() {
    if (SoundManager* sound = Sound()) sound->PlayUIForward();
    // A locked or missing chaos button turns the request into showing the chaos page, and no
    // stamina is spent.
    if (!chaosModeButton || !chaosModeButton->interactable()) {
        if (InGameMenu* menu = InGameMenu::Instance.Get()) menu->ShowChaosPage();
        return;
    }
    const PowerManager* power = Power();
    // StartGame makes this check again, but it has to pass here first: otherwise chaos mode would
    // be switched on for a start that is then refused.
    if (!power || !power->hasPower()) {
        ShowAdPanel();
        return;
    }
    if (GameManager* manager = GameManager::Instance.Get()) manager->ActivateChaosMode();
    StartGame();
}

void GoalScreen::BackToLevelSelect() {
    // The page stops taking taps before the change of scene is requested, so a second tap cannot
    // start a level meanwhile.
    if (ParentRaycaster) ParentRaycaster->SetEnabled(false);
    if (GameManager* manager = GameManager::Instance.Get()) manager->LoadLevelSelectAsynced(false);
    if (SoundManager* sound = Sound()) sound->PlayUIBackward();
}

} // namespace Korvane
