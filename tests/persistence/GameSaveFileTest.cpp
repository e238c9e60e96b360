// Save files: the exact bytes older installations wrote and read, what the
// reader tolerates and refuses, and that a save never leaves a broken file.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "helper/file_utils/GameSaveFile.h"
#include "helper/file_utils/NrbfStream.h"

namespace {

using GameHelper::FileUtils::EnumArray;
using GameHelper::FileUtils::GameSaveArray;
using GameHelper::FileUtils::GameSaveFile;
using Bytes = std::vector<std::uint8_t>;

// The text is stored in the stream with its length, so changing one character changes the expected
// bytes. At 70 characters its record takes 1 + 4 + 1 + 70 = 76 bytes.
constexpr std::string_view Library = "KorvaneSaveData, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
constexpr std::string_view LevelStateType = "Korvane.SavedData.LevelState";
constexpr std::string_view NoFileLine = "File has not been created yet (default values will used) : ";

// Builds streams record by record, independently of the writer under test.
class StreamBuilder {
public:
    // The other methods write through this one or Text, and return the builder so that a stream
    // can be written as one chain.
    StreamBuilder& Byte(std::uint8_t value) {
        Data.push_back(value);
        return *this;
    }
    StreamBuilder& Int32(std::int32_t value) {
        // Lowest byte first. The value is made unsigned before the shift, so negative ids give
        // their two's complement bytes: -5 becomes FB FF FF FF.
        for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
        return *this;
    }
    StreamBuilder& Text(std::string_view text) {
        // The length goes before the text in groups of 7 bits, lowest group first, with the top
        // bit set while more follow. A length of 70 takes one byte; 300 becomes AC 02. The loop
        // tests its end in the middle, so an empty text still writes one zero byte.
        for (std::size_t n = text.size(); ; n >>= 7) {
            if (n < 0x80) {
                Byte(static_cast<std::uint8_t>(n));
                break;
            }
            Byte(static_cast<std::uint8_t>(n | 0x80));
        }
        Data.insert(Data.end(), text.begin(), text.end());
        return *this;
    }

    // Takes 17 bytes. The root id names the object the reader starts from; 1 is the id RootClass
    // gives itself, and tests pass another id to point the reader elsewhere.
    StreamBuilder& Header(std::int32_t rootId = 1) { return Byte(0x00).Int32(rootId).Int32(-1).Int32(1).Int32(0); }
    // Declares the library under id 2, the number that RootClass, LevelStateArray and
    // FirstLevelState refer to at their ends.
    StreamBuilder& LibraryRecord(std::string_view text = Library) { return Byte(0x0C).Int32(2).Text(text); }
    // Object 1, with the single member AllSaveVar. The member's value is not part of this record
    // and has to follow directly, as Reference(3).
    StreamBuilder& RootClass(std::string_view name = "GameHelper.FileUtils.GameSaveArray") {
        return Byte(0x05).Int32(1).Text(name).Int32(1).Text("AllSaveVar").Byte(5).Int32(2);
    }
    // Stands in for an object written elsewhere in the stream; the id has to match that object's
    // own.
    StreamBuilder& Reference(std::int32_t id) { return Byte(0x09).Int32(id); }
    // Object 3, the target of the root's reference. Exactly `length` elements have to follow it.
    StreamBuilder& ElementList(std::int32_t length) { return Byte(0x10).Int32(3).Int32(length); }
    // Object 4. Its slots follow as one FirstLevelState and then a LaterLevelState for each
    // remaining slot.
    StreamBuilder& LevelStateArray(std::int32_t slots) {
        return Byte(0x07).Int32(4).Byte(0).Int32(1).Int32(slots).Byte(4).Text(LevelStateType).Int32(2);
    }
    // The first slot spells out the type and its field and takes id -5. That makes it 56 bytes
    // long, where a later slot needs 13.
    StreamBuilder& FirstLevelState(std::int32_t value) {
        return Byte(0x05).Int32(-5).Text(LevelStateType).Int32(1).Text("value__").Byte(0).Byte(8).Int32(2).Int32(value);
    }
    // Ids count down from the first slot, so slot 24 gets -29. The second number points back at -5
    // for the layout, so a FirstLevelState has to come earlier in the stream.
    StreamBuilder& LaterLevelState(std::int32_t slot, std::int32_t value) {
        return Byte(0x01).Int32(-(5 + slot)).Int32(-5).Int32(value);
    }
    StreamBuilder& Boolean(bool value) { return Byte(0x08).Byte(0x01).Byte(value ? 1 : 0); }
    StreamBuilder& End() { return Byte(0x0B); }

