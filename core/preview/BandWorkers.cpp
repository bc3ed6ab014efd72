/*
 * Runs a job on the calling thread and a fixed set of workers, and waits for them all. Run
 * publishes the job by raising m_generation; each worker compares that with the last value it saw,
 * runs its band and counts m_running down. Run keeps one job at a time in shared members, so calls
 * must not overlap.
 */
#include "preview/BandWorkers.h"

#include <algorithm>
#include <chrono>

namespace tervale::preview {
namespace {

// How long a waiting thread spins before it sleeps.
constexpr std::chrono::microseconds SpinTime{200};

// Spins until done() holds or SpinTime has passed; true when it holds.
template <typename Done>
bool SpinUntil(Done done)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        for (int k = 0; k < 64; ++k) {
            if (done()) {
                return true;
            }
            std::this_thread::yield();
        }
        // The clock is read only once per 64 tries.
        if (std::chrono::steady_clock::now() - start > SpinTime) {
            return done();
        }
    }
}

} // namespace

BandWorkers::BandWorkers(int bands)
{
    const int workers = std::max(bands, 1) - 1;
    m_threads.reserve(static_cast<std::size_t>(workers));
    for (int band = 1; band <= workers; ++band) {
        m_threads.emplace_back([this, band] { Work(band); });
    }
}

BandWorkers::~BandWorkers()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_started.notify_all();
    for (std::thread& thread : m_threads) {
        thread.join();
    }
}

int BandWorkers::CoreCount()
{
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1U, 16U));
}

void BandWorkers::Run(const std::function<void(int)>& job)
{
    if (m_threads.empty()) {
        job(0);
        return;
    }
    // The job and the count must be in place before the generation rises, since a spinning worker
    // may start at that moment without taking the lock.
    m_job = &job;
    m_running.store(static_cast<int>(m_threads.size()));
    {
        // The lock keeps a worker from missing the change between its test and its sleep.
        const std::lock_guard lock(m_mutex);
        ++m_generation;
    }
    m_started.notify_all();
    job(0);
    // Workers use the caller's job through a pointer, so returning earlier could leave it
    // dangling.
    if (!SpinUntil([this] { return m_running.load() == 0; })) {
        std::unique_lock lock(m_mutex);
        m_finished.wait(lock, [this] { return m_running.load() == 0; });
    }
}

void BandWorkers::Work(int band)
{
    std::uint64_t seen = 0;
    const auto called = [this, &seen] { return m_stopping.load() || m_generation.load() != seen; };
    for (;;) {
        if (!SpinUntil(called)) {
            std::unique_lock lock(m_mutex);
            m_started.wait(lock, called);
        }
        if (m_stopping.load()) {
            return;
        }
        seen = m_generation.load();
        (*m_job)(band);
        // fetch_sub gives the value before the subtraction, so 1 marks the last worker to finish.
        if (m_running.fetch_sub(1) == 1) {
            // Under the lock, so that the caller cannot miss it between its test and its wait.
            const std::lock_guard lock(m_mutex);
            m_finished.notify_one();
        }
    }
}

} // namespace tervale::preview
