#pragma once

#include <map>
#include <string>
#include <string_view>

#include "registry/Registry.h"

namespace tervale::registry {

// The text files in which a Wine prefix keeps its registry ("system.reg" holds
// HKEY_LOCAL_MACHINE). After a few lines of its own the file lists keys, each a
// header line with the key's full path below the root, then its values:
//
//   [Software\\Maker Ltd\\Product] 1700000000
//   #time=1da0b0c0d0e0f00
//   "InstallPath"="C:\\Games\\Product\\"
//   "Count"=dword:0000002a
//   @="the key's default value"
//   "Expand"=str(2):"%ProgramFiles%\\Product"
//   "Data"=hex:01,02,03,04
//   "List"=hex(7):41,00,00,00,00,00
//
// Names and strings escape "\" and '"' with a backslash and may hold \n, \r,
// \t and the like, \x followed by a UTF-16 code unit in up to four hex digits
// and \0 with up to three octal digits. A list of hex bytes that ends in a
// backslash goes on in the next line. Other lines (comments ";", options "#",
// blank lines) are skipped, and so is a line this reader does not understand.

// Value names in lower case ("" for the default value "@") to their values.
using RegistryValues = std::map<std::string, RegistryValue>;
// Key paths as RegistryKeyName gives them, to their values.
using RegistryKeys = std::map<std::string, RegistryValues>;

RegistryKeys ParseRegistryFile(std::string_view text);

// A key path as the parsed file names it: ASCII letters in lower case, without
// "\" at either end.
std::string RegistryKeyName(std::string_view path);
// A value name as the parsed file names it: ASCII letters in lower case.
std::string RegistryValueName(std::string_view name);

} // namespace tervale::registry
