#pragma once
// The checks every command shares for the values it is given, so that a bad
// value gets the same short plain message everywhere and the command exits
// with 2 before anything runs ("--level: 'abc' is not a level number").

#include <string>

#include <CLI/CLI.hpp>

namespace Korvane::App::Arguments {

// Whole numbers from 0 to 9999 (levels count from 0, the tutorial).
CLI::Validator Level();
// Whole numbers from 0 to 18446744073709551615, written in decimal.
CLI::Validator Seed();
// A number of seconds from `least` to `most` (no "inf", no "nan").
CLI::Validator Seconds(double least, double most);

// A folder given on the command line for the assets must be there: empty
// when it is, else the message.
std::string AssetsFolderProblem(const std::string& folder);

// Prints "korvane: <message>" on the error stream and ends the command with
// exit code 2 (for callbacks).
[[noreturn]] void Reject(const std::string& message);

} // namespace Korvane::App::Arguments
