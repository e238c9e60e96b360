#pragma once
// The device's language, from the operating system's list of preferred
// locales: SDL_GetPreferredLocales in the window program (the system
// settings on a phone, LANG and LANGUAGE on a Linux desktop), the same
// variables read directly in the headless program.

#include <optional>
#include <string>
#include <vector>

namespace Engine {

class Locale {
public:
    struct Entry {
        std::string language; // ISO 639, lower case: "pt"
        std::string country;  // ISO 3166, upper case: "BR"; empty when the system gives none
    };

    // The user's preferred locales, most preferred first. Empty when the
    // system says nothing (a desktop under LANG=C.UTF-8, for instance).
    static std::vector<Entry> Preferred();

    // The device language as one of `known` (codes such as "de" or "pt_BR"):
    // the first preferred locale that matches a code, trying for each, in
    // order, "language_COUNTRY", then "language", then the first code of
    // `known` in that language ("pt" alone gives the first "pt_..." code).
    // With no match, the most preferred locale as "language" or
    // "language_COUNTRY"; "" when the system names none.
    static std::string DeviceLanguage(const std::vector<std::string>& known);
    // The same choice for a given list of preferred locales.
    static std::string Match(const std::vector<Entry>& preferred, const std::vector<std::string>& known);

    // LANG, then the fallbacks listed in LANGUAGE, as a Linux desktop names
    // its preferred locales (before normalising: "pt_BR", "de").
    static std::vector<Entry> FromEnvironment();

    // Replaces what the system reports (tests, a forced language); nullopt
    // asks the system again.
    static void SetPreferredOverride(std::optional<std::vector<Entry>> preferred);

private:
    // What the system reports, before normalising: LocaleSdl.cpp asks SDL,
    // LocaleHeadless.cpp reads the environment.
    static std::vector<Entry> SystemList();
};

} // namespace Engine