    Bytes Data;
};

// The ids tie the records together: root 1 refers to list 3, whose one element refers to array 4.
// `slots` must not be empty, because the first one is read without a check.
Bytes ProgressStream(const std::vector<std::int32_t>& slots, std::string_view library = Library) {
    StreamBuilder s;
    s.Header().LibraryRecord(library).RootClass().Reference(3).ElementList(1).Reference(4);
    s.LevelStateArray(static_cast<std::int32_t>(slots.size())).FirstLevelState(slots[0]);
    for (std::size_t i = 1; i < slots.size(); ++i) s.LaterLevelState(static_cast<std::int32_t>(i), slots[i]);
    return s.End().Data;
}

// The boolean sits directly in the element list, with no reference or object id: 17 + 76 + 60 + 5
// + 9 + 3 + 1 = 171 bytes.
Bytes SettingsStream(bool colourBlind) {
    return StreamBuilder().Header().LibraryRecord().RootClass().Reference(3).ElementList(1).Boolean(colourBlind).End().Data;
}

// Steps of 5 modulo 8 pass through all the values 0 to 7 before repeating: 0, 5, 2, 7, 4, 1, 6, 3.
// Another salt starts elsewhere in the cycle, so files of different tests can be told apart.
std::vector<std::int32_t> Slots(int count, int salt = 0) {
    std::vector<std::int32_t> slots;
    for (int i = 0; i < count; ++i) slots.push_back((i * 5 + salt) % 8);
    return slots;
}

// The same slots as the game's value type, to compare with what ProgressStream builds as bytes.
GameSaveArray Progress(const std::vector<std::int32_t>& slots) {
    return GameSaveArray({EnumArray{std::string(LevelStateType), slots}});
}

// Gives each test a new, empty folder as the persistent data path, so tests can compare the
// complete folder listing and leave nothing for one another.
class SaveFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in this buffer with the name it chose, so it needs a
        // writable string that outlives the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "korvane-save-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _folder = pattern;
        Engine::Paths::SetPersistentDataPath(_folder);
    }
    void TearDown() override { std::filesystem::remove_all(_folder); }

    // Joins the text plainly, because the save's log line is compared with the result letter by
    // letter.
    std::string PathOf(std::string_view name) const { return _folder.string() + "/" + std::string(name); }

    Bytes ReadBytes(std::string_view name) const {
        // A file that cannot be opened gives an empty vector, so a missing file and an empty one
        // look the same here.
        std::ifstream in(PathOf(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    // Overwrites from offset 0 without truncating, as older builds saved.
    void WriteInPlace(std::string_view name, const Bytes& bytes) const {
        // Opening for reading and writing keeps the old contents but fails if there is no file;
        // the second open then creates it.
        std::fstream out(PathOf(name), std::ios::binary | std::ios::in | std::ios::out);
        if (!out) out.open(PathOf(name), std::ios::binary | std::ios::out);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(_folder))
            names.push_back(entry.path().filename().string());
        // The directory is listed in no particular order, so sorting is needed for the
        // comparisons.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Load must fail with exactly the two lines, in order.
    void ExpectNoData(const std::string& name) const {
        Engine::Log::Capture capture;
        EXPECT_FALSE(GameSaveFile::Load(name).has_value());
        // Stops here on a wrong count, before the entries are indexed below.
        ASSERT_EQ(capture.Entries().size(), 2u);
        EXPECT_TRUE(capture.Entries()[0].text.starts_with("Error : ")) << capture.Entries()[0].text;
        EXPECT_EQ(capture.Entries()[1].text, std::string(NoFileLine) + name);
    }

    std::filesystem::path _folder;
};

// --- Writing --------------------------------------------------------------

struct LayoutCase {
    // The expected bytes come from StreamBuilder and the size is a fixed number, so a mistake made
    // alike in builder and writer would still have to keep the length.
    std::string Name;
    GameSaveArray Contents;
    Bytes Expected;
    std::size_t Size;
};

TEST_F(SaveFolder, WritesTheLayoutOlderInstallationsRead) {
    // One slot takes 277 bytes and each further one 13, so 25 slots take 277 + 24 * 13 = 589 and
    // 40 take 277 + 39 * 13 = 784.
    const std::vector<LayoutCase> cases = {
        {"1 slot", Progress({3}), ProgressStream({3}), 277},
        {"25 slots", Progress(Slots(25)), ProgressStream(Slots(25)), 589},
        {"40 slots", Progress(Slots(40, 3)), ProgressStream(Slots(40, 3)), 784},
        {"settings on", GameSaveArray({true}), SettingsStream(true), 171},
        {"settings off", GameSaveArray({false}), SettingsStream(false), 171},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine::Log::Capture capture;
        ASSERT_TRUE(GameSaveFile::Save("file.ank", c.Contents));
        EXPECT_EQ(capture.Entries().size(), 1u);
        EXPECT_EQ(capture.Entries().at(0).text, "path:" + PathOf("file.ank"));

        const Bytes written = ReadBytes("file.ank");
        EXPECT_EQ(written.size(), c.Size);
        EXPECT_EQ(written, c.Expected);
        EXPECT_EQ(GameSaveFile::Load("file.ank"), c.Contents);
    }
    // The five saves went to the same name, and no temporary file is left beside it.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"file.ank"});
}

TEST_F(SaveFolder, SlotIdsCountDownFromMinusFiveAndPointBackAtTheFirst) {
    ASSERT_TRUE(GameSaveFile::Save("progress.ank", Progress(Slots(25))));
    const Bytes bytes = ReadBytes("progress.ank");
    ASSERT_EQ(bytes.size(), 589u);
    const auto int32At = [&](std::size_t at) {
        // The top byte is widened as unsigned, since shifting it as a plain int could overflow
        // when its high bit is set, as it is for the negative ids read here.
        return static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                         static_cast<std::uint32_t>(bytes[at + 3]) << 24);
    };
    // The records before the first slot take 17 + 76 + 60 + 5 + 9 + 5 + 48 = 220 bytes: header,
    // library, root, reference, list, reference, array.
    EXPECT_EQ(bytes[220], 0x05); // the first slot carries the layout
    EXPECT_EQ(int32At(221), -5);
    // Steps back over the one-byte end record and the 13 bytes of the last slot, to 575.
    const std::size_t last = bytes.size() - 1 - 13;
    EXPECT_EQ(bytes[last], 0x01);
    // The last of 25 slots is number 24, so its id is -(5 + 24) = -29.
    EXPECT_EQ(int32At(last + 1), -29);
    EXPECT_EQ(int32At(last + 5), -5);

    ASSERT_TRUE(GameSaveFile::Save("setting.ank", GameSaveArray({true})));
    const Bytes settings = ReadBytes("setting.ank");
    EXPECT_EQ(Bytes(settings.end() - 4, settings.end()), (Bytes{0x08, 0x01, 0x01, 0x0B}));
}

TEST_F(SaveFolder, MixedContentsRoundTrip) {
    // Not what the game saves today, but the id scheme must stay consistent
    // when a later build adds elements.
    const GameSaveArray mixed({
        EnumArray{std::string(LevelStateType), {1, 2, 3}},
        true,
        std::int32_t{-42},
        EnumArray{"Korvane.SavedData.Other", {7}},
        EnumArray{std::string(LevelStateType), {0, 7}},
        EnumArray{"Korvane.SavedData.Empty", {}},
        false,
    });
    // The mix has two arrays of one type with another type between them, an array without values
    // and a negative number, so ids and layout references have to stay apart across several
    // objects.
    ASSERT_TRUE(GameSaveFile::Save("mixed.ank", mixed));
    EXPECT_EQ(GameSaveFile::Load("mixed.ank"), mixed);

    const GameSaveArray nothing;
    ASSERT_TRUE(GameSaveFile::Save("empty.ank", nothing));
    EXPECT_EQ(GameSaveFile::Load("empty.ank"), nothing);
}

TEST_F(SaveFolder, SavingReplacesALongerFileWhole) {
    ASSERT_TRUE(GameSaveFile::Save("progress.ank", Progress(Slots(40))));
    // The new contents are 784 - 589 = 195 bytes shorter, so writing over the old file without
    // cutting it would leave a tail.
    ASSERT_TRUE(GameSaveFile::Save("progress.ank", Progress(Slots(25, 1))));
    EXPECT_EQ(ReadBytes("progress.ank"), ProgressStream(Slots(25, 1)));
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"progress.ank"});
}

