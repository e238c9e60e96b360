#include "engine/platform/Clock.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <fstream>

#include <time.h>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"

namespace Engine {
namespace {

using namespace std::chrono;

class SystemSource final : public Clock::Source {
public:
    Clock::TimePoint WallTime() override { return time_point_cast<Clock::Duration>(system_clock::now()); }

    Clock::Duration BootTime() override {
        timespec ts{};
#ifdef CLOCK_BOOTTIME
        if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0)
            return duration_cast<Clock::Duration>(seconds(ts.tv_sec) + nanoseconds(ts.tv_nsec));
#endif
        // Without a boot clock the monotonic one still cannot be set by the
        // player; it only stops while the device sleeps.
        return duration_cast<Clock::Duration>(steady_clock::now().time_since_epoch());
    }

    std::string BootId() override {
        std::ifstream in("/proc/sys/kernel/random/boot_id");
        std::string id;
        std::getline(in, id);
        return id;
    }

    std::chrono::seconds UtcOffset(Clock::TimePoint at) override {
        const std::time_t t = static_cast<std::time_t>(floor<seconds>(at).time_since_epoch().count());
        std::tm local{};
        if (!localtime_r(&t, &local)) return seconds(0);
        return seconds(local.tm_gmtoff);
    }
};

// What the clock keeps: the latest instant it may read (the limit: the last
// trusted reading carried forward by the boot clock) and the earliest (the
// floor: its last reading; it never reads earlier within one boot), both as
// of the boot-clock value `boot`.
struct Anchor {
    Clock::TimePoint limit;
    Clock::TimePoint floor;
    Clock::Duration boot;
    std::string bootId;
};

// Instants the clock deals in: 1970 to the end of year 9999 (what the date
// text can hold in any time zone). Readings outside are pulled in, so no sum can overflow.
constexpr Clock::TimePoint EarliestInstant{Clock::Duration(0)};
constexpr Clock::TimePoint LatestInstant{
    std::chrono::duration_cast<Clock::Duration>(sys_days(year(9999) / December / 30).time_since_epoch())};
// A boot clock beyond this is no boot clock.
constexpr Clock::Duration LongestUptime = hours(24 * 366 * 200);

Clock::TimePoint Bounded(Clock::TimePoint t) { return std::clamp(t, EarliestInstant, LatestInstant); }
Clock::Duration Bounded(Clock::Duration d) { return std::clamp(d, Clock::Duration(0), LongestUptime); }
// `t` + `d`, stopping at the latest instant instead of overflowing.
Clock::TimePoint Later(Clock::TimePoint t, Clock::Duration d) {
    return d > LatestInstant - t ? LatestInstant : t + d;
}

struct State {
    std::shared_ptr<Clock::Source> source = std::make_shared<SystemSource>();
    bool loaded = false;
    std::optional<Anchor> anchor;
    // What was last written to the preferences, to write only on real change.
    std::optional<Anchor> stored;
};

State& Get() {
    static State s;
    return s;
}

bool ParseInt64(std::string_view text, int64_t& out) {
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

// "v2;<limit µs since 1970>;<floor µs>;<boot µs>;<boot id>", or the older
// "v1;<last reading µs>;<boot µs>;<boot id>" (limit and floor both that
// reading).
std::optional<Anchor> ReadStoredAnchor() {
    if (!Prefs::HasKey(Clock::TrustedKey)) return std::nullopt;
    const std::string text = Prefs::GetString(Clock::TrustedKey);
    std::string_view rest = text;
    auto next = [&rest](std::string_view& field) {
        const size_t cut = rest.find(';');
        if (cut == std::string_view::npos) return false;
        field = rest.substr(0, cut);
        rest.remove_prefix(cut + 1);
        return true;
    };
    const std::string shown = text.size() > 80 ? text.substr(0, 80) + "..." : text;
    std::string_view version, limit, floor, boot;
    int64_t limitValue = 0, floorValue = 0, bootValue = 0;
    bool read = next(version);
    if (read && version == "v2") {
        read = next(limit) && next(floor) && next(boot) && ParseInt64(limit, limitValue) &&
               ParseInt64(floor, floorValue) && ParseInt64(boot, bootValue);
    } else if (read && version == "v1") {
        read = next(limit) && next(boot) && ParseInt64(limit, limitValue) && ParseInt64(boot, bootValue);
        floorValue = limitValue;
    } else {
        read = false;
    }
    if (!read) {
        Log::Warning("The stored trusted time \"" + shown + "\" cannot be read; the clock starts from the device time.");
        return std::nullopt;
    }
    // Ranges first: the values are added to other instants.
    const auto inRange = [](int64_t v) {
        return v >= EarliestInstant.time_since_epoch().count() && v <= LatestInstant.time_since_epoch().count();
    };
    if (!inRange(limitValue) || !inRange(floorValue) || bootValue < 0 || bootValue > LongestUptime.count() ||
        floorValue > limitValue) {
        Log::Warning("The stored trusted time \"" + shown + "\" cannot be read: its values are out of range; the clock "
                     "starts from the device time.");
        return std::nullopt;
    }
    return Anchor{Clock::TimePoint(Clock::Duration(limitValue)), Clock::TimePoint(Clock::Duration(floorValue)),
                  Clock::Duration(bootValue), std::string(rest)};
}

void StoreAnchor(State& s, const Anchor& a) {
    // Re-anchoring every frame would keep the preferences busy for nothing:
    // an anchor stored less than a second of boot time ago carries the same
    // limit forward and a floor at most a second lower.
    if (s.stored && s.stored->bootId == a.bootId && a.boot >= s.stored->boot && a.boot - s.stored->boot < seconds(1) &&
        a.limit >= s.stored->limit && a.floor >= s.stored->floor)
        return;
    Prefs::SetString(Clock::TrustedKey, "v2;" + std::to_string(a.limit.time_since_epoch().count()) + ";" +
                                            std::to_string(a.floor.time_since_epoch().count()) + ";" +
                                            std::to_string(a.boot.count()) + ";" + a.bootId);
    s.stored = a;
}

bool Digits(std::string_view text, size_t at, size_t count, int& out) {
    if (at + count > text.size()) return false;
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    out = value;
    return true;
}

} // namespace

Clock::TimePoint Clock::Now() {
    State& s = Get();
    const TimePoint wall = Bounded(s.source->WallTime());
    const Duration boot = Bounded(s.source->BootTime());
    const std::string bootId = s.source->BootId();
    if (!s.loaded) {
        s.anchor = ReadStoredAnchor();
        s.stored = s.anchor;
        s.loaded = true;
    }

    Anchor next{wall, wall, boot, bootId};
    if (s.anchor) {
        const Anchor& a = *s.anchor;
        if (a.bootId == bootId && boot >= a.boot) {
            // Same boot: the wall time, but no further ahead than the boot
            // clock has run since (the limit), and never earlier than the
            // last reading (the floor). A date set back therefore holds the
            // clock still, and the clock follows the wall again as soon as
            // the wall is back between the two.
            const TimePoint limit = Later(a.limit, boot - a.boot);
            next = Anchor{limit, std::clamp(wall, a.floor, limit), boot, bootId};
        } else {
            // A new boot: at least the device's uptime has passed since the
            // last reading.
            const TimePoint reading = std::max(wall, Later(a.floor, boot));
            next = Anchor{reading, reading, boot, bootId};
        }
    }
    s.anchor = next;
    StoreAnchor(s, next);
    return next.floor;
}

std::chrono::seconds Clock::UtcOffset(TimePoint at) { return Get().source->UtcOffset(at); }

std::string Clock::FormatLocal(TimePoint at) {
    const seconds offset = UtcOffset(at);
    const auto local = floor<seconds>(at) + offset;
    const auto day = floor<days>(local);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> clock{local - day};
    const int64_t offsetMinutes = duration_cast<minutes>(offset).count();
    const int64_t absMinutes = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d%c%02d:%02d", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()), offsetMinutes < 0 ? '-' : '+',
                  static_cast<int>(absMinutes / 60), static_cast<int>(absMinutes % 60));
    return text;
}

