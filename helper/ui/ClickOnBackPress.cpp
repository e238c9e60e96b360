/*
 * Polls for the back key each frame and presses the button on its object if a tap could reach it.
 * The frame of the last answered press is shared by all instances, so the first reachable one to
 * update takes the key.
 */
#include "helper/ui/ClickOnBackPress.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"

ENGINE_REGISTER_TYPE(GameHelper::UI::ClickOnBackPress, "GameHelper::UI::ClickOnBackPress")

namespace GameHelper::UI {

bool ClickOnBackPress::Reachable() const {
    const Engine::Button* button = GetComponent<Engine::Button>();
    if (!button || !button->enabled() || !gameObject().activeInHierarchy()) return false;
    // Every canvas above must be drawn, and the root one must hear taps.
    const Engine::Canvas* root = nullptr;
    // The walk starts at the object itself and goes up, so the last canvas found is the topmost
    // one.
    for (const Engine::Transform* t = &transform(); t; t = t->parent())
        if (const auto* canvas = t->gameObject().GetComponent<Engine::Canvas>()) {
            if (!canvas->enabled()) return false;
            root = canvas;
        }
    if (!root) return false;
    const auto* raycaster = root->GetComponent<Engine::GraphicRaycaster>();
    return raycaster && raycaster->enabled();
}

void ClickOnBackPress::Update() {
    if (!Engine::Input::GetKeyDown(Engine::KeyCode::Escape)) return;
    if (_answeredFrame == Engine::Time::frameCount() || !Reachable()) return;
    // Recorded only after Reachable succeeds, so an unreachable instance leaves the key press to
    // the others.
    _answeredFrame = Engine::Time::frameCount();
    if (Engine::Button* button = GetComponent<Engine::Button>()) button->Press();
}

} // namespace GameHelper::UI
