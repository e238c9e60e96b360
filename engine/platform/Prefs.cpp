/*
 * Keeps one table of typed preferences in memory for the whole process and moves it to and from a
 * JSON file. Reads and changes reach the table through Loaded(), which reads the file on first use
 * and again when its path has changed. Changes only mark the table dirty; Save() turns it into
 * text and hands that to BackgroundSaves, and a failed write marks it dirty again. A small
 * subsystem saves on pause and quit.
 */
#include "engine/core/JsonLimits.h"
#include "engine/platform/Prefs.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <variant>


#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/BackgroundSaves.h"
#include "engine/platform/Paths.h"
#include "engine/platform/SaveFailures.h"

namespace Engine {
namespace {

using Value = std::variant<int, float, std::string>;

// `file` is the path the values were read from and the one Save() writes to. `dirty` means the
// values have changed since they were last handed over for writing.
struct Store {
    bool loaded = false;
    bool dirty = false;
    std::filesystem::path file;
    std::map<std::string, Value> values;
};

Store& State() {
    static Store s;
    return s;
}

std::filesystem::path StoreFile() { return Paths::PersistentDataPath() / "prefs.json"; }

// Replaces the whole table with what the file holds; changes not saved by then are dropped.
void LoadFrom(Store& s) {
    // A save still on its way to the disk is newer than the file.
    BackgroundSaves::Wait();
    // Set before anything can return early: with no file, the store counts as loaded and empty,
    // and later calls do not read again.
    s.loaded = true;
    s.dirty = false;
    s.values.clear();
    s.file = StoreFile();
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(s.file, sizeError);
    if (sizeError) return; // first run
    const auto setAside = [&s](const std::string& why) {
        // Keep the unreadable file for inspection instead of overwriting it.
        const auto bad = s.file.string() + ".bad";
        std::error_code ec;
        std::filesystem::rename(s.file, bad, ec);
        Log::Error("The stored preferences " + s.file.string() + " could not be read (" + why + "); kept as " + bad +
                   " and starting from defaults.");
        // Entries read before the fault go too, so the table is never half file and half defaults.
        s.values.clear();
    };
    if (size > Prefs::MaxFileSize) {
        setAside("it is " + std::to_string(size) + " bytes long, more than the " + std::to_string(Prefs::MaxFileSize) +
                 " a preferences file may hold");
        return;
    }
    std::ifstream in(s.file, std::ios::binary);
    if (!in) return;
    std::ostringstream ss;
    ss << in.rdbuf();
    try {
        const auto json = JsonLimits::Parse(ss.str());
        for (const auto& [key, entry] : json.at("values").items()) {
            const std::string type = entry.at("type").get<std::string>();
            const auto& value = entry.at("value");
            if (type == "int" || type == "float") {
                // A wrong kind of value throws and sets the whole file aside, while a number out
                // of range costs only its own key.
                if (!value.is_number()) throw std::runtime_error("\"" + key + "\" holds no number");
                // Range first: converting a number the type cannot hold is undefined.
                const auto number = type == "int" ? JsonLimits::ToInt(value).has_value() : JsonLimits::ToFloat(value).has_value();
                // For example 3000000000 stored as "int" does not fit a 32-bit int. The store
                // stays clean, so the file keeps the entry until some other change is saved.
                if (!number) {
                    Log::Error(s.file.string() + ": \"" + key + "\" = " + JsonLimits::Shown(value) + " is out of range for " +
                               (type == "int" ? "a whole number" : "a real number") + "; the key is left out.");
                    continue;
                }
                if (type == "int") s.values[key] = *JsonLimits::ToInt(value);
                else s.values[key] = *JsonLimits::ToFloat(value);
            }
            else if (type == "string") s.values[key] = entry.at("value").get<std::string>();
            else throw std::runtime_error("unknown value type '" + type + "' for key '" + key + "'");
        }
    } catch (const std::exception& e) {
        setAside(e.what());
    }
}

// Comparing the path makes a new data folder take effect at the next access, without a call to
// Reload().
Store& Loaded() {
    Store& s = State();
    if (!s.loaded || s.file != StoreFile()) LoadFrom(s);
    return s;
}

// The comparison covers the kind as well as the value: the int 1 over a stored float 1.0 is a
// change.
void Set(const std::string& key, Value v) {
    Store& s = Loaded();
    // Storing the value a key already holds changes nothing on disk: the
    // scenes store their settings again as they start, and each save waits
    // for the disk.
    if (const auto it = s.values.find(key); it != s.values.end() && it->second == v) return;
    s.values[key] = std::move(v);
    s.dirty = true;
}

} // namespace

// Nothing is converted: a key stored as a float gives the default here, even if it holds 2.0. The
// other getters are as strict.
int Prefs::GetInt(const std::string& key, int defaultValue) {
    const auto& values = Loaded().values;
    const auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    if (const int* v = std::get_if<int>(&it->second)) return *v;
    return defaultValue;
}

float Prefs::GetFloat(const std::string& key, float defaultValue) {
    const auto& values = Loaded().values;
    const auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    if (const float* v = std::get_if<float>(&it->second)) return *v;
    return defaultValue;
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
    const auto& values = Loaded().values;
    const auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    return defaultValue;
}

void Prefs::SetInt(const std::string& key, int value) { Set(key, value); }
void Prefs::SetFloat(const std::string& key, float value) { Set(key, value); }
void Prefs::SetString(const std::string& key, const std::string& value) { Set(key, value); }

bool Prefs::HasKey(const std::string& key) { return Loaded().values.count(key) > 0; }

void Prefs::DeleteKey(const std::string& key) {
    Store& s = Loaded();
    if (s.values.erase(key)) s.dirty = true;
}

// Marks the store dirty even if it was empty already, so the next save writes the file.
void Prefs::DeleteAll() {
    Store& s = Loaded();
    s.values.clear();
    s.dirty = true;
}

bool Prefs::Save() {
    Store& s = Loaded();
    if (!s.dirty) return true;
    nlohmann::json values = nlohmann::json::object();
    for (const auto& [key, v] : s.values) {
        // The kind is written beside the value because a JSON number does not tell int from float.
        // JSON has no NaN or infinity either: the library would write null, and the next load
        // would then set the whole file aside, so 0 is stored instead.
        if (const int* i = std::get_if<int>(&v)) values[key] = {{"type", "int"}, {"value", *i}};
        else if (const float* f = std::get_if<float>(&v))
            values[key] = {{"type", "float"}, {"value", std::isfinite(*f) ? *f : 0.0f}};
        else values[key] = {{"type", "string"}, {"value", std::get<std::string>(v)}};
    }
    const nlohmann::json doc = {{"version", 1}, {"values", values}};
    // Replace invalid UTF-8 instead of throwing: a key typed by a player
    // must not make the whole store unsaveable.
    const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    // Cleared before the write is handed over: the failure callback may set it again, and clearing
    // it afterwards would lose that.
    s.dirty = false;
    // Holds its own copies of path and text, since the table may change or be reloaded before the
    // write runs.
    const auto write = [file = s.file, text](std::string& error, std::string& reason) {
        return AtomicFile::Write(file, text, error, &reason);
    };
    return BackgroundSaves::Run(write, [file = s.file](const std::string& error, const std::string& reason) {
        Log::Error("The preferences could not be saved: " + error);
        SaveFailures::Report(SaveFailures::CauseFor(file.string(), reason));
        // Tried again at the next save, unless the store moved meanwhile.
        if (Store& now = State(); now.loaded && now.file == file) now.dirty = true;
    });
}

// Only drops the flag; the next access does the reading.
void Prefs::Reload() { State().loaded = false; }

namespace {

// A phone may kill a backgrounded app without another word: every world
// keeps the preferences on disk when the app leaves the foreground or quits.
class PrefsKeeper final : public Subsystem {
public:
    void ApplicationPause(bool paused) override {
        if (paused) Prefs::Save();
    }
    void ApplicationQuit() override { Prefs::Save(); }
};

} // namespace

// With several runtimes, the first save clears the dirty flag and the others find nothing to
// write, unless that write has failed meanwhile.
ENGINE_DEFAULT_SUBSYSTEM([](Runtime& rt) { rt.AddSubsystem(std::make_unique<PrefsKeeper>()); })

} // namespace Engine
