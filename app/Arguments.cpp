/*
 * Checks the text of command-line values before they are used. Each validator returns an empty
 * string to accept a value, or else the message that refuses it, and leaves the text unchanged,
 * since the parsed number is only a local for the test. The whole-number checks share one digit
 * parser and differ in their upper bound. Refusals quote the value through one helper, which
 * shortens it.
 */
#include "app/Arguments.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace Korvane::App::Arguments {
namespace {

// Decimal digits only, no sign, no spaces; `out` within 0..`most`.
bool WholeNumber(const std::string& text, std::uint64_t most, std::uint64_t& out) {
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    // Twenty digits can still overflow, as 99999999999999999999 does; from_chars then reports an
    // error, so the value is refused, not wrapped.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out <= most;
}

std::string Shown(const std::string& text) { return "'" + (text.size() > 40 ? text.substr(0, 40) + "..." : text) + "'"; }

} // namespace

CLI::Validator Level() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::uint64_t value = 0;
            if (WholeNumber(text, 9999, value)) return {};
            return Shown(text) + " is not a level number (0 to 9999; 0 is the tutorial)";
        },
        "LEVEL");
}

CLI::Validator Seed() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::uint64_t value = 0;
            if (WholeNumber(text, UINT64_MAX, value)) return {};
            return Shown(text) + " is not a seed (a whole number from 0 to 18446744073709551615)";
        },
        "SEED");
}

CLI::Validator Seconds(double least, double most) {
    return CLI::Validator(
        [least, most](std::string& text) -> std::string {
            double value = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            // Parsing "5s" stops at the s, so the end test refuses it; from_chars also reads "inf"
            // and "nan", which isfinite turns away.
            if (ec == std::errc() && end == text.data() + text.size() && std::isfinite(value) && value >= least &&
                value <= most)
                return {};
            char range[64];
            std::snprintf(range, sizeof range, "%g to %g", least, most);
            return Shown(text) + " is not a number of seconds from " + range;
        },
        "SECONDS");
}

std::string AssetsFolderProblem(const std::string& folder) {
    namespace fs = std::filesystem;
    // With an error code the queries don't throw; a path that can't be examined counts as missing.
    std::error_code ec;
    if (!fs::exists(folder, ec)) return "--assets: there is no folder " + Shown(folder);
    if (!fs::is_directory(folder, ec)) return "--assets: " + Shown(folder) + " is not a folder";
    return {};
}

void Reject(const std::string& message) {
    std::cerr << "korvane: " << message << "\n";
    throw CLI::RuntimeError(2);
}

} // namespace Korvane::App::Arguments
