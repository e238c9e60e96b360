#pragma once
// A fresh world per test with the bridge forgotten, a chosen sales channel,
// and, for the Android channel, a fake activity.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/NativeBridge.h"
#include "engine/platform/Prefs.h"
#include "services/EventManager.h"
#include "services/GameSetting.h"
#include "services/KyxSDKCallback.h"
#include "services/KyxSDKManager.h"
#include "FakeActivity.h"

namespace ServicesTests {

class BridgeTest : public testing::Test {
protected:
    using Channel = KyxSDK::GameSetting::ChannelType;

    void SetUp() override {
        Engine::Prefs::DeleteAll();
        KyxSDK::KyxSDKManager::ResetForTests();
        KyxSDK::EventManager::Instance().Clear();
        Engine::NativeBridge::SetCurrentActivity(nullptr);
        rt = std::make_unique<Engine::Runtime>();
    }
    void TearDown() override {
        rt.reset();
        KyxSDK::KyxSDKManager::ResetForTests();
        Engine::NativeBridge::SetCurrentActivity(nullptr);
        Engine::Time::SetTimeScale(1.0f);
    }

    void UseChannel(Channel channel) {
        Engine::GameObject::Create("GameSetting")->AddComponent<KyxSDK::GameSetting>()->appChannelType = channel;
    }
    // The Android channel speaking to a fake activity whose ads are ready.
    std::shared_ptr<FakeActivity> UseAndroid() {
        auto fake = std::make_shared<FakeActivity>();
        for (const char* flag : {"getVideoFlag", "getIntersFlag", "getHiddenVideoFlag", "getBigNativeFlag",
                                 "getFloatIconFlag", "getNativeLucencyFlag", "isSupportExit", "isSingleGame",
                                 "getCustomSwitch"})
            fake->answers[flag] = true;
        fake->answers["requestChannelValue"] = int32_t{7};
        fake->answers["getNewTime"] = int64_t{1714564800123};
        Engine::NativeBridge::SetCurrentActivity(fake);
        UseChannel(Channel::Android);
        return fake;
    }

    // A message from the native SDK, delivered like the engine does: on the
    // main thread at the start of the next frame.
    void FromNative(const std::string& json) {
        Engine::NativeBridge::SendMessage(KyxSDK::KyxSDKCallback::ObjectName, KyxSDK::KyxSDKCallback::MethodName,
                                          json);
        Step();
    }
    static std::string Message(int type, const std::string& msg) {
        return nlohmann::json{{"type", std::to_string(type)}, {"msg", msg}}.dump();
    }

    void Step() { rt->Step(0.02f); }

    std::unique_ptr<Engine::Runtime> rt;
};

} // namespace ServicesTests
