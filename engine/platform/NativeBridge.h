#pragma once
// The way to the phone's native side. On Android that is the game's activity,
// reached through JNI; a platform without one has no current activity. Calls
// go from the game to the activity by method name; messages come back from
// native code, on any thread, addressed to a method of a named game object,
// and are delivered on the main thread between frames (through the
// Dispatcher), like a call from native code to a script.
//
//   // receiver.cpp: let native code reach OnPushMessage of MyReceiver
//   ENGINE_NATIVE_MESSAGE(MyReceiver, "OnPushMessage", &MyReceiver::OnPushMessage)
//
//   // native side (any thread):
//   Engine::NativeBridge::SendMessage("MyReceiverObject", "OnPushMessage", "{...}");

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

namespace Engine {

class Component;

class NativeBridge {
public:
    using Argument = std::variant<bool, int32_t, int64_t, double, std::string>;
    // What a native method answers; monostate for a method without a result.
    using Value = std::variant<std::monostate, bool, int32_t, int64_t, double, std::string>;

    virtual ~NativeBridge() = default;

    // Calls `method` of the activity. A failure of the native side (no such
    // method, a native exception) is thrown as std::runtime_error.
    virtual Value Call(const std::string& method, const std::vector<Argument>& arguments) = 0;

    // Calls that expect an answer of one kind; any other answer throws
    // std::runtime_error naming the method.
    bool CallBool(const std::string& method, const std::vector<Argument>& arguments = {});
    int32_t CallInt(const std::string& method, const std::vector<Argument>& arguments = {});
    int64_t CallLong(const std::string& method, const std::vector<Argument>& arguments = {});

    // The activity of this run, or null where there is none (desktop).
    static std::shared_ptr<NativeBridge> CurrentActivity();
    static void SetCurrentActivity(std::shared_ptr<NativeBridge> activity);

    // From native code, any thread: at the start of the next frame, calls
    // `methodName` with `message` on the components of the active object
    // named `objectName` that registered that method. An object or method
    // that is not there is logged as an error.
    static void SendMessage(std::string objectName, std::string methodName, std::string message);

    // Registers a method that native messages may call on components of
    // type T (see ENGINE_NATIVE_MESSAGE).
    template <class T>
    static bool RegisterMessageMethod(std::string methodName, void (T::*method)(const std::string&)) {
        return AddMessageMethod(std::move(methodName), [method](Component& c, const std::string& message) {
            auto* target = dynamic_cast<T*>(&c);
            if (!target) return false;
            (target->*method)(message);
            return true;
        });
    }

private:
    using Handler = std::function<bool(Component&, const std::string&)>;
    static bool AddMessageMethod(std::string methodName, Handler handler);
    static void Deliver(const std::string& objectName, const std::string& methodName, const std::string& message);
};

} // namespace Engine

#define ENGINE_NATIVE_CONCAT_INNER(a, b) a##b
#define ENGINE_NATIVE_CONCAT(a, b) ENGINE_NATIVE_CONCAT_INNER(a, b)
#define ENGINE_NATIVE_MESSAGE(T, METHOD_NAME, MEMBER)                                                          \
    namespace {                                                                                                 \
    [[maybe_unused]] const bool ENGINE_NATIVE_CONCAT(_engineNativeMessage, __LINE__) =                          \
        ::Engine::NativeBridge::RegisterMessageMethod<T>(METHOD_NAME, MEMBER);                                  \
    }
