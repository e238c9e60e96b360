// What the Android back end sends to the activity for each operation of the
// manager: command numbers, messages and query names.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "services/FirstIn.h"
#include "services/KYXUserExtraData.h"
#include "BridgeFixture.h"

using KyxSDK::KyxSDKManager;
using ServicesTests::FakeActivity;

namespace {

// Calls the manager's static operations and compares what reaches a recording activity. Set-up
// starts from the base fixture's clean world, installs the fake activity with the Android channel,
// and only then creates the manager. Operations that act should arrive in the fake's command list,
// while questions arrive in its query list and are answered from its table. Messages from the
// native side go the other way and need a frame to be delivered, which is how a test gets into the
// logged-in state.
class AndroidBackEndTest : public ServicesTests::BridgeTest {
protected:
    // The order matters: the base SetUp clears the current activity and creates the runtime, so
    // calling UseAndroid before it would lose the fake and leave no world for the GameSetting
    // object.
    void SetUp() override {
        BridgeTest::SetUp();
        fake = UseAndroid();
        KyxSDKManager::Instance();
    }
    // Message type 2 is the login success. It sets IsLogin without sending a command, so callers
    // still start with an empty command list. A failing ASSERT_TRUE leaves only this helper, and
    // the calling test goes on.
    void LogIn() {
        FromNative(Message(2, ""));
        ASSERT_TRUE(KyxSDKManager::Instance().IsLogin);
    }
    // The same object that is installed as the current activity, so changing its answers or
    // failing set during a test affects the next query.
    std::shared_ptr<FakeActivity> fake;
};

// One row of the command table. The call must lead to exactly one command; the operation text only
// labels a failure.
struct Sent {
    const char* operation;
    std::function<void()> call;
    int number;
    // Compared as exact text, so for JSON messages the key order and the number format count too.
    std::string message;
};

TEST_F(AndroidBackEndTest, EachOperationSendsItsCommand) {
    // ordered_json keeps the keys as written, so eventId stays ahead of data in the dumped text.
    // Plain nlohmann::json would sort them and put data first.
    const auto json = [](const nlohmann::ordered_json& j) { return j.dump(); };
    const std::vector<Sent> table = {
        {"Login", [] { KyxSDKManager::Login(); }, 1, ""},
        {"Exit", [] { KyxSDKManager::Exit(); }, 8, ""},
        {"ShowSplash", [] { KyxSDKManager::ShowSplash(); }, 11, ""},
        {"ShowBanner default", [] { KyxSDKManager::ShowBanner(); }, 4, "0"},
        {"ShowBanner", [] { KyxSDKManager::ShowBanner("bottom"); }, 4, "bottom"},
        {"HidenBanner", [] { KyxSDKManager::HidenBanner(); }, 14, ""},
        {"ShowInters", [] { KyxSDKManager::ShowInters(); }, 3, ""},
        {"ShowReward", [] { KyxSDKManager::ShowReward([] {}); }, 5, ""},
        {"ShowHidenVideo", [] { KyxSDKManager::ShowHidenVideo([] {}); }, 32, ""},
        {"ShowBigNative", [] { KyxSDKManager::ShowBigNative(); }, 19, ""},
        {"HidenBigNative", [] { KyxSDKManager::HidenBigNative(); }, 16, ""},
        {"ShowFloatIcon", [] { KyxSDKManager::ShowFloatIcon(1.5f, -2.0f); }, 34, json({{"PosX", 1.5}, {"PosY", -2.0}})},
        {"HidenFloatIcon", [] { KyxSDKManager::HidenFloatIcon(); }, 35, ""},
        {"ShowNativeLucency", [] { KyxSDKManager::ShowNativeLucency(0.25f, 3.0f); }, 42,
         json({{"PosX", 0.25}, {"PosY", 3.0}})},
        {"HideNativeLucency", [] { KyxSDKManager::HideNativeLucency(); }, 43, ""},
        {"SelectmutualPush", [] { KyxSDKManager::SelectmutualPush(); }, 37, "2"},
        {"CentermutualPush", [] { KyxSDKManager::CentermutualPush(); }, 37, "1"},
        {"HiddenMutualPush", [] { KyxSDKManager::HiddenMutualPush(); }, 37, "3"},
        {"SetGameArchive", [] { KyxSDKManager::SetGameArchive(3, "1-2-0", {}); }, 25, "3_1-2-0"},
        {"GetGameArchive", [] { KyxSDKManager::GetGameArchive(3, {}); }, 26, "3"},
        {"ClearGameArchive", [] { KyxSDKManager::ClearGameArchive(4, {}); }, 31, "4"},
        {"GetBlockedWords", [] { KyxSDKManager::GetBlockedWords("bad word", {}); }, 30, "bad word"},
        {"GetBlockedWords empty", [] { KyxSDKManager::GetBlockedWords("", {}); }, 30, "default"},
        {"getGameObbRes", [] { KyxSDKManager::getGameObbRes("1.0.3", {}); }, 12, "1.0.3"},
        {"UmCustomeEvent", [] { KyxSDKManager::UmCustomeEvent("level_start"); }, 20,
         json({{"eventId", "level_start"}})},
        {"UmCustomeEvents", [] { KyxSDKManager::UmCustomeEvents("level", "7"); }, 20,
         json({{"eventId", "level"}, {"data", {{"level", "7"}}}})},
        {"UmCustomeEventDictionary",
         [] { KyxSDKManager::UmCustomeEventDictionary("end", {{"stars", "3"}, {"city", "Oslo"}}); }, 20,
         json({{"eventId", "end"}, {"data", {{"city", "Oslo"}, {"stars", "3"}}}})},
        {"showProtocol", [] { KyxSDKManager::showProtocol(); }, 40, ""},
        {"showUserAgreement", [] { KyxSDKManager::showUserAgreement(); }, 41, ""},
        {"setOpenforum", [] { KyxSDKManager::setOpenforum(); }, 13, ""},
        {"OpenMoreGame", [] { KyxSDKManager::OpenMoreGame(); }, 18, ""},
        {"setVibrator", [] { KyxSDKManager::setVibrator(45); }, 28, "45"},
        {"submitExtraData", [] { KyxSDKManager::submitExtraData(KyxSDK::FirstIn::LoginRoleRecord()); }, 39,
         KyxSDK::FirstIn::LoginRoleRecord().ToJson()},
    };
    for (const Sent& s : table) {
        // The rows share one fixture, so without this the second row would already find two
        // commands.
        fake->commands.clear();
        s.call();
        // An ASSERT, because the next lines read commands[0], which does not exist if nothing was
        // sent.
        ASSERT_EQ(fake->commands.size(), 1u) << s.operation;
        EXPECT_EQ(fake->commands[0].number, s.number) << s.operation;
        EXPECT_EQ(fake->commands[0].message, s.message) << s.operation;
    }
}

// Without a login neither call may reach the activity, and the player is told through the log.
// After it, the same two calls send 22 for the switch and 23 for the logout.
TEST_F(AndroidBackEndTest, AccountCommandsNeedALogin) {
    Engine::Log::Capture cap;
    KyxSDKManager::LogOut();
    KyxSDKManager::SwitchAccount();
    EXPECT_TRUE(fake->commands.empty());
    EXPECT_TRUE(cap.Contains("玩家未登录，请直接登录账号，无需切换账号"));

    LogIn();
    KyxSDKManager::SwitchAccount();
    KyxSDKManager::LogOut();
    // The third value is a filler: Command compares only number and message and leaves timeScale
    // out.
    EXPECT_EQ(fake->commands, (std::vector<FakeActivity::Command>{{22, "", 0}, {23, "", 0}}));
}

// IsLogin is already true here, so Login stops with a log line and command 1 is not sent.
TEST_F(AndroidBackEndTest, LoginWhileLoggedInSendsNothing) {
    LogIn();
    Engine::Log::Capture cap;
    KyxSDKManager::Login();
    EXPECT_TRUE(fake->commands.empty());
    EXPECT_TRUE(cap.Contains("玩家已经登录"));
}

TEST_F(AndroidBackEndTest, QueriesAskTheActivityByName) {
    // The answer is int64_t so that flags, the channel number and the time fit one table: true
    // becomes 1, and 1714564800123 would not fit in 32 bits.
    struct Query {
        std::function<int64_t()> call;
        const char* method;
        int64_t answer;
    };
    // UseAndroid answers true for the flags. Turning one to false shows that the activity's answer
    // is passed on and is not a constant.
    fake->answers["getIntersFlag"] = false;
    for (const Query& q : std::vector<Query>{
             {[] { return KyxSDKManager::IsInterFlag(); }, "getIntersFlag", 0},
             {[] { return KyxSDKManager::IsVideoFlag(); }, "getVideoFlag", 1},
             {[] { return KyxSDKManager::IsHiddenVideoFlag(); }, "getHiddenVideoFlag", 1},
             {[] { return KyxSDKManager::IsBigNativeFlag(); }, "getBigNativeFlag", 1},
             {[] { return KyxSDKManager::getFloatIconFlag(); }, "getFloatIconFlag", 1},
             {[] { return KyxSDKManager::getNativeLucencyFlag(); }, "getNativeLucencyFlag", 1},
             {[] { return KyxSDKManager::isSupportExit(); }, "isSupportExit", 1},
             {[] { return KyxSDKManager::isSingleGame(); }, "isSingleGame", 1},
             {[] { return KyxSDKManager::getCustomSwitch(); }, "getCustomSwitch", 1},
             {[] { return KyxSDKManager::RequestChannelValue(); }, "requestChannelValue", 7},
             {[] { return KyxSDKManager::getNewTime(); }, "getNewTime", 1714564800123},
         }) {
        fake->queries.clear();
        EXPECT_EQ(q.call(), q.answer) << q.method;
        // A whole-list comparison, so a call that asks twice or asks something else as well also
        // fails.
        EXPECT_EQ(fake->queries, std::vector<std::string>{q.method});
    }
    EXPECT_TRUE(fake->commands.empty());
}

TEST_F(AndroidBackEndTest, FailedQueriesAnswerFalseOrZeroAndAreLogged) {
    // The fake checks this set before its answer table, so the answers UseAndroid stored for these
    // names are not reached and the call throws.
    for (const char* method : {"getIntersFlag", "requestChannelValue", "getNewTime"}) fake->failing.insert(method);
    fake->answers["isSingleGame"] = std::string("yes"); // an answer of the wrong kind
    Engine::Log::Capture cap;
    EXPECT_FALSE(KyxSDKManager::IsInterFlag());
    EXPECT_EQ(KyxSDKManager::RequestChannelValue(), 0);
    EXPECT_EQ(KyxSDKManager::getNewTime(), 0);
    EXPECT_FALSE(KyxSDKManager::isSingleGame());
    // Three calls that throw and one answer of the wrong kind make 3 + 1 = 4 log entries.
    EXPECT_EQ(cap.Count("KyxSDK: query"), 4);
}

TEST_F(AndroidBackEndTest, AnInterstitialThatIsNotReadyReportsAFailedShow) {
    fake->answers["getIntersFlag"] = false;
    int failed = 0;
    // The third callback is the one for a failed show. It has to run inside the call, since no
    // frame is stepped before the count is checked.
    KyxSDKManager::ShowInters({}, {}, [&] { ++failed; });
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(fake->commands.empty());
}

// The fake notes a query before it looks up the answer, so even a question under an unknown name
// would show up. Two empty lists therefore mean the activity was not asked for anything.
TEST_F(AndroidBackEndTest, LeaderboardsAndAchievementsDoNothingHere) {
    KyxSDKManager::SetLeaderboardsProgress("rovalquin", 12);
    KyxSDKManager::ShowLeaderboards();
    KyxSDKManager::HideLeaderboards();
    KyxSDKManager::ShowAchievementUI();
    KyxSDKManager::SetAchievementProgress("first", 1);
    KyxSDKManager::Rate("app");
    EXPECT_TRUE(fake->commands.empty());
    EXPECT_TRUE(fake->queries.empty());
}

TEST_F(AndroidBackEndTest, EventDataThatIsNotJsonIsLoggedAndNotSent) {
    Engine::Log::Capture cap;
    // Goes straight to the back end with raw text, since the manager's own event helpers take
    // names and values and not finished JSON. The error must name the event so that the bad call
    // can be found.
    KyxSDKManager::_interface().UmCustomEvent("broken", "{not json");
    EXPECT_TRUE(fake->commands.empty());
    EXPECT_TRUE(cap.Contains(Engine::LogLevel::Error, "broken"));
}

TEST_F(AndroidBackEndTest, TheBackKeyHandsTheExitToTheSdk) {
    auto keys = std::make_shared<Engine::ScriptedInput>();
    Engine::Input::SetSource(keys);
    // A frame without a press is the baseline: running the manager alone must not send an exit.
    Step();
    EXPECT_TRUE(fake->commands.empty());
    keys->PressKey(Engine::KeyCode::Escape);
    // The key is read while a frame runs, so the press has an effect only with this step.
    Step();
    EXPECT_EQ(fake->commands, (std::vector<FakeActivity::Command>{{8, "", 0}}));
    Step();
    EXPECT_EQ(fake->commands.size(), 1u) << "one press, one exit";
}

// Compares the whole compact text, which also fixes the value kinds: roleLevel is the string "1"
// while serverID is the number 12345, and the Chinese text stays unescaped.
TEST(KyxUserExtraData, JsonKeepsTheFieldOrder) {
    EXPECT_EQ(KyxSDK::FirstIn::LoginRoleRecord().ToJson(),
              R"({"dataType":2,"roleID":"角色_ID","roleName":"角色名称","roleLevel":"1","serverID":12345,)"
              R"("serverName":"1大区","moneyNum":100,"roleCreateTime":0,"roleLevelUpTime":0,"vip":"1",)"
              R"("roleGender":1,"professionID":"123","professionName":"圣骑士","power":"123456789",)"
              R"("partyID":"123","partyName":"宇宙无敌超级厉害帮"})");
}

} // namespace
