#include "shell/RandomSource.h"

#include <chrono>
#include <cmath>

namespace tervale::shell {

RandomSource::RandomSource(std::uint64_t seed) : m_engine(seed) {}

void RandomSource::Seed(std::uint64_t seed)
{
    m_engine.seed(seed);
}

void RandomSource::SeedFromTimeOfDay()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    Seed(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
}

float RandomSource::Next()
{
    ++m_drawCount;
    if (!m_script.empty()) {
        const float value = m_script.front();
        m_script.pop_front();
        return value;
    }
    constexpr float scale = 1.0F / 16777216.0F; // 2^-24: every value is exact in a float
    return static_cast<float>(m_engine() >> 8U) * scale;
}

int RandomSource::NextInt(int n)
{
    // Multiplied in double: in single precision r × n can round up to n itself.
    return static_cast<int>(std::floor(static_cast<double>(Next()) * n));
}

void RandomSource::Script(const std::vector<float>& values)
{
    m_script.insert(m_script.end(), values.begin(), values.end());
}

} // namespace tervale::shell
