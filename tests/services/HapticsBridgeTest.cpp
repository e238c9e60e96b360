// On Android the game's haptic pulses go to the phone's vibrator through the
// publisher's bridge; elsewhere they never reach it.
#include <gtest/gtest.h>

#include "engine/platform/Haptics.h"
#include "services/KyxSDKManager.h"
#include "tests/services/BridgeFixture.h"

namespace {

using Engine::Haptics;

class HapticsBridgeTest : public ServicesTests::BridgeTest {};

TEST_F(HapticsBridgeTest, OnAndroidEachPulseVibratesForItsLength) {
    auto fake = UseAndroid();
    KyxSDK::KyxSDKManager::_interface(); // the back end is chosen
    fake->commands.clear();
    Haptics::Request(Haptics::Kind::HeavyImpact);
    Haptics::Request(Haptics::Kind::Selection);
    const std::vector<ServicesTests::FakeActivity::Command> expected = {
        {28, std::to_string(Haptics::PulseOf(Haptics::Kind::HeavyImpact).Milliseconds), 1.0f},
        {28, std::to_string(Haptics::PulseOf(Haptics::Kind::Selection).Milliseconds), 1.0f}};
    EXPECT_EQ(fake->commands, expected);
}

TEST_F(HapticsBridgeTest, WithoutAnActivityNoPulseReachesTheBridge) {
    UseChannel(Channel::Android);
    KyxSDK::KyxSDKManager::_interface();
    auto fake = std::make_shared<ServicesTests::FakeActivity>();
    Engine::NativeBridge::SetCurrentActivity(fake); // too late: the desktop back end was chosen
    Haptics::Request(Haptics::Kind::Failure);
    EXPECT_TRUE(fake->commands.empty());
}

} // namespace
