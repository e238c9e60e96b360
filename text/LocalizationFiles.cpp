/*
 * Checks the language files against each other, and the message keys named in JSON assets against
 * the language files. The constants at the end register both checks with the engine's validator by
 * file suffix while globals are initialised, so no other code has to call them. Both read the
 * whole language folder through FilesOfFolder and use LocalizationManager's parser and key
 * normalisation, so keys are compared in the form the game looks them up. Problems are appended as
 * text lines to a vector the caller owns.
 */
#include "text/LocalizationFiles.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

#include "engine/serialize/Validator.h"
#include "text/LocalizationManager.h"

namespace Korvane {
namespace {

// Holds the dot, as path::extension() returns it. It must stay above kRegistered, whose
// initialiser reads it: globals of one file are initialised in order of definition.
const std::string kExtension = ".txt";
const std::string kReference = "en";

// A file that cannot be read stays in the map with no messages, so the key checks count it as
// lacking every key.
struct LanguageFile {
    std::string code;
    std::filesystem::path path;
    bool readable = false;
    std::unordered_map<std::string, std::string> messages;
};

// Binary mode hands line ends and byte positions to the parser unchanged. An empty file reads
// successfully as empty text; on failure `text` is left alone.
bool Read(const std::filesystem::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

// The language files beside `file` (itself included), by code.
std::map<std::string, LanguageFile> FilesOfFolder(const std::filesystem::path& folder) {
    // Ordered by code, which Check relies on for a stable report and for picking the folder's
    // first file.
    std::map<std::string, LanguageFile> files;
    // With the error code, a folder that cannot be opened gives an empty map instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != kExtension) continue;
        LanguageFile f;
        f.code = entry.path().stem().string();
        f.path = entry.path();
        std::string text;
        f.readable = Read(f.path, text);
        if (f.readable) f.messages = LocalizationManager::ParseMessages(text);
        // The pair copies its key from f.code before f is moved into the value.
        files.emplace(f.code, std::move(f));
    }
    return files;
}

// Codes must match exactly, letter case included.
bool IsGameLanguage(const std::string& code) {
    const auto& valid = LocalizationManager::validLanguages;
    return std::find(valid.begin(), valid.end(), code) != valid.end();
}

// "none" stands for an empty list, so a report never shows a blank where the tokens belong.
std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : " ") + p;
    return out.empty() ? "none" : out;
}

} // namespace

