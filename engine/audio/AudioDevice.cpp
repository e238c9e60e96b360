/*
 * Writes samples as a WAV file: a 44-byte header, then the data, with each number put out low byte
 * first whatever the machine's own order.
 */
#include "engine/audio/AudioDevice.h"

#include <fstream>

namespace Engine {

bool AudioDevice::WriteWav(const std::filesystem::path& file, const std::vector<int16_t>& samples, std::string& error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot open '" + file.string() + "' for writing";
        return false;
    }
    const auto put32 = [&](uint32_t v) {
        const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
        out.write(b, 4);
    };
    const auto put16 = [&](uint16_t v) {
        const char b[2] = {char(v & 0xFF), char((v >> 8) & 0xFF)};
        out.write(b, 2);
    };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
    out.write("RIFF", 4);
    // This size leaves out the first 8 bytes of the file: 1000 samples give 36 + 2000 = 2036.
    put32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1); // PCM
    put16(OutputChannels);
    put32(Frequency);
    // Bytes per second: 44100 * 1 * 2 = 88200.
    put32(Frequency * OutputChannels * 2);
    put16(OutputChannels * 2);
    put16(16);
    out.write("data", 4);
    put32(dataBytes);
    for (const int16_t v : samples) put16(static_cast<uint16_t>(v));
    // Pushes out buffered bytes so that the single check below also covers them.
    out.flush();
    if (!out) {
        error = "writing '" + file.string() + "' failed";
        return false;
    }
    return true;
}

} // namespace Engine
