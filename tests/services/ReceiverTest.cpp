// The receiver of the native SDK's messages: dispatch by type, the ad result
// records, and messages that must dispatch nothing.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "services/AdParams.h"
#include "services/KyxSDKInterface.h"
#include "BridgeFixture.h"

using KyxSDK::AdParams;
using KyxSDK::KyxSDKManager;

namespace {

// Installs a recorder in every callback slot of the back end.
class ReceiverTest : public ServicesTests::BridgeTest {
protected:
    // The base fixture is set up first, then the channel is chosen, and the slots are filled last.
    // Filling them before UseChannel could leave the recorders on a back end the test does not
    // use.
    void SetUp() override {
        BridgeTest::SetUp();
        UseChannel(Channel::NoAd);
        KyxSDKManager::Instance();
        auto& b = KyxSDKManager::_interface();
        // The inner lambda takes its own copy of the text, because the outer parameter is gone by
        // the time a message arrives. It also holds the fixture's pointer, so the callbacks may
        // run only while the fixture lives.
        const auto note = [this](std::string what) { return [this, what] { calls.push_back(what); }; };
        b.OnInitSDKSuccessful = note("InitSDKSuccessful");
        b.OnInitSDKFail = note("InitSDKFail");
        b.OnLoginSuccess = note("LoginSuccess");
        b.OnLoginFail = note("LoginFail");
        b.OnLoginOut = note("LoginOut");
        b.OnSwitchAccount = note("SwitchAccount");
        b.OnPayResult = [this](int, const std::string&, const std::string&) { calls.push_back("PayResult"); };
        b.OnRedeemResult = [this](int, const std::string&, const std::string&) { calls.push_back("RedeemResult"); };
        b.OnResourceResult = [this](const std::string& m) { calls.push_back("Resource " + m); };
        b.OnGameArchiveResult = [this](const std::string& m) { calls.push_back("GameArchive " + m); };
        b.OnRewardVideo = [this](const std::string& m) { calls.push_back("RewardVideo " + m); };
        // The two flags become digits, the first argument before the second, so (true, false) is
        // recorded as "BlockedWords 10" and a swap of the two shows up as "01".
        b.OnBlockedWordsResult = [this](bool req, bool contains) {
            calls.push_back(std::string("BlockedWords ") + (req ? "1" : "0") + (contains ? "1" : "0"));
        };
        // An ad recorder writes twice: the slot name into calls, to check the routing, and the
        // whole record into ads, to check the parsed fields. Clearing calls leaves ads as it is.
        const auto ad = [this](std::string slot) {
            return [this, slot](const AdParams& p) {
                calls.push_back(slot);
                ads.push_back(p);
            };
        };
        b.OnSplashResult = ad("Splash");
        b.OnBannerResult = ad("Banner");
        b.OnIntersResult = ad("Inters");
        b.OnVideoResult = ad("Video");
        b.OnNativeResult = ad("Native");
        b.OnFloatIconResult = ad("FloatIcon");
        // This slot is filled even though no row expects it: a result sent here by mistake would
        // then show up in calls and fail the row for ad type 7.
        b.OnNativeLucencyResult = ad("NativeLucency");
    }