// Takes a copy to lower it in place. "titleMessageKeys" passes by its ending, but "location" must
// be the whole name, so "spawnLocation" does not. The unsigned char matters: tolower is undefined
// for negative values.
bool LocalizationFiles::IsKeyField(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    auto ends = [&](const std::string& tail) {
        return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    return name == "location" || ends("messagekey") || ends("messagekeys") || ends("localizationkey") ||
           ends("localizationkeys");
}

// Visits the tree depth first and parents before children. An object's own key fields therefore
// come out before those nested deeper in it. The stack points into `json`, while the result holds
// copies.
std::vector<std::pair<std::string, std::string>> LocalizationFiles::KeyFields(const nlohmann::json& json) {
    std::vector<std::pair<std::string, std::string>> out;
    // An explicit stack: a scene file may nest deeply.
    std::vector<const nlohmann::json*> pending{&json};
    while (!pending.empty()) {
        const nlohmann::json* j = pending.back();
        pending.pop_back();
        if (j->is_array()) {
            // Pushed in reverse, so that the first element is popped first.
            for (auto it = j->rbegin(); it != j->rend(); ++it) pending.push_back(&*it);
        } else if (j->is_object()) {
            std::vector<const nlohmann::json*> children;
            for (auto it = j->begin(); it != j->end(); ++it) {
                if (IsKeyField(it.key())) {
                    if (it->is_string()) out.emplace_back(it->get<std::string>(), it.key());
                    if (it->is_array())
                        for (const auto& v : *it)
                            if (v.is_string()) out.emplace_back(v.get<std::string>(), it.key());
                }
                // Key fields are walked as well: in {"messageKeys": ["a", {"messageKey": "b"}]}
                // the list gives "a" here, and the object inside it gives "b" later. Plain strings
                // are dropped when popped.
                children.push_back(&*it);
            }
            for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
        }
    }
    return out;
}

void LocalizationFiles::CheckKeyFields(const std::filesystem::path& file, const std::string& relative,
                                       const std::filesystem::path& assetsDir, std::vector<std::string>& problems) {
    std::string text;
    if (!Read(file, text)) return; // the file's own check says so
    const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    // With exceptions off, malformed JSON comes back as a discarded value.
    if (json.is_discarded()) return;
    const auto fields = KeyFields(json);
    // Leaves before the language folder is read, since that parses every file in it.
    if (fields.empty()) return;
    const auto folder = FilesOfFolder(assetsDir / "Localization");
    if (folder.empty()) return; // no language files to check against
    // Counts with the same filter as the loop below. A stray text file in the folder would
    // otherwise raise the total, and "every language file" could not be reached.
    const auto languages = static_cast<size_t>(
        std::count_if(folder.begin(), folder.end(), [](const auto& entry) { return IsGameLanguage(entry.first); }));
    for (const auto& [key, field] : fields) {
        // Looked up in the game's form, "Main Menu" as "mainmenu", but reported as written, so it
        // can be found in the asset.
        const std::string normalized = LocalizationManager::StandarizeString(key);
        std::vector<std::string> lacking;
        for (const auto& [code, f] : folder)
            if (IsGameLanguage(code) && !f.messages.count(normalized)) lacking.push_back(code + kExtension);
        if (lacking.empty()) continue;
        problems.push_back(relative + ": " + field + ": message key \"" + key + "\" is missing from " +
                           (lacking.size() == languages ? std::string("every language file") : Join(lacking)));
    }
}

// Collects the tokens a translation has to keep: "Hi {0}, <b>go</b>" gives "{0}", "<b>" and
// "</b>". Other bracketed text is ignored.
std::vector<std::string> LocalizationFiles::Markup(const std::string& message) {
    std::vector<std::string> out;
    for (size_t i = 0; i < message.size(); ++i) {
        const char open = message[i];
        if (open != '{' && open != '<') continue;
        const char close = open == '{' ? '}' : '>';
        const size_t end = message.find(close, i + 1);
        if (end == std::string::npos) break;
        const std::string token = message.substr(i, end - i + 1);
        // "{0}", "{12}"; "<color=#ef3860>", "</color>", "<b>"...
        const bool placeholder = open == '{' && token.size() > 2 &&
                                 std::all_of(token.begin() + 1, token.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
        const bool tag = open == '<' && token.size() > 2 &&
                         (std::isalpha(static_cast<unsigned char>(token[1])) || token[1] == '/');
        // Only an accepted token is jumped over. After a rejected one the scan goes on with the
        // next character, so the tag in "{x<b>}" is still found. The size tests above rule out
        // "{}", whose empty middle would pass all_of.
        if (placeholder || tag) {
            out.push_back(token);
            i = end;
        }
    }
    return out;
}

// A wrong file name or an unreadable file ends the check, as there is nothing to compare.
// Otherwise the parser's line problems come first, then missing keys, markup differences and
// languages without a file.
void LocalizationFiles::Check(const std::filesystem::path& file, const std::string& relative,
                              std::vector<std::string>& problems) {
    const std::string code = file.stem().string();
    if (!IsGameLanguage(code)) {
        problems.push_back(relative + ": \"" + code +
                           "\" is not a language of the game (file names are the language codes, such as "
                           "pt_BR.txt)");
        return;
    }
    std::string text;
    if (!Read(file, text)) {
        problems.push_back(relative + ": cannot read the file");
        return;
    }
    std::vector<std::string> lineProblems;
    const auto messages = LocalizationManager::ParseMessages(text, &lineProblems);
    for (const auto& p : lineProblems) problems.push_back(relative + ": " + p);

    // Includes this file, which the loop below skips by its code.
    const auto folder = FilesOfFolder(file.parent_path());

    // Keys that another language has and this one lacks.
    std::map<std::string, std::string> missing; // key -> a file that has it
    // emplace keeps the first file found for a key, and the folder is sorted: if de.txt and en.txt
    // both hold a key this file lacks, de.txt is named. The map also puts the reports in key
    // order.
    for (const auto& [otherCode, other] : folder) {
        if (otherCode == code || !IsGameLanguage(otherCode)) continue;
        for (const auto& [key, _] : other.messages)
            if (!messages.count(key)) missing.emplace(key, other.path.filename().string());
    }
    for (const auto& [key, where] : missing)
        problems.push_back(relative + ": no message for key \"" + key + "\" (" + where + " has one)");

    // Placeholders and tags as in the English file.
    if (const auto ref = folder.find(kReference); ref != folder.end() && code != kReference) {
        std::vector<std::string> keys;
        for (const auto& [key, _] : messages) keys.push_back(key);
        // The messages come from an unordered map; sorting keeps the report the same from run to
        // run.
        std::sort(keys.begin(), keys.end());
        for (const auto& key : keys) {
            const auto original = ref->second.messages.find(key);
            // A key that English lacks is reported by the check of the English file, not here.
            if (original == ref->second.messages.end()) continue;
            const auto expected = Markup(original->second);
            const auto found = Markup(messages.at(key));
            // The order counts too: "{1} of {0}" does not match "{0} of {1}".
            if (expected != found)
                problems.push_back(relative + ": key \"" + key + "\" has placeholders and tags [" + Join(found) +
                                   "] where " + kReference + kExtension + " has [" + Join(expected) + "]");
        }
    }

    // The first file of the folder also names the languages without one.
    if (!folder.empty() && folder.begin()->first == code) {
        // Tied to one file because Check runs per file and would repeat these lines for each
        // language. Cutting the file name off `relative` leaves the folder: "Localization/de.txt"
        // less 6 characters is "Localization/".
        for (const auto& lang : LocalizationManager::validLanguages)
            if (!folder.count(lang))
                problems.push_back(relative.substr(0, relative.size() - file.filename().string().size()) + lang +
                                   kExtension + ": missing: the language \"" + lang + "\" has no file");
    }
}

std::vector<std::string> LocalizationFiles::CheckFolder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == kExtension) files.push_back(entry.path());
    // Directory iteration has no set order, so the files are sorted to keep the report stable.
    std::sort(files.begin(), files.end());
    std::vector<std::string> problems;
    if (ec) problems.push_back(folder.string() + ": " + ec.message());
    for (const auto& f : files) Check(f, "Localization/" + f.filename().string(), problems);
    // Without files no Check runs to name the absent languages, so it is done here. After a folder
    // error only that error is reported.
    if (files.empty() && !ec) {
        for (const auto& lang : LocalizationManager::validLanguages)
            problems.push_back("Localization/" + lang + kExtension + ": missing: the language \"" + lang +
                               "\" has no file");
    }
    return problems;
}

