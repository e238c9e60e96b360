/*
 * Keeps a local player, text variables and unlocked achievements in small JSON files, behind
 * static calls that share one State. Reads go through cached copies that are filled on first use.
 * A change is made on a copy, written out as a whole file, and only then put in the cache.
 * Starting up can sign in, and signing in can load, with a notice raised at each stage. The on/off
 * preference is read again on each query, so flipping it takes effect without a restart.
 */
#include "services/cloud/CloudGames.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/SaveFailures.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/Reflector.h"

ENGINE_REGISTER_TYPE(Engine::CloudGames, "Engine::CloudGames")

namespace Engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* AccountFile = "account.json";
constexpr const char* VariablesFile = "variables.json";
constexpr const char* AchievementsFile = "achievements.json";
// Counted in bytes, and applied to both the name and the id of the account.
constexpr std::size_t MaxNameSize = 128;

// One of the cloud files as last read. The files are read lazily and read
// again when the data folder changes (tests, --data-dir).
template <class Content>
struct CachedFile {
    // Also set after a failed read or for an absent file, so that the file is not parsed, and its
    // error not logged, again on each access.
    bool loaded = false;
    // Unreadable when last read: the next write sets it aside first.
    bool broken = false;
    // Where the content was read from; a mismatch with the current cloud folder is what triggers a
    // new read.
    fs::path path;
    Content content;
};

struct State {
    bool initialized = false;
    // On until Initialize says otherwise, so variables can be used before the facility is started.
    bool cloudSave = true;
    bool signedIn = false;
    bool loadComplete = false;
    std::string playerName;
    std::string playerId;
    CachedFile<std::map<std::string, std::string>> variables;
    CachedFile<std::set<std::string>> achievements;
    Event<bool> signedInChanged;
    Event<bool> cloudLoadComplete;
    Event<const std::vector<std::string>&> newCloudValues;
};

// Built on first call, so it does not depend on the order in which other static objects are set
// up.
State& S() {
    static State state;
    return state;
}

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

fs::path CloudFolder() { return Paths::PersistentDataPath() / "cloud"; }

// The whole file as text; throws with the reason when it is missing, too
// large or unreadable. `missing` is set instead of throwing for an absent file.
std::string ReadSmallFile(const fs::path& path, bool& missing) {
    missing = false;
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        missing = true;
        return {};
    }
    // A folder or device under this name is an error, not an absent file, so the caller treats it
    // as broken.
    if (!fs::is_regular_file(status)) throw std::runtime_error("it is not a file");
    const auto size = fs::file_size(path, ec);
    if (ec) throw std::runtime_error(ec.message());
    // Checked before opening, so an oversized file is never pulled into memory. The limit itself
    // is allowed: 262144 bytes pass, 262145 do not.
    if (size > CloudGames::MaxFileSize)
        throw std::runtime_error(std::to_string(size) + " bytes is more than a cloud file may hold (" +
                                 std::to_string(CloudGames::MaxFileSize) + ")");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("it cannot be opened");
    std::ostringstream text;
    text << in.rdbuf();
    if (!in.good() && !in.eof()) throw std::runtime_error("it cannot be read");
    return text.str();
}

// Replaces the file with the whole document. A failure is logged, passed to SaveFailures and
// returned as false, on which callers must leave their cached content as it was.
bool WriteCloudFile(const fs::path& path, const json& doc) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) {
        Log::Error("Cannot create the cloud folder " + path.parent_path().string() + ": " + ec.message());
        SaveFailures::Report(SaveFailures::CauseFor(path.parent_path().string(), ec.message()));
        return false;
    }
    std::string error, reason;
    // Without the replace handler dump throws on text that is not valid UTF-8; with it the bad
    // bytes are stored as the replacement character.
    if (!AtomicFile::Write(path, doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n", error, &reason)) {
        Log::Error("Cannot write " + path.string() + ": " + error);
        SaveFailures::Report(SaveFailures::CauseFor(path.string(), reason));
        return false;
    }
    return true;
}