    std::vector<std::string> calls;
    std::vector<AdParams> ads;
};

// One row of the dispatch table: the message as it is sent, and the entries that calls must hold
// afterwards, in order. An empty list means that no callback may run.
struct Dispatch {
    std::string json;
    std::vector<std::string> calls;
};

// The type is a JSON value rather than a string so that a row can send it as text or as a number:
// Msg("7", "0") and Msg(7, "0") differ only in the quotes around the 7.
std::string Msg(const nlohmann::json& type, const nlohmann::json& msg) {
    return nlohmann::json{{"type", type}, {"msg", msg}}.dump();
}
// The result is dumped to text before it goes into the message, so the receiver has to parse
// twice: first the message, then the string in its msg member. Ad(4) carries the string
// {"adStatus":"504","adType":"4"}.
std::string Ad(int adType, int status = 504) {
    return Msg("14", nlohmann::json{{"adType", std::to_string(adType)}, {"adStatus", std::to_string(status)}}.dump());
}

// The whole list of calls is compared, so a row also fails when a second callback runs beside the
// right one.
TEST_F(ReceiverTest, EachTypeReachesItsCallback) {
    const std::vector<Dispatch> table = {
        {Msg("0", ""), {"InitSDKSuccessful"}},
        {Msg("1", ""), {"InitSDKFail"}},
        {Msg("3", ""), {"LoginFail"}},
        {Msg("10", ""), {"SwitchAccount"}},
        {Msg("7", "1"), {"RewardVideo 1"}},
        {Msg(7, "0"), {"RewardVideo 0"}},
        {Msg("8", "obb-ready"), {"Resource obb-ready"}},
        {Msg("12", R"({"gameArchive":"1-2"})"), {R"(GameArchive {"gameArchive":"1-2"})"}},
        {Msg("13", "True_false"), {"BlockedWords 10"}},
        {Msg("13", "FALSE_TRUE"), {"BlockedWords 01"}},
        {Ad(1), {"Splash"}},
        {Ad(2), {"Banner"}},
        {Ad(3), {"Inters"}},
        {Ad(4), {"Video"}},
        {Ad(5), {"Native"}},
        {Ad(6), {"FloatIcon"}},
        // Native lucency results reach no callback, nor do unknown ad types.
        {Ad(7), {}},
        {Ad(0), {}},
        {Ad(99), {}},
        // Exit, payment, gift codes and unknown types.
        {Msg("4", ""), {}},
        {Msg("5", "{}"), {}},
        {Msg("6", "{}"), {}},
        {Msg("11", ""), {}},
        {Msg("99", ""), {}},
        {Msg("-1", ""), {}},
    };
    for (const Dispatch& d : table) {
        // One fixture serves the whole table, so the calls of the row before must go first.
        calls.clear();
        FromNative(d.json);
        EXPECT_EQ(calls, d.calls) << d.json;
    }
}

// The list of calls is not cleared between the two messages, so the second comparison also proves
// that logging out did not report a login again.
TEST_F(ReceiverTest, LoginAndLogoutMessagesSetTheManagersFlag) {
    FromNative(Msg("2", ""));
    EXPECT_TRUE(KyxSDKManager::Instance().IsLogin);
    EXPECT_EQ(calls, std::vector<std::string>{"LoginSuccess"});
    FromNative(Msg("9", ""));
    EXPECT_FALSE(KyxSDKManager::Instance().IsLogin);
    EXPECT_EQ(calls, (std::vector<std::string>{"LoginSuccess", "LoginOut"}));
}

// The rows break a message at different depths: text that is not JSON or not an object, a type
// that is absent, null, fractional or too large for 32 bits, blocked-word answers without exactly
// two known parts, and ad results whose inner text or numbers do not parse. In "5O4" the middle
// character is a letter, so a parser that stops at the first bad character would wrongly accept it
// as 5.
TEST_F(ReceiverTest, MalformedMessagesAreLoggedAndDispatchNothing) {
    for (const std::string& bad :
         {std::string("not json"), std::string(""), std::string("[7, \"1\"]"), std::string("\"7\""),
          std::string(R"({"msg":"1"})"), std::string(R"({"type":"seven","msg":"1"})"),
          std::string(R"({"type":"7.5","msg":"1"})"), std::string(R"({"type":"99999999999","msg":"1"})"),
          std::string(R"({"type":null,"msg":"1"})"), Msg("13", "TrueFalse"), Msg("13", "yes_no"),
          Msg("13", "True_False_True"), Msg("14", "{broken"), Msg("14", "[]"),
          Msg("14", R"({"adType":"four","adStatus":"504"})"), Msg("14", R"({"adType":"4","adStatus":"5O4"})")}) {
        calls.clear();
        // A new capture for each row makes each bad message log its own error; a shared one would
        // still hold the error of an earlier row.
        Engine::Log::Capture cap;
        FromNative(bad);
        EXPECT_TRUE(calls.empty()) << bad;
        EXPECT_TRUE(cap.Contains(Engine::LogLevel::Error, "KyxSDK")) << bad;
    }
}

TEST_F(ReceiverTest, AnAdResultBecomesAnAndroidRecord) {
    FromNative(Msg("14", R"({"adType":"4","adStatus":"505","adCode":"c-1","adSource":"net","error":"no fill"})"));
    // This has to be an assertion that ends the test, since the lines below index into ads. The
    // platform checked next is not a member of the message, so the receiver's side must supply it.
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0].platform, "android");
    EXPECT_EQ(ads[0].adCode, "c-1");
    EXPECT_EQ(ads[0].adSource, "net");
    EXPECT_EQ(ads[0].adType, 4);
    EXPECT_EQ(ads[0].adStatus, 505);
    EXPECT_EQ(ads[0].error, "no fill");

    // Numbers as JSON numbers are read the same; absent members stay empty.
    FromNative(Msg("14", R"({"adType":2,"adStatus":507,"adCode":""})"));
    ASSERT_EQ(ads.size(), 2u);
    EXPECT_EQ(ads[1].adType, 2);
    EXPECT_EQ(ads[1].adStatus, 507);
    EXPECT_EQ(ads[1].adCode, "");
    EXPECT_EQ(ads[1].adSource, "");
    EXPECT_EQ(ads[1].error, "");

    // The result object itself rather than its text.
    FromNative(nlohmann::json{{"type", 14}, {"msg", {{"adType", "3"}, {"adStatus", "506"}}}}.dump());
    EXPECT_EQ(calls.back(), "Inters");
}

