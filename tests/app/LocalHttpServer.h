#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tervale::test {

// A tiny HTTP server on 127.0.0.1 for the download tests. It answers every
// request with the same bytes, or, when silent, reads the request and never
// answers. It serves on a thread of its own until it is destroyed; every wait
// in it is bounded, so it stops promptly.
class LocalHttpServer {
public:
    explicit LocalHttpServer(std::string response, bool silent = false);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int Port() const { return m_port; }
    // "http://127.0.0.1:" + port + path.
    std::string Url(const std::string& path) const;
    // The request lines received so far, such as "GET /version.txt HTTP/1.1".
    std::vector<std::string> RequestLines() const;

    // A complete response with the status and body; without a length the
    // body runs until the connection closes.
    static std::string Response(int status, const std::string& body, bool withLength = true,
                                const std::string& extraHeaders = {});
    // A port on 127.0.0.1 where nothing listens, so a connection is refused.
    static int UnusedPort();

private:
    void Serve();
    void Answer(int connection);

    std::string m_response;
    bool m_silent;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requestLines;
    std::thread m_thread;
};

} // namespace tervale::test
