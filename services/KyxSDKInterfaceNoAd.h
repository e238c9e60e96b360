/*
 * Supplies a full KyxSDKInterface that needs no activity, so the manager can drive it just like
 * the Android back end. Requests whose outcome would come through a callback, such as payments,
 * archives and blocked words, have empty bodies, and their handlers are not called. Flags and
 * queries answer with fixed values, apart from the time, which throws.
 */
#pragma once
// The back end of builds without the native SDK (desktop, the no-ads
// channel): login always works, every rewarded video pays out at once, and
// the other formats do nothing.

#include "services/KyxSDKInterface.h"

namespace KyxSDK {

class KyxSDKInterfaceNoAd : public KyxSDKInterface {
public:
    std::string Name() const override { return "KyxSDKInterfaceNoAd"; }

    void Login() override;
    void Logout() override;
    void switchAccount() override {}
    void submitExtraData(const KYXUserExtraData& userExtraData) override;
    void Exit() override {}
    void Pay(const KYXPayParams&) override {}
    void SetPropDeliveredComplete(const std::string&) override {}
    void Gift(const std::string&) override {}
    void ShowSplash() override {}
    void ShowBanner(const std::string&) override {}
    void HideBanner() override {}
    bool getIntersFlag() override { return true; }
    void ShowInters() override {}
    // Has to stay true: VideoFlow calls ShowReward only when this flag is set, and on false it
    // would show the no-video notice and run the fail action instead of paying out.
    bool getVideoFlag() override { return true; }
    void ShowReward() override;
    bool getHiddenVideoFlag() override { return true; }
    void ShowHiddenVideo() override {}
    bool getBigNativeFlag() override { return true; }
    void showBigNative() override {}
    void hideBigNative() override {}
    bool getFloatIconFlag() override { return false; }
    void ShowFloatIcon(float, float) override {}
    void HideFloatIcon() override {}
    bool getNativeLucencyFlag() override { return false; }
    void ShowNativeLucency(float, float) override {}
    void HideNativeLucency() override {}
    void CentermutualPush(int) override {}
    void setGameArchive(int, const std::string&) override {}
    void getGameArchive(int) override {}
    void ClearGameArchive(int) override {}
    void UmCustomEvent(const std::string&, const std::string&) override {}
    void UmRegisterEvent(const std::string&) override {}
    void setUserProperty(const std::string&) override {}
    void showProtocol() override {}
    void showUserAgreement() override {}
    void getGameObbRes(const std::string&) override {}
    void getBlockedWords(const std::string&) override {}
    // The same value the Android back end gives when its channel query fails.
    int requestChannelValue() override { return 0; }
    bool isSingleGame() override { return true; }
    bool getCustomSwitch() override { return false; }
    void Openforum() override {}
    // There is no server time without the SDK: throws std::logic_error.
    int64_t getNewTime() override;
    bool isSupportExit() override { return true; }
};

} // namespace KyxSDK