TEST_F(SaveFolder, FailedSaveKeepsTheOldFile) {
    const Bytes old = ProgressStream(Slots(25));
    struct Case {
        std::string Name;
        std::string Blocker; // a folder where the save needs a file
    };
    const std::vector<Case> cases = {
        {"temporary file cannot be created", "progress.ank.tmp"},
        {"target cannot be replaced", "progress.ank"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove_all(_folder);
        // The folder holds another folder, so it cannot be opened as a file, and simply deleting
        // an empty directory would not clear the way either.
        std::filesystem::create_directories(_folder / c.Blocker / "inside");
        // When the target itself is the blocker there is no old file to write or to compare.
        if (c.Blocker != "progress.ank") WriteInPlace("progress.ank", old);

        Engine::Log::Capture capture;
        EXPECT_FALSE(GameSaveFile::Save("progress.ank", Progress(Slots(40))));
        EXPECT_TRUE(capture.Contains(Engine::LogLevel::Error, "progress.ank"));
        if (c.Blocker != "progress.ank") {
            EXPECT_EQ(ReadBytes("progress.ank"), old);
        } else {
            // The temporary file could be written in this case, so the failed save has to remove
            // it again.
            EXPECT_FALSE(std::filesystem::exists(_folder / "progress.ank.tmp"));
        }
        EXPECT_TRUE(std::filesystem::is_directory(_folder / c.Blocker / "inside"));
    }

    SCOPED_TRACE("contents the format cannot hold");
    std::filesystem::remove_all(_folder);
    std::filesystem::create_directories(_folder);
    WriteInPlace("progress.ank", old);
    Engine::Log::Capture capture;
    // An enumeration without a type name cannot be saved; the old file keeps its bytes and no
    // temporary file stays behind.
    EXPECT_FALSE(GameSaveFile::Save("progress.ank", GameSaveArray({EnumArray{"", {1}}})));
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::Error, "type name"));
    EXPECT_EQ(ReadBytes("progress.ank"), old);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"progress.ank"});
}

