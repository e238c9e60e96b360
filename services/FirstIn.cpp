/*
 * Starts the services bridge in two steps. Awake settles which instance lives and installs the
 * callbacks on the back end; Start then logs in, so the callbacks are in place before a login
 * result can arrive. A successful login sends the role record.
 */
#include "services/FirstIn.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "services/KYXUserExtraData.h"
#include "services/KYXUserExtraDataBuilder.h"
#include "services/KyxSDKInterface.h"
#include "services/KyxSDKManager.h"

namespace KyxSDK {

// The two time fields are not set here and go out as 0.
KYXUserExtraData FirstIn::LoginRoleRecord() {
    KYXUserExtraDataBuilder b;
    b.dataType = 2;
    b.roleID = "角色_ID";
    b.roleName = "角色名称";
    b.serverID = 12345;
    b.roleLevel = "1";
    b.vip = "1";
    b.moneyNum = 100;
    b.roleGender = 1;
    b.serverName = "1大区";
    b.professionID = "123";
    b.professionName = "圣骑士";
    b.power = "123456789";
    b.partyID = "123";
    b.partyName = "宇宙无敌超级厉害帮";
    return b.builder();
}

void FirstIn::Awake() {
    if (_instance && _instance.Get() != this) {
        // Start reads this flag, so a duplicate whose Start still runs before its object is gone
        // does not log in again.
        _duplicate = true;
        Engine::Object::Destroy(&gameObject());
        return;
    }
    _instance = this;
    // The callbacks and the login serve the whole run, so the object must outlast its scene.
    Engine::GameObject::DontDestroyOnLoad(&gameObject());

    KyxSDKManager::Instance();
    KyxSDKInterface& backEnd = KyxSDKManager::_interface();
    backEnd.OnInitSDKSuccessful = [] { Engine::Log::Info("初始化成功，登录游戏"); };
    backEnd.OnInitSDKFail = [] { Engine::Log::Info("SDK初始化失败！"); };
    backEnd.OnLoginFail = [] { Engine::Log::Error("登录失败！"); };
    backEnd.OnLoginOut = [] { Engine::Log::Info("用户账号登出！"); };
    backEnd.OnSwitchAccount = [] {
        Engine::Log::Error("切换账号成功！");
        Engine::Log::Error("Account switching succeeded");
    };
    backEnd.OnLoginSuccess = [] {
        Engine::Log::Info("登录成功,进入游戏...");
        KyxSDKManager::submitExtraData(LoginRoleRecord());
    };
    // The splash is asked for only while nobody is logged in.
    if (!KyxSDKManager::Instance().IsLogin) KyxSDKManager::ShowSplash();
}

void FirstIn::Start() {
    if (_duplicate) return;
    KyxSDKManager::Login();
}

} // namespace KyxSDK

ENGINE_REGISTER_TYPE(KyxSDK::FirstIn, "KyxSDK::FirstIn")
