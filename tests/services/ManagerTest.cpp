// The manager: which back end a channel gets, the no-ads back end, the
// status mappers, and the result slots the archive and the blocked-words
// check share.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "services/FirstIn.h"
#include "services/KyxSDKInterface.h"
#include "BridgeFixture.h"

using KyxSDK::KyxSDKManager;

namespace {

// Tests the manager from the choice of its back end to the callbacks it hands results to. The
// channel and the presence of an activity decide the back end on first use, and the choice then
// holds until the manager is reset. Callers' callbacks sit in slots on the back end, where a later
// request replaces an earlier one. Tests either send native messages through a frame or call a
// slot directly, and read the outcome from a shared list of notes.
class ManagerTest : public ServicesTests::BridgeTest {
protected:
    // Builds a callback that adds its label to calls. It keeps a pointer to the fixture, so it
    // must not run after the test has ended; the label is copied.
    KyxSDKManager::Action Note(std::string what) {
        return [this, what] { calls.push_back(what); };
    }
    std::vector<std::string> calls;
};

// With an activity, channels other than no-ads get the Android back end in these cases, Ios and
// WeiXin included. Without one, even Android falls back to no-ads, with a warning.
TEST_F(ManagerTest, TheChannelChoosesTheBackEndOncePerRun) {
    struct Case {
        Channel channel;
        bool activity;
        const char* backEnd;
    };
    for (const Case& c : {Case{Channel::NoAd, true, "KyxSDKInterfaceNoAd"},
                          Case{Channel::Android, true, "KyxSDKInterfaceAndroid"},
                          Case{Channel::Ios, true, "KyxSDKInterfaceAndroid"},
                          Case{Channel::WeiXin, true, "KyxSDKInterfaceAndroid"},
                          Case{Channel::Android, false, "KyxSDKInterfaceNoAd"}}) {
        // The choice lasts for a run, so each case needs a reset world. TearDown comes first
        // because the framework has already called SetUp for the first case.
        TearDown();
        SetUp();
        // Must come before the first _interface call, as the activity is looked at when the back
        // end is chosen.
        if (c.activity) Engine::NativeBridge::SetCurrentActivity(std::make_shared<ServicesTests::FakeActivity>());
        UseChannel(c.channel);
        Engine::Log::Capture cap;
        EXPECT_EQ(KyxSDKManager::_interface().Name(), c.backEnd);
        EXPECT_TRUE(cap.Contains(std::string("KyxSDKManager._interface: ") + c.backEnd));
        if (!c.activity) {
            EXPECT_TRUE(cap.Contains(Engine::LogLevel::Warning, "no native activity"));
        }

        // The choice stays even when the scene's setting changes.
        KyxSDK::GameSetting::Instance()->appChannelType =
            c.channel == Channel::NoAd ? Channel::Android : Channel::NoAd;
        EXPECT_EQ(KyxSDKManager::_interface().Name(), c.backEnd);
        // The two reads in this case, before and after the channel was changed, give the two
        // lines.
        EXPECT_EQ(cap.Count("KyxSDKManager._interface"), 2) << "every read is logged";
    }
}

TEST_F(ManagerTest, TheTikTokChannelFailsWithTheMissingType) {
    Engine::NativeBridge::SetCurrentActivity(std::make_shared<ServicesTests::FakeActivity>());
    UseChannel(Channel::TiKTok);
    EXPECT_THROW(
        {
            try {
                // Goes through an ordinary operation to show that the failure reaches game code
                // and not only direct users of _interface.
                KyxSDKManager::ShowReward([] {});
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find("TiTokInterfaceMini"), std::string::npos) << e.what();
                // Passes the exception on after its text was checked, since EXPECT_THROW has to
                // see it.
                throw;
            }
        },
        std::runtime_error);
    // A failed choice leaves no half-made back end behind for the second use.
    EXPECT_THROW(KyxSDKManager::_interface(), std::runtime_error) << "it fails on every use";
}