// --- Reading --------------------------------------------------------------

TEST_F(SaveFolder, StaleTailAfterTheEndRecordIsIgnored) {
    WriteInPlace("progress.ank", ProgressStream(Slots(40)));
    // The 39 slots need 771 bytes, so the last 13 of the longer file stay after the new end
    // record.
    WriteInPlace("progress.ank", ProgressStream(Slots(39, 2)));
    ASSERT_EQ(ReadBytes("progress.ank").size(), 784u);

    EXPECT_EQ(GameSaveFile::Load("progress.ank"), Progress(Slots(39, 2)));
}

TEST_F(SaveFolder, ReadsStreamsFromOtherWriters) {
    struct Case {
        std::string Name;
        Bytes Stream;
        GameSaveArray Expected;
    };
    // The reader has to follow the length prefix here, since both library texts in the cases
    // differ from the one the writer uses.
    const std::string longLibrary = "Some.Other.Assembly.With.A.Very.Long.Name, Version=12.34.56.78, Culture=neutral, "
                                    "PublicKeyToken=0123456789abcdef0123456789abcdef";
    ASSERT_GE(longLibrary.size(), 128u); // two-byte length prefix
    // A boxed number is accepted as an element although the game's files hold arrays and switches,
    // and an extra library that nothing refers to is passed over.
    const std::vector<Case> cases = {
        {"other library text", ProgressStream(Slots(25), "Assembly-CSharp, Version=1.0.0.0"), Progress(Slots(25))},
        {"long library text", ProgressStream(Slots(3), longLibrary), Progress(Slots(3))},
        {"boxed number",
         StreamBuilder().Header().LibraryRecord().RootClass().Reference(3).ElementList(1)
             .Byte(0x08).Byte(0x08).Int32(123456).End().Data,
         GameSaveArray({std::int32_t{123456}})},
        {"library declared again before the root",
         StreamBuilder().Header().LibraryRecord().Byte(0x0C).Int32(9).Text("Unused").RootClass().Reference(3)
             .ElementList(1).Boolean(true).End().Data,
         GameSaveArray({true})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteInPlace(c.Name, c.Stream);
        EXPECT_EQ(GameSaveFile::Load(c.Name), c.Expected);
    }
}

TEST_F(SaveFolder, MissingFileIsNoDataWithTwoLines) {
    ExpectNoData("progress.ank");
    // Looking for a missing file creates neither that file nor a temporary one.
    EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(SaveFolder, UnreadableStreamsAreNoData) {
    // Drops `cut` bytes from the end; a cut of 1 takes away just the end record.
    const auto settingsWithout = [](const Bytes& bytes, std::size_t cut) { return Bytes(bytes.begin(), bytes.end() - cut); };
    const Bytes settings = SettingsStream(true);
    struct Case {
        std::string Name;
        Bytes Stream;
    };
    // Most of these differ from a readable settings stream in one point: a wrong class name, a
    // root id or reference that leads to the wrong object or to none, a record kind or element
    // that is not accepted, or a library id the class does not use. The last case starts after the
    // 17 header bytes.
    const std::vector<Case> cases = {
        {"root of another class",
         StreamBuilder().Header().LibraryRecord().RootClass("Korvane.SavedData.GameProgress").Reference(3)
             .ElementList(1).Boolean(true).End().Data},
        {"root is the element list",
         StreamBuilder().Header(3).LibraryRecord().RootClass().Reference(3).ElementList(1).Boolean(true).End().Data},
        {"reference to nothing",
         StreamBuilder().Header().LibraryRecord().RootClass().Reference(8).ElementList(1).Boolean(true).End().Data},
        {"no end record", settingsWithout(settings, 1)},
        {"unknown record",
         StreamBuilder().Header().LibraryRecord().RootClass().Reference(3).ElementList(1).Boolean(true)
             .Byte(0x63).End().Data},
        {"text element",
         StreamBuilder().Header().LibraryRecord().RootClass().Reference(3).ElementList(1)
             .Byte(0x06).Int32(4).Text("hello").End().Data},
        {"class from an undeclared library",
         StreamBuilder().Header().Byte(0x0C).Int32(7).Text(Library).RootClass().Reference(3).ElementList(1)
             .Boolean(true).End().Data},
        {"empty file", {}},
        {"no header", Bytes(settings.begin() + 17, settings.end())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The case name doubles as the file name, so a failure's log line tells which stream it
        // was.
        WriteInPlace(c.Name, c.Stream);
        ExpectNoData(c.Name);
    }
}

TEST_F(SaveFolder, RootOfAnotherClassNamesIt) {
    WriteInPlace("progress.ank", StreamBuilder().Header().LibraryRecord().RootClass("Korvane.Other").Reference(3)
                                     .ElementList(1).Boolean(true).End().Data);
    Engine::Log::Capture capture;
    EXPECT_FALSE(GameSaveFile::Load("progress.ank"));
    ASSERT_EQ(capture.Entries().size(), 2u);
    // The error line carries the class that was found, so a log shows what kind of file was in the
    // way.
    EXPECT_NE(capture.Entries()[0].text.find("Korvane.Other"), std::string::npos) << capture.Entries()[0].text;
}

// --- File names and the backup copy ---------------------------------------

TEST_F(SaveFolder, FileNamesWithAFolderPartAreRefused) {
    // The folder exists, so a save to "sub/progress.ank" would work if the name were let through;
    // the refusal has to come from the name check.
    std::filesystem::create_directories(_folder / "sub");
    ASSERT_TRUE(GameSaveFile::Save("progress.ank", Progress(Slots(2))));
    for (const std::string name : {"../progress.ank", "sub/progress.ank", "..", "", "/tmp/progress.ank", "a\\b"}) {
        SCOPED_TRACE(name);
        Engine::Log::Capture capture;
        EXPECT_FALSE(GameSaveFile::Save(name, Progress(Slots(1))));
        EXPECT_TRUE(capture.Contains(Engine::LogLevel::Error, "file name"));
        // The source is valid and present, so only the target name can make this fail. The next
        // call turns it round.
        EXPECT_FALSE(GameSaveFile::CreateLastSaveFileCopy("progress.ank", name));
        EXPECT_FALSE(GameSaveFile::CreateLastSaveFileCopy(name, "copy.ank"));
        ExpectNoData(name);
    }
    // Neither the refused saves nor the copies left a file in the folder.
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"progress.ank", "sub"}));
    EXPECT_TRUE(std::filesystem::is_empty(_folder / "sub"));
    EXPECT_FALSE(std::filesystem::exists(_folder.parent_path() / "progress.ank"));
}

