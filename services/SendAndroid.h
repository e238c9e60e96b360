#pragma once
// Command numbers of the native SDK: the first argument of every command the
// Android back end sends to the activity.

namespace KyxSDK {

class SendAndroid {
public:
    static constexpr int Login = 1;
    static constexpr int Pay = 2;
    static constexpr int ShowInterVideo = 3;
    static constexpr int BannerAD = 4;
    static constexpr int ShowRewardedVideo = 5;
    static constexpr int Gift = 6;
    static constexpr int payOK = 7;
    static constexpr int Exit = 8;
    static constexpr int ShowSplash = 11;
    static constexpr int getGameObbRes = 12;
    static constexpr int OpenMoment = 13;
    static constexpr int HideBanner = 14;
    // The native SDK knows these, but the bridge asks by query or not at all.
    static constexpr int getBigNativeFlag = 15;
    static constexpr int hideBigNative = 16;
    static constexpr int checkBigNative = 17;
    static constexpr int OpenMoreGame = 18;
    static constexpr int showBigNative = 19;
    static constexpr int UmCustomEvent = 20;
    static constexpr int switchAccount = 22;
    static constexpr int onLogout = 23;
    static constexpr int UmRegisterEvent = 24;
    static constexpr int setGameArchive = 25;
    static constexpr int getGameArchive = 26;
    static constexpr int showNativeInters = 27;
    static constexpr int setVibrator = 28;
    static constexpr int getBlockedWords = 30;
    static constexpr int ClearGameArchive = 31;
    static constexpr int showHiddenVideo = 32;
    static constexpr int ShowFloatIcon = 34;
    static constexpr int HideFloatIcon = 35;
    static constexpr int SelectmutualPush = 37;
    static constexpr int setUserProperty = 38;
    static constexpr int submitExtraData = 39;
    static constexpr int showProtocol = 40;
    static constexpr int showUserAgreement = 41;
    static constexpr int ShowNativeLucency = 42;
    static constexpr int HideNativeLucency = 43;
};

} // namespace KyxSDK
