// Start-up of the bridge: the callbacks it installs, the splash, the login
// and the role record sent after it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "services/FirstIn.h"
#include "BridgeFixture.h"

using KyxSDK::FirstIn;
using KyxSDK::KyxSDKManager;
using ServicesTests::FakeActivity;

namespace {

// Follows the start-up component from its creation to the record it sends after login. Creating it
// asks for the splash, the first frame starts the login, and a login success from the SDK triggers
// the role record. With the no-ads channel the success comes at once, without a native message.
class FirstInTest : public ServicesTests::BridgeTest {};

TEST_F(FirstInTest, OnAndroidItAsksForTheSplashThenLogsInAndSendsTheRoleRecord) {
    auto fake = UseAndroid();
    Engine::GameObject::Create("FirstIn")->AddComponent<FirstIn>();
    // No frame has run yet, so command 11 must be sent while the component is being added.
    EXPECT_EQ(fake->commands, (std::vector<FakeActivity::Command>{{11, "", 0}})) << "the splash when created";
    Step();
    EXPECT_EQ(fake->commands, (std::vector<FakeActivity::Command>{{11, "", 0}, {1, "", 0}})) << "login when started";

    Engine::Log::Capture cap;
    FromNative(Message(2, ""));
    EXPECT_TRUE(cap.Contains("登录成功,进入游戏..."));
    ASSERT_EQ(fake->commands.size(), 3u);
    EXPECT_EQ(fake->commands[2].number, 39);
    EXPECT_EQ(fake->commands[2].message, FirstIn::LoginRoleRecord().ToJson());
}

TEST_F(FirstInTest, ItsCallbacksLogTheSdksNews) {
    UseAndroid();
    Engine::GameObject::Create("FirstIn")->AddComponent<FirstIn>();
    Step();
    struct Case {
        int type;
        Engine::LogLevel level;
        const char* text;
    };
    // Type 10 appears twice because a single account switch logs two texts, both at error level
    // although they report a success.
    for (const Case& c : {Case{0, Engine::LogLevel::Info, "初始化成功，登录游戏"},
                          Case{1, Engine::LogLevel::Info, "SDK初始化失败！"},
                          Case{3, Engine::LogLevel::Error, "登录失败！"},
                          Case{9, Engine::LogLevel::Info, "用户账号登出！"},
                          Case{10, Engine::LogLevel::Error, "切换账号成功！"},
                          Case{10, Engine::LogLevel::Error, "Account switching succeeded"}}) {
        // A fresh capture for each case, so a line logged by an earlier one cannot satisfy the
        // check.
        Engine::Log::Capture cap;
        FromNative(Message(c.type, ""));
        EXPECT_TRUE(cap.Contains(c.level, c.text)) << c.text;
    }
}

TEST_F(FirstInTest, OnlyTheFirstOneLivesAndItSurvivesSceneChanges) {
    auto fake = UseAndroid();
    auto* first = Engine::GameObject::Create("FirstIn")->AddComponent<FirstIn>();
    Step();
    // The duplicate is created only after the first one has started, and its whole object is gone
    // after a frame.
    Engine::GameObject::Create("FirstIn again")->AddComponent<FirstIn>();
    Step();
    EXPECT_EQ(Engine::GameObject::Find("FirstIn again"), nullptr);
    EXPECT_EQ(&first->gameObject().scene(), &rt->persistentScene());
    // The two are the splash and the login of the first component.
    EXPECT_EQ(fake->commands.size(), 2u) << "the duplicate sent nothing";
}

TEST_F(FirstInTest, OnNoAdsItLogsInAtOnceAndReportsTheRecord) {
    UseChannel(Channel::NoAd);
    // Capturing starts before the component exists, because login and record are both logged
    // within the one step below.
    Engine::Log::Capture cap;
    Engine::GameObject::Create("FirstIn")->AddComponent<FirstIn>();
    Step();
    EXPECT_TRUE(KyxSDKManager::Instance().IsLogin);
    EXPECT_TRUE(cap.Contains("登录成功,进入游戏..."));
    EXPECT_TRUE(cap.Contains("提交游戏中角色数据：" + FirstIn::LoginRoleRecord().ToJson()));
}

} // namespace
