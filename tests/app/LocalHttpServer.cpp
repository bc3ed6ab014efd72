#include "LocalHttpServer.h"

#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tervale::test {
namespace {

constexpr int PollMilliseconds = 20;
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
    socklen_t length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    return {socket, ntohs(address.sin_port)};
}

} // namespace

LocalHttpServer::LocalHttpServer(std::string response, bool silent) : m_response(std::move(response)), m_silent(silent)
{
    std::tie(m_listener, m_port) = BindLoopback();
    ::listen(m_listener, 8);
    m_thread = std::thread([this] { Serve(); });
}

LocalHttpServer::~LocalHttpServer()
{
    m_stop = true;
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
    while (!m_stop && request.find("\r\n\r\n") == std::string::npos && request.size() < MaxRequestBytes) {
        pollfd readable{connection, POLLIN, 0};
        if (::poll(&readable, 1, PollMilliseconds) <= 0) {
            continue;
        }
        char buffer[1024];
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return;
        }
        request.append(buffer, static_cast<std::size_t>(got));
    }
    {
        const std::lock_guard lock(m_mutex);
        m_requestLines.push_back(request.substr(0, request.find("\r\n")));
    }
    if (m_silent) {
        while (!m_stop) {
            ::usleep(PollMilliseconds * 1000);
        }
        return;
    }
    std::size_t sent = 0;
    while (!m_stop && sent < m_response.size()) {
        pollfd writable{connection, POLLOUT, 0};
        if (::poll(&writable, 1, PollMilliseconds) <= 0) {
            continue;
        }
        const ssize_t put = ::send(connection, m_response.data() + sent, m_response.size() - sent, MSG_NOSIGNAL);
        if (put <= 0) {
            return; // the client went away
        }
        sent += static_cast<std::size_t>(put);
    }
}

} // namespace tervale::test
