// The save reader against damaged and hostile bytes: it must refuse them with
// its own error, quickly and without large allocations, or read something it
// can write back unchanged. Build with -DKORVANE_LIBFUZZER and
// -fsanitize=fuzzer to get a libFuzzer target from the same checks.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "helper/file_utils/GameSaveFile.h"
#include "helper/file_utils/NrbfStream.h"

namespace {

using GameHelper::FileUtils::EnumArray;
using GameHelper::FileUtils::GameSaveArray;
namespace Nrbf = GameHelper::FileUtils::Nrbf;
using Bytes = std::vector<std::uint8_t>;

// Returns false when Decode misbehaves: throws something other than its own
// error, or returns contents that do not survive being written and read again.
bool DecodeBehaves(const Bytes& bytes, std::string& problem) {
    try {
        const GameSaveArray decoded = Nrbf::Decode(bytes);
        if (Nrbf::Decode(Nrbf::Encode(decoded)) != decoded) {
            problem = "decoded contents do not round-trip";
            return false;
        }
    } catch (const Nrbf::FormatError&) {
    } catch (const std::exception& e) {
        problem = std::string("unexpected exception: ") + e.what();
        return false;
    }
    return true;
}

} // namespace

#ifdef KORVANE_LIBFUZZER

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string problem;
    if (!DecodeBehaves(Bytes(data, data + size), problem)) __builtin_trap();
    return 0;
}

#else

#include <gtest/gtest.h>

namespace {

constexpr const char* LevelStateType = "Korvane.SavedData.LevelState";

std::vector<Bytes> ValidStreams() {
    std::vector<std::int32_t> slots;
    for (int i = 0; i < 25; ++i) slots.push_back(i % 8);
    return {
        Nrbf::Encode(GameSaveArray({EnumArray{LevelStateType, slots}})),
        Nrbf::Encode(GameSaveArray({true})),
        Nrbf::Encode(GameSaveArray({EnumArray{LevelStateType, {1, 2}}, false, std::int32_t{9},
                                    EnumArray{"Korvane.SavedData.Other", {4}}})),
    };
}

void PutInt32(Bytes& bytes, std::size_t at, std::int32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

#if defined(__SANITIZE_ADDRESS__)
#define KORVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVANE_ASAN 1
#endif
#endif

// Caps the address space of this process at its current size plus `headroom`.
// Sanitizer builds reserve huge shadow regions, so there the cap is left off.
void LimitAddressSpaceGrowth([[maybe_unused]] std::size_t headroom) {
#ifndef KORVANE_ASAN
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    const rlim_t limit = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + headroom;
    const rlimit cap{limit, limit};
    ::setrlimit(RLIMIT_AS, &cap);
#endif
}

class SaveStreamFuzz : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvane-fuzz-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _folder = pattern;
        Engine::Paths::SetPersistentDataPath(_folder);
    }
    void TearDown() override { std::filesystem::remove_all(_folder); }

    std::filesystem::path _folder;
};

// Every prefix of a valid stream lacks its end record, so none may load; each
// must come back as no data through the file path, with the two lines.
TEST_F(SaveStreamFuzz, EveryTruncationIsNoData) {
    for (const Bytes& stream : ValidStreams()) {
        for (std::size_t length = 0; length < stream.size(); ++length) {
            SCOPED_TRACE("length " + std::to_string(length) + " of " + std::to_string(stream.size()));
            {
                std::ofstream out(_folder / "progress.ank", std::ios::binary | std::ios::trunc);
                out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(length));
            }
            Engine::Log::Capture capture;
            ASSERT_FALSE(GameHelper::FileUtils::GameSaveFile::Load("progress.ank").has_value());
            ASSERT_EQ(capture.Entries().size(), 2u);
            const Bytes prefix(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(length));
            EXPECT_THROW(Nrbf::Decode(prefix), Nrbf::FormatError);
        }
    }
}

