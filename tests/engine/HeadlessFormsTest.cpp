// The headless program's forms of the platform services give what the
// window program's SDL, librsvg and SDL_mixer give: the preferred locales
// read from the environment, picture sizes read from file headers, sound
// lengths read from Ogg and WAV headers. (This program links the display
// forms, so both are at hand to compare.)
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <SDL2/SDL_locale.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundFileLength.h"
#include "engine/platform/Locale.h"
#include "engine/render/ImageLoader.h"
#include "engine/render/PictureSize.h"

namespace {

namespace fs = std::filesystem;

// Sets (or, for nullptr, clears) environment variables for a scope.
class EnvScope {
public:
    // Each old value is copied into a string before the variable is changed, because the pointer
    // getenv returns may not survive the setenv that follows. An empty value is set as empty, not
    // cleared; only nullptr clears. Name each variable once: the destructor restores in list
    // order, so a repeated name would end with the first of its new values.
    EnvScope(const std::vector<std::pair<const char*, const char*>>& vars) {
        for (const auto& [name, value] : vars) {
            const char* old = std::getenv(name);
            _saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            if (value) ::setenv(name, value, 1);
            else ::unsetenv(name);
        }
    }
    ~EnvScope() {
        for (const auto& [name, value] : _saved) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }

private:
    // No value means the variable was unset, which the destructor must tell apart from one set to
    // an empty string.
    std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
};

// SDL ends its list with an entry whose language is null and leaves the country null when there is
// none; that becomes an empty string here, so "de" reads as "de|". The whole list is released with
// one SDL_free. No list at all gives an empty vector.
std::vector<std::string> SdlLocales() {
    std::vector<std::string> out;
    SDL_Locale* list = SDL_GetPreferredLocales();
    if (!list) return out;
    for (const SDL_Locale* l = list; l->language; ++l) out.push_back(std::string(l->language) + "|" + (l->country ? l->country : ""));
    SDL_free(list);
    return out;
}

// Uses the same "language|country" form as SdlLocales, so that the two vectors compare directly,
// order included.
std::vector<std::string> EnvironmentLocales() {
    std::vector<std::string> out;
    for (const auto& e : Engine::Locale::FromEnvironment()) out.push_back(e.language + "|" + e.country);
    return out;
}

TEST(HeadlessForms, LocalesFromTheEnvironmentAreSdls) {
    // A null member leaves its variable unset; "" sets it to empty. The cases hold no expected
    // result, since SDL's answer for the same environment is the expectation.
    struct Case {
        const char *lang, *language, *lcAll, *lcMessages;
    };
    const std::vector<Case> cases = {
        {"de_DE.UTF-8", nullptr, nullptr, nullptr},
        {"pt_BR", "fr:en_GB", nullptr, nullptr},
        {"C.UTF-8", nullptr, "ja_JP.UTF-8", "ko_KR"},
        {"C", "sr@latin:zh_CN.GB2312", nullptr, nullptr},
        {nullptr, "ar", nullptr, nullptr},
        {"en_US.UTF-8@euro", "", nullptr, nullptr},
        {"POSIX", "::nl", nullptr, nullptr},
        {nullptr, nullptr, "es_ES.UTF-8", nullptr},
        {"", "", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // All four variables are set or cleared for every case, so nothing from the machine's own
        // environment shows through. Both readers run while env is alive, and the old values
        // return at the end of each round.
        const EnvScope env({{"LANG", c.lang}, {"LANGUAGE", c.language}, {"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages}});
        EXPECT_EQ(EnvironmentLocales(), SdlLocales())
            << "LANG=" << (c.lang ? c.lang : "(unset)") << " LANGUAGE=" << (c.language ? c.language : "(unset)");
    }
}

// Extensions are compared exactly, with their dot and their case. The result is sorted because
// directory iteration has no promised order, and failures should come in the same order on each
// run.
std::vector<fs::path> ShippedFiles(const std::vector<std::string>& extensions) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::recursive_directory_iterator(KORVANE_ASSETS_DIR))
        if (entry.is_regular_file() &&
            std::find(extensions.begin(), extensions.end(), entry.path().extension().string()) != extensions.end())
            out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(HeadlessForms, PictureSizesAreTheDecodersSizes) {
    const auto shipped = ShippedFiles({".svg", ".png"});
    // Without this check an empty asset folder would let the loop pass without comparing anything.
    ASSERT_FALSE(shipped.empty());
    for (const auto& file : shipped) {
        std::string decoderError, headerError;
        const auto decoded = Engine::ImageLoader::ReadSize(file, decoderError);
        const auto read = Engine::PictureSize::Read(file, headerError);
        // The two ASSERTs come before the comparison because it dereferences both results.
        ASSERT_TRUE(decoded) << file << ": " << decoderError;
        ASSERT_TRUE(read) << file << ": " << headerError;
        EXPECT_EQ(*read, *decoded) << file;
    }

    // Roots the art might use, against librsvg's own reading.
    const fs::path folder = fs::temp_directory_path() / ("korvane-svg-" + std::to_string(::getpid()));
    // The process id in the name keeps test programs that run at the same time out of each other's
    // folder.
    fs::create_directories(folder);
    // Each root varies one thing a header reader could get wrong: an XML declaration, comment and
    // doctype before the root, single quotes, a viewBox alone, commas and a negative origin in it,
    // percentages, physical units, and a missing height. The stroke-width case has "width" inside
    // another attribute's name, ahead of the real one.
    const std::vector<std::string> roots = {
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="256"/>)",
        R"(<?xml version="1.0"?><!-- art --><!DOCTYPE svg><svg xmlns="http://www.w3.org/2000/svg" width='20px' height='10px'></svg>)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 300 150"></svg>)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-10,-10, 48.5,20"></svg>)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="100%" height="50%" viewBox="0 0 40 30"></svg>)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="2in" height="1.5cm"></svg>)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="72pt" height="10mm" viewBox="0 0 1 1"></svg>)",
        R"(<svg xmlns="http://www.w3.org/2000/svg"
              stroke-width="3" width = "12" height="7"></svg>)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="40"></svg>)",
    };
    for (size_t i = 0; i < roots.size(); ++i) {
        const fs::path file = folder / ("case" + std::to_string(i) + ".svg");
        // The unnamed stream is destroyed at the end of the statement, so the file is flushed and
        // closed before the readers open it.
        std::ofstream(file) << roots[i];
        std::string decoderError, headerError;
        const auto decoded = Engine::ImageLoader::ReadSize(file, decoderError);
        const auto read = Engine::PictureSize::Read(file, headerError);
        // Refusing is also an accepted answer, as long as both readers refuse. Sizes are compared
        // only when both gave one.
        EXPECT_EQ(read.has_value(), decoded.has_value()) << roots[i] << "\n" << decoderError << " / " << headerError;
        if (read && decoded) {
            // Units lead to fractions, so a small tolerance is allowed: 1.5cm at 96 pixels to the
            // inch is about 56.69.
            EXPECT_NEAR(read->x, decoded->x, 1e-3f) << roots[i];
            EXPECT_NEAR(read->y, decoded->y, 1e-3f) << roots[i];
        }
    }
    // Not pictures: both refuse.
    std::ofstream(folder / "text.png") << "not a picture";
    std::ofstream(folder / "html.svg") << "<html><body>svg</body></html>";
    // The last name is never written, which covers a file that cannot be opened.
    for (const auto& name : {"text.png", "html.svg", "missing.svg"}) {
        std::string a, b;
        EXPECT_FALSE(Engine::PictureSize::Read(folder / name, a)) << name;
        EXPECT_FALSE(Engine::ImageLoader::ReadSize(folder / name, b)) << name;
        EXPECT_FALSE(a.empty()) << name;
    }
    fs::remove_all(folder);
}

TEST(HeadlessForms, SoundLengthsAreTheMixersLengths) {
    const auto shipped = ShippedFiles({".ogg", ".wav"});
    ASSERT_FALSE(shipped.empty());
    for (const auto& file : shipped) {
        std::string decoderError, headerError;
        const auto clip = Engine::AudioClip::Decode(file, decoderError);
        const auto samples = Engine::SoundFileLength::MixerSamples(file, headerError);
        ASSERT_TRUE(clip) << file << ": " << decoderError;
        ASSERT_TRUE(samples) << file << ": " << headerError;
        // The count must match to the sample; there is no tolerance here as there is for picture
        // sizes.
        EXPECT_EQ(*samples, clip->samples()) << file;
    }

    const fs::path folder = fs::temp_directory_path() / ("korvane-wav-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // A WAV the mixer takes as it is (mono 16-bit at its rate), with an odd
    // chunk before the samples.
    {
        std::ofstream out(folder / "tone.wav", std::ios::binary);
        // Both helpers write the number's bytes as they lie in memory. WAV fields are
        // little-endian, so this relies on a little-endian machine.
        const auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        const auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        const uint32_t frames = 4410;
        out.write("RIFF", 4);
        // The size counts everything after this field: 36 for "WAVE", the format chunk and the
        // data header, 12 for the LIST chunk, and 8820 for the samples, 8868 in all.
        u32(36 + 12 + frames * 2);
        out.write("WAVEfmt ", 8);
        u32(16), u16(1), u16(1), u32(44100), u32(88200), u16(2), u16(16);
        out.write("LIST", 4);
        // The chunk says 3 bytes but 4 follow, because chunks are padded to an even length and the
        // pad is not counted. A reader that skips only 3 lands on the pad byte and misses "data".
        u32(3);
        out.write("abc\0", 4);
        out.write("data", 4);
        u32(frames * 2);
        for (uint32_t i = 0; i < frames; ++i) u16(static_cast<uint16_t>((i % 100) * 300));
    }
    std::string decoderError, headerError;
    const auto clip = Engine::AudioClip::Decode(folder / "tone.wav", decoderError);
    const auto samples = Engine::SoundFileLength::MixerSamples(folder / "tone.wav", headerError);
    ASSERT_TRUE(clip) << decoderError;
    ASSERT_TRUE(samples) << headerError;
    EXPECT_EQ(*samples, clip->samples());
    // Pins the number itself, so two readers that agree on a wrong count still fail.
    EXPECT_EQ(*samples, 4410u);

    // An Ogg stream whose last page is longer than the end a length is
    // first looked for in: its granule position is still found.
    {
        std::ofstream out(folder / "long.ogg", std::ios::binary);
        const auto page = [&](uint64_t granule, bool last, const std::string& body) {
            std::string segments;
            // Splits the body into lengths of 255 with a final one below 255: 51007 bytes give 200
            // times 255 and then 7. A body that is an exact multiple of 255 ends with a 0. The
            // number of lengths must fit in one byte, so one page takes at most 65024 bytes this
            // way.
            for (size_t left = body.size(); ; left -= 255) {
                segments += static_cast<char>(left >= 255 ? 255 : left);
                if (left < 255) break;
            }
            // The length is given because the fifth byte, the version, is a zero that a plain
            // string write would stop at.
            out.write("OggS\0", 5);
            out.put(static_cast<char>(last ? 0x04 : 0x02));
            out.write(reinterpret_cast<const char*>(&granule), 8);
            out.write(std::string(12, '\0').data(), 12); // serial, sequence, checksum
            out.put(static_cast<char>(segments.size()));
            out << segments << body;
        };
        std::string id = "\x01vorbis";
        id += std::string(4, '\0') + '\x01';
        const uint32_t rate = 44100;
        id.append(reinterpret_cast<const char*>(&rate), 4);
        id += std::string(16, '\0');
        page(0, false, id);
        // This page takes 27 header bytes, 201 lengths and 51007 body bytes, 51235 in all, so its
        // granule position lies that far from the end of the file. At a rate of 44100 that
        // position is expected back unchanged as the length.
        page(123456, true, std::string(200 * 255 + 7, 'x'));
    }
    {
        std::string error;
        const auto samples = Engine::SoundFileLength::MixerSamples(folder / "long.ogg", error);
        ASSERT_TRUE(samples) << error;
        EXPECT_EQ(*samples, 123456u);
    }

    std::ofstream(folder / "noise.ogg") << "OggS but nothing after it";
    std::ofstream(folder / "empty.wav") << "RIFF";
    for (const auto& name : {"noise.ogg", "empty.wav", "missing.ogg"}) {
        std::string error;
        EXPECT_FALSE(Engine::SoundFileLength::MixerSamples(folder / name, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    fs::remove_all(folder);
}

} // namespace
