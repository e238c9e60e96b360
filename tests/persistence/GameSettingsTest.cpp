// The settings file with its colour-blind switch, and the stored preference
// keys: their defaults, which defaults are stored at once, and that writes
// reach the disk.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "game/progress/GameSettings.h"
#include "game/progress/StoredPreferences.h"
#include "helper/file_utils/GameSaveFile.h"
#include "tests/persistence/PersistenceFixture.h"

using namespace PersistenceTesting;
using Engine::LogLevel;
using Engine::Log;
using Engine::Prefs;
using Korvane::SavedData::GameSettings;
using Korvane::SavedData::StoredPreferences;

namespace {

using GameSettingsTest = PersistenceTest;

// Reading and writing differ here: a read with no file answers false and leaves the folder empty,
// while a single set call creates the file without a separate save step.
TEST_F(GameSettingsTest, ColourBlindModeIsOffAtFirstAndStoredAtOnceWhenSwitched) {
    EXPECT_FALSE(GameSettings::ColorBlindMode());
    EXPECT_FALSE(Exists("setting.ank")) << "reading created the file";

    GameSettings::SetColorBlindMode(true);
    // The raw bytes are checked instead of reading the value back, so a change to the stored
    // format fails here even if reader and writer still agree with each other.
    const auto bytes = Bytes("setting.ank");
    ASSERT_EQ(bytes.size(), 171u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 4, bytes.end()), (std::vector<std::uint8_t>{0x08, 0x01, 0x01, 0x0B}));
    // No setting.ank existed before this write, so there is nothing to back up.
    EXPECT_FALSE(Exists("Backup_setting.ank"));

    // Restart drops the loaded settings but keeps the files. Without it the getter could answer
    // from memory and prove nothing about the disk.
    Restart();
    EXPECT_TRUE(GameSettings::ColorBlindMode()) << "the switch did not survive a restart";
    // Off is also the default, but the file held true until now, so a lost write would show up as
    // true after the second restart.
    GameSettings::SetColorBlindMode(false);
    Restart();
    EXPECT_FALSE(GameSettings::ColorBlindMode());
}

TEST_F(GameSettingsTest, TheFileIsReadOncePerRun) {
    GameSettings::SetColorBlindMode(true);
    Restart();
    EXPECT_TRUE(GameSettings::ColorBlindMode());
    // This save bypasses GameSettings: the file now says false while the loaded value is true. The
    // getter must keep answering true until the next restart.
    ASSERT_TRUE(GameHelper::FileUtils::GameSaveFile::Save("setting.ank", GameHelper::FileUtils::GameSaveArray({false})));
    EXPECT_TRUE(GameSettings::ColorBlindMode()) << "the file was read again in the same run";
}

TEST_F(GameSettingsTest, AFileWithoutASwitchCountsAsNoFile) {
    using GameHelper::FileUtils::EnumArray;
    using GameHelper::FileUtils::GameSaveArray;
    // All three are well-formed saves that hold no bool: a number, an enum array and an empty
    // list.
    const std::vector<GameSaveArray> cases = {
        GameSaveArray({int32_t{1}}),
        GameSaveArray({EnumArray{"Korvane.SavedData.LevelState", {1}}}),
        GameSaveArray(),
    };
    for (const auto& save : cases) {
        // Each round needs a fresh run, otherwise the settings loaded in the round before would be
        // used and the new file ignored.
        Restart();
        ASSERT_TRUE(GameHelper::FileUtils::GameSaveFile::Save("setting.ank", save));
        // ReadStored is asked first, while setting.ank is still in place; after both calls the
        // file must have moved to setting.ank.bad. Files outlive Restart, so from the second round
        // on the move also has to cope with a .bad file already there.
        EXPECT_EQ(GameSettings::ReadStored().Source, GameSettings::StoredSettings::Origin::Unreadable);
        EXPECT_FALSE(GameSettings::ColorBlindMode());
        EXPECT_FALSE(Exists("setting.ank")) << "the unreadable file stays in place";
        EXPECT_TRUE(Exists("setting.ank.bad")) << "the unreadable file is not kept aside";
    }
    Restart();
    WriteBytes("setting.ank", "garbage");
    // Capturing starts after the garbage is written and before the first read, so it sees the
    // lines of the load itself. Bytes that are no save at all must give the same warning as a file
    // never created.
    Log::Capture cap;
    EXPECT_FALSE(GameSettings::ColorBlindMode());
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "File has not been created yet (default values will used) : setting.ank"));
}

class StoredPreferencesTest : public PersistenceTest {
protected:
    // The value on disk, as the next run of the game reads it.
    static bool OnDisk(const char* key) {
        // Reloading discards values held only in memory, so a key that was set but not flushed
        // counts as absent. It also means that Prefs reads after this call see the disk values.
        Prefs::Reload();
        return Prefs::HasKey(key);
    }
};

