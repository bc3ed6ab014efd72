/*
 * Gives a cell a repeatable value by hashing the four lattice points around it and blending them,
 * first along x, then along y. No state is kept, so calls may come in any order.
 */
#include "sculpt/ValueNoise.h"

#include "level/HeightMap.h"

namespace tervale::sculpt {
namespace {

constexpr int LatticeSize = level::HeightMap::Size / NoiseSpacing;

// A well-mixed 32-bit hash of the seed and a lattice point.
std::uint32_t Hash(std::uint32_t seed, int ix, int iy)
{
    std::uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<std::uint32_t>(ix) * 0x85EBCA77u;
    h = (h ^ (h >> 15)) * 0xC2B2AE3Du;
    h ^= static_cast<std::uint32_t>(iy) * 0x27D4EB2Fu;
    h = (h ^ (h >> 13)) * 0x165667B1u;
    return h ^ (h >> 16);
}

double LatticeValue(std::uint32_t seed, int ix, int iy)
{
    // The last cells ask for index LatticeSize, which wraps to 0; the added LatticeSize brings a
    // negative remainder into range.
    const int wrappedX = ((ix % LatticeSize) + LatticeSize) % LatticeSize;
    const int wrappedY = ((iy % LatticeSize) + LatticeSize) % LatticeSize;
    // The divisor is half of 4294967295, so hash 0 gives -1 and the largest hash 1.
    return Hash(seed, wrappedX, wrappedY) / 2147483647.5 - 1.0;
}

double SmoothStep(double t)
{
    return t * t * (3.0 - 2.0 * t);
}

} // namespace

double ValueNoise(std::uint32_t seed, int x, int y)
{
    // Cells count from 1: x = 5 gives ix = 1 and fx = 0, exactly on a lattice point.
    const int ix = (x - 1) / NoiseSpacing;
    const int iy = (y - 1) / NoiseSpacing;
    const double fx = SmoothStep(static_cast<double>((x - 1) % NoiseSpacing) / NoiseSpacing);
    const double fy = SmoothStep(static_cast<double>((y - 1) % NoiseSpacing) / NoiseSpacing);
    const double top = LatticeValue(seed, ix, iy) + (LatticeValue(seed, ix + 1, iy) - LatticeValue(seed, ix, iy)) * fx;
    const double bottom =
        LatticeValue(seed, ix, iy + 1) + (LatticeValue(seed, ix + 1, iy + 1) - LatticeValue(seed, ix, iy + 1)) * fx;
    return top + (bottom - top) * fy;
}

} // namespace tervale::sculpt
