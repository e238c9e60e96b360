#pragma once
// Base of the scene managers that the rest of the game reaches through a
// static `Instance` (GameManager, InGameUIManager, SoundManager, ...).
//
// The newest manager to wake up takes `Instance` over without complaint, and
// nothing ever clears it: once its object is gone the reference simply tests
// false, which is how callers check for a manager a scene may lack.
//
//   class GameManager : public GameHelper::Singleton<GameManager> {
//       void Awake() override { Init(); /* own set-up */ }
//   };

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace GameHelper {

template <class T>
class Singleton : public Engine::Behaviour {
public:
    static inline Engine::Ref<T> Instance;

    // Subclasses with their own Awake call Init() first.
    void Awake() override { Init(); }

protected:
    void Init() { Instance = GetComponent<T>(); }
};

} // namespace GameHelper
