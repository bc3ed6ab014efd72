#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include <QUrl>

#include "update/Downloader.h"

namespace tervale::app {

// Fetches a small file over HTTPS with Qt's network access. The reply is held
// in memory and written to the destination only once it arrived whole, so a
// failed or cut-off fetch leaves the destination as it was. Up to five
// redirects are followed, each only to an address this downloader would fetch
// itself and never from HTTPS to plain HTTP. The fetch is abandoned when its
// deadline passes (one deadline for everything: connecting, redirects, headers
// and body) or the moment more than the size cap has arrived; the network is
// read only a little ahead of the cap, so memory stays bounded whatever the
// server sends. Runs the calling thread's event loop while it waits; use it
// from the application's main thread.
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

    // Whether an address may be fetched: HTTPS, or plain HTTP to a loopback
    // address when that is allowed.
    static bool IsFetchable(const QUrl& url, bool allowLoopbackHttp);

    // The most reply bytes the last fetch held in memory at once: what it had
    // taken plus what the reply had buffered and not yet handed over.
    std::int64_t PeakBufferedBytes() const { return m_peakBufferedBytes; }

private:
    Limits m_limits;
    std::int64_t m_peakBufferedBytes = 0;
};

} // namespace tervale::app
