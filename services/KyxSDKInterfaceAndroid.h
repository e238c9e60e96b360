#pragma once
// The back end that talks to the publisher's SDK inside the Android activity:
// commands go out as (command number, text) to the activity's command method,
// readiness and channel questions are methods called by name, and results
// come back as messages to the receiver (KyxSDKCallback). A command or query
// that fails is logged as an error; a failed query answers false or 0.

#include <memory>
#include <string>

#include "engine/platform/NativeBridge.h"
#include "services/KyxSDKInterface.h"

namespace KyxSDK {

class KyxSDKInterfaceAndroid : public KyxSDKInterface {
public:
    // The activity method that takes every command (number, text).
    static constexpr const char* CommandMethod = "onGameCommand";

    // Takes the engine's current activity.
    KyxSDKInterfaceAndroid();
    explicit KyxSDKInterfaceAndroid(std::shared_ptr<Engine::NativeBridge> activity);

    std::string Name() const override { return "KyxSDKInterfaceAndroid"; }

    void Login() override;
    void Logout() override;
    void switchAccount() override;
    void submitExtraData(const KYXUserExtraData& userExtraData) override;
    void Exit() override;
    void Pay(const KYXPayParams& payParams) override;
    void SetPropDeliveredComplete(const std::string& orderId) override;
    void Gift(const std::string& msg) override;
    void ShowSplash() override;
    void ShowBanner(const std::string& msg) override;
    void HideBanner() override;
    bool getIntersFlag() override;
    void ShowInters() override;
    bool getVideoFlag() override;
    // A video that cannot even be asked for reports "0" to OnRewardVideo, so
    // a game that paused for it does not stay paused.
    void ShowReward() override;
    bool getHiddenVideoFlag() override;
    void ShowHiddenVideo() override;
    bool getBigNativeFlag() override;
    void showBigNative() override;
    void hideBigNative() override;
    bool getFloatIconFlag() override;
    void ShowFloatIcon(float posx, float posy) override;
    void HideFloatIcon() override;
    bool getNativeLucencyFlag() override;
    void ShowNativeLucency(float posx, float posy) override;
    void HideNativeLucency() override;
    void CentermutualPush(int valueType) override;
    void setGameArchive(int GameArchiveVersion, const std::string& data) override;
    void getGameArchive(int GameArchiveVersion) override;
    void ClearGameArchive(int gameArchiveVersion) override;
    void UmCustomEvent(const std::string& eventId, const std::string& eventData) override;
    void UmRegisterEvent(const std::string& eventName) override;
    void setUserProperty(const std::string& param) override;
    void showProtocol() override;
    void showUserAgreement() override;
    void getGameObbRes(const std::string& version) override;
    void getBlockedWords(const std::string& words) override;
    int requestChannelValue() override;
    bool isSingleGame() override;
    bool getCustomSwitch() override;
    void Openforum() override;
    int64_t getNewTime() override;
    void OpenMoreGame() override;
    bool isSupportExit() override;
    void setVibrator(int64_t vibratorTime) override;

private:
    // False (and an error logged) when the command did not reach the SDK.
    bool Send(int command, const std::string& message = "");
    bool QueryBool(const char* method);

    std::shared_ptr<Engine::NativeBridge> _activity;
};

} // namespace KyxSDK
