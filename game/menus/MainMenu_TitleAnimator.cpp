/*
 * Plays the title as a chain of delayed calls: LoopAnimation shows one word and schedules the
 * next, and after the last it hands over to LoopRoadColor, which reschedules itself for as long as
 * the object lives. The static AnimationPlayed outlasts the object, so Awake and Start of a later
 * instance skip the whole chain, the road's colours included.
 */
#include "game/menus/MainMenu_TitleAnimator.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"
#include "engine/ui/Image.h"
#include "helper/Helper.h"

ENGINE_REGISTER_TYPE(Korvane::MainMenu::MainMenu_TitleAnimator, "Korvane::MainMenu::MainMenu_TitleAnimator")

namespace Korvane::MainMenu {

using GameHelper::Helper;

void MainMenu_TitleAnimator::Reflect(Engine::Reflector& r) {
    r.Field("AllAnimators", AllAnimators);
    r.Field("waitTimeForNextWord", waitTimeForNextWord);
    r.Field("RoadRenderer", RoadRenderer);
    r.Field("RoadSprite", RoadSprite);
    r.Field("RoadColorDuration", RoadColorDuration);
    r.Field("RoadColors", RoadColors);
}

void MainMenu_TitleAnimator::Awake() {
    for (const auto& animator : AllAnimators) {
        if (!animator) continue;
        if (AnimationPlayed)
            animator->SetEnabled(false); // the words stay where they are placed
        else
            animator->gameObject().SetActive(false);
    }
}

void MainMenu_TitleAnimator::Start() {
    if (!AnimationPlayed) LoopAnimation(0);
}

void MainMenu_TitleAnimator::LoopAnimation(int i) {
    if (i < static_cast<int>(AllAnimators.size())) {
        if (const auto& word = AllAnimators[static_cast<size_t>(i)]) word->gameObject().SetActive(true);
        Engine::Ref<MainMenu_TitleAnimator> self(this);
        // With three words and 0.3 seconds, they appear at 0, 0.3 and 0.6, and the road starts at
        // 0.9. If the menu is left earlier, the chain stops with the flag unset and the next visit
        // plays it again.
        Helper::Instance()->WaitAndDo(waitTimeForNextWord, [self, i] {
            if (self) self->LoopAnimation(i + 1);
        });
        return;
    }
    AnimationPlayed = true;
    if (!RoadRenderer) return;
    // The player is stopped first so that it cannot write over the sprite and colour set below.
    if (auto* player = RoadRenderer->GetComponent<Engine::Animator>()) player->SetEnabled(false);
    if (!RoadSprite.path().empty()) RoadRenderer->sprite = RoadSprite;
    if (RoadColors.empty()) return;
    RoadRenderer->color = RoadColors[0];
    LoopRoadColor(1);
}

void MainMenu_TitleAnimator::LoopRoadColor(int i) {
    if (!RoadRenderer || RoadColors.empty()) return;
    // Wraps the index and passes on the wrapped value, so it never grows: with three colours, 1
    // and 2 are followed by 3 % 3 = 0.
    const int index = i % static_cast<int>(RoadColors.size());
    Helper::ChangeUIColor(RoadRenderer.Get(), RoadColors[static_cast<size_t>(index)], RoadColorDuration);
    Engine::Ref<MainMenu_TitleAnimator> self(this);
    Helper::Instance()->WaitAndDo(RoadColorDuration + 0.01f, [self, index] {
        if (self) self->LoopRoadColor(index + 1);
    });
}

} // namespace Korvane::MainMenu
