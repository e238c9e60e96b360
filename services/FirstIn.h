#pragma once
// Start-up of the services bridge, placed in a start-up scene: installs the
// log-in callbacks, asks for the splash advertisement and logs in. Only the
// first one lives; it stays for the whole run.

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace KyxSDK {

class KYXUserExtraData;

class FirstIn : public Engine::Behaviour {
public:
    void Awake() override;
    void Start() override;

    // The role record sent after every successful login.
    static KYXUserExtraData LoginRoleRecord();

private:
    static inline Engine::Ref<FirstIn> _instance;
    bool _duplicate = false;
};

} // namespace KyxSDK
