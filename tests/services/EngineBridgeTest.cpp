// The engine's main-thread dispatcher and its bridge to native code.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Dispatcher.h"
#include "engine/platform/NativeBridge.h"

using Engine::Dispatcher;
using Engine::NativeBridge;

namespace BridgeProbes {

// Checks how work from elsewhere reaches the main thread and how typed answers come back from
// native code. Posted actions wait in the dispatcher until the runtime steps a frame; named
// messages wait likewise, then look for an active object by name and a method registered on its
// behaviour. The two probes are such receivers, one recording what it gets and one throwing. The
// last test needs no runtime, as it only reads answers through a bridge that returns whatever the
// test has set.
struct Receiver : Engine::Behaviour {
    std::vector<std::string> received;
    // The thread of the latest delivery. Until then it is a default id, which equals no running
    // thread, so a missing delivery cannot pass the thread check.
    std::thread::id thread;
    void OnPush(const std::string& message) {
        received.push_back(message);
        thread = std::this_thread::get_id();
    }
};

// Fails on purpose, to show that an exception in a receiver is logged and does not leave the
// frame.
struct Thrower : Engine::Behaviour {
    void OnPush(const std::string&) { throw std::runtime_error("receiver broke"); }
};

} // namespace BridgeProbes

// Ties the method name used in SendMessage to the member function. The lookup goes by this string,
// so it must match the sender's text exactly.
ENGINE_NATIVE_MESSAGE(BridgeProbes::Receiver, "OnPush", &BridgeProbes::Receiver::OnPush)
ENGINE_NATIVE_MESSAGE(BridgeProbes::Thrower, "OnPush", &BridgeProbes::Thrower::OnPush)

