#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tervale::preview {

// Runs one job in several bands at once: band 0 on the calling thread, the
// others on threads kept between jobs rather than started anew each time,
// since a frame is over in about a millisecond. A waiting thread first spins
// a fifth of a millisecond, as the other bands' end and the next part of the
// same frame come sooner than a sleeping core wakes; between frames it
// sleeps, so a view at rest costs nothing.
class BandWorkers {
public:
    // At least one band; one band runs everything on the caller.
    explicit BandWorkers(int bands);
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    int Bands() const { return static_cast<int>(m_threads.size()) + 1; }

    // Calls job(band) for every band 0..Bands() − 1 and returns when all
    // have returned. The job must not throw.
    void Run(const std::function<void(int)>& job);

    // The bands worth running on this machine: one per core.
    static int CoreCount();

private:
    void Work(int band);

    std::mutex m_mutex;
    std::condition_variable m_started;
    std::condition_variable m_finished;
    const std::function<void(int)>* m_job = nullptr;
    std::atomic<std::uint64_t> m_generation = 0;
    std::atomic<int> m_running = 0;
    std::atomic<bool> m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace tervale::preview
