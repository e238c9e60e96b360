// The bridge's toast, its event hub and the claim toggle of its pages.
#include <any>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "services/EventManager.h"
#include "services/ToastMgr.h"
#include "services/ToogleHelper.h"
#include "BridgeFixture.h"
#include "TestLabel.h"

using KyxSDK::ClientEventType;
using KyxSDK::EventManager;

namespace {

class ToastTest : public ServicesTests::BridgeTest {};

// Each thread is joined before the next starts, so the order of the two requests is fixed. The
// panel stays hidden until the frame runs, and the later text is the one left on the label.
TEST_F(ToastTest, AToastFromAnotherThreadShowsOnTheMainThreadNextFrame) {
    auto* toast = Engine::GameObject::Create("Toast")->AddComponent<KyxSDK::ToastMgr>();
    Engine::GameObject* panel = Engine::GameObject::Create("Panel");
    panel->SetActive(false);
    auto* label = Engine::GameObject::Create("Label")->AddComponent<ServicesTests::TestLabel>();
    toast->panel = panel;
    toast->toastText = label;

    std::thread([] { KyxSDK::ToastMgr::Show("first"); }).join();
    // The callback fails the test if it runs, which pins down that Show accepts one but does not
    // call it.
    std::thread([] { KyxSDK::ToastMgr::Show("second", [] { FAIL() << "the callback is not used"; }); }).join();
    EXPECT_FALSE(panel->activeSelf());
    Step();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(label->text, "second");
}

// No toast manager is set up here, yet Show must work: the missing one is reported as an error and
// the text still reaches the log. The second half gives the manager that now exists a component
// that is not a label, which must be reported on the next frame too.
TEST_F(ToastTest, ALabelWithoutTextIsReportedAndAMissingToastIsMade) {
    Engine::Log::Capture cap;
    KyxSDK::ToastMgr::Show("hello");
    Step();
    EXPECT_TRUE(cap.Contains(Engine::LogLevel::Error, "KyxSDK::ToastMgris nothing"));
    EXPECT_TRUE(cap.Contains("Toast: hello"));

    auto* toast = KyxSDK::ToastMgr::Instance();
    toast->toastText = Engine::GameObject::Create("NotALabel")->AddComponent<KyxSDK::ToogleHelper>();
    KyxSDK::ToastMgr::Show("again");
    Step();
    EXPECT_TRUE(cap.Contains(Engine::LogLevel::Error, "has no text"));
}

TEST(EventManagerTest, ListenersGetTheArgumentsUntilTheyLeave) {
    EventManager& hub = EventManager::Instance();
    // The hub is one shared instance, so listeners left by other tests are dropped first. They are
    // dropped again at the end, because the ones added here refer to local variables.
    hub.Clear();
    std::vector<int> pages;
    const auto token = hub.AddListener(ClientEventType::ShowPagePanel, [&](const EventManager::Arguments& args) {
        // The cast throws unless the argument was stored as exactly an int, which is what {2} in
        // the dispatch below gives.
        pages.push_back(std::any_cast<int>(args.at(0)));
    });
    int others = 0;
    hub.AddListener(ClientEventType::OpenBanner, [&](const EventManager::Arguments&) { ++others; });
    hub.DispatchEvent(ClientEventType::ShowPagePanel, {2});
    // An event with neither listeners nor arguments must be harmless, and it must not reach the
    // OpenBanner listener.
    hub.DispatchEvent(ClientEventType::HiddenIcon);
    hub.RemoveListener(ClientEventType::ShowPagePanel, token);
    hub.DispatchEvent(ClientEventType::ShowPagePanel, {3});
    EXPECT_EQ(pages, std::vector<int>{2});
    EXPECT_EQ(others, 0);
    hub.Clear();
}

class ToogleHelperTest : public ServicesTests::BridgeTest {};

TEST_F(ToogleHelperTest, FlippingShowsTheRightButtonsAndTellsThePage) {
    Engine::GameObject* claim = Engine::GameObject::Create("Claim");
    Engine::GameObject* close = Engine::GameObject::Create("Close");
    Engine::GameObject* sign = Engine::GameObject::Create("Sign");
    Engine::GameObject* host = Engine::GameObject::Create("Toggle");
    // The object is switched off before the component is added, so that the refresh on enabling
    // finds the buttons and the selection already assigned.
    host->SetActive(false);
    auto* toggle = host->AddComponent<KyxSDK::ToogleHelper>();
    toggle->BtnClaim = claim;
    toggle->BtnClose = close;
    toggle->ObjSign = sign;
    toggle->IsSelected = true;
    std::vector<ClientEventType> sent;
    for (auto type : {ClientEventType::SelectVideo, ClientEventType::SelectNoVideo})
        EventManager::Instance().AddListener(type, [&sent, type](const EventManager::Arguments&) { sent.push_back(type); });

    host->SetActive(true); // enabling refreshes
    EXPECT_TRUE(claim->activeSelf());
    EXPECT_TRUE(sign->activeSelf());
    EXPECT_FALSE(close->activeSelf());
    // The refresh on enabling only sets the buttons; the page is told nothing until a click
    // changes the selection.
    EXPECT_TRUE(sent.empty());

    // The first click turns the selection from true to false, which swaps claim and sign for close
    // and sends SelectNoVideo. The second click goes back and sends SelectVideo.
    toggle->OnToggleClicked();
    EXPECT_FALSE(toggle->IsSelected);
    EXPECT_FALSE(claim->activeSelf());
    EXPECT_FALSE(sign->activeSelf());
    EXPECT_TRUE(close->activeSelf());
    toggle->OnToggleClicked();
    EXPECT_TRUE(claim->activeSelf());
    EXPECT_EQ(sent, (std::vector<ClientEventType>{ClientEventType::SelectNoVideo, ClientEventType::SelectVideo}));
}

} // namespace
