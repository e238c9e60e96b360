/*
 * Keeps the HUD of a running level in step with the game: progress fills a bar and plays a gain or
 * lose animation, and each cross marks the next diamond icon. The diamonds are the animators found
 * below DiamondsParent, and crossing the last one tells the GameManager. Showing and hiding switch
 * just the canvas, so the objects and their state stay.
 */
#include "game/screens/InGameUIManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIActions.h"
#include "text/LocalizationManager.h"
#include "game/level/Constant.h"
#include "game/level/GameManager.h"
#include "game/sound/SoundManager.h"

ENGINE_REGISTER_TYPE(Korvane::InGameUIManager, "Korvane::InGameUIManager")

namespace Korvane {

void InGameUIManager::Reflect(Engine::Reflector& r) {
    r.Field("CityName", CityName);
    r.Field("ProgressBar", ProgressBar);
    r.Field("DiamondsParent", DiamondsParent);
}

void InGameUIManager::Start() {
    if (const GameManager* manager = GameManager::Instance.Get())
        if (const LevelData* data = manager->CurrentLevelData())
            ScreenTexts::Set(CityName.Get(), LocalizationManager::GetMessage(data->Location));
    if (Engine::Image* bar = BarImage()) bar->SetFillAmount(0.0f);
    GatherDiamonds();
}

void InGameUIManager::GatherDiamonds() {
    _diamonds.clear();
    if (DiamondsParent)
        for (Engine::Animator* a : DiamondsParent->gameObject().GetComponentsInChildren<Engine::Animator>())
            _diamonds.emplace_back(a);
    _currentCrossIndex = 0;
    _gathered = true;
}

Engine::Image* InGameUIManager::BarImage() const {
    return ProgressBar ? ProgressBar->gameObject().GetComponent<Engine::Image>() : nullptr;
}

float InGameUIManager::FillAmount() const {
    const Engine::Image* bar = BarImage();
    return bar ? bar->fillAmount() : 0.0f;
}

void InGameUIManager::ChangeScoreFillAmount(float value) {
    Engine::Image* bar = BarImage();
    // Read before the new value goes in, or the difference below would come out as 0. From 0.5, a
    // value of 0.7 plays the gain animation and 0.3 the lose animation; an unchanged value counts
    // as a gain.
    const float before = bar ? bar->fillAmount() : 0.0f;
    if (bar) bar->SetFillAmount(value);
    if (!ProgressBar) return;
    ProgressBar->Play(value - before >= 0.0f ? Constant::Animations::UI::Progress_Gain
                                             : Constant::Animations::UI::Progress_Lose);
}

void InGameUIManager::IncreaseCross() {
    // A cross may come in before the HUD's first frame.
    if (!_gathered) GatherDiamonds();
    const int count = DiamondCount();
    // Crosses past the last diamond stop here, so they do not report the end again. With no
    // diamonds at all, every cross stops here.
    if (_currentCrossIndex >= count) return;
    if (Engine::Animator* diamond = _diamonds[static_cast<size_t>(_currentCrossIndex)].Get())
        diamond->SetTrigger(Constant::Animations::UI::UI_Cross);
    // Advances even when the diamond's object is gone, so the count can still reach the end. With
    // 3 diamonds, the third cross moves the index from 2 to 3 and reports to the manager.
    ++_currentCrossIndex;
    if (_currentCrossIndex == count)
        if (GameManager* manager = GameManager::Instance.Get()) manager->AllDiamondCrossed();
}

void InGameUIManager::OnPauseClick() {
    GameManager* manager = GameManager::Instance.Get();
    if (!manager || !manager->LevelActive()) return;
    manager->TogglePauseGame();
    if (SoundManager* sound = SoundManager::Instance.Get()) sound->PlayUIForward();
}

void InGameUIManager::ActivateUI() { Toggle(true); }
void InGameUIManager::DeactivateUI() { Toggle(false); }

void InGameUIManager::Toggle(bool val) {
    if (Engine::Canvas* canvas = GetComponent<Engine::Canvas>()) canvas->SetEnabled(val);
}

bool InGameUIManager::Visible() const {
    const Engine::Canvas* canvas = GetComponent<Engine::Canvas>();
    return canvas && canvas->enabled();
}

} // namespace Korvane

ENGINE_UI_ACTION(Korvane::InGameUIManager, "OnPauseClick", &Korvane::InGameUIManager::OnPauseClick)
