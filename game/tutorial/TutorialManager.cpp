/*
 * Prepares the lesson scene, hands control to the steps and later turns the scene back into a
 * normal level. Start hides the lesson's parts, takes control of both lanes and schedules State1.
 * From then on the current step drives the scene through the spawn, fade and tip methods here.
 * ReturnLevelToNormal sets _lessonsEnded, and only after that does Update look for the level's end
 * to show the closing popup.
 */
#include "game/tutorial/TutorialManager.h"

#include <utility>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "text/TSTextMesh.h"
#include "game/level/Constant.h"
#include "game/level/GameManager.h"
#include "game/screens/GoalScreen.h"
#include "game/screens/LevelEndScreen.h"
#include "engine/core/Scene.h"
#include "game/sound/SoundManager.h"
#include "game/traffic/Cars.h"
#include "game/traffic/Path.h"
#include "game/traffic/TrafficLight.h"
#include "game/tutorial/State1.h"
#include "game/tutorial/TutorialEventGenerator.h"
#include "game/tutorial/TutorialTips.h"
#include "helper/Helper.h"
#include "services/cloud/CloudGames.h"
#include "text/LocalizationManager.h"

ENGINE_REGISTER_TYPE(Korvane::Tutorial::TutorialManager, "Korvane::Tutorial::TutorialManager")

