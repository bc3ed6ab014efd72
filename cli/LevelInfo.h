#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "level/Level.h"

namespace tervale::cli {

// What `info` reports of a loaded level: its level variables, the player
// count (as stored and as the next save computes it), the height range and
// every slot in use.
nlohmann::json DescribeLevel(const level::Level& level, const std::array<std::uint8_t, 8>& storedHeader);
std::string FormatLevelInfo(const nlohmann::json& info);

} // namespace tervale::cli