TEST_F(ManagerTest, AMissingGameSettingIsReplacedByTheAndroidDefault) {
    Engine::NativeBridge::SetCurrentActivity(std::make_shared<ServicesTests::FakeActivity>());
    Engine::Log::Capture cap;
    // No UseChannel here, so the scene holds no GameSetting when the back end is chosen.
    EXPECT_EQ(KyxSDKManager::_interface().Name(), "KyxSDKInterfaceAndroid");
    EXPECT_TRUE(cap.Contains(Engine::LogLevel::Error, "KyxSDK::GameSettingis nothing"));
}

TEST_F(ManagerTest, TheManagerAndItsReceiverLiveOnOwnObjectsAcrossScenes) {
    UseChannel(Channel::NoAd);
    KyxSDKManager& manager = KyxSDKManager::Instance();
    EXPECT_EQ(&KyxSDKManager::Instance(), &manager);
    EXPECT_EQ(manager.gameObject().name(), "KyxSDKManager");
    EXPECT_EQ(&manager.gameObject().scene(), &rt->persistentScene());
    Engine::GameObject* receiver = Engine::GameObject::Find("KyxReceive");
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(&receiver->scene(), &rt->persistentScene());
    EXPECT_FALSE(manager.IsLogin);
}

TEST_F(ManagerTest, ASecondManagerStepsAsideWithoutEndingTheRun) {
    UseChannel(Channel::NoAd);
    KyxSDKManager& manager = KyxSDKManager::Instance();
    // Only the extra component goes; the object it was placed on stays and can still be found. The
    // pointer must not be used after the step, as its component is destroyed by then.
    auto* second = Engine::GameObject::Create("Placed")->AddComponent<KyxSDKManager>();
    Step();
    EXPECT_EQ(&KyxSDKManager::Instance(), &manager);
    EXPECT_EQ(Engine::GameObject::Find("Placed")->GetComponent<KyxSDKManager>(), nullptr);
    EXPECT_FALSE(rt->quitRequested());
    (void)second;
}

TEST_F(ManagerTest, LosingTheManagerEndsTheRun) {
    UseChannel(Channel::NoAd);
    // Destroying takes effect with the next frame, so the quit request is absent before the step
    // and present after it.
    Engine::Object::Destroy(&KyxSDKManager::Instance().gameObject());
    EXPECT_FALSE(rt->quitRequested());
    Step();
    EXPECT_TRUE(rt->quitRequested());
}

TEST_F(ManagerTest, NoAdsLogsInAndOutAndReportsTheRecord) {
    UseChannel(Channel::NoAd);
    auto& backEnd = KyxSDKManager::_interface();
    // Set on the back end directly, as Login and LogOut take no callbacks of their own.
    backEnd.OnLoginSuccess = Note("login");
    backEnd.OnLoginOut = Note("logout");
    Engine::Log::Capture cap;
    KyxSDKManager::Login();
    EXPECT_TRUE(KyxSDKManager::Instance().IsLogin);
    // Stopped by IsLogin, which is why the notes hold "login" once although Login is called twice.
    KyxSDKManager::Login();
    KyxSDKManager::LogOut();
    EXPECT_FALSE(KyxSDKManager::Instance().IsLogin);
    EXPECT_EQ(calls, (std::vector<std::string>{"login", "logout"}));
    EXPECT_TRUE(cap.Contains("登录"));
    EXPECT_TRUE(cap.Contains("玩家已经登录"));
    EXPECT_TRUE(cap.Contains("登出"));
    KyxSDKManager::submitExtraData(KyxSDK::FirstIn::LoginRoleRecord());
    EXPECT_TRUE(cap.Contains("提交游戏中角色数据：" + KyxSDK::FirstIn::LoginRoleRecord().ToJson()));
}

