#pragma once

#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

#include <pcg_random.hpp>

namespace tervale::shell {

// The program's one random source: single-precision numbers uniform in [0, 1).
// Each number takes the top 24 bits of one PCG32 output, so a seed gives the
// same sequence on every platform and compiler. Tests can queue a scripted
// sequence that is served before the generator is drawn from again.
class RandomSource {
public:
    explicit RandomSource(std::uint64_t seed = DefaultSeed);

    void Seed(std::uint64_t seed);
    // Seeds from the time of day: Seed(ClockSeed()).
    void SeedFromTimeOfDay();
    // A seed drawn from the clock, the microseconds since 1970, for work that
    // reports the seed it used so that it can be made again.
    static std::uint64_t ClockSeed();

    float Next()
    {
        ++m_drawCount;
        return m_script.empty() ? FromEngine() : FromScript();
    }
    // Int(r × n): a whole number 0..n − 1 from the next draw, for n ≥ 1. A
    // drawn r is u · 2^-24 for a whole u, so the floor of r × n is exactly
    // (u · n) shifted down by 24 bits; a scripted r is multiplied in double
    // (in single precision r × n can round up to n itself).
    int NextInt(int n)
    {
        ++m_drawCount;
        if (!m_script.empty()) {
            return static_cast<int>(static_cast<double>(FromScript()) * n);
        }
        return static_cast<int>((std::uint64_t{m_engine() >> 8U} * static_cast<std::uint64_t>(n)) >> 24U);
    }

    // Draws r and tells whether r < limit, for a limit in [0, 1]. The same as
    // Next() < limit, compared on the drawn bits, so a loop that branches on a
    // rare outcome learns it sooner.
    bool NextBelow(float limit)
    {
        ++m_drawCount;
        if (!m_script.empty()) {
            return FromScript() < limit;
        }
        // r = u · 2^-24 exactly, so r < limit exactly when the whole number u
        // is below limit · 2^24, rounded up.
        const auto bound = static_cast<std::uint32_t>(std::ceil(static_cast<double>(limit) * 16777216.0));
        return (m_engine() >> 8U) < bound;
    }

    void Script(const std::vector<float>& values);
    std::uint64_t DrawCount() const { return m_drawCount; }

    static constexpr std::uint64_t DefaultSeed = 0x7E5A1E5EEDULL;

private:
    float FromEngine()
    {
        constexpr float scale = 1.0F / 16777216.0F; // 2^-24: every value is exact in a float
        return static_cast<float>(m_engine() >> 8U) * scale;
    }
    float FromScript();

    pcg32 m_engine;
    std::deque<float> m_script;
    std::uint64_t m_drawCount = 0;
};

} // namespace tervale::shell