namespace Korvane::Tutorial {
namespace {

// Fades move all four channels, not just alpha: halfway from opaque white to transparent black, a
// picture is at 0.5 in each, so it darkens as it vanishes.
constexpr Engine::Color OpaqueWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Engine::Color TransparentBlack{0.0f, 0.0f, 0.0f, 0.0f};

void SetAlpha(Engine::SpriteRenderer* sprite, float alpha) {
    if (sprite) sprite->color.a = alpha;
}

} // namespace

void TutorialManager::Reflect(Engine::Reflector& r) {
    r.Field("Light", Light);
    r.Field("PathA", PathA);
    r.Field("PathB", PathB);
    r.Field("TutorialCircle", TutorialCircle);
    r.Field("TextRenderer", TextRenderer);
    r.Field("TextFadeDuration", TextFadeDuration);
    r.Field("localizedTutorial", localizedTutorial);
    r.Field("AllDiamonds", AllDiamonds);
    r.Field("ProgressBar", ProgressBar);
    r.Field("EndScreenInstance", EndScreenInstance);
    r.Field("endMessageShort", endMessageShort);
    r.Field("endMessageFull", endMessageFull);
    r.Field("EndPopup", EndPopup);
}

void TutorialManager::Awake() {
    // The goal page would hold the map and wait for a start the tutorial
    // never asks for.
    for (Engine::GameObject* object : gameObject().scene().AllObjects())
        if (object->GetComponent<GoalScreen>()) object->SetActive(false);
}

void TutorialManager::Start() {
    if (GameManager* game = GameManager::Instance.Get()) game->LevelIsTutorail();
    else Engine::Log::Error("TutorialManager: the scene has no Korvane::GameManager; the lesson runs without no-fail mode");
    if (SoundManager* sound = SoundManager::Instance.Get()) sound->OnTutorial();

    if (TrafficLight* light = Light.Get()) light->Deactivate();
    // The tip and ring are hidden by alpha, with their objects left as they are, so a later fade
    // is enough to show them. The progress bar and diamond row are switched off as whole objects
    // instead.
    SetAlpha(TextRenderer.Get(), 0.0f);
    SetAlpha(TutorialCircle.Get(), 0.0f);

    if (Path* a = PathA.Get()) a->SetIsControlled(true);
    if (Path* b = PathB.Get()) b->SetIsControlled(true);
    if (Engine::Transform* bar = ProgressBar.Get()) bar->gameObject().SetActive(false);
    // The diamonds come in with the lesson that needs them.
    if (Engine::Transform* row = AllDiamonds.Get()) row->gameObject().SetActive(false);

    // The delay runs on the helper, not on this component, so the action holds a Ref and checks it
    // in case the manager has gone. Until the action runs there is no current step, and events
    // from the generator reach nobody.
    const Engine::Ref<TutorialManager> self(this);
    GameHelper::Helper::Instance()->WaitAndDo(FirstStepDelay, [self] {
        if (TutorialManager* manager = self.Get()) manager->SetState(std::make_shared<State1>(manager));
    });

    // The popup's texts are fetched once, here; a later change of language does not reach them.
    _endMessageShort = LocalizationManager::GetMessage("POPUP_1");
    _endMessageFull = LocalizationManager::GetMessage("POPUP_2") + "\n\n" + LocalizationManager::GetMessage("POPUP_3");
    if (Tessel::MultiText::TSTextMesh* text = endMessageShort.Get()) text->SetText(_endMessageShort);
    if (Tessel::MultiText::TSTextMesh* text = endMessageFull.Get()) text->SetText(_endMessageFull);
}

void TutorialManager::Update() {
    Engine::SpriteRenderer* circle = TutorialCircle.Get();
    // A ring faded to alpha 0 still counts as active and keeps turning. At 40 degrees per second,
    // a frame of 0.02 s turns it by 0.8 degrees.
    if (circle && circle->gameObject().activeInHierarchy())
        circle->transform().Rotate(CircleTurnSpeed * Engine::Time::deltaTime());

    // The level after the lessons has ended: the closing popup comes up
    // with the level's end.
    if (_lessonsEnded && !_endPopupShown)
        if (const GameManager* game = GameManager::Instance.Get(); game && game->LastEndGameInfo()) {
            // Set even when no popup is wired, so this branch runs once and a popup closed later
            // is not opened again.
            _endPopupShown = true;
            if (Engine::GameObject* popup = EndPopup.Get()) popup->SetActive(true);
        }
}

// The step is stored before Init runs, so code called from Init already finds it as CurrentState.
// The manager's hold on the old step ends here, but actions that step has scheduled keep it alive
// until they are done. A null state leaves the tutorial without a step.
void TutorialManager::SetState(std::shared_ptr<ITutorialState> state) {
    CurrentState = std::move(state);
    if (CurrentState) CurrentState->Init();
}

// Cars come from lane A only. Replacing CarSpawned also moves the generator's anger watch to the
// new car; without PathA the previous car stays stored.
void TutorialManager::CreateAndStoreCar() {
    if (Path* a = PathA.Get()) CarSpawned = a->CreateCar();
}

void TutorialManager::FadeSprite(const Engine::Ref<Engine::SpriteRenderer>& sprite, bool in) const {
    // The helper's fade treats a missing target as an error, so an unwired sprite is passed over
    // here.
    if (!sprite) return;
    GameHelper::Helper::ChangeSpriteColor(sprite, in ? OpaqueWhite : TransparentBlack, TextFadeDuration);
}

void TutorialManager::FadeInText() { FadeSprite(TextRenderer, true); }
void TutorialManager::FadeOutText() { FadeSprite(TextRenderer, false); }
void TutorialManager::FadeInCircle() { FadeSprite(TutorialCircle, true); }
void TutorialManager::FadeOutCircle() { FadeSprite(TutorialCircle, false); }

// Changes colours only: the row object, switched off in Start, is not switched on here. A child
// with both kinds of picture fades only its interface image, and a child with neither is skipped.
void TutorialManager::FadeInDiamonds() {
    Engine::Transform* row = AllDiamonds.Get();
    if (!row) return;
    // The row's pictures are interface images, or sprites in a world-space row.
    for (Engine::Transform* child : row->children()) {
        if (Engine::Graphic* image = child->gameObject().GetComponent<Engine::Graphic>()) {
            // The fade starts from the colour it finds, so setting it first makes each run begin
            // fully transparent, whatever an earlier fade left behind.
            image->color = TransparentBlack;
            GameHelper::Helper::ChangeUIColor(image, OpaqueWhite, TextFadeDuration);
        } else if (Engine::SpriteRenderer* sprite = child->gameObject().GetComponent<Engine::SpriteRenderer>()) {
            sprite->color = TransparentBlack;
            GameHelper::Helper::ChangeSpriteColor(sprite, OpaqueWhite, TextFadeDuration);
        }
    }
}

void TutorialManager::FadeOutDiamonds() {
    Engine::Transform* row = AllDiamonds.Get();
    if (!row) return;
    for (Engine::Transform* child : row->children()) {
        if (Engine::Graphic* image = child->gameObject().GetComponent<Engine::Graphic>()) {
            // Jumps to full white first, so the fade out has the same start even if the fade in
            // was cut short.
            image->color = OpaqueWhite;
            GameHelper::Helper::ChangeUIColor(image, TransparentBlack, TextFadeDuration);
        } else if (Engine::SpriteRenderer* sprite = child->gameObject().GetComponent<Engine::SpriteRenderer>()) {
            sprite->color = OpaqueWhite;
            GameHelper::Helper::ChangeSpriteColor(sprite, TransparentBlack, TextFadeDuration);
        }
    }
}

void TutorialManager::SetDiamondCross(int index) {
    Engine::Transform* row = AllDiamonds.Get();
    // Positions count from 0: a row of three accepts 0 to 2, while 3 is logged and ignored, as is
    // any index when no row is wired.
    if (!row || index < 0 || index >= row->childCount()) {
        Engine::Log::Warning("TutorialManager: the diamond row has no diamond " + std::to_string(index));
        return;
    }
    if (Engine::Animator* animator = row->GetChild(index)->gameObject().GetComponent<Engine::Animator>())
        animator->SetTrigger(Constant::Animations::UI::UI_Cross);
}

// Tips count from 1 but SetMessage takes a position from 0 and adds the 1 back: tip 3 passes 2 and
// shows the "TUT_3" messages. This sets only the text; visibility depends on the fade of
// TextRenderer.
void TutorialManager::ShowTip(int n) {
    _currentTip = n;
    if (TutorialTips* tips = localizedTutorial.Get()) tips->SetMessage(n - 1);
}

void TutorialManager::ReturnLevelToNormal() {
    if (!Engine::CloudGames::IsAchievementUnlocked(TutorialAchievement))
        Engine::CloudGames::UnlockAchievement(TutorialAchievement);
    if (Path* a = PathA.Get()) a->SetIsControlled(false);
    if (Path* b = PathB.Get()) b->SetIsControlled(false);
    // The generator must sit on this same object to be found. Left enabled, it would see an
    // accident count dropping back to 0 as a change and call OnAccident on the last step, which
    // remains CurrentState.
    if (TutorialEventGenerator* events = GetComponent<TutorialEventGenerator>()) events->SetEnabled(false);
    if (GameManager* game = GameManager::Instance.Get()) game->ResetProgress();
    if (Engine::Transform* bar = ProgressBar.Get()) bar->gameObject().SetActive(true);
    if (LevelEndScreen* end = EndScreenInstance.Get()) end->MuteStarsSound();
    _lessonsEnded = true;
}

} // namespace Korvane::Tutorial
