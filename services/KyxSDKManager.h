#pragma once
// The game's door to the publisher's native services SDK: advertisements,
// login, leaderboards, the server-side archive and analytics events. Every
// operation goes to the back end chosen once per run from the sales channel
// (see _interface()). The operations are static so that callers need no
// instance at hand; each one makes sure the manager and its message receiver
// exist first.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace KyxSDK {

class KyxSDKInterface;
class KYXUserExtraData;

class KyxSDKManager : public Engine::Behaviour {
public:
    using Action = std::function<void()>;
    using TextCallback = std::function<void(const std::string&)>;

    bool IsLogin = false;

    // On first use: an object "KyxSDKManager" carrying the manager, kept
    // across scene loads, and the message receiver.
    static KyxSDKManager& Instance();
    // The back end of this run, chosen on first read from the scene's
    // GameSetting: no-ads for NoAd, and for Android, Ios and WeiXin the
    // Android back end, or no-ads where there is no native activity
    // (desktop). Throws std::runtime_error for TiKTok, whose back end is not
    // part of the game.
    static KyxSDKInterface& _interface();

    static void Login();
    static void LogOut();
    static void SwitchAccount();
    static void submitExtraData(const KYXUserExtraData& userExtraData);
    static void Exit();

    static void ShowSplash(Action onAdShowSuccess = {}, Action onAdShowFailed = {}, Action onAdClicked = {},
                           Action OnAdClosed = {});
    static void ShowBanner(const std::string& msg = "0", Action onAdShowSuccess = {}, Action onAdShowFailed = {},
                           Action onAdClicked = {}, Action OnAdClosed = {});
    static void HidenBanner();

    static bool IsInterFlag();
    static bool IsVideoFlag();
    static bool IsHiddenVideoFlag();
    static bool IsBigNativeFlag();
    static bool getFloatIconFlag();
    static bool getNativeLucencyFlag();

    static void ShowInters(Action OnAdClosed = {}, Action onAdShowSuccess = {}, Action onAdShowFailed = {},
                           Action onAdClicked = {});
    static void ShowReward(Action success, Action fail = {}, Action onAdShowSuccess = {}, Action onAdShowFailed = {},
                           Action onAdClicked = {}, Action OnAdClosed = {});
    static void ShowHidenVideo(Action success, Action fail = {}, Action onAdShowSuccess = {},
                               Action onAdShowFailed = {}, Action onAdClicked = {}, Action OnAdClosed = {});
    static void ShowBigNative(Action onAdShowSuccess = {}, Action onAdShowFailed = {}, Action onAdClicked = {},
                              Action OnAdClosed = {});
    static void HidenBigNative();
    static void ShowFloatIcon(float x, float y, Action onAdShowSuccess = {}, Action onAdShowFailed = {},
                              Action onAdClicked = {}, Action OnAdClosed = {});
    static void HidenFloatIcon();
    static void ShowNativeLucency(float x, float y, Action onAdShowSuccess = {}, Action onAdShowFailed = {},
                                  Action onAdClicked = {}, Action OnAdClosed = {});
    static void HideNativeLucency();

    static void SelectmutualPush();
    static void CentermutualPush();
    static void HiddenMutualPush();

    // The three archive requests share one result slot: whichever request
    // was made last receives the next archive answer.
    static void SetGameArchive(int id, const std::string& data, TextCallback callback);
    static void GetGameArchive(int id, TextCallback callback);
    static void ClearGameArchive(int id, TextCallback callback);

    static void GetBlockedWords(const std::string& str, std::function<void(bool reqSuccess, bool isContain)> callback);

    static bool isSingleGame();
    static bool getCustomSwitch();
    static int RequestChannelValue();
    static int64_t getNewTime();
    static bool isSupportExit();

    static void getGameObbRes(const std::string& version, TextCallback callback);

    static void UmCustomeEvent(const std::string& eventId);
    static void UmCustomeEvents(const std::string& eventId, const std::string& label);
    static void UmCustomeEventDictionary(const std::string& eventId, const std::map<std::string, std::string>& eventData);

    static void showProtocol();
    static void showUserAgreement();
    static void setOpenforum();
    static void OpenMoreGame();
    static void setVibrator(int64_t milliseconds);

    static void ShowAchievementUI();
    static void SetAchievementProgress(const std::string& achievementId, int progress);
    static void HideAchievementUI();
    static void ShowLeaderboards();
    static void SetLeaderboardsProgress(const std::string& rankingId, int progress);
    static void HideLeaderboards();
    static void Rate(const std::string& appId);
    static void CopyCommentContent();
    static void GameCenter();
    static void CreateShortcut(std::function<void(bool)> callback);
    static void FollowUserProfile(std::function<void(bool)> callback);
    static void showGridGame(int type, int sizeType, float top, float left, Action Show, Action Close,
                             Action Error, Action Click);
    static void hideGridGame(int type);

    static int getWidth();
    static int getHeight();

    // The back key: the SDK decides whether the game ends (on a platform with
    // a native activity, checked every frame by Update).
    static void OnBackKey();

    void Awake() override;
    void Update() override;
    // The manager lives for the whole run; losing it ends the run.
    void OnDestroy() override;

    // Tests: forget the manager and the chosen back end, so the next use
    // chooses again (for example after switching the channel).
    static void ResetForTests();

private:
    static inline Engine::Ref<KyxSDKManager> _instance;
};

} // namespace KyxSDK
