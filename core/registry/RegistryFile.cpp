/*
 * Turns registry text into nested maps of keys and values. The text is cut into line views, and
 * one forward pass over them keeps a pointer to the current key's values: a header line selects
 * the key, a value line stores into it. Parsing a value can move the shared line index on, when a
 * list of bytes spans lines. Escapes and UTF-16 bytes both run through Utf16Decoder, so they end
 * up as UTF-8. Names are folded on the way in, so a lookup must fold its own with the same two
 * functions.
 */
#include "registry/RegistryFile.h"

#include "files/TextFile.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tervale::registry {

namespace {

// Gives -1 for a character that is no hex digit; callers test for that before they use the result.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The size of the code picks one to four bytes: the lead byte's high bits tell the length, and
// each byte after it carries six bits. U+00E9 becomes C3 A9, from 0xC0 | 3 and 0x80 | 0x29.
void AppendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Turns UTF-16 code units into UTF-8, joining surrogate pairs; a lone
// surrogate becomes U+FFFD.
class Utf16Decoder {
public:
    explicit Utf16Decoder(std::string& out) : m_out(out) {}
    // A high surrogate still waiting at the end is written here, so the string given to the
    // constructor must outlive the decoder.
    ~Utf16Decoder() { Flush(); }
    Utf16Decoder(const Utf16Decoder&) = delete;
    Utf16Decoder& operator=(const Utf16Decoder&) = delete;

    void Unit(std::uint32_t unit)
    {
        if (m_high != 0 && unit >= 0xDC00 && unit <= 0xDFFF) {
            // D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            AppendUtf8(m_out, 0x10000 + ((m_high - 0xD800) << 10) + (unit - 0xDC00));
            m_high = 0;
            return;
        }
        // A high surrogate that this unit does not complete goes out first, which keeps the text
        // in order.
        Flush();
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            m_high = unit;
        } else {
            AppendUtf8(m_out, unit >= 0xDC00 && unit <= 0xDFFF ? 0xFFFD : unit);
        }
    }
    void Flush()
    {
        if (m_high != 0) {
            AppendUtf8(m_out, 0xFFFD);
            m_high = 0;
        }
    }

private:
    std::string& m_out;
    // The high surrogate waiting for its partner; 0 means none, which no surrogate can be.
    std::uint32_t m_high = 0;
};

// Reads an escaped text from pos up to the unescaped character end, and moves
// pos past that character. Nothing when the text does not end.
std::optional<std::string> ReadEscaped(std::string_view line, std::size_t& pos, char end)
{
    std::string out;
    Utf16Decoder decoder(out);
    while (pos < line.size()) {
        const char c = line[pos++];
        if (c == end) {
            // The destructor would come too late here: the result is built from out before the
            // decoder goes away.
            decoder.Flush();
            return out;
        }
        // Plain bytes are copied unchanged. A backslash that ends the line escapes nothing, and
        // the text then counts as unended.
        if (c != '\\' || pos >= line.size()) {
            decoder.Flush();
            out.push_back(c);
            continue;
        }
        const char e = line[pos++];
        if (e == 'x') {
            std::uint32_t unit = 0;
            // The cap of four digits leaves a further one as text: \x00412 reads as "A2".
            for (int digits = 0; digits < 4 && pos < line.size() && HexDigit(line[pos]) >= 0; ++digits) {
                unit = unit * 16 + static_cast<std::uint32_t>(HexDigit(line[pos++]));
            }
            decoder.Unit(unit);
        } else if (e >= '0' && e <= '7') {
            std::uint32_t unit = static_cast<std::uint32_t>(e - '0');
            // The count starts at 1 because e was the first digit. \101 gives (1 * 8 + 0) * 8 + 1
            // = 65, an "A".
            for (int digits = 1; digits < 3 && pos < line.size() && line[pos] >= '0' && line[pos] <= '7'; ++digits) {
                unit = unit * 8 + static_cast<std::uint32_t>(line[pos++] - '0');
            }
            decoder.Unit(unit);
        } else {
            // The two tables run in parallel: a letter's place in From is its character's place in
            // To. A letter not listed stands for itself, which covers the escaped quote and
            // backslash.
            static constexpr std::string_view From = "abefnrtv";
            static constexpr std::string_view To = "\a\b\x1b\f\n\r\t\v";
            const std::size_t at = From.find(e);
            decoder.Flush();
            out.push_back(at == std::string_view::npos ? e : To[at]);
        }
    }
    return std::nullopt;
}

// A byte is added at its first digit and rewritten at its second, so "1,02" gives 01 02 and "4142"
// gives 41 42. Any character that is neither a digit nor a separator rejects the whole list.
std::optional<std::vector<std::uint8_t>> ParseHexBytes(std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    int high = -1;
    for (const char c : text) {
        // The backslash counts as a separator because one stays in the text when a list asks to go
        // on but no line follows.
        if (c == ',' || c == ' ' || c == '\t' || c == '\\') {
            high = -1;
            continue;
        }
        const int digit = HexDigit(c);
        if (digit < 0) {
            return std::nullopt;
        }
        if (high < 0) {
            high = digit;
            bytes.push_back(static_cast<std::uint8_t>(digit));
        } else {
            bytes.back() = static_cast<std::uint8_t>(high * 16 + digit);
            high = -1;
        }
    }
    return bytes;
}

