#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "update/Downloader.h"

namespace tervale::app {

// Fetches a small file over HTTPS (see FetchHttps for the rules it keeps). The
// reply is held in memory and written to the destination only once it arrived
// whole, so a failed or cut-off fetch leaves the destination as it was. The
// network code lives in a library of its own, loaded at the first fetch.
class QtDownloader : public update::Downloader {
public:
    struct Limits {
        std::chrono::milliseconds Timeout{10000}; // deadline for the whole fetch, redirects included
        std::int64_t MaxBytes = 64 * 1024;
        // Plain HTTP to a loopback address (127.0.0.0/8, ::1), for local test servers.
        bool AllowLoopbackHttp = false;
    };

    QtDownloader() = default;
    explicit QtDownloader(Limits limits) : m_limits(limits) {}

    update::DownloadResult Fetch(const std::string& url, const std::filesystem::path& destination) override;

    // The most reply bytes the last fetch held in memory at once.
    std::int64_t PeakBufferedBytes() const { return m_peakBufferedBytes; }

private:
    Limits m_limits;
    std::int64_t m_peakBufferedBytes = 0;
};

} // namespace tervale::app
