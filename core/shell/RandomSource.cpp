/*
 * Seeds the generator and manages the queue of scripted numbers. Reseeding leaves queued values
 * and the draw count as they are.
 */
#include "shell/RandomSource.h"

#include <chrono>

namespace tervale::shell {

RandomSource::RandomSource(std::uint64_t seed) : m_engine(seed)
{
}

void RandomSource::Seed(std::uint64_t seed)
{
    m_engine.seed(seed);
}

void RandomSource::SeedFromTimeOfDay()
{
    Seed(ClockSeed());
}

std::uint64_t RandomSource::ClockSeed()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

float RandomSource::FromScript()
{
    // The queue must not be empty here; the drawing methods check that first.
    const float value = m_script.front();
    m_script.pop_front();
    return value;
}

void RandomSource::Script(const std::vector<float>& values)
{
    // Appended, so values queued earlier are served first.
    m_script.insert(m_script.end(), values.begin(), values.end());
}

} // namespace tervale::shell
