/*
 * Loads the language files, chooses the user's language and looks up messages. Initialize stores
 * the text assets unparsed, and the first lookup in a language parses its text and keeps the
 * result. HasLanguage and the GetMessage without a language initialise on demand, while the one
 * with a language uses only what is already loaded. Keys go through StandarizeString both when
 * parsed and when looked up, so the two sides meet. A failed lookup returns a short mark: "-" for
 * no user language, "." for a language not loaded, "?" for an unknown key.
 */
#include "text/LocalizationManager.h"

#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/platform/Locale.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"

namespace Korvane {
namespace {

// Splits at "\r\n", "\r" or "\n", dropping empty lines; `number` is the
// line's place in the file (1-based), for problem reports.
template <class F>
void ForEachLine(std::string_view text, F&& f) {
    // Empty lines are not passed on but still counted: "a\r\n\nb" calls f with "a", 1 and "b", 3.
    size_t start = 0;
    int number = 1;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) f(text.substr(start, end - start), number);
        if (end == text.size()) break;
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
        ++number;
    }
}

// Where the first invalid UTF-8 sequence starts, or npos.
size_t InvalidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        unsigned min = 0;
        if (c < 0x80) extra = 0;
        else if ((c & 0xE0) == 0xC0) extra = 1, min = 0x80;
        else if ((c & 0xF0) == 0xE0) extra = 2, min = 0x800;
        else if ((c & 0xF8) == 0xF0) extra = 3, min = 0x10000;
        else return i;
        // A sequence cut off by the end of the text is invalid, and this also keeps the loop below
        // within bounds.
        if (i + extra >= s.size()) return i;
        // The shifted mask keeps the payload bits of the lead byte. For E4 B8 AD, extra is 2 and
        // the mask 0x0F, leaving 4; the next bytes make it 0x138 and then 0x4E2D.
        unsigned cp = extra == 0 ? c : (c & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return i;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Refuses overlong forms, values above the Unicode range and surrogates. C0 80, for
        // instance, decodes to 0, below the minimum of 0x80 for two bytes.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return i;
        i += extra + 1;
    }
    return std::string_view::npos;
}

} // namespace

