/*
 * Answers login, logout and the rewarded video on the spot by calling the installed handler before
 * returning, so callers must set their handlers first.
 */
#include "services/KyxSDKInterfaceNoAd.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "services/KyxSDKManager.h"

namespace KyxSDK {

void KyxSDKInterfaceNoAd::Login() {
    Engine::Log::Info("登录");
    // Set before the handler runs, so code it calls already sees the player as logged in.
    KyxSDKManager::Instance().IsLogin = true;
    if (OnLoginSuccess) OnLoginSuccess();
}

void KyxSDKInterfaceNoAd::Logout() {
    Engine::Log::Info("登出");
    KyxSDKManager::Instance().IsLogin = false;
    if (OnLoginOut) OnLoginOut();
}

void KyxSDKInterfaceNoAd::submitExtraData(const KYXUserExtraData& userExtraData) {
    Engine::Log::Info("提交游戏中角色数据：" + userExtraData.ToJson());
}

void KyxSDKInterfaceNoAd::ShowReward() {
    if (OnRewardVideo) OnRewardVideo("1");
}

int64_t KyxSDKInterfaceNoAd::getNewTime() {
    throw std::logic_error("getNewTime is not supported without the native SDK.");
}

} // namespace KyxSDK
