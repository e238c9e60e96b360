/*
 * Holds the sales channel as one reflected enum value and answers yes-or-no questions about it. As
 * a singleton it gives the code one shared place to ask.
 */
#pragma once
// The build's sales channel, set in the start-up scene. It decides which
// back end the services bridge talks to.

#include "engine/serialize/Reflector.h"
#include "helper/SingletonBehaviour.h"

namespace KyxSDK {

class GameSetting : public GameHelper::SingletonBehaviour<GameSetting> {
public:
    enum class ChannelType { Android = 0, Ios = 1, WeiXin = 2, TiKTok = 3, NoAd = 4 };

    // Android applies unless the reflected field sets another channel.
    ChannelType appChannelType = ChannelType::Android;

    // For a listed channel exactly one of these five tests is true.
    bool IsAndroid() const { return appChannelType == ChannelType::Android; }
    bool IsIos() const { return appChannelType == ChannelType::Ios; }
    bool IsWeiXin() const { return appChannelType == ChannelType::WeiXin; }
    bool IsTiKTok() const { return appChannelType == ChannelType::TiKTok; }
    bool IsNoAd() const { return appChannelType == ChannelType::NoAd; }

    void Reflect(Engine::Reflector& r) override;
};

} // namespace KyxSDK

// Pairs each channel with its text name; a channel added to the enum needs an entry here as well.
ENGINE_ENUM_NAMES(KyxSDK::GameSetting::ChannelType, {"Android", KyxSDK::GameSetting::ChannelType::Android},
                  {"Ios", KyxSDK::GameSetting::ChannelType::Ios}, {"WeiXin", KyxSDK::GameSetting::ChannelType::WeiXin},
                  {"TiKTok", KyxSDK::GameSetting::ChannelType::TiKTok},
                  {"NoAd", KyxSDK::GameSetting::ChannelType::NoAd})