namespace {

TEST(Dispatcher, ActionsFromManyThreadsRunOnTheMainThreadInTheNextFrame) {
    Engine::Runtime rt;
    // One list per poster, sized before the threads start. The lists and threads have no lock,
    // because the actions that write to them are expected to run one after another on the main
    // thread.
    std::vector<std::vector<int>> seen(4);
    std::vector<std::thread::id> threads;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([t, &seen, &threads] {
            for (int i = 0; i < 250; ++i)
                Dispatcher::Post([t, i, &seen, &threads] {
                    seen[t].push_back(i);
                    threads.push_back(std::this_thread::get_id());
                });
        });
    // Joining first makes the count exact: 4 posters with 250 actions each give 1000 waiting.
    for (auto& p : posters) p.join();
    EXPECT_EQ(Dispatcher::PendingCount(), 1000u);
    EXPECT_TRUE(seen[0].empty());
    rt.Step(0.02f);
    // Order is promised only within one poster; how the four mix depends on thread timing and is
    // not checked.
    for (int t = 0; t < 4; ++t) {
        ASSERT_EQ(seen[t].size(), 250u);
        for (int i = 0; i < 250; ++i) ASSERT_EQ(seen[t][i], i) << "posting order kept";
    }
    for (const auto& id : threads) ASSERT_EQ(id, std::this_thread::get_id());
}

TEST(Dispatcher, LaterPostsWaitAFrameAndAFailureStopsNothing) {
    Engine::Runtime rt;
    std::vector<std::string> order;
    // The inner post happens while the queue is being run and must wait for the next frame, so an
    // action that reposts itself cannot keep a frame from ending.
    Dispatcher::Post([&] {
        order.push_back("a");
        Dispatcher::Post([&] { order.push_back("posted while running"); });
    });
    // Placed between the two others, so that "b" proves the rest of the queue still runs after an
    // exception.
    Dispatcher::Post([] { throw std::runtime_error("boom"); });
    Dispatcher::Post([&] { order.push_back("b"); });
    Engine::Log::Capture cap;
    rt.Step(0.02f);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(cap.Contains(Engine::LogLevel::Error, "boom"));
    rt.Step(0.02f);
    EXPECT_EQ(order.back(), "posted while running");
}

TEST(Dispatcher, WaitingActionsGoWithTheWorld) {
    bool ran = false;
    {
        // The inner scope ends this runtime before it has stepped, with one action still waiting.
        // The flag lives outside, so a leftover action run by the next world would be seen.
        Engine::Runtime rt;
        Dispatcher::Post([&ran] { ran = true; });
    }
    Engine::Runtime next;
    next.Step(0.02f);
    EXPECT_FALSE(ran);
    EXPECT_EQ(Dispatcher::PendingCount(), 0u);
}

TEST(NativeBridgeMessages, ReachTheNamedObjectsMethodOnTheMainThread) {
    Engine::Runtime rt;
    auto* receiver = Engine::GameObject::Create("Receiver")->AddComponent<BridgeProbes::Receiver>();
    // Sent from another thread that has finished before the check below, so an empty list means
    // the message is waiting and not merely late.
    std::thread([] { NativeBridge::SendMessage("Receiver", "OnPush", "{\"a\":1}"); }).join();
    EXPECT_TRUE(receiver->received.empty());
    rt.Step(0.02f);
    EXPECT_EQ(receiver->received, std::vector<std::string>{"{\"a\":1}"});
    EXPECT_EQ(receiver->thread, std::this_thread::get_id());
}

TEST(NativeBridgeMessages, MissingTargetsAndFailingReceiversAreLogged) {
    Engine::Runtime rt;
    Engine::GameObject::Create("Plain");
    Engine::GameObject::Create("Broken")->AddComponent<BridgeProbes::Thrower>();
    Engine::GameObject* hidden = Engine::GameObject::Create("Hidden");
    auto* hiddenReceiver = hidden->AddComponent<BridgeProbes::Receiver>();
    // An inactive object counts as missing, so the error for it reads the same as for a name that
    // does not exist.
    hidden->SetActive(false);
    Engine::Log::Capture cap;
    NativeBridge::SendMessage("Nobody", "OnPush", "x");
    NativeBridge::SendMessage("Plain", "OnPush", "x");
    NativeBridge::SendMessage("Broken", "OnPush", "x");
    // Sent after the message to the throwing receiver, so its log entry also shows that delivery
    // carries on after a failure.
    NativeBridge::SendMessage("Hidden", "OnPush", "x");
    rt.Step(0.02f);
    EXPECT_TRUE(cap.Contains(Engine::LogLevel::Error, "no active object named 'Nobody'"));
    EXPECT_TRUE(cap.Contains(Engine::LogLevel::Error, "'Plain' has no method 'OnPush'"));
    EXPECT_TRUE(cap.Contains(Engine::LogLevel::Error, "receiver broke"));
    EXPECT_TRUE(cap.Contains(Engine::LogLevel::Error, "no active object named 'Hidden'"));
    EXPECT_TRUE(hiddenReceiver->received.empty());
}

// Ignores the method name and arguments, so the names in the calls below are free and only the
// kind of answer matters.
class AnswerBridge : public NativeBridge {
public:
    Value answer;
    Value Call(const std::string&, const std::vector<Argument>&) override { return answer; }
};

TEST(NativeBridgeCalls, TypedCallsRejectAnswersOfAnotherKind) {
    AnswerBridge bridge;
    bridge.answer = true;
    EXPECT_TRUE(bridge.CallBool("flag"));
    EXPECT_THROW(bridge.CallInt("flag"), std::runtime_error);
    bridge.answer = int32_t{5};
    EXPECT_EQ(bridge.CallInt("n"), 5);
    // A 32-bit answer may be widened, so 5 is accepted as a long. A bool is not turned into an
    // int, nor an int into a bool.
    EXPECT_EQ(bridge.CallLong("n"), 5);
    EXPECT_THROW(bridge.CallBool("n"), std::runtime_error);
    // No value at all is an error too and does not become 0.
    bridge.answer = std::monostate{};
    EXPECT_THROW(bridge.CallLong("time"), std::runtime_error);
}

} // namespace
