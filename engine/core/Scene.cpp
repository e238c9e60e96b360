/*
 * Owns a scene's game objects through unique pointers. Adopt takes an object over and leaves
 * _roots alone; Release hands it back and clears it from both lists, or returns null if the scene
 * does not hold it.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace Engine {
namespace {
// Counts up from 1, so the first scene gets handle 1.
int NextSceneHandle() {
    static int next = 0;
    return ++next;
}
} // namespace

Scene::Scene(std::string name, int buildIndex, std::string path)
    : _name(std::move(name)), _buildIndex(buildIndex), _path(std::move(path)), _handle(NextSceneHandle()) {}

Scene::~Scene() = default;

std::vector<GameObject*> Scene::AllObjects() const {
    std::vector<GameObject*> out;
    out.reserve(_objects.size());
    for (const auto& o : _objects) out.push_back(o.get());
    return out;
}

GameObject& Scene::Adopt(std::unique_ptr<GameObject> object) {
    object->_scene = this;
    _objects.push_back(std::move(object));
    return *_objects.back();
}

std::unique_ptr<GameObject> Scene::Release(GameObject& object) {
    const auto it = std::find_if(_objects.begin(), _objects.end(), [&](const auto& o) { return o.get() == &object; });
    if (it == _objects.end()) return nullptr;
    // Moved out first, because erasing the entry would otherwise destroy the object.
    std::unique_ptr<GameObject> owned = std::move(*it);
    _objects.erase(it);
    std::erase(_roots, &object);
    return owned;
}

} // namespace Engine
