#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "level/Level.h"
#include "level/ObjectCatalogue.h"

namespace tervale::cli {

// What `info` reports of a loaded level: its level variables, the player
// count (as stored and as the next save computes it), the height range and
// every slot in use, its kind named by the catalogue as objects list names it
// and its place in cells ("at": [12.5, 40], as the status bar shows it). Keys
// keep the editor's order: the scripts of Red, Yellow and Green as the level
// variables window shows them, the alliance masks of Blue, Red, Yellow and
// Green.
//
// Every value that is a number is a JSON number. The script numbers and masks
// are texts in the level variables window (a loaded level fills them with
// bytes, but a user may type anything until the save checks them): a text that
// is a whole number 0..255 written in decimal digits is given as that number,
// any other text as the text itself, a JSON string.
nlohmann::ordered_json DescribeLevel(const level::Level& level, const level::ObjectCatalogue& catalogue,
                                     const std::array<std::uint8_t, 8>& storedHeader);
std::string FormatLevelInfo(const nlohmann::ordered_json& info);

// A level variable's text as info reports it: the number when the text is a
// whole number 0..255 in decimal digits, otherwise the text.
nlohmann::ordered_json LevelVariable(const std::string& text);

} // namespace tervale::cli
