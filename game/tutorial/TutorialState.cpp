/*
 * Wraps the steps' delayed work in closures run by the helper's coroutines. The manager is looked
 * up when a closure runs, not when it is scheduled. The static After holds no step, while the
 * other two methods capture the step itself.
 */
#include "game/tutorial/TutorialState.h"

#include <utility>

#include "game/tutorial/TutorialManager.h"
#include "helper/Helper.h"

namespace Korvane::Tutorial {

void TutorialState::After(Engine::Ref<TutorialManager> manager, float seconds, Action action) {
    GameHelper::Helper::Instance()->WaitAndDo(seconds, [manager = std::move(manager), action = std::move(action)] {
        if (TutorialManager* m = manager.Get()) action(*m);
    });
}

// shared_from_this() needs a step already owned by a shared_ptr, so schedule from Init or later;
// in a constructor it throws std::bad_weak_ptr.
void TutorialState::After(float seconds, Action action) {
    GameHelper::Helper::Instance()->WaitAndDo(
        seconds, [self = shared_from_this(), action = std::move(action)] {
            if (TutorialManager* manager = self->Manager.Get()) action(*manager);
        });
}

void TutorialState::WaitWhile(std::function<bool(TutorialManager&)> check, Action action) {
    // A manager that is gone ends the wait without the action.
    GameHelper::Helper::Instance()->WaitWhile(
        [self = shared_from_this(), check = std::move(check)] {
            TutorialManager* manager = self->Manager.Get();
            return manager && check(*manager);
        },
        [self = shared_from_this(), action = std::move(action)] {
            if (TutorialManager* manager = self->Manager.Get()) action(*manager);
        });
}

} // namespace Korvane::Tutorial
