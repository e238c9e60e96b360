#pragma once
// A loaded scene: the game objects it owns and the order of its root objects.

#include <memory>
#include <string>
#include <vector>

namespace Engine {

class GameObject;

class Scene {
public:
    Scene(std::string name, int buildIndex, std::string path);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return _name; }
    int buildIndex() const { return _buildIndex; }
    const std::string& path() const { return _path; }
    bool isLoaded() const { return _loaded; }
    int handle() const { return _handle; }

    const std::vector<GameObject*>& GetRootGameObjects() const { return _roots; }
    int objectCount() const { return static_cast<int>(_objects.size()); }
    // All objects of the scene in creation order (including inactive ones).
    std::vector<GameObject*> AllObjects() const;

private:
    friend class GameObject;
    friend class Transform;
    friend class Runtime;
    friend class SceneBuilder;

    GameObject& Adopt(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> Release(GameObject& object);

    std::string _name;
    int _buildIndex;
    std::string _path;
    bool _loaded = true;
    int _handle;
    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<GameObject*> _roots;
};

} // namespace Engine
