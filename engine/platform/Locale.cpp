/*
 * Reduces a list of preferred locales to one language code. DeviceLanguage feeds Preferred into
 * Match, and Preferred takes the override if one is set, otherwise the normalised SystemList.
 * FromEnvironment only splits its variables and leaves letter case to Normalize. Match normalises
 * its input again, so a list that never went through Preferred may use the same loose spellings.
 */
#include "engine/platform/Locale.h"

#include <algorithm>
#include <cctype>

#include <cstdlib>

namespace Engine {
namespace {

// An empty list is still an override: Preferred then returns no locales, and only nullopt goes
// back to the system.
std::optional<std::vector<Locale::Entry>>& Override() {
    static std::optional<std::vector<Locale::Entry>> preferred;
    return preferred;
}

std::string Lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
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
    // The encoding goes before the split, so "pt_BR.UTF-8" first becomes "pt_BR" and then "pt" and
    // "BR".
    if (const auto cut = language.find_first_of(".@"); cut != std::string::npos) language.resize(cut);
    if (const auto sep = language.find_first_of("_-"); sep != std::string::npos) {
        // A country given in its own field wins over one written inside the language text.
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
    for (const Entry& raw : SystemList()) {
        Entry e = Normalize(raw);
        // "C" and "POSIX" name no language.
        if (e.language.empty() || e.language == "c" || e.language == "posix") continue;
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<Locale::Entry> Locale::FromEnvironment() {
    // LANG first, then LANGUAGE's colon-separated list of fallbacks; each
    // entry loses its ".encoding" and "@modifier", and "C" is no language.
    // (The LC_* variables choose formats, not the language a person reads.)
    std::string list;
    if (const char* lang = std::getenv("LANG")) list = lang;
    if (const char* fallbacks = std::getenv("LANGUAGE")) {
        if (!list.empty()) list += ':';
        list += fallbacks;
    }
    std::vector<Entry> out;
    size_t begin = 0;
    // For "pt_BR:de" (size 8) the items begin at 0 and 6, then begin becomes 9 and the loop ends.
    // An empty list yields one empty item, which is skipped below.
    while (begin <= list.size()) {
        size_t end = list.find(':', begin);
        if (end == std::string::npos) end = list.size();
        std::string item = list.substr(begin, end - begin);
        begin = end + 1;
        if (const auto cut = item.find('.'); cut != std::string::npos) item.resize(cut);
        if (const auto cut = item.find('@'); cut != std::string::npos) item.resize(cut);
        // Tested after the cuts, so "C.UTF-8" is dropped as well. "POSIX" passes here and is
        // removed in Preferred.
        if (item.empty() || item == "C") continue;
        Entry e;
        if (const auto sep = item.find('_'); sep != std::string::npos) {
            e.language = item.substr(0, sep);
            e.country = item.substr(sep + 1);
        } else {
            e.language = item;
        }
        out.push_back(std::move(e));
    }
    return out;
}

std::string Locale::Match(const std::vector<Entry>& preferred, const std::vector<std::string>& known) {
    // All three attempts are made for one locale before the next is looked at, so a loose match on
    // the first choice beats an exact match on the second. With known codes "pt_PT" and "de", the
    // list "pt_BR", "de" gives "pt_PT". The known codes are compared as written, so they must
    // already have the "pt_BR" form.
    for (const auto& raw : preferred) {
        const Entry e = Normalize(raw);
        if (e.language.empty()) continue;
        if (!e.country.empty() && Known(known, e.language + "_" + e.country)) return e.language + "_" + e.country;
        if (Known(known, e.language)) return e.language;
        const std::string prefix = e.language + "_";
        for (const auto& code : known)
            if (code.rfind(prefix, 0) == 0) return code;
    }
    // Reached only when nothing matched, so the code returned here is not in `known` and the
    // caller must cope with that.
    for (const auto& raw : preferred) {
        const Entry e = Normalize(raw);
        if (!e.language.empty()) return e.country.empty() ? e.language : e.language + "_" + e.country;
    }
    return "";
}

std::string Locale::DeviceLanguage(const std::vector<std::string>& known) { return Match(Preferred(), known); }

void Locale::SetPreferredOverride(std::optional<std::vector<Entry>> preferred) { Override() = std::move(preferred); }

} // namespace Engine
