#pragma once
// Bounds for JSON that comes from outside the program (asset files the
// player may edit, the preferences file, native messages, cloud files):
// nesting depth checked on the text before it is parsed, so that nothing
// that walks the tree recursively (copies, printing) can run out of stack,
// and numbers checked against the range of the field before converting.

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace Engine::JsonLimits {

// Deeper than this is not data any of our files need.
inline constexpr int MaxDepth = 200;

// Empty when `text` nests arrays and objects no deeper than `maxDepth`
// (brackets inside strings do not count); else why not.
std::string DepthProblem(std::string_view text, int maxDepth = MaxDepth);

// Parses `text` after the depth check; throws std::runtime_error (depth) or
// nlohmann's parse_error, like nlohmann::json::parse.
nlohmann::json Parse(std::string_view text, int maxDepth = MaxDepth);

// The same for a whole stream (a file).
nlohmann::json ParseStream(std::istream& in, int maxDepth = MaxDepth);
// Without exceptions: a discarded value (is_discarded()) for text that is too
// deep or not JSON, as nlohmann::json::parse(text, nullptr, false) does.
nlohmann::json ParseOrDiscard(std::string_view text, int maxDepth = MaxDepth);

// The value of a JSON number as an `int` / 64-bit integer / `float`, or no
// value when it is no number, not whole (for the integers), or outside the
// type's range ("1e100" is no int and no float).
std::optional<int> ToInt(const nlohmann::json& j);
std::optional<long long> ToInt64(const nlohmann::json& j);
std::optional<float> ToFloat(const nlohmann::json& j);

// ToFloat, or a std::runtime_error naming `field` when it is no number in range.
float RequireFloat(const nlohmann::json& j, const std::string& field);

// An array of such numbers.
std::vector<float> RequireFloats(const nlohmann::json& j, const std::string& field);

// "1e+100": the number as the file wrote it, shortened, for messages.
std::string Shown(const nlohmann::json& j);

} // namespace Engine::JsonLimits
