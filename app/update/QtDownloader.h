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
// failed or cut-off fetch leaves the destination as it was. Redirects are
// followed only to addresses this downloader would fetch itself and never from
// HTTPS to plain HTTP. A fetch that takes longer than the timeout or grows past
// the size cap is abandoned. Runs the calling thread's event loop while it waits.
class QtDownloader : public update::Downloader {
public:
    struct Limits {
        std::chrono::milliseconds Timeout{10000}; // for the whole fetch, redirects included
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

private:
    Limits m_limits;
};

} // namespace tervale::app
