/*
 * Makes text fit for printing. TerminalText goes through the bytes once, asks Utf8Length how far
 * each non-ASCII sequence reaches, and sends whatever must not be printed raw through
 * AppendEscaped. The JsonText overloads leave their escaping to the JSON library.
 */
#include "TerminalText.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tervale::cli {
namespace {

// Writes two digits even for small values, so byte 0x0a becomes \x0a and a digit following it in
// the text cannot be read as part of the escape.
void AppendEscaped(std::string& out, unsigned char byte)
{
    static constexpr std::array<char, 16> digits{'0', '1', '2', '3', '4', '5', '6', '7',
                                                 '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0x0f];
}

// The length of the valid UTF-8 sequence that starts at text[at], or 0 when
// the bytes there are not one (a stray continuation byte, a cut sequence, an
// overlong form, a surrogate or a code point past U+10FFFF).
std::size_t Utf8Length(std::string_view text, std::size_t at)
{
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
    // tests.
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    std::uint32_t point = 0;
    // Leads C0 and C1 are left out because they could only begin overlong forms, so the later
    // overlong test needs no two-byte case.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        point = lead & 0x1fU;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        point = lead & 0x0fU;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        point = lead & 0x07U;
    } else {
        return 0;
    }
    // Must come before the loop, which would otherwise read past the end of a cut sequence.
    if (text.size() - at < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0U) != 0x80U) {
            return 0;
        }
        // Each continuation byte adds six bits: C3 A9 starts with 3 and ends as 0xE9.
        point = point << 6 | (byte(at + i) & 0x3fU);
    }
    const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
    const bool surrogate = point >= 0xd800 && point <= 0xdfff;
    // The upper limit still matters with lead F4: F4 90 80 80 would give 0x110000.
    if (overlong || surrogate || point > 0x10ffff) {
        return 0;
    }
    return length;
}

} // namespace

std::string TerminalText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7f) {
                AppendEscaped(out, byte);
            } else if (byte == '\\') {
                out += "\\\\";
            } else {
                out += static_cast<char>(byte);
            }
            ++at;
            continue;
        }
        const std::size_t length = Utf8Length(text, at);
        // U+0080..U+009F, written C2 80..C2 9F, are the C1 controls (CSI among them).
        const bool control = length == 2 && byte == 0xc2 && static_cast<unsigned char>(text[at + 1]) < 0xa0;
        if (length == 0 || control) {
            // A bad sequence uses up one byte only, so that a good character right after it
            // survives: E2 41 becomes \xe2A. A C1 control uses up both its bytes.
            const std::size_t count = length == 0 ? 1 : length;
            for (std::size_t i = 0; i < count; ++i) {
                AppendEscaped(out, static_cast<unsigned char>(text[at + i]));
            }
            at += count;
            continue;
        }
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

std::string JsonText(const nlohmann::json& document)
{
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
}

std::string JsonText(const nlohmann::ordered_json& document)
{
    return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
}

} // namespace tervale::cli