std::optional<std::uint32_t> ParseHexNumber(std::string_view text)
{
    // Eight digits fill 32 bits exactly, so the sum below cannot overflow; longer text is
    // rejected, not cut.
    if (text.empty() || text.size() > 8) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

// A value given as bytes: strings are UTF-16LE, numbers little-endian.
RegistryValue ValueFromBytes(std::uint32_t type, const std::vector<std::uint8_t>& bytes)
{
    RegistryValue value{type, {}, 0};
    // Types 2 and 7 are decoded like a plain string but keep their own type number, so GetValue
    // gives empty text for them.
    if (type == RegistryString || type == 2 || type == 7) {
        Utf16Decoder decoder(value.Text);
        // Units are low byte first: 41,00 is "A". An odd last byte is dropped, and NUL units stay
        // in the text.
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            decoder.Unit(static_cast<std::uint32_t>(bytes[i] | bytes[i + 1] << 8));
        }
    } else if (type == RegistryNumber && bytes.size() == 4) {
        // The top byte is cast before its shift, since as an int it could reach the sign bit.
        value.Number = static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16) |
                       static_cast<std::uint32_t>(bytes[3]) << 24;
    } else {
        value.Text.assign(bytes.begin(), bytes.end());
    }
    return value;
}

// The value of a value line's data part, which may continue on the lines after
// it (next is moved past them).
std::optional<RegistryValue> ParseData(std::string_view data, const std::vector<std::string_view>& lines,
                                       std::size_t& next)
{
    if (data.starts_with('"')) {
        // Position 1 is just past the opening quote. Whatever follows the closing quote is
        // ignored.
        std::size_t pos = 1;
        const auto text = ReadEscaped(data, pos, '"');
        return text ? std::optional<RegistryValue>(RegistryValue{RegistryString, *text, 0}) : std::nullopt;
    }
    if (data.starts_with("dword:")) {
        const auto number = ParseHexNumber(data.substr(6));
        return number ? std::optional<RegistryValue>(RegistryValue{RegistryNumber, {}, *number}) : std::nullopt;
    }
    const std::size_t colon = data.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view kind = data.substr(0, colon);
    std::string_view rest = data.substr(colon + 1);
    std::optional<std::uint32_t> type;
    if (kind.starts_with("str(") && kind.ends_with(')')) {
        // Five characters frame the type number, four before it and one after: "str(2)" has six,
        // which leaves "2". The number is read as hex, and empty brackets reject the value.
        type = ParseHexNumber(kind.substr(4, kind.size() - 5));
        std::size_t pos = 1;
        const auto text = rest.starts_with('"') ? ReadEscaped(rest, pos, '"') : std::nullopt;
        return type && text ? std::optional<RegistryValue>(RegistryValue{*type, *text, 0}) : std::nullopt;
    }
    if (kind == "hex") {
        type = 3;
    } else if (kind.starts_with("hex(") && kind.ends_with(')')) {
        type = ParseHexNumber(kind.substr(4, kind.size() - 5));
    }
    if (!type) {
        return std::nullopt;
    }
    // The parts of a continued list are not adjacent in memory, so they are gathered in a string
    // of their own.
    std::string joined(rest);
    // Each round trades the final backslash for the next line without its indent. Taking lines
    // through next keeps the caller from reading them again as lines of their own.
    while (!joined.empty() && joined.back() == '\\' && next < lines.size()) {
        joined.pop_back();
        std::string_view more = lines[next++];
        // For a blank line the search gives npos, and the min then removes the whole line.
        more.remove_prefix(std::min(more.find_first_not_of(" \t"), more.size()));
        joined.append(more);
    }
    const auto bytes = ParseHexBytes(joined);
    return bytes ? std::optional<RegistryValue>(ValueFromBytes(*type, *bytes)) : std::nullopt;
}

// The views point into text, which must outlive them. Both "\n" and "\r\n" end a line, and a final
// line break adds no empty line.
std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

} // namespace

// "\Software\" becomes "software"; a path of nothing but backslashes becomes empty.
std::string RegistryKeyName(std::string_view path)
{
    const std::size_t first = path.find_first_not_of('\\');
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = path.find_last_not_of('\\');
    return files::LowerCase(path.substr(first, last - first + 1));
}

std::string RegistryValueName(std::string_view name)
{
    return files::LowerCase(name);
}

RegistryKeys ParseRegistryFile(std::string_view text)
{
    RegistryKeys keys;
    // Null until a readable header is met. Adding keys to a std::map does not move its entries, so
    // the pointer stays good.
    RegistryValues* current = nullptr;
    const std::vector<std::string_view> lines = Lines(text);
    for (std::size_t next = 0; next < lines.size();) {
        const std::string_view line = lines[next++];
        std::size_t pos = 1;
        if (line.starts_with('[')) {
            const auto path = ReadEscaped(line, pos, ']');
            // The lookup creates the key even when no values follow, so an empty key still exists,
            // and a repeated header adds to the same key. An unreadable header clears the pointer,
            // or its values would land in the key before it.
            current = path ? &keys[RegistryKeyName(*path)] : nullptr;
            continue;
        }
        if (current == nullptr || !(line.starts_with('"') || line.starts_with("@="))) {
            continue;
        }
        // Both forms leave pos where "=" must stand: at 1 after "@", or just past the name's
        // closing quote.
        const auto name = line.starts_with('@') ? std::optional<std::string>("") : ReadEscaped(line, pos, '"');
        if (!name || pos >= line.size() || line[pos] != '=') {
            continue;
        }
        // When a name occurs twice in a key, the later readable value wins.
        if (auto value = ParseData(line.substr(pos + 1), lines, next)) {
            (*current)[RegistryValueName(*name)] = std::move(*value);
        }
    }
    return keys;
}

} // namespace tervale::registry
