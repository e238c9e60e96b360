// Long clips stay compressed and are decoded as they play: the samples a
// play gives are the ones decoding the whole file gives, in any pieces the
// mixer asks for and across the join of a loop, and what leaves the mixer
// for a streamed clip is the clip itself.
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipReader.h"
#include "engine/audio/AudioDevice.h"
#include "engine/platform/Paths.h"

namespace {

using Engine::AudioClip;
using Engine::AudioClipReader;
using Engine::AudioDevice;

std::filesystem::path Sound(const char* name) { return Engine::Paths::AssetsPath() / "sounds" / name; }

// The file decoded whole by the mixer's own loader.
std::vector<int16_t> MixerDecode(const std::filesystem::path& file) {
    Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
    if (!chunk) return {};
    const auto* first = reinterpret_cast<const int16_t*>(chunk->abuf);
    std::vector<int16_t> out(first, first + chunk->alen / sizeof(int16_t));
    Mix_FreeChunk(chunk);
    return out;
}

AudioClip::Bytes FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::make_shared<std::vector<unsigned char>>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class StreamedClip : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(AudioDevice::Ensure()); }
};

TEST_F(StreamedClip, LongClipsStayCompressedAndShortOnesAreDecoded) {
    struct Case {
        const char* file;
        bool streamed;
    };
    for (const Case c : {Case{"MenuMusic.ogg", true}, Case{"StreetAmbiance.ogg", true}, Case{"Tram.ogg", true},
                         Case{"LightGreen.ogg", false}, Case{"Siren.ogg", false}}) {
        SCOPED_TRACE(c.file);
        std::string error;
        const auto clip = AudioClip::Decode(Sound(c.file), error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->streamed(), c.streamed);
        const std::vector<int16_t> whole = MixerDecode(Sound(c.file));
        ASSERT_FALSE(whole.empty());
        EXPECT_EQ(clip->samples(), whole.size());
        EXPECT_TRUE(clip->Samples() == whole) << "the clip's samples are not the file's";
        if (c.streamed) {
            EXPECT_LT(clip->heldBytes(), whole.size() * sizeof(int16_t) / 4);
        }
    }
}

TEST_F(StreamedClip, PiecesOfAnySizeGiveTheFileAndALoopStartsOverWithoutAGap) {
    const auto file = Sound("StreetAmbiance.ogg");
    const std::vector<int16_t> whole = MixerDecode(file);
    ASSERT_FALSE(whole.empty());
    std::string error;
    auto reader = AudioClipReader::Open(FileBytes(file), error);
    ASSERT_TRUE(reader) << error;
    ASSERT_EQ(reader->samples(), whole.size());
    // Twice round and a little more, in uneven pieces as the mixer asks
    // (it stops a piece at the clip's end; these also run across it).
    const size_t total = whole.size() * 2 + 777;
    std::vector<int16_t> played(total);
    size_t at = 0;
    for (size_t piece : {1u, 1024u, 333u, 4096u, 2u, 65536u, 99991u}) {
        while (at < total && piece > 0) {
            const size_t n = std::min(piece, total - at);
            reader->Read(played.data() + at, n);
            at += n;
            if (at > whole.size() * 3 / 2) piece = 4099; // the rest in other pieces
        }
    }
    while (at < total) {
        const size_t n = std::min<size_t>(512, total - at);
        reader->Read(played.data() + at, n);
        at += n;
    }
    EXPECT_FALSE(reader->failed());
    for (size_t i = 0; i < total; ++i)
        if (played[i] != whole[i % whole.size()]) FAIL() << "sample " << i << " differs";
}

TEST_F(StreamedClip, GarbageIsRefusedAndACutFilePlaysThePartThatIsThere) {
    std::string error;
    EXPECT_FALSE(AudioClipReader::Open(std::make_shared<std::vector<unsigned char>>(100, 0x41), error));
    EXPECT_FALSE(error.empty());

    // The first third of the file: its length is what is there, and what is
    // there is the start of the clip (no noise, no samples from elsewhere).
    const auto file = Sound("MenuMusic.ogg");
    const auto bytes = FileBytes(file);
    const auto cut = std::make_shared<std::vector<unsigned char>>(bytes->begin(), bytes->begin() + bytes->size() / 3);
    const std::vector<int16_t> whole = MixerDecode(file);
    std::vector<int16_t> part;
    ASSERT_TRUE(AudioClipReader::DecodeAll(cut, part, error)) << error;
    ASSERT_GT(part.size(), whole.size() / 10);
    ASSERT_LT(part.size(), whole.size());
    const size_t sure = part.size() - 4096; // the last block may end another way
    EXPECT_TRUE(std::equal(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(sure), whole.begin()));
}

// The real mixer on the dummy driver: a streamed clip played alone at full
// volume leaves the mixer as the clip's own samples.
TEST_F(StreamedClip, TheMixerPlaysTheStreamedSamples) {
    std::string error;
    const auto clip = AudioClip::Decode(Sound("Tram.ogg"), error);
    ASSERT_TRUE(clip && clip->streamed()) << error;
    const std::vector<int16_t> whole = clip->Samples();
    AudioDevice::SetMasterVolume(1.0f);
    AudioDevice::BeginCapture();
    const Engine::AudioChannel play = AudioDevice::Start(*clip, /*loop=*/false, 1.0f);
    ASSERT_TRUE(play);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    AudioDevice::Halt(play);
    const std::vector<int16_t> heard = AudioDevice::EndCapture();
    const auto first = std::find_if(heard.begin(), heard.end(), [](int16_t s) { return s != 0; });
    const auto lead = std::find_if(whole.begin(), whole.end(), [](int16_t s) { return s != 0; });
    ASSERT_NE(first, heard.end()) << "nothing was heard";
    ASSERT_NE(lead, whole.end());
    const size_t n = std::min<size_t>(heard.end() - first, 4096);
    ASSERT_GT(n, 1024u);
    ASSERT_LE(static_cast<size_t>(lead - whole.begin()) + n, whole.size());
    EXPECT_TRUE(std::equal(first, first + static_cast<std::ptrdiff_t>(n), lead)) << "the mix is not the clip";
}

} // namespace
