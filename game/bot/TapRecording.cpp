/*
 * Turns a recorded run into one line of JSON and back. Save writes what ToJson builds; Load checks
 * the file's size, reads it and passes the text to FromJson. Parsing treats the text as possibly
 * damaged: each field's type and range is checked before its value is used, and the first fault
 * ends the parse with a message in `error`. A recording is therefore returned whole or not at all.
 */
#include "game/bot/TapRecording.h"

#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/JsonLimits.h"
#include "engine/platform/AtomicFile.h"

namespace Korvane::Bot {
namespace {

using Json = nlohmann::json;

// A recording of a very long run is a few megabytes; anything far beyond is
// not one of ours.
constexpr std::uintmax_t MaxFileBytes = 64u * 1024u * 1024u;
// No level has more scenes than this; a larger number is a damaged file.
constexpr int MaxLevel = 10000;
// Keeps accepted coordinates well inside int, so the narrowing casts in FromJson lose nothing.
constexpr int MaxScreenPixel = 100000;

// Reads a required whole number between min and max, both included. `out` is written only on
// success; on failure `error` names the key.
bool ReadInt(const Json& j, const char* key, int64_t min, int64_t max, int64_t& out, std::string& error) {
    const auto it = j.find(key);
    if (it == j.end()) {
        error = std::string("missing field \"") + key + "\"";
        return false;
    }
    if (!it->is_number_integer()) {
        error = std::string("field \"") + key + "\" is not a whole number: " + it->dump();
        return false;
    }
    // The JSON library holds large positive numbers as uint64_t. Without this test
    // 9223372036854775808 would turn negative in the conversion below, and the message would blame
    // the range for the wrong value or miss it.
    if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        error = std::string("field \"") + key + "\" is out of range: " + it->dump();
        return false;
    }
    const int64_t v = it->get<int64_t>();
    if (v < min || v > max) {
        error = std::string("field \"") + key + "\" is out of range: " + it->dump();
        return false;
    }
    out = v;
    return true;
}

} // namespace

// Each tap becomes a three-number list, so frame 120 at pixel (300, 450) is stored as
// [120,300,450]. An empty ResultLine is left out, which FromJson reads back as empty.
std::string TapRecording::ToJson() const {
    Json taps = Json::array();
    for (const Tap& t : Taps) taps.push_back(Json::array({t.Frame, t.X, t.Y}));
    const Json j = {{"version", FormatVersion}, {"level", Level},   {"chaos", Chaos}, {"seed", Seed},
                    {"policy", std::string(PolicyName(Policy))}, {"frames", Frames}, {"taps", std::move(taps)}};
    Json out = j;
    if (!ResultLine.empty()) out["result"] = ResultLine;
    return out.dump() + "\n";
}

std::optional<TapRecording> TapRecording::FromJson(const std::string& text, std::string& error) {
    const Json j = Engine::JsonLimits::ParseOrDiscard(text);
    if (j.is_discarded()) {
        error = "not JSON";
        return std::nullopt;
    }
    if (!j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    TapRecording r;
    int64_t value = 0;
    // The same bound on both sides accepts the current format version only.
    if (!ReadInt(j, "version", FormatVersion, FormatVersion, value, error)) return std::nullopt;
    if (!ReadInt(j, "level", 0, MaxLevel, value, error)) return std::nullopt;
    r.Level = static_cast<int>(value);
    if (!ReadInt(j, "frames", 0, std::numeric_limits<int64_t>::max(), r.Frames, error)) return std::nullopt;

    const auto chaos = j.find("chaos");
    if (chaos == j.end() || !chaos->is_boolean()) {
        error = "field \"chaos\" must be true or false";
        return std::nullopt;
    }
    r.Chaos = chaos->get<bool>();

    // The seed skips ReadInt because it may use the full uint64_t range, half of which ReadInt
    // refuses. Parsed numbers of 0 or more count as unsigned, so -1 and 1.5 are both turned away
    // here.
    const auto seed = j.find("seed");
    if (seed == j.end() || !seed->is_number_unsigned()) {
        error = "field \"seed\" must be a whole number of 0 or more";
        return std::nullopt;
    }
    r.Seed = seed->get<uint64_t>();

    const auto policy = j.find("policy");
    const auto parsed = policy != j.end() && policy->is_string() ? ParsePolicy(policy->get<std::string>()) : std::nullopt;
    if (!parsed) {
        error = "field \"policy\" must be \"smart\", \"idle\" or \"random\"";
        return std::nullopt;
    }
    r.Policy = *parsed;

    const auto taps = j.find("taps");
    if (taps == j.end() || !taps->is_array()) {
        error = "field \"taps\" must be a list";
        return std::nullopt;
    }
    // Taps must come in frame order, though several may share a frame. With 600 frames, taps at
    // 10, 10 and 600 pass, while 10 then 9, or 601, fail. Starting from 0 also rules out negative
    // frames.
    int64_t lastFrame = 0;
    for (size_t i = 0; i < taps->size(); ++i) {
        const Json& t = (*taps)[i];
        const std::string where = "taps[" + std::to_string(i) + "]";
        if (!t.is_array() || t.size() != 3 || !t[0].is_number_integer() || !t[1].is_number_integer() ||
            !t[2].is_number_integer()) {
            error = where + " must be [frame, x, y] in whole numbers: " + t.dump();
            return std::nullopt;
        }
        // A number too large for int64_t comes out negative here, so the order and screen checks
        // below refuse it.
        const int64_t frame = t[0].get<int64_t>();
        const int64_t x = t[1].get<int64_t>();
        const int64_t y = t[2].get<int64_t>();
        if (frame < lastFrame || frame > r.Frames) {
            error = where + " has frame " + std::to_string(frame) + ", outside the run or out of order";
            return std::nullopt;
        }
        if (x < 0 || y < 0 || x > MaxScreenPixel || y > MaxScreenPixel) {
            error = where + " is off the screen: " + t.dump();
            return std::nullopt;
        }
        lastFrame = frame;
        r.Taps.push_back({frame, static_cast<int>(x), static_cast<int>(y)});
    }
    // Optional, so recordings without a result line still load; one that is present must be a
    // string of at most 4096 bytes.
    if (const auto result = j.find("result"); result != j.end()) {
        if (!result->is_string() || result->get<std::string>().size() > 4096) {
            error = "field \"result\" must be the run's result line";
            return std::nullopt;
        }
        r.ResultLine = result->get<std::string>();
    }
    return r;
}

bool TapRecording::Save(const std::filesystem::path& file, std::string& error) const {
    return Engine::AtomicFile::Write(file, ToJson(), error);
}

std::optional<TapRecording> TapRecording::Load(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = file.string() + ": " + ec.message();
        return std::nullopt;
    }
    // Checked before anything is read, so an oversized file never reaches memory or the parser.
    if (size > MaxFileBytes) {
        error = file.string() + ": too large for a recording (" + std::to_string(size) + " bytes)";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be opened";
        return std::nullopt;
    }
    std::string text;
    text.reserve(static_cast<size_t>(size));
    // The last read usually falls short and fails, yet gcount() still reports its bytes. A file of
    // 100000 bytes arrives as 65536 and then 34464; the next read yields 0 and ends the loop.
    char piece[64 * 1024];
    while (in.read(piece, sizeof piece) || in.gcount() > 0) text.append(piece, static_cast<size_t>(in.gcount()));
    auto recording = FromJson(text, error);
    if (!recording) error = file.string() + ": " + error;
    return recording;
}

} // namespace Korvane::Bot
