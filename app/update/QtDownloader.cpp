/*
 * Fetches a reply into memory, then writes it to the destination in two steps, prepare and commit.
 */
#include "update/QtDownloader.h"

#include <cstdint>
#include <span>

#include "files/SafeWrite.h"
#include "network/HttpsFetch.h"

namespace tervale::app {

update::DownloadResult QtDownloader::Fetch(const std::string& url, const std::filesystem::path& destination)
{
    // Reset first, so that an earlier fetch's figure does not linger.
    m_peakBufferedBytes = 0;
    const FetchLimits limits{m_limits.Timeout.count(), m_limits.MaxBytes, m_limits.AllowLoopbackHttp};
    const FetchReply reply = FetchHttps(url, limits);
    m_peakBufferedBytes = reply.PeakBufferedBytes;
    if (!reply.Ok) {
        return {false, reply.Error};
    }

    files::AtomicFile file(destination);
    const auto* data = reinterpret_cast<const std::uint8_t*>(reply.Body.data());
    std::string error = file.Prepare(std::span(data, reply.Body.size()));
    // Commit runs only after a successful Prepare; an empty error text means success.
    if (error.empty()) {
        error = file.Commit();
    }
    if (!error.empty()) {
        // The third value, true, sets a failed write apart from a failed fetch.
        return {false, "cannot write " + destination.string() + ": " + error, true};
    }
    return {true, {}};
}

} // namespace tervale::app