std::optional<Clock::TimePoint> Clock::ParseIso8601(std::string_view text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    if (!Digits(text, 0, 4, y) || text.size() < 19 || text[4] != '-' || !Digits(text, 5, 2, mo) || text[7] != '-' ||
        !Digits(text, 8, 2, d) || (text[10] != 'T' && text[10] != ' ') || !Digits(text, 11, 2, h) ||
        text[13] != ':' || !Digits(text, 14, 2, mi) || text[16] != ':' || !Digits(text, 17, 2, se))
        return std::nullopt;
    const year_month_day ymd{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    if (!ymd.ok() || h > 23 || mi > 59 || se > 59) return std::nullopt;

    size_t at = 19;
    Duration fraction{0};
    if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
        ++at;
        const size_t start = at;
        int64_t micros = 0;
        int scale = 100000;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            micros += (text[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == start) return std::nullopt;
        fraction = Duration(micros);
    }

    const auto local = sys_days(ymd) + hours(h) + minutes(mi) + seconds(se) + fraction;
    // Only instants whose local text, in any time zone, is again a year from
    // 1 to 9999: what is read can always be written back and read again.
    const auto writable = [](TimePoint t) -> std::optional<TimePoint> {
        if (t < TimePoint(sys_days(year(1) / January / 2)) || t > TimePoint(sys_days(year(9999) / December / 30)))
            return std::nullopt;
        return t;
    };
    if (at == text.size()) {
        // No offset: local time of the device's zone. Two rounds settle the
        // offset on either side of a daylight-saving change.
        TimePoint guess = local - UtcOffset(local);
        guess = local - UtcOffset(guess);
        return writable(guess);
    }
    if (text[at] == 'Z' && at + 1 == text.size()) return writable(local);
    if (text[at] != '+' && text[at] != '-') return std::nullopt;
    const int sign = text[at] == '-' ? -1 : 1;
    int oh = 0, om = 0;
    if (!Digits(text, at + 1, 2, oh)) return std::nullopt;
    size_t minutesAt = at + 3;
    if (minutesAt < text.size() && text[minutesAt] == ':') ++minutesAt;
    if (!Digits(text, minutesAt, 2, om) || minutesAt + 2 != text.size() || oh > 23 || om > 59) return std::nullopt;
    return writable(local - sign * (hours(oh) + minutes(om)));
}

void Clock::SetSource(std::shared_ptr<Source> source) {
    State& s = Get();
    s.source = source ? std::move(source) : std::make_shared<SystemSource>();
    Forget();
}

void Clock::Forget() {
    State& s = Get();
    s.loaded = false;
    s.anchor.reset();
    s.stored.reset();
}

} // namespace Engine
