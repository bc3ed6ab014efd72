/*
 * Answers HTTP requests from a background thread over plain sockets. The constructor binds and
 * listens before it starts the thread, so the port is known and clients can connect as soon as it
 * returns. Serve accepts a connection, Answer reads the request head, logs its first line and runs
 * the handler, and Serve then closes the socket. Waiting is done in short polls between checks of
 * the shared stop flag, which the destructor sets before it joins the thread.
 */
#include "LocalHttpServer.h"

#include <algorithm>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tervale::test {
namespace {

using namespace std::chrono_literals;

constexpr int PollMilliseconds = 20;
// Tested before each read of up to 1024 bytes, so a request without a blank line can grow to at
// most 16383 + 1024 bytes before reading ends.
constexpr std::size_t MaxRequestBytes = 16 * 1024;

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Binds a socket to 127.0.0.1 on a port the system picks; returns it and the port.
std::pair<int, int> BindLoopback()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("cannot bind a test socket on 127.0.0.1");
    }
    // The local address still holds port 0 after the bind, so the port the system chose has to be
    // read back.
    socklen_t length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    return {socket, ntohs(address.sin_port)};
}

} // namespace

bool LocalHttpServer::Connection::Send(std::string_view bytes)
{
    while (!bytes.empty()) {
        if (m_stop) {
            return false;
        }
        pollfd writable{m_socket, POLLOUT, 0};
        if (::poll(&writable, 1, PollMilliseconds) <= 0) {
            continue;
        }
        // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise SIGPIPE,
        // which by default ends the whole test process.
        const ssize_t put = ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (put <= 0) {
            return false; // the client went away
        }
        // A send may take only part of the bytes: if 4 of 10 are accepted, the loop goes on with
        // the remaining 6.
        bytes.remove_prefix(static_cast<std::size_t>(put));
        m_sent += static_cast<std::size_t>(put);
        m_total += static_cast<std::size_t>(put);
    }
    return !m_stop;
}

bool LocalHttpServer::Connection::Pause(std::chrono::milliseconds time)
{
    // The end is fixed once, so the time lost between polls does not lengthen the pause. A pause
    // of 50 ms polls for about 20, 20 and 10 ms.
    const auto end = std::chrono::steady_clock::now() + time;
    while (!m_stop) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left <= 0ms) {
            return true;
        }
        // Wakes early only when the client hangs up.
        pollfd hangUp{m_socket, POLLRDHUP, 0};
        if (::poll(&hangUp, 1, static_cast<int>(std::min<std::int64_t>(left.count(), PollMilliseconds))) > 0) {
            return false;
        }
    }
    return false;
}

LocalHttpServer::LocalHttpServer(Handler handler) : m_handler(std::move(handler))
{
    std::tie(m_listener, m_port) = BindLoopback();
    ::listen(m_listener, 8);
    // Started last, when the listener and the members the thread uses are ready.
    m_thread = std::thread([this] { Serve(); });
}

LocalHttpServer::LocalHttpServer(std::string response, bool silent)
    : LocalHttpServer([response = std::move(response), silent](const std::string&, Connection& connection) {
          if (silent) {
              // Keeps the connection open without sending a byte until the client hangs up or the
              // server stops.
              while (connection.Pause(1s)) {
              }
          } else {
              connection.Send(response);
          }
      })
{
}

LocalHttpServer::~LocalHttpServer()
{
    m_stop = true;
    // The thread polls the listener, so it must have ended before that socket is closed.
    m_thread.join();
    ::close(m_listener);
}

std::string LocalHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<std::string> LocalHttpServer::RequestLines() const
{
    const std::lock_guard lock(m_mutex);
    return m_requestLines;
}

std::string LocalHttpServer::Response(int status, const std::string& body, bool withLength,
                                      const std::string& extraHeaders)
{
    // The extra headers are inserted as they are, so each must bring its own "\r\n". Response(200,
    // "abc") adds "Content-Length: 3" after them, then a blank line and the body.
    std::string head = "HTTP/1.1 " + std::to_string(status) + " Test\r\nConnection: close\r\n" + extraHeaders;
    if (withLength) {
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    return head + "\r\n" + body;
}

int LocalHttpServer::UnusedPort()
{
    const auto [socket, port] = BindLoopback();
    ::close(socket);
    return port;
}

void LocalHttpServer::Serve()
{
    while (!m_stop) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, PollMilliseconds) <= 0) {
            continue;
        }
        const int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection >= 0) {
            Answer(connection);
            ::close(connection);
        }
    }
}

void LocalHttpServer::Answer(int connection)
{
    // The request's head, up to its blank line.
    std::string request;
    // Searches everything received so far, so a blank line split between two reads is still found.
    while (!m_stop && request.find("\r\n\r\n") == std::string::npos && request.size() < MaxRequestBytes) {
        pollfd readable{connection, POLLIN, 0};
        if (::poll(&readable, 1, PollMilliseconds) <= 0) {
            continue;
        }
        char buffer[1024];
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) {
            // A client that leaves before its head is complete is neither logged nor counted as
            // answered.
            return;
        }
        request.append(buffer, static_cast<std::size_t>(got));
    }
    const std::string requestLine = request.substr(0, request.find("\r\n"));
    {
        // The lock ends with this block, before the handler runs, so a test can read the request
        // lines while a slow answer is still being sent.
        const std::lock_guard lock(m_mutex);
        m_requestLines.push_back(requestLine);
    }
    Connection answer(connection, m_stop, m_bytesSent);
    m_handler(requestLine, answer);
    ++m_answered;
}

} // namespace tervale::test
