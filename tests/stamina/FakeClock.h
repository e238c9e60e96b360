#pragma once
// A device clock the test sets by hand: the wall time the player may change,
// the boot counter nobody can, the boot's identity and the time zone.

#include <chrono>
#include <memory>
#include <string>

#include "engine/platform/Clock.h"

namespace StaminaTests {

class FakeClock : public Engine::Clock::Source {
public:
    Engine::Clock::TimePoint wall;
    Engine::Clock::Duration boot{std::chrono::hours(1)};
    std::string bootId = "boot-1";
    std::chrono::seconds offset{0};

    FakeClock() {
        using namespace std::chrono;
        wall = Engine::Clock::TimePoint(sys_days(year(2024) / May / 1) + hours(12));
    }

    // Real time passing: both clocks move.
    void Pass(Engine::Clock::Duration d) {
        wall += d;
        boot += d;
    }

    Engine::Clock::TimePoint WallTime() override { return wall; }
    Engine::Clock::Duration BootTime() override { return boot; }
    std::string BootId() override { return bootId; }
    std::chrono::seconds UtcOffset(Engine::Clock::TimePoint) override { return offset; }

    // Installs a fresh fake as the engine's clock source.
    static std::shared_ptr<FakeClock> Install() {
        auto clock = std::make_shared<FakeClock>();
        Engine::Clock::SetSource(clock);
        return clock;
    }
};

} // namespace StaminaTests