TEST_F(StoredPreferencesTest, UsingCloudIsStoredAsOneWhenAbsentAndLogsWhatItFinds) {
    {
        Log::Capture cap;
        EXPECT_TRUE(StoredPreferences::ReadUsingCloud());
        EXPECT_TRUE(HasLine(cap, LogLevel::Info, "Has No UsingCloud Key!"));
        ASSERT_TRUE(OnDisk("UsingCloud"));
        EXPECT_EQ(Prefs::GetInt("UsingCloud"), 1);
    }
    struct Case {
        int stored;
        bool expected;
        const char* line;
    };
    // Any value but 0 counts as on: 7 reads as true and is logged as True.
    for (const Case c : {Case{0, false, "Has Using Clud Key: It is- False"}, Case{1, true, "Has Using Clud Key: It is- True"},
                         Case{7, true, "Has Using Clud Key: It is- True"}}) {
        SCOPED_TRACE(c.stored);
        Prefs::SetInt("UsingCloud", c.stored);
        Log::Capture cap;
        EXPECT_EQ(StoredPreferences::ReadUsingCloud(), c.expected);
        EXPECT_TRUE(HasLine(cap, LogLevel::Info, c.line));
        // With 7 stored, the read returns true but must leave 7 in place, not turn it into 1.
        EXPECT_EQ(Prefs::GetInt("UsingCloud"), c.stored) << "a present key was rewritten";
    }
}

TEST_F(StoredPreferencesTest, DefaultsOfAbsentKeysAndWhichOfThemAreStored) {
    EXPECT_FALSE(StoredPreferences::ReadDarkMode());
    EXPECT_TRUE(OnDisk("DarkMode"));
    // The fallback of -1 tells a stored 0 from a missing key, which a fallback of 0 would hide.
    EXPECT_EQ(Prefs::GetInt("DarkMode", -1), 0);

    EXPECT_EQ(StoredPreferences::ReadSound(), 1);
    EXPECT_TRUE(OnDisk("sound"));
    EXPECT_EQ(Prefs::GetInt("sound", -1), 1);

    EXPECT_FALSE(StoredPreferences::ReadVibrate());
    EXPECT_FALSE(StoredPreferences::ReadCountdownToShowRate());
    EXPECT_FALSE(StoredPreferences::HasNeverShowRate());
    EXPECT_FALSE(StoredPreferences::HasGDPRConsent());
    EXPECT_FALSE(StoredPreferences::ReadLanguage());
    // Checked after all five reads, so none of them may have written its default, unlike the dark
    // mode and sound reads above.
    for (const char* key : {"vibrate", "CountdownToShowRate", "NeverShowRate", "GDPRConsent", "Language"})
        EXPECT_FALSE(OnDisk(key)) << key << " was stored by a read";
}

TEST_F(StoredPreferencesTest, StoredValuesAreReadAsTheirRowsSay) {
    // Unlike the cloud key, where 7 means on, these switches accept only 1, so 2 reads as off.
    Prefs::SetInt("DarkMode", 2);
    EXPECT_FALSE(StoredPreferences::ReadDarkMode()) << "only 1 is the dark theme";
    Prefs::SetInt("DarkMode", 1);
    EXPECT_TRUE(StoredPreferences::ReadDarkMode());
    Prefs::SetInt("vibrate", 2);
    EXPECT_FALSE(StoredPreferences::ReadVibrate()) << "only 1 is vibration on";
    Prefs::SetInt("sound", 0);
    EXPECT_EQ(StoredPreferences::ReadSound(), 0);
    Prefs::SetInt("CountdownToShowRate", 0);
    EXPECT_EQ(StoredPreferences::ReadCountdownToShowRate(), 0);
}

TEST_F(StoredPreferencesTest, EveryWriteReachesTheDiskAtOnce) {
    struct Case {
        const char* key;
        std::function<void()> write;
        std::function<void()> check;
    };
    // Each check looks at the raw preference, which also pins its type: NeverShowRate is stored as
    // a float, the other flags as ints.
    const std::vector<Case> cases = {
        {"DarkMode", [] { StoredPreferences::WriteDarkMode(true); }, [] { EXPECT_EQ(Prefs::GetInt("DarkMode"), 1); }},
        {"GDPRConsent", [] { StoredPreferences::StoreGDPRConsent(); }, [] { EXPECT_EQ(Prefs::GetInt("GDPRConsent"), 1); }},
        {"Language", [] { StoredPreferences::WriteLanguage("fr"); }, [] { EXPECT_EQ(Prefs::GetString("Language"), "fr"); }},
        {"sound", [] { StoredPreferences::WriteSound(false); }, [] { EXPECT_EQ(Prefs::GetInt("sound", -1), 0); }},
        {"vibrate", [] { StoredPreferences::WriteVibrate(true); }, [] { EXPECT_EQ(Prefs::GetInt("vibrate"), 1); }},
        {"CountdownToShowRate", [] { StoredPreferences::WriteCountdownToShowRate(5); },
         [] { EXPECT_EQ(Prefs::GetInt("CountdownToShowRate"), 5); }},
        {"NeverShowRate", [] { StoredPreferences::StoreNeverShowRate(); },
         [] { EXPECT_EQ(Prefs::GetFloat("NeverShowRate"), 1.0f); }},
        {"Logo", [] { StoredPreferences::WriteLogo(100); }, [] { EXPECT_EQ(Prefs::GetInt("Logo"), 100); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        c.write();
        // The reload inside OnDisk must come between write and check, so that the check reads the
        // flushed value.
        ASSERT_TRUE(OnDisk(c.key));
        c.check();
    }
    // The same values seen through the readers, after every later write and reload. Sound must
    // stay 0 and not fall back to its default of 1.
    EXPECT_TRUE(StoredPreferences::ReadDarkMode());
    EXPECT_TRUE(StoredPreferences::ReadVibrate());
    EXPECT_EQ(StoredPreferences::ReadSound(), 0);
    EXPECT_TRUE(StoredPreferences::HasNeverShowRate());
    EXPECT_TRUE(StoredPreferences::HasGDPRConsent());
}

} // namespace
