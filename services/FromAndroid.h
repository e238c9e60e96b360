/*
 * Numbers the kinds of native message; KyxSDKCallback::Dowork switches on them, so they must equal
 * what the native side sends.
 */
#pragma once
// Message types of the native SDK's results ("type" of each message).

namespace KyxSDK {

class FromAndroid {
public:
    static constexpr int InitSDKSuccessful = 0;
    static constexpr int InitSDKFail = 1;
    static constexpr int LoginSuccess = 2;
    static constexpr int LoginFail = 3;
    // Exit, PayResult and onRedeemResult are logged but reach no callback.
    static constexpr int Exit = 4;
    static constexpr int PayResult = 5;
    static constexpr int onRedeemResult = 6;
    static constexpr int onResult = 7;
    static constexpr int onResourceResult = 8;
    static constexpr int LogOut = 9;
    static constexpr int onSwitchAccount = 10;
    // No constant has the value 11; such a message is only logged.
    static constexpr int getGameArchive = 12;
    static constexpr int OnSelectResult = 13;
    static constexpr int onAdResult = 14;
};

} // namespace KyxSDK
