/*
 * Routes the game's static calls to one back end, chosen at first use and then kept, and turns its
 * raw results into the actions the caller passed in. Most calls go through Use, which makes sure
 * the manager object exists and fetches the back end. A call that expects a result fills the
 * matching callback slot first and then starts the operation. StatusMapper sorts advertisement
 * results, VideoFlow adds the readiness check and the pause, and ArchiveHandler unpacks archive
 * replies. The manager object holds the login flag and watches the back key.
 */
#include "services/KyxSDKManager.h"

#include <memory>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/JsonLimits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/NativeBridge.h"
#include "engine/render/Camera.h"
#include "services/AdParams.h"
#include "services/GameSetting.h"
#include "services/KyxSDKCallback.h"
#include "services/KyxSDKInterface.h"
#include "services/KyxSDKInterfaceAndroid.h"
#include "services/KyxSDKInterfaceNoAd.h"
#include "services/ToastMgr.h"

namespace KyxSDK {
namespace {

using Action = KyxSDKManager::Action;

constexpr const char* BridgeVersion = "KyxSDK bridge 1.0.0";
constexpr const char* NoVideoToast = "暂时没有广告！";

// A function-local static is built on the first call, so it does not depend on the order in which
// globals are initialised. The reference lets _interface fill the slot and ResetForTests empty it.
std::unique_ptr<KyxSDKInterface>& ChosenBackEnd() {
    static std::unique_ptr<KyxSDKInterface> backEnd;
    return backEnd;
}

// The back ends this game carries, by type name.
std::unique_ptr<KyxSDKInterface> MakeBackEnd(const std::string& typeName) {
    if (typeName == "KyxSDKInterfaceNoAd") return std::make_unique<KyxSDKInterfaceNoAd>();
    if (typeName == "KyxSDKInterfaceAndroid") return std::make_unique<KyxSDKInterfaceAndroid>();
    return nullptr;
}

// The order of the checks matters: the no-ads setting wins even on a phone that has an activity,
// and the TiKTok channel is decided before the activity is looked at.
std::unique_ptr<KyxSDKInterface> ChooseBackEnd() {
    const GameSetting& setting = *GameSetting::Instance();
    if (setting.IsNoAd()) return MakeBackEnd("KyxSDKInterfaceNoAd");
    if (setting.IsTiKTok()) {
        const char* name = "TiTokInterfaceMini";
        if (auto backEnd = MakeBackEnd(name)) return backEnd;
        throw std::runtime_error(std::string("KyxSDK: the back end type \"") + name +
                                 "\" of the TiKTok channel does not exist; choose another channel.");
    }
    // Desktop builds have no activity to talk to: they play as the no-ads
    // channel instead of failing every advertisement.
    if (!Engine::NativeBridge::CurrentActivity()) {
        Engine::Log::Warning("KyxSDK: no native activity on this platform; using the no-ads back end.");
        return MakeBackEnd("KyxSDKInterfaceNoAd");
    }
    // The phone's vibrator, through the publisher's bridge, plays the game's
    // haptic pulses.
    Engine::Haptics::SetBackend([](Engine::Haptics::Kind, const Engine::Haptics::Pulse& pulse) {
        // The pulse handler looks up the back end when it plays instead of capturing it, because
        // the back end is created only after this handler is installed.
        KyxSDKManager::setVibrator(static_cast<int64_t>(pulse.Milliseconds));
    });
    return MakeBackEnd("KyxSDKInterfaceAndroid");
}

// The callback a Show... operation installs for its ad type. Splash and
// banner also report a failed load as a failed show.
KyxSDKInterface::AdResult StatusMapper(int adType, Action onAdShowSuccess, Action onAdShowFailed, Action onAdClicked,
                                       Action OnAdClosed) {
    const bool loadFailureCounts = adType == AdParams::AD_TYPE_SPLASH || adType == AdParams::AD_TYPE_BANNER;
    // Captures by value because the handler outlives the call that installed it: it stays in its
    // slot until the next Show... of that type. Whatever the actions refer to must live as long.
    return [=](const AdParams& params) {
        if (params.adType != adType) return;
        const auto run = [](const Action& a) {
            if (a) a();
        };
        switch (params.adStatus) {
        // For other types a failed load is dropped without a word, so their callers hear only
        // about a failed show.
        case AdParams::AD_LOAD_FAILED:
            if (loadFailureCounts) run(onAdShowFailed);
            break;
        case AdParams::AD_SHOW_SUCCESS: run(onAdShowSuccess); break;
        case AdParams::AD_SHOW_FAILED: run(onAdShowFailed); break;
        case AdParams::AD_CLICK: run(onAdClicked); break;
        case AdParams::AD_CLOSE: run(OnAdClosed); break;
        default: break;
        }
    };
}

// Sets the time scale back to 1 however the reward callback ends, so that a
// failing callback cannot leave the game frozen.
struct ResumeTime {
    // Runs during exception unwinding too. It sets a fixed 1, not the earlier value, so a game
    // that ran at 0.5 before the video has to set that again itself.
    ~ResumeTime() { Engine::Time::SetTimeScale(1.0f); }
};

// Shared by both videos; `rewarded` picks the flag, the show call and whether time stops. When no
// video is ready, onAdShowFailed runs first, then the toast, then fail, and the time scale is left
// untouched.
void VideoFlow(bool rewarded, Action success, Action fail, Action onAdShowSuccess, Action onAdShowFailed,
               Action onAdClicked, Action OnAdClosed) {
    KyxSDKInterface& backEnd = KyxSDKManager::_interface();
    backEnd.OnVideoResult =
        StatusMapper(AdParams::AD_TYPE_VIDEO, onAdShowSuccess, onAdShowFailed, onAdClicked, OnAdClosed);
    backEnd.OnRewardVideo = [success, fail, rewarded](const std::string& code) {
        // The optional makes the guard exist for rewarded videos only. It is built before the
        // actions and destroyed after them, so time is still stopped while success or fail runs,
        // and a code other than "1" or "0" also restarts it.
        std::optional<ResumeTime> resume;
        if (rewarded) resume.emplace();
        if (code == "1") {
            if (success) success();
        } else if (code == "0") {
            if (fail) fail();
        }
    };
    const bool ready = rewarded ? backEnd.getVideoFlag() : backEnd.getHiddenVideoFlag();
    if (ready) {
        // The game stands still until the reward handler runs.
        if (rewarded) Engine::Time::SetTimeScale(0.0f);
        // Time is stopped before this call because the answer may come inside it: the no-ads back
        // end calls OnRewardVideo("1") straight away. Stopping time afterwards would undo the
        // resume and leave the game frozen.
        if (rewarded) backEnd.ShowReward();
        else backEnd.ShowHiddenVideo();
        return;
    }
    if (onAdShowFailed) onAdShowFailed();
    ToastMgr::Show(NoVideoToast);
    if (fail) fail();
}

// Instance is called for its side effect: waking the manager creates the receiver, which has to
// exist before a command goes out whose result comes back through it.
KyxSDKInterface& Use() {
    KyxSDKManager::Instance();
    return KyxSDKManager::_interface();
}

KyxSDKInterface::TextResult ArchiveHandler(KyxSDKManager::TextCallback callback) {
    // A reply that is not a JSON object with "gameArchive" is logged and the callback is not
    // called, so a caller cannot count on an answer.
    return [callback](const std::string& message) {
        const auto j = Engine::JsonLimits::ParseOrDiscard(message);
        if (j.is_discarded() || !j.is_object() || !j.contains("gameArchive")) {
            Engine::Log::Error("KyxSDK: the archive result \"" + message + "\" has no \"gameArchive\".");
            return;
        }
        const auto& archive = j["gameArchive"];
        // A string value is handed over without its quotes, any other value as compact JSON:
        // {"gameArchive":"a1"} gives a1, and {"gameArchive":{"lv":3}} gives {"lv":3}.
        const std::string text = archive.is_string() ? archive.get<std::string>()
                                                     : archive.dump(-1, ' ', false,
                                                                    nlohmann::json::error_handler_t::replace);
        if (callback) callback(text);
    };
}

} // namespace

// Creates the manager on first need, so game code can call the static operations without placing
// one in a scene.
KyxSDKManager& KyxSDKManager::Instance() {
    if (!_instance) {
        auto* made = Engine::GameObject::Create("KyxSDKManager")->AddComponent<KyxSDKManager>();
        // Awake has set it, unless objects are not waking yet.
        if (!_instance) _instance = made;
    }
    return *_instance;
}

void KyxSDKManager::Awake() {
    // One manager per run; a second one (placed in a scene) would answer the
    // back key twice.
    if (_instance && _instance.Get() != this) {
        Engine::Object::Destroy(this);
        return;
    }
    // Also reached when Instance recorded this object before it woke; assigning it again changes
    // nothing.
    _instance = this;
    KyxSDKCallback::InitCallback();
    if (!transform().parent()) Engine::GameObject::DontDestroyOnLoad(&gameObject());
}

// Does not create the manager object; that is the job of Use or Instance. If ChooseBackEnd throws,
// the slot stays empty and the next call chooses again. Each call writes a log line, so fetch the
// reference once per operation.
KyxSDKInterface& KyxSDKManager::_interface() {
    auto& backEnd = ChosenBackEnd();
    if (!backEnd) backEnd = ChooseBackEnd();
    Engine::Log::Info("KyxSDKManager._interface: " + backEnd->Name());
    return *backEnd;
}

void KyxSDKManager::Login() {
    KyxSDKManager& self = Instance();
    Engine::Log::Info(BridgeVersion);
    // A repeated login stops here without calling the back end, so OnLoginSuccess does not fire
    // again.
    if (self.IsLogin) {
        Engine::Log::Info("玩家已经登录");
        return;
    }
    _interface().Login();
}

void KyxSDKManager::LogOut() {
    if (Instance().IsLogin) _interface().Logout();
}

void KyxSDKManager::SwitchAccount() {
    if (Instance().IsLogin) _interface().switchAccount();
    else Engine::Log::Info("玩家未登录，请直接登录账号，无需切换账号");
}

void KyxSDKManager::submitExtraData(const KYXUserExtraData& userExtraData) { Use().submitExtraData(userExtraData); }
void KyxSDKManager::Exit() { Use().Exit(); }

void KyxSDKManager::ShowSplash(Action onAdShowSuccess, Action onAdShowFailed, Action onAdClicked, Action OnAdClosed) {
    KyxSDKInterface& backEnd = Use();
    // Installed before ShowSplash so that an immediate answer finds its handler. Any of the
    // actions may be empty, since the mapper checks each before running it.
    backEnd.OnSplashResult = StatusMapper(AdParams::AD_TYPE_SPLASH, std::move(onAdShowSuccess),
                                          std::move(onAdShowFailed), std::move(onAdClicked), std::move(OnAdClosed));
    backEnd.ShowSplash();
}

void KyxSDKManager::ShowBanner(const std::string& msg, Action onAdShowSuccess, Action onAdShowFailed,
                               Action onAdClicked, Action OnAdClosed) {
    KyxSDKInterface& backEnd = Use();
    backEnd.OnBannerResult = StatusMapper(AdParams::AD_TYPE_BANNER, std::move(onAdShowSuccess),
                                          std::move(onAdShowFailed), std::move(onAdClicked), std::move(OnAdClosed));
    backEnd.ShowBanner(msg);
}

void KyxSDKManager::HidenBanner() { Use().HideBanner(); }

bool KyxSDKManager::IsInterFlag() { return Use().getIntersFlag(); }
bool KyxSDKManager::IsVideoFlag() { return Use().getVideoFlag(); }
bool KyxSDKManager::IsHiddenVideoFlag() { return Use().getHiddenVideoFlag(); }
bool KyxSDKManager::IsBigNativeFlag() { return Use().getBigNativeFlag(); }
bool KyxSDKManager::getFloatIconFlag() { return Use().getFloatIconFlag(); }
bool KyxSDKManager::getNativeLucencyFlag() { return Use().getNativeLucencyFlag(); }

// OnAdClosed comes first here, unlike in the other Show... operations. All four parameters have
// the same type, so swapped arguments compile without complaint.
void KyxSDKManager::ShowInters(Action OnAdClosed, Action onAdShowSuccess, Action onAdShowFailed, Action onAdClicked) {
    KyxSDKInterface& backEnd = Use();
    // The actions are copied, not moved, because onAdShowFailed is needed again below when no
    // advertisement is ready.
    backEnd.OnIntersResult =
        StatusMapper(AdParams::AD_TYPE_INTERSTITIAL, onAdShowSuccess, onAdShowFailed, onAdClicked, OnAdClosed);
    if (backEnd.getIntersFlag()) backEnd.ShowInters();
    else if (onAdShowFailed) onAdShowFailed();
}

void KyxSDKManager::ShowReward(Action success, Action fail, Action onAdShowSuccess, Action onAdShowFailed,
                               Action onAdClicked, Action OnAdClosed) {
    // VideoFlow fetches the back end through _interface, which does not create the manager, so
    // that is done here.
    Instance();
    VideoFlow(true, std::move(success), std::move(fail), std::move(onAdShowSuccess), std::move(onAdShowFailed),
              std::move(onAdClicked), std::move(OnAdClosed));
}

void KyxSDKManager::ShowHidenVideo(Action success, Action fail, Action onAdShowSuccess, Action onAdShowFailed,
                                   Action onAdClicked, Action OnAdClosed) {
    Instance();
    // With false, time keeps running while the video plays and getHiddenVideoFlag decides whether
    // it is shown.
    VideoFlow(false, std::move(success), std::move(fail), std::move(onAdShowSuccess), std::move(onAdShowFailed),
              std::move(onAdClicked), std::move(OnAdClosed));
}

void KyxSDKManager::ShowBigNative(Action onAdShowSuccess, Action onAdShowFailed, Action onAdClicked,
                                  Action OnAdClosed) {
    // Readiness is not checked here, nor for the float icon and the native lucency format; callers
    // ask the matching flag themselves.
    KyxSDKInterface& backEnd = Use();
    backEnd.OnNativeResult = StatusMapper(AdParams::AD_TYPE_NATIVEBIG, std::move(onAdShowSuccess),
                                          std::move(onAdShowFailed), std::move(onAdClicked), std::move(OnAdClosed));
    backEnd.showBigNative();
}

void KyxSDKManager::HidenBigNative() { Use().hideBigNative(); }

void KyxSDKManager::ShowFloatIcon(float x, float y, Action onAdShowSuccess, Action onAdShowFailed, Action onAdClicked,
                                  Action OnAdClosed) {
    KyxSDKInterface& backEnd = Use();
    backEnd.OnFloatIconResult = StatusMapper(AdParams::AD_TYPE_FLOAT_ICON, std::move(onAdShowSuccess),
                                             std::move(onAdShowFailed), std::move(onAdClicked), std::move(OnAdClosed));
    backEnd.ShowFloatIcon(x, y);
}

void KyxSDKManager::HidenFloatIcon() { Use().HideFloatIcon(); }

void KyxSDKManager::ShowNativeLucency(float x, float y, Action onAdShowSuccess, Action onAdShowFailed,
                                      Action onAdClicked, Action OnAdClosed) {
    KyxSDKInterface& backEnd = Use();
    backEnd.OnNativeLucencyResult =
        StatusMapper(AdParams::AD_TYPE_NATIVE_LUCENCY, std::move(onAdShowSuccess), std::move(onAdShowFailed),
                     std::move(onAdClicked), std::move(OnAdClosed));
    backEnd.ShowNativeLucency(x, y);
}

void KyxSDKManager::HideNativeLucency() { Use().HideNativeLucency(); }

// The three mutual-push calls differ only in this number, which is passed on to the back end
// unchanged.
void KyxSDKManager::SelectmutualPush() { Use().CentermutualPush(2); }
void KyxSDKManager::CentermutualPush() { Use().CentermutualPush(1); }
void KyxSDKManager::HiddenMutualPush() { Use().CentermutualPush(3); }

void KyxSDKManager::SetGameArchive(int id, const std::string& data, TextCallback callback) {
    KyxSDKInterface& backEnd = Use();
    backEnd.OnGameArchiveResult = ArchiveHandler(std::move(callback));
    backEnd.setGameArchive(id, data);
}

void KyxSDKManager::GetGameArchive(int id, TextCallback callback) {
    KyxSDKInterface& backEnd = Use();
    backEnd.OnGameArchiveResult = ArchiveHandler(std::move(callback));
    backEnd.getGameArchive(id);
}

void KyxSDKManager::ClearGameArchive(int id, TextCallback callback) {
    KyxSDKInterface& backEnd = Use();
    backEnd.OnGameArchiveResult = ArchiveHandler(std::move(callback));
    backEnd.ClearGameArchive(id);
}

void KyxSDKManager::GetBlockedWords(const std::string& str, std::function<void(bool, bool)> callback) {
    KyxSDKInterface& backEnd = Use();
    // The wrapper tests the callback because calling an empty std::function throws
    // std::bad_function_call.
    backEnd.OnBlockedWordsResult = [callback](bool reqSuccess, bool isContain) {
        if (callback) callback(reqSuccess, isContain);
    };
    backEnd.getBlockedWords(str.empty() ? "default" : str);
}

bool KyxSDKManager::isSingleGame() { return Use().isSingleGame(); }
bool KyxSDKManager::getCustomSwitch() { return Use().getCustomSwitch(); }
int KyxSDKManager::RequestChannelValue() { return Use().requestChannelValue(); }
// Under the no-ads back end this throws std::logic_error, which passes through to the caller, so
// code that also runs on desktop has to expect it.
int64_t KyxSDKManager::getNewTime() { return Use().getNewTime(); }
bool KyxSDKManager::isSupportExit() { return Use().isSupportExit(); }

void KyxSDKManager::getGameObbRes(const std::string& version, TextCallback callback) {
    KyxSDKInterface& backEnd = Use();
    backEnd.OnResourceResult = [callback](const std::string& text) {
        if (callback) callback(text);
    };
    backEnd.getGameObbRes(version);
}

void KyxSDKManager::UmCustomeEvent(const std::string& eventId) { Use().UmCustomEvent(eventId, ""); }

// The event id serves as the key of its own label: "shop" and "gold" give {"shop":"gold"}, which
// the Android back end then nests under "data".
void KyxSDKManager::UmCustomeEvents(const std::string& eventId, const std::string& label) {
    nlohmann::ordered_json data;
    data[eventId] = label;
    Use().UmCustomEvent(eventId, data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void KyxSDKManager::UmCustomeEventDictionary(const std::string& eventId,
                                             const std::map<std::string, std::string>& eventData) {
    // Starts as an explicit object so that an empty map is written as {}; a default-constructed
    // value would come out as null.
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    // A std::map is walked in key order, so the keys come out sorted, not in the order they were
    // added.
    for (const auto& [key, value] : eventData) data[key] = value;
    Use().UmCustomEvent(eventId, data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void KyxSDKManager::showProtocol() { Use().showProtocol(); }
void KyxSDKManager::showUserAgreement() { Use().showUserAgreement(); }
void KyxSDKManager::setOpenforum() { Use().Openforum(); }
void KyxSDKManager::OpenMoreGame() { Use().OpenMoreGame(); }
void KyxSDKManager::setVibrator(int64_t milliseconds) { Use().setVibrator(milliseconds); }

// Neither back end that MakeBackEnd can build overrides the operations from here to hideGridGame,
// so they end in the empty defaults of KyxSDKInterface.
void KyxSDKManager::ShowAchievementUI() { Use().ShowAchievementUI(); }
void KyxSDKManager::SetAchievementProgress(const std::string& achievementId, int progress) {
    Use().SetAchievementProgress(achievementId, progress);
}
void KyxSDKManager::HideAchievementUI() { Use().HideAchievementUI(); }
void KyxSDKManager::ShowLeaderboards() { Use().ShowLeaderboards(); }
void KyxSDKManager::SetLeaderboardsProgress(const std::string& rankingId, int progress) {
    Use().SetLeaderboardsProgress(rankingId, progress);
}
void KyxSDKManager::HideLeaderboards() { Use().HideLeaderboards(); }
void KyxSDKManager::Rate(const std::string& appId) { Use().Rate(appId); }
void KyxSDKManager::CopyCommentContent() { Use().CopyCommentContent(); }
void KyxSDKManager::GameCenter() { Use().GameCenter(); }
void KyxSDKManager::CreateShortcut(std::function<void(bool)> callback) { Use().CreateShortcut(std::move(callback)); }
void KyxSDKManager::FollowUserProfile(std::function<void(bool)> callback) {
    Use().FollowUserProfile(std::move(callback));
}
void KyxSDKManager::showGridGame(int type, int sizeType, float top, float left, Action Show, Action Close,
                                 Action Error, Action Click) {
    Use().showGridGame(type, sizeType, top, left, std::move(Show), std::move(Close), std::move(Error),
                       std::move(Click));
}
void KyxSDKManager::hideGridGame(int type) { Use().hideGridGame(type); }

// Screen sizes come from the engine, so neither the manager object nor a back end is created for
// them.
int KyxSDKManager::getWidth() { return Engine::Screen::width(); }
int KyxSDKManager::getHeight() { return Engine::Screen::height(); }

// Leaves the decision to the back end: the Android one forwards the Exit command, and the no-ads
// one does nothing.
void KyxSDKManager::OnBackKey() { Exit(); }

// Without an activity the Escape key is ignored here, so desktop builds can use it for something
// else.
void KyxSDKManager::Update() {
    // The phone's back and home keys both arrive as Escape.
    if (Engine::NativeBridge::CurrentActivity() && Engine::Input::GetKeyDown(Engine::KeyCode::Escape)) OnBackKey();
}

void KyxSDKManager::OnDestroy() {
    // A duplicate that Awake destroyed ends here too; without this test, removing it would quit
    // the game.
    if (_instance.Get() != this) return;
    Engine::Log::Info("KyxSDKManager destroyed; quitting.");
    Engine::Runtime::Current().Quit();
}

void KyxSDKManager::ResetForTests() {
    // Only forgets the manager, without destroying its object. When that object goes later,
    // OnDestroy no longer matches it and does not quit.
    _instance.Reset();
    ChosenBackEnd().reset();
    // A pulse handler left installed would call setVibrator at the next pulse and so create a
    // manager and choose a back end again in the middle of another test.
    Engine::Haptics::SetBackend(nullptr);
}

} // namespace KyxSDK

ENGINE_REGISTER_TYPE(KyxSDK::KyxSDKManager, "KyxSDK::KyxSDKManager")
