#include "engine/platform/Locale.h"

#include <algorithm>
#include <cctype>

#include <SDL2/SDL_locale.h>
#include <SDL2/SDL_stdinc.h>

namespace Engine {
namespace {

std::optional<std::vector<Locale::Entry>>& Override() {
    static std::optional<std::vector<Locale::Entry>> preferred;
    return preferred;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// "pt", "BR" / "pt_BR" / "pt-br" / "pt_BR.UTF-8" all become {"pt", "BR"}.
Locale::Entry Normalize(const Locale::Entry& e) {
    std::string language = e.language;
    std::string country = e.country;
    if (const auto cut = language.find_first_of(".@"); cut != std::string::npos) language.resize(cut);
    if (const auto sep = language.find_first_of("_-"); sep != std::string::npos) {
        if (country.empty()) country = language.substr(sep + 1);
        language.resize(sep);
    }
    if (const auto cut = country.find_first_of(".@"); cut != std::string::npos) country.resize(cut);
    return {Lower(language), Upper(country)};
}

bool Known(const std::vector<std::string>& known, const std::string& code) {
    return std::find(known.begin(), known.end(), code) != known.end();
}

} // namespace

std::vector<Locale::Entry> Locale::Preferred() {
    if (Override()) return *Override();
    std::vector<Entry> out;
    SDL_Locale* list = SDL_GetPreferredLocales();
    if (!list) return out;
    for (const SDL_Locale* l = list; l->language; ++l) {
        Entry e = Normalize({l->language, l->country ? l->country : ""});
        // "C" and "POSIX" name no language.
        if (e.language.empty() || e.language == "c" || e.language == "posix") continue;
        out.push_back(std::move(e));
    }
    SDL_free(list);
    return out;
}

std::string Locale::Match(const std::vector<Entry>& preferred, const std::vector<std::string>& known) {
    for (const auto& raw : preferred) {
        const Entry e = Normalize(raw);
        if (e.language.empty()) continue;
        if (!e.country.empty() && Known(known, e.language + "_" + e.country)) return e.language + "_" + e.country;
        if (Known(known, e.language)) return e.language;
        const std::string prefix = e.language + "_";
        for (const auto& code : known)
            if (code.rfind(prefix, 0) == 0) return code;
    }
    for (const auto& raw : preferred) {
        const Entry e = Normalize(raw);
        if (!e.language.empty()) return e.country.empty() ? e.language : e.language + "_" + e.country;
    }
    return "";
}

std::string Locale::DeviceLanguage(const std::vector<std::string>& known) { return Match(Preferred(), known); }

void Locale::SetPreferredOverride(std::optional<std::vector<Entry>> preferred) { Override() = std::move(preferred); }

} // namespace Engine
