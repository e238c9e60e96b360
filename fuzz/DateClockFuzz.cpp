// Stored dates and the trusted clock's stored reading: any text reads as a
// date or is refused, a date read writes back as text that reads the same,
// and a stored clock reading never makes the clock overflow or read outside
// the years a date text can hold.
#include <cstdint>
#include <string>

#include "engine/platform/Clock.h"
#include "engine/platform/Prefs.h"
#include "fuzz/FuzzSupport.h"
#include "game/stamina/DateEvents.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::DataFolder();
    const std::string text(FuzzSupport::Text(data, size));

    if (const auto at = Engine::Clock::ParseIso8601(text)) {
        const std::string again = Engine::Clock::FormatLocal(*at);
        const auto reread = Engine::Clock::ParseIso8601(again);
        if (!reread || std::chrono::floor<std::chrono::seconds>(*reread) != std::chrono::floor<std::chrono::seconds>(*at))
            __builtin_trap();
    }

    Engine::Prefs::DeleteAll();
    Engine::Prefs::SetString(Engine::Clock::TrustedKey, text);
    Engine::Clock::Forget();
    const auto now = Engine::Clock::Now();
    const std::string shown = Engine::Clock::FormatLocal(now);
    if (!Engine::Clock::ParseIso8601(shown)) __builtin_trap();

    // The same text as a stored date of the stamina countdown.
    Engine::Prefs::SetString("SavedTime_Key_0", "CountDownRewardKey");
    Engine::Prefs::SetString("CountDownRewardKey", text);
    DateEvents::dates.reset();
    DateEvents::DataLoaded = false;
    (void)DateEvents::GetDate("CountDownRewardKey");
    return 0;
}