TEST(SaveStreamMutation, RandomDamageIsRefusedOrReadConsistently) {
    const std::vector<Bytes> seeds = ValidStreams();
    std::mt19937 random(0xC0FFEE);
    const std::int32_t extremes[] = {0, 1, -1, 2, 127, 128, 255, 1 << 20, std::numeric_limits<std::int32_t>::max(),
                                     std::numeric_limits<std::int32_t>::min(), -5, 3, 4};
    int accepted = 0;
    for (int round = 0; round < 4000; ++round) {
        Bytes bytes = seeds[random() % seeds.size()];
        const int mutations = 1 + static_cast<int>(random() % 4);
        for (int m = 0; m < mutations && !bytes.empty(); ++m) {
            const std::size_t at = random() % bytes.size();
            switch (random() % 6) {
            case 0: bytes[at] = static_cast<std::uint8_t>(random()); break;
            case 1: bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8)); break;
            case 2: bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(random())); break;
            case 3: bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at)); break;
            case 4:
                if (at + 4 <= bytes.size()) PutInt32(bytes, at, extremes[random() % std::size(extremes)]);
                break;
            case 5: { // repeat a stretch, as a botched copy might
                const std::size_t length = std::min<std::size_t>(1 + random() % 40, bytes.size() - at);
                const Bytes stretch(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), stretch.begin(), stretch.end());
                break;
            }
            }
        }
        std::string problem;
        ASSERT_TRUE(DecodeBehaves(bytes, problem)) << "round " << round << ": " << problem;
        try {
            Nrbf::Decode(bytes);
            ++accepted;
        } catch (const Nrbf::FormatError&) {
        }
    }
    // Value-only damage (a changed slot number) still reads: the sweep reaches
    // the interpreter, not just the first record.
    EXPECT_GT(accepted, 0);
}

// Counts and lengths that, trusted, would ask for gigabytes or recurse without
// end. Offsets are those of the 25-slot progress stream.
TEST(SaveStreamMutation, AbsurdCountsAreRefused) {
    const Bytes progress = ValidStreams()[0];
    struct Case {
        std::string Name;
        Bytes Stream;
    };
    std::vector<Case> cases;
    const auto patched = [&](std::string name, std::size_t at, std::int32_t value) {
        Bytes bytes = progress;
        PutInt32(bytes, at, value);
        cases.push_back({std::move(name), std::move(bytes)});
    };
    patched("member count of the root class", 133, std::numeric_limits<std::int32_t>::max());
    patched("member count of the root class, negative", 133, -1);
    patched("length of the element list", 163, std::numeric_limits<std::int32_t>::max());
    patched("slot count", 182, std::numeric_limits<std::int32_t>::max());
    patched("slot count, negative", 182, -2);
    patched("array rank", 178, std::numeric_limits<std::int32_t>::max());
    patched("member count of the first slot", 225 + 29, 1 << 30);
    {
        Bytes bytes = progress; // library text length as a five-byte run
        bytes.erase(bytes.begin() + 22);
        const Bytes huge = {0xFF, 0xFF, 0xFF, 0xFF, 0x07};
        bytes.insert(bytes.begin() + 22, huge.begin(), huge.end());
        cases.push_back({"library text length", bytes});
    }
    {
        // Small arrays of nulls, each claiming every byte after it: trusted,
        // they would add up to hundreds of megabytes.
        constexpr int arrays = 2000;
        Bytes bytes(progress.begin(), progress.begin() + 158);
        const Bytes list = {0x10, 3, 0, 0, 0, arrays & 0xFF, arrays >> 8, 0, 0};
        bytes.insert(bytes.end(), list.begin(), list.end());
        const std::size_t end = bytes.size() + 14 * arrays;
        for (int i = 0; i < arrays; ++i) {
            const Bytes inner = {0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0x0E, 0, 0, 0, 0};
            bytes.insert(bytes.end(), inner.begin(), inner.end());
            const auto claim = static_cast<std::int32_t>(end + 1 - (bytes.size() - 5));
            PutInt32(bytes, bytes.size() - 13, 4 + i);
            PutInt32(bytes, bytes.size() - 9, claim);
            PutInt32(bytes, bytes.size() - 4, claim);
        }
        bytes.push_back(0x0B);
        cases.push_back({"null runs", bytes});
    }
    {
        // Element lists nested inside each other far deeper than any save.
        Bytes bytes(progress.begin(), progress.begin() + 158);
        for (int depth = 0; depth < 100000; ++depth) {
            const Bytes list = {0x10, 0, 0, 0, 0, 1, 0, 0, 0};
            bytes.insert(bytes.end(), list.begin(), list.end());
            PutInt32(bytes, bytes.size() - 8, depth + 3);
        }
        bytes.push_back(0x0A);
        bytes.push_back(0x0B);
        cases.push_back({"deep nesting", bytes});
    }
    // In a child whose address space may grow by 64 MB only, so that an
    // allocation sized by a trusted count fails instead of going unnoticed.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        LimitAddressSpaceGrowth(64u << 20);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            try {
                Nrbf::Decode(cases[i].Stream);
            } catch (const Nrbf::FormatError&) {
                continue;
            } catch (...) {
            }
            ::_exit(static_cast<int>(10 + i));
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the decoding child crashed, signal " << WTERMSIG(status);
    const int code = WEXITSTATUS(status);
    EXPECT_EQ(code, 0) << "not refused with a format error: "
                       << (code >= 10 && code - 10 < static_cast<int>(cases.size()) ? cases[code - 10].Name : "?");
}

} // namespace

#endif
