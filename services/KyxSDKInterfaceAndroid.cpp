/*
 * Turns each operation of the services bridge into a call on the Android activity. Commands go
 * through Send, which pairs a number from SendAndroid with a text argument: empty, a plain value
 * or JSON. Questions call an activity method by name and wait for its answer. Both paths catch
 * exceptions and log them through Fail, so a broken bridge does not throw into game code. Apart
 * from the callback slots it inherits, the object's only state is the activity taken at
 * construction.
 */
#include "services/KyxSDKInterfaceAndroid.h"

#include <exception>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "services/SendAndroid.h"

namespace KyxSDK {
namespace {

// The ordered JSON type keeps the keys in the order they are written: 1.5 and 2 give
// {"PosX":1.5,"PosY":2.0}.
std::string PositionJson(float posx, float posy) {
    nlohmann::ordered_json j;
    j["PosX"] = posx;
    j["PosY"] = posy;
    return j.dump();
}

void Fail(const std::string& what, const std::exception& e) {
    Engine::Log::Error("KyxSDK: " + what + " failed: " + e.what());
}

} // namespace

// The activity is looked up once, here, and kept for the life of the object; a later change of
// activity is not noticed.
KyxSDKInterfaceAndroid::KyxSDKInterfaceAndroid() : KyxSDKInterfaceAndroid(Engine::NativeBridge::CurrentActivity()) {}

// A null activity is accepted: the object still works, but each command and query then fails with
// a logged error.
KyxSDKInterfaceAndroid::KyxSDKInterfaceAndroid(std::shared_ptr<Engine::NativeBridge> activity)
    : _activity(std::move(activity)) {}

// The missing activity is thrown inside the try, so it takes the same logged path as a failing
// call. True means only that the call returned without an exception; what the SDK makes of the
// command arrives later as a message, if at all.
bool KyxSDKInterfaceAndroid::Send(int command, const std::string& message) {
    try {
        if (!_activity) throw std::runtime_error("there is no Android activity");
        _activity->Call(CommandMethod, {static_cast<int32_t>(command), message});
        return true;
    } catch (const std::exception& e) {
        Fail("command " + std::to_string(command), e);
        return false;
    }
}

// False stands for both a real "no" and a failed query; only the log tells them apart.
bool KyxSDKInterfaceAndroid::QueryBool(const char* method) {
    try {
        if (!_activity) throw std::runtime_error("there is no Android activity");
        return _activity->CallBool(method);
    } catch (const std::exception& e) {
        Fail(std::string("query ") + method, e);
        return false;
    }
}

void KyxSDKInterfaceAndroid::Login() { Send(SendAndroid::Login); }
void KyxSDKInterfaceAndroid::Logout() { Send(SendAndroid::onLogout); }
void KyxSDKInterfaceAndroid::switchAccount() { Send(SendAndroid::switchAccount); }
void KyxSDKInterfaceAndroid::submitExtraData(const KYXUserExtraData& userExtraData) {
    Send(SendAndroid::submitExtraData, userExtraData.ToJson());
}
void KyxSDKInterfaceAndroid::Exit() { Send(SendAndroid::Exit); }

void KyxSDKInterfaceAndroid::Pay(const KYXPayParams& payParams) {
    nlohmann::ordered_json j;
    j["productId"] = payParams.productId;
    j["productName"] = payParams.productName;
    j["productDesc"] = payParams.productDesc;
    j["price"] = payParams.price;
    j["extension"] = payParams.extension;
    j["buyNum"] = payParams.buyNum;
    j["coinNum"] = payParams.coinNum;
    j["serverId"] = payParams.serverId;
    j["serverName"] = payParams.serverName;
    j["roleId"] = payParams.roleId;
    j["roleName"] = payParams.roleName;
    j["roleLevel"] = payParams.roleLevel;
    j["vip"] = payParams.vip;
    j["orderId"] = payParams.orderId;
    // Compact output, with invalid UTF-8 replaced instead of throwing. The text is built before
    // Send is entered, so an exception from dump would escape Send's catch and reach the caller,
    // and the payment would not be sent.
    Send(SendAndroid::Pay, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void KyxSDKInterfaceAndroid::SetPropDeliveredComplete(const std::string& orderId) { Send(SendAndroid::payOK, orderId); }
void KyxSDKInterfaceAndroid::Gift(const std::string& msg) { Send(SendAndroid::Gift, msg); }
void KyxSDKInterfaceAndroid::ShowSplash() { Send(SendAndroid::ShowSplash); }
void KyxSDKInterfaceAndroid::ShowBanner(const std::string& msg) { Send(SendAndroid::BannerAD, msg); }
void KyxSDKInterfaceAndroid::HideBanner() { Send(SendAndroid::HideBanner); }
bool KyxSDKInterfaceAndroid::getIntersFlag() { return QueryBool("getIntersFlag"); }
void KyxSDKInterfaceAndroid::ShowInters() { Send(SendAndroid::ShowInterVideo); }
bool KyxSDKInterfaceAndroid::getVideoFlag() { return QueryBool("getVideoFlag"); }

void KyxSDKInterfaceAndroid::ShowReward() {
    // Send has to run first: only when it fails is "0" reported here, at once. After a successful
    // send the handler is left alone, so the same video is not answered twice.
    if (!Send(SendAndroid::ShowRewardedVideo) && OnRewardVideo) OnRewardVideo("0");
}

bool KyxSDKInterfaceAndroid::getHiddenVideoFlag() { return QueryBool("getHiddenVideoFlag"); }
void KyxSDKInterfaceAndroid::ShowHiddenVideo() { Send(SendAndroid::showHiddenVideo); }
bool KyxSDKInterfaceAndroid::getBigNativeFlag() { return QueryBool("getBigNativeFlag"); }
void KyxSDKInterfaceAndroid::showBigNative() { Send(SendAndroid::showBigNative); }
void KyxSDKInterfaceAndroid::hideBigNative() { Send(SendAndroid::hideBigNative); }
bool KyxSDKInterfaceAndroid::getFloatIconFlag() { return QueryBool("getFloatIconFlag"); }
void KyxSDKInterfaceAndroid::ShowFloatIcon(float posx, float posy) {
    Send(SendAndroid::ShowFloatIcon, PositionJson(posx, posy));
}
void KyxSDKInterfaceAndroid::HideFloatIcon() { Send(SendAndroid::HideFloatIcon); }
bool KyxSDKInterfaceAndroid::getNativeLucencyFlag() { return QueryBool("getNativeLucencyFlag"); }
void KyxSDKInterfaceAndroid::ShowNativeLucency(float posx, float posy) {
    Send(SendAndroid::ShowNativeLucency, PositionJson(posx, posy));
}
void KyxSDKInterfaceAndroid::HideNativeLucency() { Send(SendAndroid::HideNativeLucency); }
// The manager's three mutual-push requests share this one command; the number in the text tells
// them apart.
void KyxSDKInterfaceAndroid::CentermutualPush(int valueType) {
    Send(SendAndroid::SelectmutualPush, std::to_string(valueType));
}
void KyxSDKInterfaceAndroid::setGameArchive(int GameArchiveVersion, const std::string& data) {
    // Version 3 with data "a_b" becomes "3_a_b". The first underscore ends the number, because a
    // decimal number contains none, so the data may hold underscores of its own.
    Send(SendAndroid::setGameArchive, std::to_string(GameArchiveVersion) + "_" + data);
}
void KyxSDKInterfaceAndroid::getGameArchive(int GameArchiveVersion) {
    Send(SendAndroid::getGameArchive, std::to_string(GameArchiveVersion));
}
void KyxSDKInterfaceAndroid::ClearGameArchive(int gameArchiveVersion) {
    Send(SendAndroid::ClearGameArchive, std::to_string(gameArchiveVersion));
}

// The data must itself be JSON text and is nested as a value, not as a quoted string: "shop" with
// {"item":"gold"} gives {"eventId":"shop","data":{"item":"gold"}}.
void KyxSDKInterfaceAndroid::UmCustomEvent(const std::string& eventId, const std::string& eventData) {
    nlohmann::ordered_json j;
    j["eventId"] = eventId;
    if (!eventData.empty()) {
        try {
            j["data"] = nlohmann::ordered_json::parse(eventData);
        } catch (const std::exception& e) {
            // Malformed data drops the whole event; it is not sent without its data.
            Fail("the data of event \"" + eventId + "\"", e);
            return;
        }
    }
    Send(SendAndroid::UmCustomEvent, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void KyxSDKInterfaceAndroid::UmRegisterEvent(const std::string& eventName) {
    Send(SendAndroid::UmRegisterEvent, eventName);
}
void KyxSDKInterfaceAndroid::setUserProperty(const std::string& param) { Send(SendAndroid::setUserProperty, param); }
void KyxSDKInterfaceAndroid::showProtocol() { Send(SendAndroid::showProtocol); }
void KyxSDKInterfaceAndroid::showUserAgreement() { Send(SendAndroid::showUserAgreement); }
void KyxSDKInterfaceAndroid::getGameObbRes(const std::string& version) { Send(SendAndroid::getGameObbRes, version); }
void KyxSDKInterfaceAndroid::getBlockedWords(const std::string& words) { Send(SendAndroid::getBlockedWords, words); }

// A failed query gives 0, which the caller cannot tell from a channel whose number is 0.
int KyxSDKInterfaceAndroid::requestChannelValue() {
    try {
        if (!_activity) throw std::runtime_error("there is no Android activity");
        return _activity->CallInt("requestChannelValue");
    } catch (const std::exception& e) {
        Fail("query requestChannelValue", e);
        return 0;
    }
}

bool KyxSDKInterfaceAndroid::isSingleGame() { return QueryBool("isSingleGame"); }
bool KyxSDKInterfaceAndroid::getCustomSwitch() { return QueryBool("getCustomSwitch"); }
void KyxSDKInterfaceAndroid::Openforum() { Send(SendAndroid::OpenMoment); }

int64_t KyxSDKInterfaceAndroid::getNewTime() {
    try {
        if (!_activity) throw std::runtime_error("there is no Android activity");
        return _activity->CallLong("getNewTime");
    } catch (const std::exception& e) {
        Fail("query getNewTime", e);
        return 0;
    }
}

void KyxSDKInterfaceAndroid::OpenMoreGame() { Send(SendAndroid::OpenMoreGame); }
bool KyxSDKInterfaceAndroid::isSupportExit() { return QueryBool("isSupportExit"); }
// Send carries text only, so the duration travels as decimal digits: 30 becomes "30".
void KyxSDKInterfaceAndroid::setVibrator(int64_t vibratorTime) {
    Send(SendAndroid::setVibrator, std::to_string(vibratorTime));
}

} // namespace KyxSDK
