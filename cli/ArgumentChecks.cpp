/*
 * Turns command-line text into numbers and level paths, refusing a number unless the whole text is
 * one. The strict parsers return nullopt for bad text; the range validators and the comma list
 * reader build on them, adding bounds and a message that quotes the text. The validators follow
 * CLI11's convention: an empty string accepts, any other is the error, and the text may be
 * rewritten in place before the option converts it.
 */
#include "ArgumentChecks.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "Commands.h"
#include "TerminalText.h"

namespace tervale::cli {
namespace {

// Compares with the ASCII range, so neither the locale nor a negative char value matters, as they
// would with std::isdigit.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The text as a reason shows it: quoted, so that an empty text shows, and
// with control characters escaped.
std::string Shown(const std::string& text)
{
    return "'" + TerminalText(text) + "'";
}

// A bound as the reasons print it: "0.1", "20", "-3600".
std::string BoundText(double bound)
{
    // A stream keeps six significant digits and drops trailing zeros: 0.1F prints as 0.1, and 20.0
    // as 20.
    std::ostringstream out;
    out << bound;
    return out.str();
}

} // namespace

// Takes an optional minus and at least one digit: "-5" and "007" pass, while "", "-", "+5" and "5
// " do not. Digits too many for 64 bits fail through the from_chars error.
std::optional<std::int64_t> StrictWholeNumber(std::string_view text)
{
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsDigit)) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> StrictFiniteNumber(std::string_view text)
{
    // from_chars alone would also take "inf", "nan" and "infinity".
    if (text.empty() || !(IsDigit(text.front()) || text.front() == '-' || text.front() == '.')) {
        return std::nullopt;
    }
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // "-inf" gets past the first-character test above, so isfinite has to refuse it here.
    // Comparing stop with end refuses trailing text, as in "1.5x".
    if (error != std::errc{} || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

CLI::Validator WholeNumber(std::int64_t low, std::int64_t high)
{
    return CLI::Validator(
        [low, high](std::string& text) -> std::string {
            const std::optional<std::int64_t> value = StrictWholeNumber(text);
            if (!value || *value < low || *value > high) {
                return Shown(text) + " is not a whole number from " + std::to_string(low) + " to " +
                       std::to_string(high);
            }
            // Rewritten in plain decimal, "007" as "7", so that a later conversion cannot take a
            // leading zero for octal.
            text = std::to_string(*value);
            return {};
        },
        std::to_string(low) + ".." + std::to_string(high));
}

namespace {

// A real in low..high, compared in the type the option holds: the float 0.1F
// is a little above the double 0.1, which must pass as the bound it means.
template <typename Real>
CLI::Validator RealCheck(Real low, Real high)
{
    return CLI::Validator(
        [low, high](std::string& text) -> std::string {
            const std::optional<double> value = StrictFiniteNumber(text);
            // Tested before the casts below, since casting a double beyond a float's range is
            // undefined: 1e39 is refused here for a float.
            const bool fits = value && std::abs(*value) <= std::numeric_limits<Real>::max();
            if (!fits || static_cast<Real>(*value) < low || static_cast<Real>(*value) > high) {
                return Shown(text) + " is not a number from " + BoundText(low) + " to " + BoundText(high);
            }
            return {};
        },
        BoundText(low) + ".." + BoundText(high));
}

} // namespace

CLI::Validator FiniteNumber(double low, double high)
{
    return RealCheck(low, high);
}

CLI::Validator FiniteFloat(float low, float high)
{
    return RealCheck(low, high);
}

// Parses for itself because the upper half of the unsigned 64-bit range does not fit
// StrictWholeNumber's signed result.
CLI::Validator SeedCheck()
{
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::uint64_t seed = 0;
            const char* end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, seed);
            if (text.empty() || !std::all_of(text.begin(), text.end(), IsDigit) || stop != end ||
                error != std::errc{}) {
                return "a seed is a whole number from 0 to 18446744073709551615, not " + Shown(text);
            }
            text = std::to_string(seed);
            return {};
        },
        "SEED");
}

// Keeps empty parts: "1,,2" gives three, "1," two and "" one. The parts are views into the
// caller's text, which must outlive them.
std::vector<std::string_view> CommaParts(std::string_view text)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) {
            return parts;
        }
        start = comma + 1;
    }
}

std::vector<int> WholeNumbersOrFail(const std::string& option, const std::string& text, std::size_t count, int low,
                                    int high)
{
    std::vector<int> numbers;
    for (const std::string_view part : CommaParts(text)) {
        const std::optional<std::int64_t> value = StrictWholeNumber(part);
        if (!value || *value < low || *value > high) {
            break;
        }
        numbers.push_back(static_cast<int>(*value));
    }
    // The second count catches a bad part after enough good ones: with count 3, "1,2,3,x" leaves
    // three numbers but has four parts.
    if (numbers.size() != count || CommaParts(text).size() != count) {
        FailUsage(option + " takes " + std::to_string(count) + " whole numbers " + std::to_string(low) + ".." +
                  std::to_string(high) + " separated by commas, not " + Shown(text));
    }
    return numbers;
}

// Removes one .dat or .hdr ending in any case: "maps/ONE.DAT" becomes "maps/ONE". Other text comes
// back unchanged, and the disk is not consulted.
std::string LevelPathOf(const std::string& argument)
{
    const std::size_t nameStart = argument.find_last_of('/') + 1; // 0 when there is no folder
    const std::size_t nameSize = argument.size() - nameStart;
    constexpr std::size_t EndingSize = 4;
    if (nameSize <= EndingSize) {
        return argument; // ".DAT" alone is a name, not an ending
    }
    std::string ending = argument.substr(argument.size() - EndingSize);
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ending == ".dat" || ending == ".hdr" ? argument.substr(0, argument.size() - EndingSize) : argument;
}

// The option keeps a reference to level, so the string must live until parsing is over. The
// transform refuses nothing; it only shortens the path before it is stored.
CLI::Option* AddLevelArgument(CLI::App& command, std::string& level)
{
    return command.add_option("LEVEL", level, "Level path without extension, or its .DAT or .HDR file")
        ->required()
        ->transform(CLI::Validator(
            [](std::string& text) {
                text = LevelPathOf(text);
                return std::string();
            },
            ""));
}

} // namespace tervale::cli