TEST_F(ManagerTest, NoAdsAnswersItsFixedFlagsAndDoesNothingElse) {
    UseChannel(Channel::NoAd);
    EXPECT_TRUE(KyxSDKManager::IsVideoFlag());
    EXPECT_TRUE(KyxSDKManager::IsInterFlag());
    EXPECT_TRUE(KyxSDKManager::IsHiddenVideoFlag());
    EXPECT_TRUE(KyxSDKManager::IsBigNativeFlag());
    EXPECT_TRUE(KyxSDKManager::isSupportExit());
    EXPECT_TRUE(KyxSDKManager::isSingleGame());
    EXPECT_FALSE(KyxSDKManager::getFloatIconFlag());
    EXPECT_FALSE(KyxSDKManager::getNativeLucencyFlag());
    EXPECT_FALSE(KyxSDKManager::getCustomSwitch());
    EXPECT_EQ(KyxSDKManager::RequestChannelValue(), 0);
    // Time has no fixed answer here: the call throws, whereas a failed query on Android gives 0.
    EXPECT_THROW(KyxSDKManager::getNewTime(), std::logic_error);

    // ShowInters takes its closed callback first and then shown, failed and clicked, unlike the
    // splash and banner calls, which start with shown.
    KyxSDKManager::ShowInters(Note("closed"), Note("shown"), Note("failed"), Note("clicked"));
    KyxSDKManager::ShowHidenVideo(Note("success"), Note("fail"));
    KyxSDKManager::ShowSplash(Note("shown"), Note("failed"));
    KyxSDKManager::ShowBanner("0", Note("shown"), Note("failed"));
    KyxSDKManager::GetGameArchive(1, [this](const std::string&) { calls.push_back("archive"); });
    KyxSDKManager::GetBlockedWords("x", [this](bool, bool) { calls.push_back("words"); });
    KyxSDKManager::SetLeaderboardsProgress("rovalquin", 12);
    KyxSDKManager::ShowLeaderboards();
    // Gives a callback that was put off to a later frame the chance to show up before the list is
    // checked.
    Step();
    EXPECT_TRUE(calls.empty());
}

TEST_F(ManagerTest, TwoArchiveRequestsShareOneSlot) {
    UseAndroid();
    std::vector<std::string> first, second;
    KyxSDKManager::GetGameArchive(1, [&](const std::string& a) { first.push_back(a); });
    // Replaces the callback of the request above. Replies are not matched to requests, so both go
    // to this one, even the "1-0-0" that could have answered the first.
    KyxSDKManager::SetGameArchive(1, "2-2-0", [&](const std::string& a) { second.push_back(a); });
    FromNative(Message(12, R"({"gameArchive":"1-0-0"})"));
    FromNative(Message(12, R"({"gameArchive":"2-2-0"})"));
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, (std::vector<std::string>{"1-0-0", "2-2-0"}));

    Engine::Log::Capture cap;
    FromNative(Message(12, "not json"));
    FromNative(Message(12, R"({"other":1})"));
    // Text that is not JSON and JSON without the key are both logged and dropped, so the callback
    // is not run with an empty archive.
    EXPECT_EQ(second.size(), 2u);
    EXPECT_EQ(cap.Count("has no \"gameArchive\""), 2);
}

TEST_F(ManagerTest, BlockedWordsAndResourcesForwardTheirResults) {
    UseAndroid();
    std::vector<std::string> results;
    KyxSDKManager::GetBlockedWords("", [&](bool req, bool contains) {
        results.push_back(std::string(req ? "ok" : "failed") + (contains ? " contains" : " clean"));
    });
    KyxSDKManager::getGameObbRes("2", [&](const std::string& text) { results.push_back("obb " + text); });
    // Two answers joined by an underscore: whether the request worked, then whether a blocked word
    // was found. Both spellings, "true" and "True", count as true, which gives "ok contains".
    FromNative(Message(13, "true_True"));
    FromNative(Message(8, "done"));
    EXPECT_EQ(results, (std::vector<std::string>{"ok contains", "obb done"}));
}

// What a caller should hear for one ad status. An empty text means that no callback runs.
struct Mapping {
    int status;
    const char* splashLike;  // what splash and banner callers hear
    const char* otherFormat; // what the other formats' callers hear
};