// Keeps an unreadable cloud file for inspection instead of overwriting it.
void SetAsideIfBroken(bool& broken, const fs::path& path) {
    if (!broken) return;
    broken = false;
    // For example variables.json becomes variables.json.bad beside it; an earlier file of that
    // name is replaced by the rename.
    const fs::path bad = path.string() + ".bad";
    std::error_code ec;
    fs::rename(path, bad, ec);
    if (ec) Log::Error("Cannot set the unreadable " + path.string() + " aside: " + ec.message());
    else Log::Warning("The unreadable " + path.string() + " was kept as " + bad.string());
}

// Sizes are bytes, not characters: 42 three-byte characters make 126 bytes and pass, 43 make 129
// and are refused. Achievement ids follow the same rule.
bool ValidKey(const std::string& key) { return !key.empty() && key.size() <= CloudGames::MaxKeySize; }

// Reads variables.json; false (with the reason logged) when it cannot be used.
bool ReadVariables(CachedFile<std::map<std::string, std::string>>& file) {
    file.loaded = true;
    file.broken = false;
    file.path = CloudFolder() / VariablesFile;
    file.content.clear();
    try {
        bool missing = false;
        const std::string text = ReadSmallFile(file.path, missing);
        if (missing) return true; // an empty cloud
        const json doc = JsonLimits::Parse(text);
        if (!doc.is_object() || !doc.contains("strings") || !doc.at("strings").is_object())
            throw std::runtime_error("it has no \"strings\" object");
        // Collected apart from the cache, so one bad entry late in the file leaves the content
        // empty rather than half filled.
        std::map<std::string, std::string> values;
        for (const auto& [key, value] : doc.at("strings").items()) {
            if (!ValidKey(key)) throw std::runtime_error("the key '" + key.substr(0, 40) + "' is not a valid key");
            if (!value.is_string()) throw std::runtime_error("the value of \"" + key + "\" is not a text");
            std::string text = value.get<std::string>();
            if (text.size() > CloudGames::MaxValueSize)
                throw std::runtime_error("the value of \"" + key + "\" is longer than " +
                                         std::to_string(CloudGames::MaxValueSize) + " bytes");
            values.emplace(key, std::move(text));
        }
        file.content = std::move(values);
        return true;
    } catch (const std::exception& e) {
        file.broken = true;
        Log::Error("The cloud variables " + file.path.string() + " cannot be read: " + e.what());
        return false;
    }
}

// Hands back the cache even when the read failed; the content is then empty and `broken` is set,
// which writers must act on before replacing the file.
auto& Variables() {
    auto& file = S().variables;
    if (!file.loaded || file.path != CloudFolder() / VariablesFile) ReadVariables(file);
    return file;
}

auto& Achievements() {
    auto& file = S().achievements;
    if (file.loaded && file.path == CloudFolder() / AchievementsFile) return file;
    file.loaded = true;
    file.broken = false;
    file.path = CloudFolder() / AchievementsFile;
    file.content.clear();
    try {
        bool missing = false;
        const std::string text = ReadSmallFile(file.path, missing);
        if (missing) return file;
        const json doc = JsonLimits::Parse(text);
        if (!doc.is_object() || !doc.contains("unlocked") || !doc.at("unlocked").is_array())
            throw std::runtime_error("it has no \"unlocked\" list");
        for (const auto& id : doc.at("unlocked")) {
            if (!id.is_string() || !ValidKey(id.get<std::string>()))
                throw std::runtime_error("an entry of \"unlocked\" is not an achievement id");
            // A set, so an id listed twice in the file counts once.
            file.content.insert(id.get<std::string>());
        }
    } catch (const std::exception& e) {
        file.broken = true;
        // Entries go straight into the cache above, so those read before the bad one have to be
        // dropped here.
        file.content.clear();
        Log::Error("The cloud achievements " + file.path.string() + " cannot be read: " + e.what());
    }
    return file;
}

std::string NewPlayerId() {
    std::random_device device;
    // Two draws of the device fill the 64-bit seed, the first in the upper half.
    std::mt19937_64 engine((static_cast<std::uint64_t>(device()) << 32) ^ device());
    std::ostringstream id;
    // Hex without leading zeros: 1 to 16 digits, well inside MaxNameSize.
    id << std::hex << engine();
    return id.str();
}

