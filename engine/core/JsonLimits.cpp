/*
 * Reads JSON text and numbers within limits. Text is scanned by DepthProblem first, and no value
 * is built when it nests too deep; Parse and ParseStream report trouble by throwing,
 * ParseOrDiscard by returning a discarded value. ToInt64, ToInt and ToFloat return nothing for a
 * value out of range instead of clipping it, and RequireFloat turns that into an exception naming
 * the field.
 */
#include "engine/core/JsonLimits.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <istream>
#include <stdexcept>
#include <string>

namespace Engine::JsonLimits {

std::string DepthProblem(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote doesn't end the
            // string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With maxDepth 2, the text "[[[" fails at its third bracket, byte 2.
            if (++depth > maxDepth)
                return "nested deeper than " + std::to_string(maxDepth) + " levels (at byte " + std::to_string(i) + ")";
        } else if (c == ']' || c == '}') {
            if (depth > 0) --depth;
        }
    }
    return {};
}

nlohmann::json Parse(std::string_view text, int maxDepth) {
    if (const std::string problem = DepthProblem(text, maxDepth); !problem.empty()) throw std::runtime_error(problem);
    return nlohmann::json::parse(text);
}

nlohmann::json ParseStream(std::istream& in, int maxDepth) {
    // Read in large pieces: a character at a time through a stream buffer
    // iterator took longer than parsing a big prefab's text.
    std::string text;
    // A read that falls short counts as failed but still reports its bytes through gcount():
    // 70,000 bytes arrive as 65,536 and then 4,464.
    char piece[64 * 1024];
    while (in.read(piece, sizeof piece) || in.gcount() > 0) text.append(piece, static_cast<std::size_t>(in.gcount()));
    return Parse(text, maxDepth);
}

nlohmann::json ParseOrDiscard(std::string_view text, int maxDepth) {
    if (!DepthProblem(text, maxDepth).empty()) return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text, nullptr, false);
}

std::optional<long long> ToInt64(const nlohmann::json& j) {
    // Asked first, because is_number_integer() is true for unsigned values as well, and one above
    // LLONG_MAX would not survive the plain conversion below.
    if (j.is_number_unsigned()) {
        const auto v = j.get<unsigned long long>();
        if (v > static_cast<unsigned long long>(LLONG_MAX)) return std::nullopt;
        return static_cast<long long>(v);
    }
    if (j.is_number_integer()) return j.get<long long>();
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // -2^63 <= d < 2^63, both exactly representable as doubles.
        if (!std::isfinite(d) || std::floor(d) != d || d < -0x1p63 || d >= 0x1p63) return std::nullopt;
        return static_cast<long long>(d);
    }
    return std::nullopt;
}

std::optional<int> ToInt(const nlohmann::json& j) {
    const auto v = ToInt64(j);
    if (!v || *v < INT_MIN || *v > INT_MAX) return std::nullopt;
    return static_cast<int>(*v);
}

std::optional<float> ToFloat(const nlohmann::json& j) {
    if (!j.is_number()) return std::nullopt;
    const double d = j.get<double>();
    // Tested before narrowing: 1e39 is a valid double but lies beyond FLT_MAX, and converting it
    // would be undefined.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX)) return std::nullopt;
    return static_cast<float>(d);
}

float RequireFloat(const nlohmann::json& j, const std::string& field) {
    if (const auto value = ToFloat(j)) return *value;
    if (!j.is_number()) throw std::runtime_error("'" + field + "' must be a number");
    throw std::runtime_error("'" + field + "' = " + Shown(j) + " is out of range for a real number");
}

std::vector<float> RequireFloats(const nlohmann::json& j, const std::string& field) {
    if (!j.is_array()) throw std::runtime_error("'" + field + "' must be a list of numbers");
    std::vector<float> values;
    values.reserve(j.size());
    for (const auto& e : j) values.push_back(RequireFloat(e, field));
    return values;
}

std::string Shown(const nlohmann::json& j) {
    // Bytes that aren't valid UTF-8 are replaced, since dump() would otherwise throw while an
    // error message is being built.
    std::string text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() > 40) text = text.substr(0, 40) + "...";
    return text;
}

} // namespace Engine::JsonLimits
