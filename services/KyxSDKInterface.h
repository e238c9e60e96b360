/*
 * Declares the contract between the game-facing manager and the code that reaches a platform's
 * SDK. Requests go down through virtual operations, and an outcome comes back through one of the
 * std::function members, which has to be filled before the request starts because a back end may
 * answer before it returns. Flags and queries answer directly instead. The pure virtual operations
 * have to be written by each concrete back end, while the last group has bodies and may be left
 * out.
 */
#pragma once
// What every back end of the services bridge offers: the result callbacks the
// manager and the start-up code install, and the operations they call. A
// callback slot holds the latest handler only; an empty slot drops results.

#include <cstdint>
#include <functional>
#include <string>

#include "services/AdParams.h"
#include "services/KYXPayParams.h"
#include "services/KYXUserExtraData.h"

namespace KyxSDK {

class KyxSDKInterface {
public:
    using Action = std::function<void()>;
    using TextResult = std::function<void(const std::string&)>;
    using AdResult = std::function<void(const AdParams&)>;

    // The manager owns its back end through a std::unique_ptr to this base type, so deleting it
    // without a virtual destructor would be undefined behaviour.
    virtual ~KyxSDKInterface() = default;

    Action OnInitSDKSuccessful;
    Action OnInitSDKFail;
    Action OnLoginSuccess;
    Action OnLoginFail;
    Action OnLoginOut;
    Action OnSwitchAccount;
    std::function<void(int code, const std::string& productId, const std::string& orderId)> OnPayResult;
    std::function<void(int propNumber, const std::string& propType, const std::string& msg)> OnRedeemResult;
    TextResult OnResourceResult;
    // Saving, loading and clearing an archive all report here, so starting one of them replaces
    // the handler of another that is still waiting.
    TextResult OnGameArchiveResult;
    std::function<void(bool reqSuccess, bool isContain)> OnBlockedWordsResult;
    AdResult OnSplashResult;
    AdResult OnBannerResult;
    AdResult OnIntersResult;
    // The reward code: "1" rewarded, "0" not.
    TextResult OnRewardVideo;
    // Shared by the rewarded and the hidden video: the manager installs a handler here for both,
    // and whichever starts last owns the slot.
    AdResult OnVideoResult;
    AdResult OnNativeResult;
    AdResult OnFloatIconResult;
    AdResult OnNativeLucencyResult;

    // The back end's name, for the log.
    virtual std::string Name() const = 0;

    virtual void Login() = 0;
    virtual void Logout() = 0;
    virtual void switchAccount() = 0;
    virtual void submitExtraData(const KYXUserExtraData& userExtraData) = 0;
    virtual void Exit() = 0;
    virtual void Pay(const KYXPayParams& payParams) = 0;
    virtual void SetPropDeliveredComplete(const std::string& orderId) = 0;
    virtual void Gift(const std::string& msg) = 0;
    virtual void ShowSplash() = 0;
    virtual void ShowBanner(const std::string& msg) = 0;
    virtual void HideBanner() = 0;
    // The manager asks this right before ShowInters; on false it reports a failed show to the
    // caller and does not call ShowInters.
    virtual bool getIntersFlag() = 0;
    virtual void ShowInters() = 0;
    virtual bool getVideoFlag() = 0;
    virtual void ShowReward() = 0;
    virtual bool getHiddenVideoFlag() = 0;
    virtual void ShowHiddenVideo() = 0;
    virtual bool getBigNativeFlag() = 0;
    virtual void showBigNative() = 0;
    virtual void hideBigNative() = 0;
    virtual bool getFloatIconFlag() = 0;
    virtual void ShowFloatIcon(float posx, float posy) = 0;
    virtual void HideFloatIcon() = 0;
    virtual bool getNativeLucencyFlag() = 0;
    virtual void ShowNativeLucency(float posx, float posy) = 0;
    virtual void HideNativeLucency() = 0;
    virtual void CentermutualPush(int valueType) = 0;
    virtual void setGameArchive(int GameArchiveVersion, const std::string& data) = 0;
    virtual void getGameArchive(int GameArchiveVersion) = 0;
    virtual void ClearGameArchive(int gameArchiveVersion) = 0;
    // An empty `eventData` sends the event without data.
    virtual void UmCustomEvent(const std::string& eventId, const std::string& eventData) = 0;
    virtual void UmRegisterEvent(const std::string& eventName) = 0;
    virtual void setUserProperty(const std::string& param) = 0;
    virtual void showProtocol() = 0;
    virtual void showUserAgreement() = 0;
    virtual void getGameObbRes(const std::string& version) = 0;
    virtual void getBlockedWords(const std::string& words) = 0;
    virtual int requestChannelValue() = 0;
    virtual bool isSingleGame() = 0;
    virtual bool getCustomSwitch() = 0;
    virtual void Openforum() = 0;
    // Failure differs by back end: the Android one answers 0 and the no-ads one throws, so code
    // that runs on both has to handle both.
    virtual int64_t getNewTime() = 0;

    // Formats most back ends lack: by default they do nothing and the flag
    // answers false.
    virtual void OpenMoreGame() {}
    virtual bool isSupportExit() { return false; }
    virtual void setVibrator(int64_t vibratorTime) { (void)vibratorTime; }
    virtual void ShowAchievementUI() {}
    virtual void SetAchievementProgress(const std::string& achievementId, int progress) {
        (void)achievementId;
        (void)progress;
    }
    virtual void HideAchievementUI() {}
    virtual void ShowLeaderboards() {}
    virtual void SetLeaderboardsProgress(const std::string& rankingId, int progress) {
        (void)rankingId;
        (void)progress;
    }
    virtual void HideLeaderboards() {}
    virtual void Rate(const std::string& appId) { (void)appId; }
    virtual void CopyCommentContent() {}
    virtual void GameCenter() {}
    // This default drops the callback without calling it, so a caller must not wait for an answer
    // before it goes on.
    virtual void CreateShortcut(std::function<void(bool)> csCallback) { (void)csCallback; }
    virtual void FollowUserProfile(std::function<void(bool)> csCallback) { (void)csCallback; }
    // The casts to void only quiet warnings about unused parameters; none of the four actions runs
    // here.
    virtual void showGridGame(int type, int sizeType, float top, float left, Action Show, Action Close, Action Error,
                              Action Click) {
        (void)type, (void)sizeType, (void)top, (void)left;
        (void)Show, (void)Close, (void)Error, (void)Click;
    }
    virtual void hideGridGame(int type) { (void)type; }
};

} // namespace KyxSDK