TEST_F(SaveFolder, BackupCopyReplacesAnOlderCopy) {
    // At 2000 bytes the old copy is longer than the 589 of the new one, so leftovers of it would
    // show in the comparison.
    WriteInPlace("Backup_progress.ank", Bytes(2000, 0xAB));
    ASSERT_TRUE(GameSaveFile::Save("progress.ank", Progress(Slots(25))));

    EXPECT_TRUE(GameSaveFile::CreateLastSaveFileCopy("progress.ank", "Backup_progress.ank"));
    EXPECT_EQ(ReadBytes("Backup_progress.ank"), ReadBytes("progress.ank"));
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Backup_progress.ank", "progress.ank"}));
}

TEST_F(SaveFolder, BackupCopyWithoutASourceDoesNothing) {
    Engine::Log::Capture capture;
    EXPECT_FALSE(GameSaveFile::CreateLastSaveFileCopy("progress.ank", "Backup_progress.ank"));
    EXPECT_TRUE(FolderEntries().empty());
    // A missing source is answered with false alone, without a log line.
    EXPECT_TRUE(capture.Entries().empty());

    // An existing backup outlives a copy without a source: it is not removed or emptied first.
    WriteInPlace("Backup_progress.ank", Bytes{1, 2, 3});
    EXPECT_FALSE(GameSaveFile::CreateLastSaveFileCopy("progress.ank", "Backup_progress.ank"));
    EXPECT_EQ(ReadBytes("Backup_progress.ank"), (Bytes{1, 2, 3}));
}

