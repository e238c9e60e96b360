#pragma once
// A self-healing singleton: the first instance stays, later duplicates remove
// themselves when they wake, and asking for a missing instance logs an error
// and makes one on a fresh object, so Instance() never returns null.

#include <string>
#include <typeindex>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"

namespace GameHelper {

namespace Detail {
// The registered type name ("KyxSDK::GameSetting"), or the readable C++ name
// for types that were never registered.
std::string SingletonTypeName(std::type_index type);
} // namespace Detail

template <class T>
class SingletonBehaviour : public Engine::Behaviour {
public:
    // Never null.
    static T* Instance() {
        if (instance) return instance.Get();
        if (T* found = FindActive()) {
            instance = found;
            return found;
        }
        const std::string name = Detail::SingletonTypeName(typeid(T));
        Engine::Log::Error(name + "is nothing");
        // Built switched off so that the instance is stored before the new
        // component's Awake asks for it.
        Engine::GameObject* host = Engine::GameObject::Create(name);
        host->SetActive(false);
        instance = host->AddComponent<T>();
        host->SetActive(true);
        return instance.Get();
    }

    void Awake() override { CheckInstance(); }

protected:
    // False (and this component destroyed, its object kept) for a duplicate.
    bool CheckInstance() {
        if (static_cast<SingletonBehaviour*>(Instance()) == this) return true;
        Engine::Object::Destroy(this);
        return false;
    }

private:
    static T* FindActive() {
        for (Engine::Scene* scene : Engine::Runtime::Current().loadedScenes())
            for (Engine::GameObject* object : scene->AllObjects())
                if (object->activeInHierarchy() && !object->IsDestroyPending())
                    if (T* found = object->GetComponent<T>()) return found;
        return nullptr;
    }

    static inline Engine::Ref<T> instance;
};

} // namespace GameHelper
