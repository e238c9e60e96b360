#pragma once
// The clock that stamina and other timed rewards read. The player can set the
// device's date and time to anything; the clock must not move forward with it.
//
// What it trusts:
//   - The boot-time counter (CLOCK_BOOTTIME: time since the device started,
//     counting sleep). Nobody can set it, but it restarts at every boot.
//   - The device's wall time only as far as the boot-time counter vouches
//     for it: a reading is never later than the last trusted reading plus the
//     boot time that has really passed since. A wall time behind that limit
//     (the clock set back, or corrected back) is taken as it is, since going
//     back grants nothing.
//   - The last trusted reading, kept in the stored preferences under
//     "TrustedClock" with the boot-time value and the boot's identity, so the
//     limit also holds across restarts of the game within one boot.
//   - Across a reboot the counter cannot vouch for the gap, so the wall time
//     is taken on faith there, but never earlier than the last trusted reading
//     plus the time the device has been up since. (The stamina display starts
//     its countdown afresh when the game starts, so a clock set forward before
//     a reboot wins nothing there.)
//   - The very first reading, with nothing stored, takes the wall time.
//   - The device's time zone rules, to turn instants into local times (the
//     stored dates carry their UTC offset, so a zone change moves no due
//     time).
//
// Times are instants (UTC); local date and time text is written in one
// invariant form, ISO 8601 local time with its UTC offset
// ("2024-05-01T12:30:00+02:00"), whatever the device's regional settings.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class Clock {
public:
    using Duration = std::chrono::microseconds;
    using TimePoint = std::chrono::sys_time<Duration>;

    // Where the clock reads the device's time; tests drive their own.
    class Source {
    public:
        virtual ~Source() = default;
        // The device's date and time, as the player has set it.
        virtual TimePoint WallTime() = 0;
        // Time since boot, counting sleep; cannot be set by the player.
        virtual Duration BootTime() = 0;
        // Differs from one boot to the next ("" when unknown).
        virtual std::string BootId() = 0;
        // The local time zone's offset from UTC at that instant.
        virtual std::chrono::seconds UtcOffset(TimePoint at) = 0;
    };

    // The preference that keeps the last trusted reading.
    static constexpr const char* TrustedKey = "TrustedClock";

    // The trusted current instant.
    static TimePoint Now();
    // The local time zone's offset from UTC at `at`.
    static std::chrono::seconds UtcOffset(TimePoint at);

    // "2024-05-01T12:30:00+02:00": local time of the device's zone, whole
    // seconds (fractions are cut), with the offset.
    static std::string FormatLocal(TimePoint at);
    // ISO 8601 date and time: "YYYY-MM-DDTHH:MM:SS", an optional fraction,
    // then "Z", "+HH:MM", "+HHMM" or nothing (local time of the device's
    // zone). Empty for anything else, including impossible dates and
    // instants outside 0001-01-02 to 9999-12-30 (UTC), whose local text in
    // some time zone would not be a four-digit year.
    static std::optional<TimePoint> ParseIso8601(std::string_view text);

    // The device's clocks (nullptr), or a test's.
    static void SetSource(std::shared_ptr<Source> source);
    // Forgets the trusted reading held in memory, so the next reading starts
    // from the stored one, as a new run of the game does.
    static void Forget();
};

} // namespace Engine
