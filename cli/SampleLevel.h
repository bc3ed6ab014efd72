#pragma once

#include <cstdint>

#include "level/Level.h"

namespace tervale::cli {

// A small made-up level for trying the tools without the game: a few islands,
// trees on them and a base for each of the four players. The same seed gives
// the same level.
void MakeSampleLevel(level::Level& level, std::uint64_t seed);

} // namespace tervale::cli
