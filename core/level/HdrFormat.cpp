/*
 * Converts between the header bytes of a .HDR file and the texts that LevelHeader holds for the
 * players. Reading turns bytes into texts and tolerates a short file. Encoding parses the texts
 * back and stops at the first one that does not fit a byte, so a caller must look at the problem
 * before using the bytes.
 */
#include "level/HdrFormat.h"

#include "shell/NumberText.h"

namespace tervale::level::hdr {

void ReadHeader(std::span<const std::uint8_t> file, LevelHeader& header)
{
    std::uint8_t value = 0;
    // The carried value makes the order of calls matter: offsets must be read in rising order. In
    // a file of 91 bytes, offset 90 is the last one present, so the third script number and all
    // masks repeat its byte.
    const auto read = [&](std::size_t offset) {
        if (offset < file.size()) {
            value = file[offset];
        }
        return value;
    };
    for (int player = 1; player <= 3; ++player) {
        header.ScriptText(player) = std::to_string(read(ScriptsOffset + static_cast<std::size_t>(player - 1)));
    }
    header.Touch();
    for (int player = 0; player < LevelHeader::PlayerTotal; ++player) {
        header.LoadAllianceByte(player, read(MasksOffset + static_cast<std::size_t>(player)));
    }
}

EncodedHeader EncodeHeader(const LevelHeader& header, std::uint8_t playerCount)
{
    EncodedHeader encoded;
    encoded.bytes[0] = playerCount;
    for (int player = 1; player <= 3; ++player) {
        const std::string& text = header.ScriptText(player);
        const auto number = shell::ParseNumber(text);
        const auto byte = number ? shell::ToByte(*number) : std::nullopt;
        if (!byte) {
            encoded.problem = TextProblem{LevelHeader::ScriptControlName(player),
                                          "the script number of " + LevelHeader::PlayerName(player), text};
            // The bytes are incomplete at this point, with 0 for everything not yet converted.
            return encoded;
        }
        // An index here is the file offset less 88, so players 1 to 3 land at 89 to 91. Player 0
        // has no script number; index 0 holds the player count.
        encoded.bytes[static_cast<std::size_t>(player)] = *byte;
    }
    for (int player = 0; player < LevelHeader::PlayerTotal; ++player) {
        const std::string& text = header.MaskText(player);
        // More lenient than the script numbers above: "12 x" passes as 12 here but would be
        // refused there.
        const auto byte = shell::ToByte(shell::LeadingNumber(text));
        if (!byte) {
            encoded.problem = TextProblem{LevelHeader::MaskControlName(player),
                                          "the alliance mask of " + LevelHeader::PlayerName(player), text};
            return encoded;
        }
        encoded.bytes[static_cast<std::size_t>(4 + player)] = *byte;
    }
    return encoded;
}

} // namespace tervale::level::hdr
