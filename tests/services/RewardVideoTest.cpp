// The rewarded-video flow on each back end: the order of calls, the reward
// codes, the game standing still while the video plays, and the not-ready
// path with its toast.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Dispatcher.h"
#include "services/ToastMgr.h"
#include "BridgeFixture.h"
#include "TestLabel.h"

using Engine::Time;
using KyxSDK::KyxSDKManager;
using ServicesTests::FakeActivity;

namespace {

class RewardVideoTest : public ServicesTests::BridgeTest {
protected:
    // A toast manager with a hidden panel and a label, as a scene has it.
    void BuildToast() {
        auto* toast = Engine::GameObject::Create("Toast")->AddComponent<KyxSDK::ToastMgr>();
        panel = Engine::GameObject::Create("ToastPanel");
        panel->SetActive(false);
        label = panel->AddComponent<ServicesTests::TestLabel>();
        toast->panel = panel;
        toast->toastText = label;
    }
    // The callback keeps only the pointer, so the text must outlive it; the string literals passed
    // by these tests do.
    KyxSDKManager::Action Note(const char* what) {
        return [this, what] { journal.push_back(what); };
    }

    // The tests' callbacks write here, and so does the fake activity once its journal pointer is
    // set to it. Sharing one list is what lets a test check the order of native calls and
    // callbacks together.
    std::vector<std::string> journal;
    Engine::GameObject* panel = nullptr;
    ServicesTests::TestLabel* label = nullptr;
};

// No frame is run and no message is sent, so the reward has to be paid inside ShowReward itself.
// The time scale is 0 within the callback and back at 1 when the call returns.
TEST_F(RewardVideoTest, NoAdsPaysOutAtOnceAndLeavesTheGameRunning) {
    UseChannel(Channel::NoAd);
    int rewards = 0;
    KyxSDKManager::ShowReward([&] {
        ++rewards;
        EXPECT_EQ(Time::timeScale(), 0.0f) << "the game should stand still during the video";
    });
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

// The flow is followed in three stages: the readiness query comes before the command, the game
// stays paused over a frame without an answer, and the reward message both calls success and lets
// time run again.
TEST_F(RewardVideoTest, AndroidPausesShowsAndResumesOnTheReward) {
    auto fake = UseAndroid();
    fake->journal = &journal;
    KyxSDKManager::ShowReward(Note("success"), Note("fail"));
    EXPECT_EQ(journal, (std::vector<std::string>{"query getVideoFlag", "command 5"}));
    ASSERT_EQ(fake->commands.size(), 1u);
    EXPECT_EQ(fake->commands[0].message, "");
    // The fake keeps the time scale with each command, so this proves the pause was in force when
    // the command went out, not merely by the time ShowReward returned.
    EXPECT_EQ(fake->commands[0].timeScale, 0.0f) << "the game must stand still before the video shows";

    Step();
    EXPECT_EQ(Time::timeScale(), 0.0f) << "still waiting for the reward";
    FromNative(Message(7, "1"));
    EXPECT_EQ(journal.back(), "success");
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

// A reward code as the native side sends it, with the callbacks it must cause. An empty list means
// neither success nor fail.
struct RewardCode {
    const char* code;
    std::vector<std::string> calls;
};

class RewardCodeTest : public RewardVideoTest, public testing::WithParamInterface<RewardCode> {};

// Codes other than "1" and "0" call neither callback but must still set the time scale back to 1,
// or the game would stay frozen after the video. The word "true" counts as one of these unknown
// codes.
TEST_P(RewardCodeTest, TheCodeDecidesTheCallbackAndAlwaysResumesTheGame) {
    UseAndroid();
    KyxSDKManager::ShowReward(Note("success"), Note("fail"));
    FromNative(Message(7, GetParam().code));
    EXPECT_EQ(journal, GetParam().calls) << "code \"" << GetParam().code << "\"";
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Codes, RewardCodeTest,
                         testing::Values(RewardCode{"1", {"success"}}, RewardCode{"0", {"fail"}},
                                         RewardCode{"2", {}}, RewardCode{"", {}}, RewardCode{"true", {}}));

TEST_F(RewardVideoTest, NotReadyFailsShowsTheToastInOrderAndLeavesTheTimeScale) {
    auto fake = UseAndroid();
    fake->answers["getVideoFlag"] = false;
    BuildToast();
    // Half speed is neither the paused nor the normal value, so both a pause and a reset to 1 on
    // this path would be noticed.
    Time::SetTimeScale(0.5f);
    // The toast is queued on the dispatcher, so its place in the order can be read from the
    // queue's length: onAdShowFailed still sees this count, and fail sees one more.
    const size_t pending = Engine::Dispatcher::PendingCount();
    KyxSDKManager::ShowReward(Note("success"), [&] {
        journal.push_back("fail");
        EXPECT_EQ(Engine::Dispatcher::PendingCount(), pending + 1) << "the toast comes before fail";
    },
                              {}, [&] {
                                  journal.push_back("onAdShowFailed");
                                  EXPECT_EQ(Engine::Dispatcher::PendingCount(), pending);
                              });
    EXPECT_EQ(journal, (std::vector<std::string>{"onAdShowFailed", "fail"}));
    EXPECT_TRUE(fake->commands.empty());
    EXPECT_EQ(Time::timeScale(), 0.5f);

    EXPECT_FALSE(panel->activeSelf()) << "the toast is shown on the next frame";
    Step();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(label->text, "暂时没有广告！");
}

// A query that breaks counts as the answer "not ready": the error is logged, fail is called, and
// the time scale is still 1 afterwards.
TEST_F(RewardVideoTest, AFailingReadinessQueryTakesTheNotReadyPath) {
    auto fake = UseAndroid();
    fake->failing.insert("getVideoFlag");
    Engine::Log::Capture cap;
    KyxSDKManager::ShowReward(Note("success"), Note("fail"));
    EXPECT_EQ(journal, (std::vector<std::string>{"fail"}));
    EXPECT_TRUE(cap.Contains(Engine::LogLevel::Error, "native failure in getVideoFlag"));
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

// Here the readiness query succeeds and the command after it breaks. No reward message can then
// come to resume the game, so ShowReward itself has to leave the time scale at 1 and call fail.
TEST_F(RewardVideoTest, AVideoThatCannotBeAskedForFailsAndDoesNotFreezeTheGame) {
    auto fake = UseAndroid();
    fake->failing.insert(KyxSDK::KyxSDKInterfaceAndroid::CommandMethod);
    Engine::Log::Capture cap;
    KyxSDKManager::ShowReward(Note("success"), Note("fail"));
    EXPECT_EQ(journal, (std::vector<std::string>{"fail"}));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(cap.Contains(Engine::LogLevel::Error, "command 5"));
}

// The callback throws while the message is being delivered. The game must resume all the same, and
// the exception must end up in the log instead of leaving FromNative.
TEST_F(RewardVideoTest, ARewardCallbackThatThrowsStillResumesTheGame) {
    UseAndroid();
    KyxSDKManager::ShowReward([] { throw std::runtime_error("broken reward"); });
    Engine::Log::Capture cap;
    FromNative(Message(7, "1"));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(cap.Contains(Engine::LogLevel::Error, "broken reward"));
}

// Six statuses give four calls, so at least two of them reach none of these callbacks. Success is
// not among the calls either: a status does not pay the reward, only the separate reward message
// does.
TEST_F(RewardVideoTest, TheVideoStatusReachesTheOptionalCallbacks) {
    UseAndroid();
    KyxSDKManager::ShowReward(Note("success"), {}, Note("shown"), Note("showFailed"), Note("clicked"), Note("closed"));
    for (int status : {501, 502, 504, 506, 505, 507})
        FromNative(Message(14, nlohmann::json{{"adType", "4"}, {"adStatus", std::to_string(status)}}.dump()));
    EXPECT_EQ(journal, (std::vector<std::string>{"shown", "clicked", "showFailed", "closed"}));
}

// The hidden video has its own readiness query and command number but is paid by the same reward
// message, type 7. The time scale stays at 1 while it waits.
TEST_F(RewardVideoTest, TheHiddenVideoAsksItsOwnFormatAndLeavesTheTimeScale) {
    auto fake = UseAndroid();
    fake->journal = &journal;
    KyxSDKManager::ShowHidenVideo(Note("success"), Note("fail"));
    EXPECT_EQ(journal, (std::vector<std::string>{"query getHiddenVideoFlag", "command 32"}));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    FromNative(Message(7, "1"));
    EXPECT_EQ(journal.back(), "success");

    // The journal is emptied so that the second run is judged alone: after a negative answer fail
    // follows the query at once, with no command between them.
    journal.clear();
    fake->answers["getHiddenVideoFlag"] = false;
    KyxSDKManager::ShowHidenVideo(Note("success"), Note("fail"));
    EXPECT_EQ(journal, (std::vector<std::string>{"query getHiddenVideoFlag", "fail"}));
}

} // namespace