namespace {
// `korvane validate` checks the language files with everything else.
[[maybe_unused]] const bool kRegistered = Engine::Validator::RegisterFileCheck(
    kExtension, [](const std::filesystem::path& file, const std::string& relative, std::vector<std::string>& problems) {
        // 13 is the length of "Localization/", so only files directly in that folder pass:
        // "Localization/old/de.txt" has another slash at 16 and is skipped.
        if (relative.rfind("Localization/", 0) != 0 || relative.find('/', 13) != std::string::npos) return;
        LocalizationFiles::Check(file, relative, problems);
    });
// ... and the message keys that scenes, prefabs and data assets name.
void CheckKeyFieldsOf(const std::filesystem::path& file, const std::string& relative, std::vector<std::string>& problems) {
    // Takes the assets folder from the path by length: "/game/assets/scenes/Menu.scene.json" less
    // "scenes/Menu.scene.json" leaves "/game/assets/". This expects the path to end in `relative`;
    // the size test keeps the subtraction from wrapping around.
    const std::string full = file.generic_string();
    if (full.size() < relative.size()) return;
    LocalizationFiles::CheckKeyFields(file, relative, full.substr(0, full.size() - relative.size()), problems);
}
// These constants exist for the effect of their initialisers. A further kind of JSON file needs
// its own line here before its keys are checked.
[[maybe_unused]] const bool kSceneKeysRegistered = Engine::Validator::RegisterFileCheck(".scene.json", CheckKeyFieldsOf);
[[maybe_unused]] const bool kPrefabKeysRegistered = Engine::Validator::RegisterFileCheck(".prefab.json", CheckKeyFieldsOf);
[[maybe_unused]] const bool kAssetKeysRegistered = Engine::Validator::RegisterFileCheck(".asset.json", CheckKeyFieldsOf);
} // namespace

} // namespace Korvane
