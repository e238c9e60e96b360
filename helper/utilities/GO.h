#pragma once
// Every component of a type in the active scene, switched-off objects
// included, root by root in scene order.

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace GameHelper::Utilities {

class GO {
public:
    template <class T>
    static std::vector<T*> FindObjectsOfTypeAll() {
        std::vector<T*> found;
        for (Engine::GameObject* root : Engine::SceneManager::GetActiveScene().GetRootGameObjects())
            for (T* t : root->GetComponentsInChildren<T>(true)) found.push_back(t);
        return found;
    }
};

} // namespace GameHelper::Utilities