// Two slots are emptied after SetUp filled them. Both messages are well formed, so a missing
// callback has to be passed over quietly: nothing is called and no entry at error level is logged,
// though entries at other levels are allowed.
TEST_F(ReceiverTest, ResultsWithNoCallbackAreDropped) {
    auto& b = KyxSDKManager::_interface();
    b.OnRewardVideo = nullptr;
    b.OnVideoResult = nullptr;
    Engine::Log::Capture cap;
    FromNative(Msg("7", "1"));
    FromNative(Ad(4));
    EXPECT_TRUE(calls.empty());
    for (const auto& e : cap.Entries()) EXPECT_NE(e.level, Engine::LogLevel::Error) << e.text;
}

TEST_F(ReceiverTest, TheCallbackIsTheOneHeldWhenTheMessageArrives) {
    // The message is sent directly, without a frame after it, so it is still waiting when the slot
    // is replaced on the next statement. Had the callback been looked up at sending time, the
    // recorder from SetUp would run and calls would hold "RewardVideo 1".
    Engine::NativeBridge::SendMessage(KyxSDK::KyxSDKCallback::ObjectName, KyxSDK::KyxSDKCallback::MethodName,
                                      Msg("7", "1"));
    KyxSDKManager::_interface().OnRewardVideo = [this](const std::string&) { calls.push_back("replaced"); };
    Step();
    EXPECT_EQ(calls, std::vector<std::string>{"replaced"});
}

// InitCallback is called twice more, and the receivers are then counted by object name over the
// loaded scenes; a second one would mean each message could be handled twice. The message sent
// after a new scene is created shows that the receiver can still be found.
TEST_F(ReceiverTest, TheReceiverIsMadeOnceAndSurvivesSceneChanges) {
    KyxSDK::KyxSDKCallback::InitCallback();
    KyxSDK::KyxSDKCallback::InitCallback();
    int receivers = 0;
    for (auto* scene : rt->loadedScenes())
        for (auto* object : scene->AllObjects())
            if (object->name() == "KyxReceive") ++receivers;
    EXPECT_EQ(receivers, 1);
    rt->CreateScene("Next");
    Step();
    FromNative(Msg("0", ""));
    EXPECT_EQ(calls, std::vector<std::string>{"InitSDKSuccessful"});
}

} // namespace

namespace {

TEST_F(ReceiverTest, DeepOrOversizedMessagesDispatchNothing) {
    // The first message is valid JSON whose msg nests 100000 arrays, so only its depth can be
    // refused. In the second the string alone is MaxMessageSize characters long, and the text
    // around it takes the message over the limit.
    const std::string deep = "{\"type\": \"1\", \"msg\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    const std::string huge = "{\"type\": \"1\", \"msg\": \"" + std::string(KyxSDK::KyxSDKCallback::MaxMessageSize, 'x') + "\"}";
    for (const std::string* message : {&deep, &huge}) {
        Engine::Log::Capture cap;
        FromNative(*message);
        EXPECT_TRUE(calls.empty());
        EXPECT_TRUE(cap.Contains(Engine::LogLevel::Error, "nothing dispatched"));
        // The limit of 300 characters lets the log describe the message but not quote it whole.
        for (const auto& e : cap.Entries()) EXPECT_LT(e.text.size(), 300u) << "the message was copied into the log";
    }
}

} // namespace