// The local player of this data folder, made at the first sign-in.
bool ReadOrMakeAccount(std::string& name, std::string& id) {
    const fs::path path = CloudFolder() / AccountFile;
    try {
        bool missing = false;
        const std::string text = ReadSmallFile(path, missing);
        // An absent file falls through to the creation below, without the warning for an
        // unreadable one.
        if (!missing) {
            const json doc = JsonLimits::Parse(text);
            if (!doc.is_object() || !doc.contains("name") || !doc.at("name").is_string() || !doc.contains("id") ||
                !doc.at("id").is_string())
                throw std::runtime_error("it needs a \"name\" and an \"id\" text");
            name = doc.at("name").get<std::string>();
            id = doc.at("id").get<std::string>();
            if (name.empty() || name.size() > MaxNameSize || id.empty() || id.size() > MaxNameSize)
                throw std::runtime_error("the name and the id must be 1 to " + std::to_string(MaxNameSize) +
                                         " bytes long");
            return true;
        }
    } catch (const std::exception& e) {
        // Only a name and an id for the log live here: a new account loses nothing.
        Log::Warning("The cloud account " + path.string() + " cannot be read (" + e.what() +
                     "); making a new local player.");
        // No cached flag exists for the account, so a local one stands in to make the rename
        // happen.
        bool broken = true;
        SetAsideIfBroken(broken, path);
    }
    name = "Local Player";
    id = NewPlayerId();
    // On a failed write the name and id are already filled in, but the result is false and SignIn
    // discards them.
    return WriteCloudFile(path, json{{"name", name}, {"id", id}});
}

} // namespace

void CloudGames::Reflect(Reflector& r) {
    r.Field("CloudSave", CloudSave);
    r.Field("AutoSignIn", AutoSignIn);
    r.Field("AutoCloudLoad", AutoCloudLoad);
}

// Only the first component to wake in a run has its switches applied, since Initialize ignores
// later calls.
void CloudGames::Awake() { Initialize(CloudSave, AutoSignIn, AutoCloudLoad); }

bool CloudGames::IsEnabled() { return !Prefs::HasKey(EnabledKey) || Prefs::GetInt(EnabledKey, 1) != 0; }

// The sign-in state is left alone: switching off hides the player through IsSignedIn, and
// switching on again brings the same player back without a new SignIn.
void CloudGames::SetEnabled(bool enabled) {
    Prefs::SetInt(EnabledKey, enabled ? 1 : 0);
    Prefs::Save();
}

void CloudGames::Initialize(bool cloudSave, bool autoSignIn, bool autoCloudLoad) {
    State& s = S();
    if (s.initialized) return;
    // Set before signing in, because a subscriber to the notice may call Initialize again and must
    // find it done.
    s.initialized = true;
    s.cloudSave = cloudSave;
    if (!IsEnabled()) {
        Log::Info(std::string("Cloud games are switched off (") + EnabledKey + " = 0)");
    } else {
        Log::Info(std::string("Cloud games started, cloud save ") + (cloudSave ? "on" : "off"));
    }
    // Runs while switched off too, so that subscribers still get their notice and do not wait for
    // one.
    if (autoSignIn) SignIn(autoCloudLoad);
}

bool CloudGames::IsInitialized() { return S().initialized; }

// Calling it while already signed in keeps the player and raises the notice again.
void CloudGames::SignIn(bool autoCloudLoad) {
    State& s = S();
    if (!s.signedIn && IsEnabled()) {
        std::string name, id;
        if (ReadOrMakeAccount(name, id)) {
            s.signedIn = true;
            s.playerName = std::move(name);
            s.playerId = std::move(id);
            Log::Info("Signed in to the cloud as " + s.playerName + " (" + s.playerId + ")");
        }
    }
    // Raised before Load, so subscribers hear of the sign-in ahead of the load's own notices.
    s.signedInChanged.Invoke(s.signedIn);
    if (s.signedIn && autoCloudLoad) Load();
}

bool CloudGames::IsSignedIn() { return S().signedIn && IsEnabled(); }

std::string CloudGames::PlayerName() { return IsSignedIn() ? S().playerName : std::string(); }

