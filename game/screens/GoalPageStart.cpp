/*
 * Finds the goal page by scanning the active scene afresh on each call, and derives from it a
 * button's screen position and whether play has begun. Nothing is cached, so a page that is hidden
 * or about to be destroyed drops out at once.
 */
#include "game/screens/GoalPageStart.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/level/GameManager.h"
#include "game/screens/GoalScreen.h"

namespace Korvane {

GoalScreen* GoalPageStart::Page() {
    for (Engine::GameObject* object : Engine::SceneManager::GetActiveScene().AllObjects())
        if (object->activeInHierarchy() && !object->IsDestroyPending())
            if (GoalScreen* page = object->GetComponent<GoalScreen>()) return page;
    return nullptr;
}

std::optional<Engine::Vector2> GoalPageStart::ButtonPoint(bool rush) {
    GoalScreen* page = Page();
    if (!page) return std::nullopt;
    const Engine::Button* button = rush ? page->chaosModeButton.Get() : page->normalModeButton.Get();
    if (!button || !button->gameObject().activeInHierarchy()) return std::nullopt;
    const auto* rect = button->GetComponent<Engine::RectTransform>();
    if (!rect) return std::nullopt;
    // Pending layout work is applied first; otherwise the corners could belong to an outdated
    // layout.
    Engine::Canvas::ForceUpdateCanvases();
    Engine::Vector3 corners[4];
    rect->GetWorldCorners(corners);
    // Corners 0 and 2 are opposite, so their average is the centre: (100, 40) and (300, 120) give
    // (200, 80).
    return Engine::Vector2{(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
}

bool GoalPageStart::Started() {
    const GameManager* manager = GameManager::Instance.Get();
    return manager && manager->LevelActive() && !Page();
}

} // namespace Korvane
