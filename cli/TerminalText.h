#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tervale::cli {

// Stored names (pack entries, catalogue kinds, level paths and texts) are
// bytes from files anyone may have made. Printed raw, an ESC or a C1 control
// among them would drive the user's terminal. TerminalText shows every control
// character (C0, DEL, C1) and every byte that is not part of valid UTF-8 as
// \xNN, and a backslash as \\ so that the shown text reads back unambiguously.
// Printable ASCII and valid UTF-8 letters are left as they are.
std::string TerminalText(std::string_view text);

// A JSON document as the commands print it: indented, followed by a newline.
// Strings that are not valid UTF-8 show U+FFFD for each bad byte instead of
// aborting the command; control characters are escaped by JSON itself. An
// ordered document keeps its keys in the order they were added.
std::string JsonText(const nlohmann::json& document);
std::string JsonText(const nlohmann::ordered_json& document);

} // namespace tervale::cli
