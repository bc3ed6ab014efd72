#pragma once

#include <cstdint>
#include <string>

#include <QUrl>

// The editor's only use of the network: fetching a small resource for the
// update check.
namespace tervale::app {

struct FetchLimits {
    std::int64_t TimeoutMs = 10000; // deadline for the whole fetch, redirects included
    std::int64_t MaxBytes = 64 * 1024;
    // Plain HTTP to a loopback address (127.0.0.0/8, ::1), for local test servers.
    bool AllowLoopbackHttp = false;
};

struct FetchReply {
    bool Ok = false;
    std::string Body;
    std::string Error; // why the fetch failed, the address included
    // The most reply bytes held in memory at once: what had been taken plus
    // what the reply had buffered and not yet handed over.
    std::int64_t PeakBufferedBytes = 0;
};

// Fetches a small resource over HTTPS with Qt's network access, into memory.
// Up to five redirects are followed, each only to an address this would fetch
// itself and never from HTTPS to plain HTTP. The fetch is abandoned when its
// deadline passes (one deadline for everything: connecting, redirects, headers
// and body) or the moment more than the size cap has arrived; the network is
// read only a little ahead of the cap, so memory stays bounded whatever the
// server sends. Runs the calling thread's event loop while it waits; use it
// from the application's main thread.
FetchReply FetchHttps(const std::string& url, const FetchLimits& limits);

// Whether an address may be fetched: HTTPS, or plain HTTP to a loopback
// address when that is allowed.
bool IsFetchable(const QUrl& url, bool allowLoopbackHttp);

} // namespace tervale::app
