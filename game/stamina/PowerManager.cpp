#include "game/stamina/PowerManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Prefs.h"

int PowerManager::LoadPower() { return Engine::Prefs::GetInt(PowerKey, DefaultPower); }

void PowerManager::SavePower(int num) {
    Engine::Prefs::SetInt(PowerKey, num);
    Engine::Prefs::Save();
}

void PowerManager::ChangePower(int num) {
    currentPower = std::min(currentPower + num, MaxPower);
    if (changePowerAction.HasSubscribers()) changePowerAction.Invoke();
    SavePower(currentPower);
}

void PowerManager::Awake() {
    // The points belong to the run: a manager that another scene brings
    // along later steps aside for the one already holding them.
    if (Instance && Instance.Get() != this) {
        Engine::Object::Destroy(this);
        return;
    }
    Init();
    if (!transform().parent()) Engine::GameObject::DontDestroyOnLoad(&gameObject());
    currentPower = LoadPower();
}

void PowerManager::Reflect(Engine::Reflector& r) { r.Field("MaxPower", MaxPower); }

ENGINE_REGISTER_TYPE(PowerManager, "PowerManager")
