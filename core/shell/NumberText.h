#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tervale::shell {

// Rounds to the nearest whole number, halves to the even neighbour; this is how
// a real number becomes a whole number everywhere in the editor.
double RoundHalfEven(double value);

// The value of a text that must be a number as a whole: blanks around it, an
// optional sign, digits with an optional '.' and exponent, or a hexadecimal
// (&H) or octal (&O) number. Anything else gives no value.
std::optional<double> ParseNumber(std::string_view text);

// The value of the number at the start of a text, read leniently: spaces, tabs
// and line feeds are ignored wherever they stand, the longest leading part that
// forms a number is taken, and a text without one gives 0.
double LeadingNumber(std::string_view text);

// A number rounded halves-to-even, accepted only when it lands in 0..255.
std::optional<std::uint8_t> ToByte(double value);

} // namespace tervale::shell