std::string CloudGames::PlayerId() { return IsSignedIn() ? S().playerId : std::string(); }

void CloudGames::Load() {
    State& s = S();
    if (!IsSignedIn() || !s.cloudSave) return;
    // Must be a copy, taken before ReadVariables clears and refills the same map.
    const std::map<std::string, std::string> before = Variables().content;
    const bool success = ReadVariables(s.variables);
    std::vector<std::string> changed;
    // A failed read empties the cache but names no keys as changed.
    if (success) {
        const auto& after = s.variables.content;
        // With {a:1, b:2, d:5} before and {a:1, b:3, c:4} after, this loop adds b and c, and the
        // next one adds d, which is gone.
        for (const auto& [key, value] : after)
            if (const auto it = before.find(key); it == before.end() || it->second != value) changed.push_back(key);
        for (const auto& [key, value] : before)
            if (!after.count(key)) changed.push_back(key);
    }
    // Set ahead of the notices, so a subscriber that asks IsCloudLoadComplete gets true.
    s.loadComplete = true;
    Log::Info(std::string("Cloud load complete: ") + TrueFalse(success));
    s.cloudLoadComplete.Invoke(success);
    if (!changed.empty()) s.newCloudValues.Invoke(changed);
}

bool CloudGames::IsCloudLoadComplete() { return S().loadComplete; }

// Needs no sign-in, only the facility and cloud save switched on.
std::string CloudGames::GetString(const std::string& key, const std::string& defaultValue) {
    if (!IsEnabled() || !S().cloudSave) return defaultValue;
    const auto& values = Variables().content;
    const auto it = values.find(key);
    return it == values.end() ? defaultValue : it->second;
}

bool CloudGames::SetString(const std::string& key, const std::string& value) {
    if (!IsEnabled() || !S().cloudSave) return false;
    if (!ValidKey(key)) {
        Log::Error("Cloud variable key '" + key.substr(0, 40) + "' is empty or longer than " +
                   std::to_string(MaxKeySize) + " bytes");
        return false;
    }
    if (value.size() > MaxValueSize) {
        Log::Error("Cloud variable \"" + key + "\" not stored: " + std::to_string(value.size()) +
                   " bytes is more than " + std::to_string(MaxValueSize));
        return false;
    }
    auto& file = Variables();
    // Has to come before the write, which would otherwise replace the unreadable file.
    SetAsideIfBroken(file.broken, file.path);
    // The change is made on a copy and cached only once it is on disk, so a failed write leaves
    // GetString returning the old value.
    std::map<std::string, std::string> values = file.content;
    values[key] = value;
    if (!WriteCloudFile(file.path, json{{"strings", values}})) return false;
    file.content = std::move(values);
    return true;
}

void CloudGames::UnlockAchievement(const std::string& id) {
    if (!IsSignedIn()) return;
    if (!ValidKey(id)) {
        Log::Error("Achievement id '" + id.substr(0, 40) + "' is empty or too long");
        return;
    }
    auto& file = Achievements();
    // A repeated unlock ends here, without writing the file or logging again.
    if (file.content.count(id)) return;
    SetAsideIfBroken(file.broken, file.path);
    std::set<std::string> unlocked = file.content;
    unlocked.insert(id);
    if (!WriteCloudFile(file.path, json{{"unlocked", unlocked}})) return;
    file.content = std::move(unlocked);
    Log::Info("Achievement unlocked: " + id);
}

// Unlike unlocking, asking needs no sign-in.
bool CloudGames::IsAchievementUnlocked(const std::string& id) {
    if (!IsEnabled()) return false;
    return Achievements().content.count(id) > 0;
}

Event<bool>& CloudGames::OnSignedInChanged() { return S().signedInChanged; }
Event<bool>& CloudGames::OnCloudLoadComplete() { return S().cloudLoadComplete; }
Event<const std::vector<std::string>&>& CloudGames::OnNewCloudValues() { return S().newCloudValues; }

// Assigns in place, so references to the events stay valid, though their subscribers are gone.
void CloudGames::ResetForTests() { S() = State{}; }

} // namespace Engine