TEST_F(ManagerTest, StatusMappersPassOnlyTheirOwnAdType) {
    UseAndroid();
    // The two columns differ only at 502, which is a failure for splash and banner but is silent
    // for the other formats.
    const std::vector<Mapping> table = {{501, "", ""},          {502, "failed", ""},   {503, "", ""},
                                        {504, "shown", "shown"}, {505, "failed", "failed"},
                                        {506, "clicked", "clicked"}, {507, "closed", "closed"}};
    using Slot = KyxSDK::KyxSDKInterface::AdResult KyxSDK::KyxSDKInterface::*;
    using A = KyxSDKManager::Action;
    struct Format {
        int adType;
        bool splashLike;
        // Points to the back end's slot for this format, so one loop can fetch the mapper that the
        // show call has just stored.
        Slot slot;
        // Takes the callbacks as shown, failed, clicked, closed for each format. The lambdas put
        // them into the order of the real call, so ShowInters receives x, s, f, c.
        std::function<void(A, A, A, A)> show;
    };
    using I = KyxSDK::KyxSDKInterface;
    const std::vector<Format> formats = {
        {1, true, &I::OnSplashResult, [](A s, A f, A c, A x) { KyxSDKManager::ShowSplash(s, f, c, x); }},
        {2, true, &I::OnBannerResult, [](A s, A f, A c, A x) { KyxSDKManager::ShowBanner("0", s, f, c, x); }},
        {3, false, &I::OnIntersResult, [](A s, A f, A c, A x) { KyxSDKManager::ShowInters(x, s, f, c); }},
        {4, false, &I::OnVideoResult,
         [](A s, A f, A c, A x) { KyxSDKManager::ShowReward([] {}, {}, s, f, c, x); }},
        {5, false, &I::OnNativeResult, [](A s, A f, A c, A x) { KyxSDKManager::ShowBigNative(s, f, c, x); }},
        {6, false, &I::OnFloatIconResult,
         [](A s, A f, A c, A x) { KyxSDKManager::ShowFloatIcon(0, 0, s, f, c, x); }},
        {7, false, &I::OnNativeLucencyResult,
         [](A s, A f, A c, A x) { KyxSDKManager::ShowNativeLucency(0, 0, s, f, c, x); }},
    };
    for (const Format& format : formats) {
        // Must run before the slot is read, because showing the ad is what installs the mapper
        // with these callbacks.
        format.show(Note("shown"), Note("failed"), Note("clicked"), Note("closed"));
        const auto& mapper = KyxSDKManager::_interface().*format.slot;
        // Calling an empty std::function would throw, so the test stops here with the ad type
        // named.
        ASSERT_TRUE(mapper) << "ad type " << format.adType;
        for (const Mapping& m : table) {
            KyxSDK::AdParams event;
            event.adType = format.adType;
            event.adStatus = m.status;
            calls.clear();
            mapper(event);
            const std::string expected = format.splashLike ? m.splashLike : m.otherFormat;
            // An exact comparison, so a status that triggers two callbacks fails as well.
            EXPECT_EQ(calls, expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected})
                << "ad type " << format.adType << " status " << m.status;
            // Events of another ad type are not this mapper's.
            calls.clear();
            // Gives another valid type from 1 to 7: 3 becomes 4, and 7 wraps round to 1. The
            // status stays the same, so only the type can be the reason for silence.
            event.adType = format.adType % 7 + 1;
            mapper(event);
            EXPECT_TRUE(calls.empty()) << "ad type " << format.adType << " took type " << event.adType;
        }
    }
}

TEST_F(ManagerTest, TheScreenSizeIsTheEngines) {
    UseChannel(Channel::NoAd);
    Engine::Screen::SetSize(1080, 2340);
    EXPECT_EQ(KyxSDKManager::getWidth(), 1080);
    EXPECT_EQ(KyxSDKManager::getHeight(), 2340);
    // TearDown does not touch the screen size, so it is changed here to keep 1080 by 2340 from
    // reaching later tests.
    Engine::Screen::SetSize(540, 960);
}

} // namespace