// "Play Again" becomes "playagain". Only the space and the letters A to Z are touched, without
// regard to locale, so tabs and the bytes of non-ASCII characters stay as they are.
std::string LocalizationManager::StandarizeString(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (const char c : key) {
        if (c == ' ') continue;
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return out;
}

std::unordered_map<std::string, std::string> LocalizationManager::ParseMessages(std::string_view text,
                                                                                std::vector<std::string>* problems) {
    std::unordered_map<std::string, std::string> messages;
    // Serves the reports only: it lets a repeated key name the line that came first.
    std::unordered_map<std::string, int> firstLine;
    auto report = [&](int line, const std::string& what) {
        if (problems) problems->push_back("line " + std::to_string(line) + ": " + what);
    };
    // A byte-order mark written by an editor is not part of the first key.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // The scan runs only when a caller wants reports. It stops at the first bad byte, and the
    // lines are parsed all the same.
    if (problems) {
        if (const size_t bad = InvalidUtf8(text); bad != std::string_view::npos) {
            int line = 1;
            // Counts line ends as ForEachLine does, with "\r\n" as one, so both kinds of report
            // agree on line numbers.
            for (size_t i = 0; i < bad; ++i)
                if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
            report(line, "not UTF-8 text (byte " + std::to_string(bad) + ")");
        }
    }
    ForEachLine(text, [&](std::string_view line, int number) {
        // At most two pieces around "~", empty pieces dropped: leading "~"
        // and a run of "~" after the key are skipped; later ones belong to
        // the message.
        size_t keyStart = line.find_first_not_of('~');
        if (keyStart == std::string_view::npos) {
            report(number, "no key and no message");
            return;
        }
        const size_t keyEnd = line.find('~', keyStart);
        if (keyEnd == std::string_view::npos) {
            report(number, "no \"~\" between key and message");
            return;
        }
        const size_t messageStart = line.find_first_not_of('~', keyEnd);
        if (messageStart == std::string_view::npos) {
            report(number, "key \"" + std::string(line.substr(keyStart, keyEnd - keyStart)) + "\" has no message");
            return;
        }
        // For "~~play~~Go ~now" the key is "play" and the message "Go ~now".
        const std::string key = StandarizeString(line.substr(keyStart, keyEnd - keyStart));
        if (key.empty()) report(number, "the key is only spaces");
        // The first line with a key wins. Keys are compared after normalising, so "Play" and
        // "play" count as a repeat.
        if (const auto [it, added] = messages.try_emplace(key, line.substr(messageStart)); !added) {
            report(number, "key \"" + key + "\" repeats line " + std::to_string(firstLine[key]) + " and is ignored");
            return;
        }
        firstLine[key] = number;
    });
    return messages;
}

void LocalizationManager::Initialize() {
    idiomsData.clear();
    for (const auto& code : validLanguages) {
        // A language without a file is simply not offered by the answers.
        auto asset = std::dynamic_pointer_cast<Engine::TextAsset>(
            Engine::Resources::LoadAs(typeid(Engine::TextAsset), FilePath(code), /*quiet=*/true));
        // Also null when the resource loaded is not a text asset, since the cast then fails.
        if (!asset) continue;
        IdiomData idiom;
        idiom.language = code;
        idiom.textfile = asset;
        idiomsData.emplace(code, std::move(idiom));
    }

    // Every run starts in Chinese: the stored choice is set to "zh" first,
    // then read back.
    Engine::Prefs::SetString("Language", "zh");
    const std::string candidate = Engine::Prefs::GetString("Language");
    Engine::Log::Info("语言: " + candidate);

    // Takes the stored choice if its file was loaded, then the device's language on the same
    // condition, and last defaultLanguage. That one is not checked against idiomsData, so without
    // its file lookups answer ".".
    if (idiomsData.count(candidate)) {
        userLanguage = candidate;
    } else {
        const std::string device = Engine::Locale::DeviceLanguage(validLanguages);
        userLanguage = idiomsData.count(device) ? device : defaultLanguage;
    }
    Engine::Log::Info("localization manager initialized: " + std::to_string(idiomsData.size()) +
                      " languages detected; this device language is: " + userLanguage);
    initialized = true;
}

std::string LocalizationManager::GetMessage(const std::string& code) {
    if (!initialized) Initialize();
    if (userLanguage.empty()) return "-";
    return GetMessage(userLanguage, code);
}

std::string LocalizationManager::GetMessage(const std::string& lang, const std::string& code) {
    const auto idiom = idiomsData.find(lang);
    if (idiom == idiomsData.end()) return ".";
    IdiomData& data = idiom->second;
    // Parsed once per language, on first use. No problem list is passed, so lines the parser
    // rejects are dropped silently.
    if (!data.parsed) {
        data.messageCodesToMessages = ParseMessages(data.textfile->text);
        data.parsed = true;
    }
    const auto& messages = data.messageCodesToMessages;
    const auto it = messages.find(StandarizeString(code));
    if (it == messages.end()) {
        // Recorded as the caller wrote it, not in normalised form.
        missingKeys.insert(code);
        return "?";
    }
    std::string message;
    message.reserve(it->second.size());
    for (const char c : it->second)
        if (c != '\r' && c != '\n') message.push_back(c);
    return message;
}

bool LocalizationManager::HasLanguage(const std::string& code) {
    if (!initialized) Initialize();
    return idiomsData.count(code) != 0;
}

// Clearing `initialized` makes the next HasLanguage or GetMessage without a language load the
// files again.
void LocalizationManager::Unload() {
    idiomsData.clear();
    missingKeys.clear();
    initialized = false;
    userLanguage = "zh";
}

} // namespace Korvane
