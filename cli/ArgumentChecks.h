#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

namespace tervale::cli {

// Numbers on the command line are read strictly, so that a typing slip is a
// usage error naming the option rather than some other number: a whole number
// is an optional "-" and decimal digits, nothing else (no "+", blanks, "0x",
// fraction or exponent); a real is a decimal number such as "-2.5" or "1e3",
// never "nan" or "inf". Each check also holds the value to its range, so that
// no count can make a command run for minutes.
std::optional<std::int64_t> StrictWholeNumber(std::string_view text);
std::optional<double> StrictFiniteNumber(std::string_view text);

// CLI11 checks of an option's text, to be attached with transform(): besides
// refusing, they rewrite a whole number in plain decimal, because CLI11 itself
// reads "010" as octal 8 and "0x10" as 16. The reason says "TEXT is not ...",
// and CLI11 puts the option's name before it.
CLI::Validator WholeNumber(std::int64_t low, std::int64_t high);
CLI::Validator FiniteNumber(double low, double high);
// The same for an option that holds a float, whose bounds are floats.
CLI::Validator FiniteFloat(float low, float high);

// A --seed: a whole number 0..18446744073709551615. (Read as an unsigned
// number alone, "-5" would wrap round to a huge seed and a longer number would
// be cut to the largest.)
CLI::Validator SeedCheck();

// The parts of a text between its commas ("1,,2" has three, "" one).
std::vector<std::string_view> CommaParts(std::string_view text);

// "X,Y,...": exactly count whole numbers in low..high separated by commas, or
// a usage error naming the option.
std::vector<int> WholeNumbersOrFail(const std::string& option, const std::string& text, std::size_t count, int low,
                                    int high);

// Adds the LEVEL argument every command on a level pair takes. A name ending
// in .DAT or .HDR (in any case), as shell completion gives it, means the level
// without the ending: "t1.DAT" is the level t1.
CLI::Option* AddLevelArgument(CLI::App& command, std::string& level);

// The level path a LEVEL argument stands for.
std::string LevelPathOf(const std::string& argument);

} // namespace tervale::cli
