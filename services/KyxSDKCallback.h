#pragma once
// Receives the native SDK's results. Native code calls the method
// "recieveMessageFromAndroid" of the object "KyxReceive" with one JSON text
// {"type": "<number>", "msg": "<text>"}; the engine delivers it on the main
// thread between frames. The text comes from outside the game: anything
// malformed is logged and dispatches nothing.

#include <cstddef>
#include <string>

#include "engine/core/Component.h"

namespace KyxSDK {

class KyxSDKCallback : public Engine::Behaviour {
public:
    // Longer messages are not ours; they are refused unread.
    static constexpr std::size_t MaxMessageSize = std::size_t{1} << 20;
    static constexpr const char* ObjectName = "KyxReceive";
    static constexpr const char* MethodName = "recieveMessageFromAndroid";

    // Creates the receiver once, on an object kept across scene loads.
    static void InitCallback();

    void recieveMessageFromAndroid(const std::string& jsonText);
    // Hands one result to the callback the back end holds for it.
    void Dowork(int type, const std::string& msg);

private:
    static inline Engine::Ref<KyxSDKCallback> _instance;
};

} // namespace KyxSDK
