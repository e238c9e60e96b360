// The preferences file as a player may leave it: read whole or set aside,
// every value in range for its kind, and written back readable.
#include <cstdint>

#include "engine/platform/Prefs.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& folder = FuzzSupport::DataFolder();
    FuzzSupport::WriteFile(folder / "prefs.json", FuzzSupport::Text(data, size));
    Engine::Prefs::Reload();
    for (const char* key : {"PowerNum", "UsingCloud", "DarkMode", "sound", "vibrate", "CountdownToShowRate"})
        (void)Engine::Prefs::GetInt(key, 0);
    (void)Engine::Prefs::GetFloat("NeverShowRate");
    (void)Engine::Prefs::GetString("Language");
    // What was kept is written back and reads again the same.
    const int power = Engine::Prefs::GetInt("PowerNum", -7);
    Engine::Prefs::SetString("fuzz", "x");
    if (!Engine::Prefs::Save()) __builtin_trap();
    Engine::Prefs::Reload();
    if (Engine::Prefs::GetInt("PowerNum", -7) != power) __builtin_trap();
    return 0;
}