// --- Crash safety ---------------------------------------------------------

// A child process saves two different files in turn until it is killed at a
// random moment; the file must always be one of them, whole.
TEST_F(SaveFolder, KillDuringSaveLeavesAWholeFile) {
    const GameSaveArray shorter = Progress(Slots(25, 1));
    const GameSaveArray longer = Progress(Slots(40, 6));
    const Bytes shorterBytes = ProgressStream(Slots(25, 1));
    const Bytes longerBytes = ProgressStream(Slots(40, 6));
    // A whole file has to exist before the first round, because a child may be killed before it
    // finishes a save.
    ASSERT_TRUE(GameSaveFile::Save("progress.ank", longer));

    // The fixed seed repeats the same delays in each run, though where a kill lands still depends
    // on scheduling.
    std::mt19937 random(0x5AFE);
    std::uniform_int_distribution<int> delayMicroseconds(0, 15000);
    int shorterSeen = 0;
    int longerSeen = 0;
    for (int round = 0; round < 200; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child loops until it is killed, so it cannot leave this block and run the rest of
        // the test a second time.
        if (child == 0) {
            Engine::Log::SetConsoleEnabled(false);
            // Starts with the shorter contents, so after the initial longer file the first
            // finished save is visible.
            for (unsigned i = 0;; ++i) GameSaveFile::Save("progress.ank", i % 2 == 0 ? shorter : longer);
        }
        ::usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // The parent waits until the child is gone, so nothing can still change the file while it
        // is read below.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Accepts only an end by this signal. A child that crashed or exited by itself would make
        // the round say nothing about kills.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saving child died on its own";

        const Bytes bytes = ReadBytes("progress.ank");
        // Compares raw bytes first, so a mix of both contents or a stale tail is caught even where
        // the reader would accept it.
        ASSERT_TRUE(bytes == shorterBytes || bytes == longerBytes) << "round " << round << ": " << bytes.size() << " bytes";
        (bytes == shorterBytes ? shorterSeen : longerSeen) += 1;
        // The file also has to load as one of the two contents, not just match on disk.
        const auto loaded = GameSaveFile::Load("progress.ank");
        ASSERT_TRUE(loaded == shorter || loaded == longer) << "round " << round;
    }
    // Kills landed at different points of the loop, not all before the first save.
    EXPECT_GT(shorterSeen, 0);
    EXPECT_GT(longerSeen, 0);

    // A killed save may leave its temporary file; the next save takes it over.
    ASSERT_TRUE(GameSaveFile::Save("progress.ank", shorter));
    // A leftover progress.ank.tmp from the last kill would appear in this listing.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"progress.ank"});
}

} // namespace
