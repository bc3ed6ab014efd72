#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tervale::test {

// A tiny HTTP server on 127.0.0.1 for the download tests; it never listens on
// any other address. Each request is answered by a handler that sends its
// bytes piece by piece and may pause between them, so a test can play a slow
// or an endless server. It serves one connection at a time on a thread of its
// own until it is destroyed; every wait in it is bounded, so it stops promptly.
class LocalHttpServer {
public:
    // The connection a handler answers on.
    class Connection {
    public:
        Connection(int socket, const std::atomic<bool>& stop, std::atomic<std::size_t>& total)
            : m_socket(socket), m_stop(stop), m_total(total)
        {
        }
        // Each returns false once the client has gone or the server is stopping.
        bool Send(std::string_view bytes);
        bool Pause(std::chrono::milliseconds time);
        // The bytes the client accepted so far on this connection.
        std::size_t Sent() const { return m_sent; }

    private:
        int m_socket;
        const std::atomic<bool>& m_stop;
        std::atomic<std::size_t>& m_total;
        std::size_t m_sent = 0;
    };
    // Called with the request line, such as "GET /version.txt HTTP/1.1".
    using Handler = std::function<void(const std::string& requestLine, Connection& connection)>;

    explicit LocalHttpServer(Handler handler);
    // Answers every request with the same bytes, or, when silent, reads the
    // request and never answers.
    explicit LocalHttpServer(std::string response, bool silent = false);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int Port() const { return m_port; }
    // "http://127.0.0.1:" + port + path.
    std::string Url(const std::string& path) const;
    // The request lines received so far.
    std::vector<std::string> RequestLines() const;
    // The bytes sent on all connections so far.
    std::size_t BytesSent() const { return m_bytesSent; }
    // The requests whose handler has returned.
    std::size_t Answered() const { return m_answered; }

    // A complete response with the status and body; without a length the
    // body runs until the connection closes.
    static std::string Response(int status, const std::string& body, bool withLength = true,
                                const std::string& extraHeaders = {});
    // A port on 127.0.0.1 where nothing listens, so a connection is refused.
    static int UnusedPort();

private:
    void Serve();
    void Answer(int connection);

    Handler m_handler;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_bytesSent{0};
    std::atomic<std::size_t> m_answered{0};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requestLines;
    std::thread m_thread;
};

} // namespace tervale::test
