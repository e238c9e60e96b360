#pragma once
// The interface language and its messages. Every language file is read on
// the first lookup and kept for the rest of the run (each sorted into its
// messages when first asked); screens pass message keys and show the answer.
//
// A language file is the text resource "Localization/" + code (assets/
// Localization/en.txt, pt_BR.txt, ...), UTF-8, one message a line:
//   KEY~message text
// Keys match whatever their letter case and spaces ("LEVEL SELECT" and
// "levelselect" are one key); the first line of a key wins. A message keeps
// every character after the key's "~" (including further "~" and the rich-text
// tags), and cannot hold a line break.

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine {
class TextAsset;
}

namespace Korvane {

class LocalizationManager {
public:
    // One loaded language. Its file is read with the others; its messages
    // are sorted out of it the first time one of them is asked for (a run
    // shows one language, seldom two).
    struct IdiomData {
        std::string language;
        std::shared_ptr<Engine::TextAsset> textfile;
        std::unordered_map<std::string, std::string> messageCodesToMessages;
        bool parsed = false;
    };

    // The supported languages, in the order the language picker shows them.
    static inline std::vector<std::string> validLanguages{"en", "pt_BR", "zh", "nl", "fi", "fr", "de", "id", "it",
                                                          "ja", "ko", "pt_PT", "es", "ru", "tr", "vi", "ar"};
    // The language of every answer.
    static inline std::string userLanguage = "zh";

    // The message of `code` in `userLanguage`: "-" with no language set, "."
    // when that language has no file, "?" when its file lacks the key.
    // Loads the languages first if nothing has asked yet.
    static std::string GetMessage(const std::string& code);

    // Lower case, spaces removed: the form keys are compared in.
    static std::string StandarizeString(std::string_view key);

    // The messages of one language file by normalized key. When `problems`
    // is given it receives a line for everything the game would skip or
    // misread: a line without key or message, a repeated key, a key that
    // normalizes to nothing, text that is not UTF-8.
    static std::unordered_map<std::string, std::string> ParseMessages(std::string_view text,
                                                                      std::vector<std::string>* problems = nullptr);

    // The resource path of a language's file.
    static std::string FilePath(const std::string& code) { return "Localization/" + code; }

    // Whether a file was loaded for `code` (loading the languages first).
    static bool HasLanguage(const std::string& code);

    // The keys asked for since the languages were loaded that were answered
    // "?" (as the caller wrote them). Screens show "?" without a word in the
    // log; tests and tools read this list instead.
    static const std::set<std::string>& MissingKeys() { return missingKeys; }

    // Forgets the loaded languages and the chosen one, as a restart of the
    // game does; the next lookup loads everything again.
    static void Unload();

private:
    static std::string GetMessage(const std::string& lang, const std::string& code);
    static void Initialize();

    static inline const std::string defaultLanguage = "zh";
    static inline bool initialized = false;
    static inline std::unordered_map<std::string, IdiomData> idiomsData;
    static inline std::set<std::string> missingKeys;
};

} // namespace Korvane
