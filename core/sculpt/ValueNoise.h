#pragma once

#include <cstdint>

namespace tervale::sculpt {

// Seeded value noise over the map's cells, -1..1: random values on a lattice
// of every NoiseSpacing-th cell, blended smoothly in between. The lattice
// wraps with the map, so the noise runs on across its edges. The same seed
// always gives the same values.
inline constexpr int NoiseSpacing = 4;
double ValueNoise(std::uint32_t seed, int x, int y);

} // namespace tervale::sculpt
