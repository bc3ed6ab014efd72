/*
 * Turns typed text into numbers and rounds them. Both text readers go through ScanNumber, which
 * tries a prefixed number first and then a decimal one, and reports the value with the characters
 * taken. ParseNumber demands that those characters are the whole trimmed text, while LeadingNumber
 * accepts whatever prefix was read.
 */
#include "shell/NumberText.h"

#include <charconv>
#include <cmath>
#include <string>

namespace tervale::shell {
namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int DigitValue(char c, int base)
{
    int value = -1;
    if (IsDigit(c)) {
        value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    }
    // A digit too large for the base counts as no digit, so "&O19" stops before the 9 and gives 1.
    return value < base ? value : -1;
}

struct Scan {
    double value = 0.0;
    std::size_t length = 0; // characters taken; 0 when no number starts here
};

// &H or &O followed by digits of that base.
Scan ScanPrefixed(std::string_view text)
{
    Scan scan;
    if (text.size() < 2 || text[0] != '&') {
        return scan;
    }
    const char kind = text[1];
    const int base = (kind == 'H' || kind == 'h') ? 16 : (kind == 'O' || kind == 'o') ? 8 : 0;
    if (base == 0) {
        return scan;
    }
    std::size_t pos = 2;
    double value = 0.0;
    for (; pos < text.size() && DigitValue(text[pos], base) >= 0; ++pos) {
        // Summed in a double, so a long run of digits cannot overflow an integer. "&H1F" goes 1,
        // then 1 * 16 + 15 = 31.
        value = value * base + DigitValue(text[pos], base);
    }
    scan.value = value;
    scan.length = pos; // "&H" alone is a number with the value 0
    return scan;
}

// Optional sign, digits with an optional '.', optional exponent (E or D).
Scan ScanDecimal(std::string_view text)
{
    Scan scan;
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    std::string digits;
    std::size_t mantissaDigits = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos, ++mantissaDigits) {
        digits += text[pos];
    }
    if (pos < text.size() && text[pos] == '.') {
        digits += '.';
        for (++pos; pos < text.size() && IsDigit(text[pos]); ++pos, ++mantissaDigits) {
            digits += text[pos];
        }
    }
    // A sign or a point without digits is no number; length stays 0.
    if (mantissaDigits == 0) {
        return scan;
    }
    // The end moves past the exponent only if a digit follows its letter and sign: "12e+" gives 12
    // with length 2.
    std::size_t end = pos;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E' || text[pos] == 'd' || text[pos] == 'D')) {
        std::size_t expPos = pos + 1;
        std::string exponent = "e";
        if (expPos < text.size() && (text[expPos] == '+' || text[expPos] == '-')) {
            exponent += text[expPos++];
        }
        const std::size_t expStart = expPos;
        for (; expPos < text.size() && IsDigit(text[expPos]); ++expPos) {
            exponent += text[expPos];
        }
        if (expPos > expStart) {
            digits += exponent;
            end = expPos;
        }
    }
    if (digits.front() == '.') {
        digits.insert(digits.begin(), '0');
    }
    double value = 0.0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        value = HUGE_VAL;
    }
    scan.value = negative ? -value : value;
    scan.length = end;
    return scan;
}

Scan ScanNumber(std::string_view text)
{
    const Scan prefixed = ScanPrefixed(text);
    // The test is on length, not value, so "&H" keeps its 0 instead of being scanned again as a
    // decimal.
    return prefixed.length > 0 ? prefixed : ScanDecimal(text);
}

} // namespace

double RoundHalfEven(double value)
{
    const double nearest = std::round(value); // halves away from zero
    // Exact halves are halved, rounded and doubled, which always gives an even number: 2.5 becomes
    // 1.25, 1, then 2; 3.5 becomes 1.75, 2, then 4.
    if (std::fabs(value - std::trunc(value)) == 0.5) {
        return 2.0 * std::round(value / 2.0);
    }
    return nearest;
}

std::optional<double> ParseNumber(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    const auto last = text.find_last_not_of(" \t");
    const std::string_view body = text.substr(first, last - first + 1);
    const Scan scan = ScanNumber(body);
    // Text left over rejects the whole: "12x" scans 2 of 3 characters.
    if (scan.length == 0 || scan.length != body.size()) {
        return std::nullopt;
    }
    return scan.value;
}

double LeadingNumber(std::string_view text)
{
    // Blanks go before scanning, so "1 2x" becomes "12x" and reads as 12.
    std::string compact;
    compact.reserve(text.size());
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\n') {
            compact += c;
        }
    }
    return ScanNumber(compact).value;
}

std::optional<std::uint8_t> ToByte(double value)
{
    // NaN would pass the range test below, since both its comparisons are false.
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    const double rounded = RoundHalfEven(value);
    // Tested after rounding: 255.4 gives 255, 255.5 becomes 256 and is refused, and -0.5 rounds to
    // zero and is accepted.
    if (rounded < 0.0 || rounded > 255.0) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(rounded);
}

} // namespace tervale::shell
