/*
 * Receives the native SDK's messages as JSON text and turns them into calls on the back end's
 * callbacks. recieveMessageFromAndroid checks size, depth and shape, then passes the numeric type
 * and the text of `msg` to Dowork, which picks the callback. Ad results are parsed a second time,
 * since their `msg` is JSON itself. A message that fails a check is logged and dropped, and login
 * messages also update `IsLogin` on the manager.
 */
#include "services/KyxSDKCallback.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/JsonLimits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/NativeBridge.h"
#include "services/AdParams.h"
#include "services/FromAndroid.h"
#include "services/KyxSDKInterface.h"
#include "services/KyxSDKManager.h"

namespace KyxSDK {
namespace {

using Json = nlohmann::json;

// A member as text: strings as they are, other values as JSON.
std::string AsText(const Json& value) {
    // Dumping a string would put quotes around it, and "2" would then fail to parse as a number.
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    // Replaces broken UTF-8, on which the default dump would throw.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Accepts a whole int with optional spaces around it: " 14 " gives 14, while "", "14.0", "14x",
// "+14" and values too large for int give nothing.
std::optional<int> ParseDecimal(std::string text) {
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    // The reverse search's base() points just past the last character that is not a space.
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// Ignores case and outer spaces, so " True" gives true; other words, "1" included, give nothing
// rather than false.
std::optional<bool> ParseWord(std::string word) {
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    word.erase(word.begin(), std::find_if(word.begin(), word.end(), notSpace));
    word.erase(std::find_if(word.rbegin(), word.rend(), notSpace).base(), word.end());
    // The unsigned char parameter matters: tolower is undefined for negative char values, which
    // bytes of UTF-8 text can be.
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
    if (word == "true") return true;
    if (word == "false") return false;
    return std::nullopt;
}

// A missing member keeps its default, but a number that is present and malformed rejects the whole
// result.
std::optional<AdParams> ParseAdParams(const std::string& msg) {
    const Json j = Engine::JsonLimits::ParseOrDiscard(msg);
    if (j.is_discarded() || !j.is_object()) {
        Engine::Log::Error("KyxSDK: the ad result \"" + msg + "\" is not a JSON object.");
        return std::nullopt;
    }
    AdParams params;
    params.platform = "android";
    if (const auto it = j.find("adCode"); it != j.end() && !AsText(*it).empty()) params.adCode = AsText(*it);
    if (const auto it = j.find("adSource"); it != j.end()) params.adSource = AsText(*it);
    // Both numbers may come as JSON numbers or as strings, because AsText levels the two before
    // parsing.
    for (const auto& [name, field] : {std::pair{"adType", &params.adType}, std::pair{"adStatus", &params.adStatus}}) {
        const auto it = j.find(name);
        if (it == j.end()) continue;
        const auto value = ParseDecimal(AsText(*it));
        if (!value) {
            Engine::Log::Error(std::string("KyxSDK: the ad result's ") + name + " \"" + AsText(*it) +
                               "\" is not a whole number.");
            return std::nullopt;
        }
        *field = *value;
    }
    if (const auto it = j.find("error"); it != j.end() && !AsText(*it).empty()) params.error = AsText(*it);
    return params;
}

} // namespace

void KyxSDKCallback::InitCallback() {
    // Repeated calls keep the one receiver instead of creating a second host object.
    if (_instance) return;
    Engine::GameObject* host = Engine::GameObject::Create(ObjectName);
    _instance = host->AddComponent<KyxSDKCallback>();
    Engine::GameObject::DontDestroyOnLoad(host);
}

void KyxSDKCallback::recieveMessageFromAndroid(const std::string& jsonText) {
    // Checked before any parsing, and only the length is logged, so a huge message costs neither a
    // parse nor a huge log line.
    if (jsonText.size() > MaxMessageSize) {
        Engine::Log::Error("KyxSDK: a message of " + std::to_string(jsonText.size()) + " bytes is longer than " +
                           std::to_string(MaxMessageSize) + "; nothing dispatched.");
        return;
    }
    // DepthProblem gives a phrase that completes the log sentence, or an empty string when the
    // nesting is acceptable.
    if (const std::string deep = Engine::JsonLimits::DepthProblem(jsonText); !deep.empty()) {
        Engine::Log::Error("KyxSDK: the message is " + deep + "; nothing dispatched.");
        return;
    }
    const Json j = Engine::JsonLimits::ParseOrDiscard(jsonText);
    if (j.is_discarded() || !j.is_object()) {
        Engine::Log::Error("KyxSDK: the message \"" + jsonText + "\" is not a JSON object; nothing dispatched.");
        return;
    }
    const auto typeIt = j.find("type");
    // `"type": 2` and `"type": "2"` both give 2.
    const std::optional<int> type = typeIt == j.end() ? std::nullopt : ParseDecimal(AsText(*typeIt));
    if (!type) {
        Engine::Log::Error("KyxSDK: the message \"" + jsonText + "\" has no numeric \"type\"; nothing dispatched.");
        return;
    }
    const auto msgIt = j.find("msg");
    // A missing `msg` is still dispatched, as empty text. An object such as {"adType":4} is turned
    // back into JSON text, so ad results may come nested or as a string.
    Dowork(*type, msgIt == j.end() ? std::string() : AsText(*msgIt));
}

void KyxSDKCallback::Dowork(int type, const std::string& msg) {
    Engine::Log::Info("KyxSDK message type " + std::to_string(type) + ": " + msg);
    KyxSDKInterface& backEnd = KyxSDKManager::_interface();
    // An empty std::function would throw when called, so callbacks nobody installed are skipped.
    const auto call = [](const auto& callback, auto&&... args) {
        if (callback) callback(args...);
    };
    switch (type) {
    case FromAndroid::InitSDKSuccessful: call(backEnd.OnInitSDKSuccessful); break;
    case FromAndroid::InitSDKFail: call(backEnd.OnInitSDKFail); break;
    case FromAndroid::LoginSuccess:
        // Set before the callback, so code run by OnLoginSuccess already sees the new state.
        KyxSDKManager::Instance().IsLogin = true;
        call(backEnd.OnLoginSuccess);
        break;
    case FromAndroid::LoginFail: call(backEnd.OnLoginFail); break;
    case FromAndroid::LogOut:
        // Cleared first for the same reason.
        KyxSDKManager::Instance().IsLogin = false;
        call(backEnd.OnLoginOut);
        break;
    case FromAndroid::onSwitchAccount: call(backEnd.OnSwitchAccount); break;
    case FromAndroid::onResult: call(backEnd.OnRewardVideo, msg); break;
    case FromAndroid::onResourceResult: call(backEnd.OnResourceResult, msg); break;
    case FromAndroid::getGameArchive:
        Engine::Log::Info("KyxSDK game archive: " + msg);
        call(backEnd.OnGameArchiveResult, msg);
        break;
    case FromAndroid::OnSelectResult: {
        // Splits at the first "_": "True_False" means the request succeeded and no blocked word
        // was found. A second "_" stays in the right half, which then fails as a word.
        const size_t cut = msg.find('_');
        if (cut == std::string::npos) {
            Engine::Log::Error("KyxSDK: the blocked-words result \"" + msg + "\" has no \"_\"; nothing dispatched.");
            break;
        }
        const auto reqSuccess = ParseWord(msg.substr(0, cut));
        const auto isContain = ParseWord(msg.substr(cut + 1));
        // Both halves must be readable; half an answer is not passed on.
        if (!reqSuccess || !isContain) {
            Engine::Log::Error("KyxSDK: the blocked-words result \"" + msg +
                               "\" is not two words True or False; nothing dispatched.");
            break;
        }
        call(backEnd.OnBlockedWordsResult, *reqSuccess, *isContain);
        break;
    }
    case FromAndroid::onAdResult: {
        const std::optional<AdParams> params = ParseAdParams(msg);
        // ParseAdParams has already logged the reason.
        if (!params) break;
        switch (params->adType) {
        case AdParams::AD_TYPE_SPLASH: call(backEnd.OnSplashResult, *params); break;
        case AdParams::AD_TYPE_BANNER: call(backEnd.OnBannerResult, *params); break;
        case AdParams::AD_TYPE_INTERSTITIAL: call(backEnd.OnIntersResult, *params); break;
        case AdParams::AD_TYPE_VIDEO: call(backEnd.OnVideoResult, *params); break;
        case AdParams::AD_TYPE_NATIVEBIG: call(backEnd.OnNativeResult, *params); break;
        case AdParams::AD_TYPE_FLOAT_ICON: call(backEnd.OnFloatIconResult, *params); break;
        // Ad types without a callback end here without a further log line.
        default: break;
        }
        break;
    }
    // Exit, payment and gift-code results: the game sells nothing and
    // redeems nothing.
    default: break;
    }
}

} // namespace KyxSDK

// `MethodName` is tied to recieveMessageFromAndroid below, so renaming that method means changing
// this registration too.
ENGINE_REGISTER_TYPE(KyxSDK::KyxSDKCallback, "KyxSDK::KyxSDKCallback")
ENGINE_NATIVE_MESSAGE(KyxSDK::KyxSDKCallback, KyxSDK::KyxSDKCallback::MethodName,
                      &KyxSDK::KyxSDKCallback::recieveMessageFromAndroid)
