// Messages from the native services SDK, delivered as the engine does. Any
// text dispatches or is refused with a logged reason, never a crash.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/NativeBridge.h"
#include "fuzz/FuzzSupport.h"
#include "services/GameSetting.h"
#include "services/KyxSDKCallback.h"
#include "services/KyxSDKManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::DataFolder();
    static std::unique_ptr<Engine::Runtime> runtime = [] {
        auto rt = std::make_unique<Engine::Runtime>();
        Engine::GameObject::Create("GameSetting")->AddComponent<KyxSDK::GameSetting>()->appChannelType =
            KyxSDK::GameSetting::ChannelType::NoAd;
        KyxSDK::KyxSDKManager::Instance();
        KyxSDK::KyxSDKCallback::InitCallback();
        return rt;
    }();
    Engine::NativeBridge::SendMessage(KyxSDK::KyxSDKCallback::ObjectName, KyxSDK::KyxSDKCallback::MethodName,
                                      std::string(FuzzSupport::Text(data, size)));
    runtime->Step(0.02f);
    return 0;
}
