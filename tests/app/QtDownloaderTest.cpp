/*
 * Runs the downloader and the update check against small HTTP servers on the loopback address and
 * checks the result, the error text and what is left on disk. Each server either sends a fixed
 * reply or runs a handler that can redirect, flood or trickle. LoopbackDownloader sets short
 * limits so that the time and size failures come quickly, and HeapPeak watches the memory of the
 * whole process during a download. The last tests go one level up, to the messages the user is
 * shown and the addresses passed to the browser.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <thread>

#include <malloc.h>

#include <QUrl>

#include "LocalHttpServer.h"
#include "RecordingHost.h"
#include "TempFolder.h"
#include "TextFiles.h"
#include "network/HttpsFetch.h"
#include "update/QtDownloader.h"
#include "update/UpdateCheck.h"
#include "update/UpdateCommands.h"

// In a sanitizer build the heap is the sanitizer's; elsewhere this is null.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace tervale::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Both texts are compared whole with what the update check shows, so a change of wording there has
// to be repeated here.
const std::string ConnectionError = "There was an error while trying to connect to the site for version info! Please "
                                    "check if you have connection to the internet at the moment!";
const std::string NoVersionInfo = "No version info found on site...";

// The values are the deadline for a whole download, the largest reply in bytes and the permission
// for plain HTTP to loopback addresses. Error texts expected below, such as "within 1000 ms" and
// "larger than 65536 bytes", follow from the first two.
app::QtDownloader LoopbackDownloader()
{
    return app::QtDownloader({1000ms, 64 * 1024, true});
}

// Has to stay equal to the size limit in LoopbackDownloader, since the memory checks measure
// against it.
constexpr std::int64_t Cap = 64 * 1024;

// The bytes the process has allocated on the heap right now.
std::size_t HeapInUse()
{
    // The function is declared weak, so its address is null when no sanitizer is linked in, and it
    // must be tested before the call.
    if (__sanitizer_get_current_allocated_bytes != nullptr) {
        return __sanitizer_get_current_allocated_bytes();
    }
    return mallinfo2().uordblks;
}

// The most the heap grew above its level at the start, sampled every
// millisecond on a thread of its own while the measurer lives.
class HeapPeak {
public:
    // The peak starts at the base, so the growth can never come out below zero. The thread starts
    // in the body, once every member it uses has been initialised.
    HeapPeak() : m_base(HeapInUse()), m_peak(m_base)
    {
        m_thread = std::thread([this] {
            while (!m_done) {
                const std::size_t now = HeapInUse();
                // Loading and storing separately is enough here because the sampling thread is the
                // only one that writes the peak. The explicit type makes max read the atomic as a
                // plain number.
                m_peak = std::max<std::size_t>(m_peak, now);
                std::this_thread::sleep_for(1ms);
            }
        });
    }
    ~HeapPeak() { Stop(); }
    // The thread holds a pointer to this object, so a copy or an assignment would leave it
    // sampling into the wrong one.
    HeapPeak(const HeapPeak&) = delete;
    HeapPeak& operator=(const HeapPeak&) = delete;
    // Joins the sampler before reading, so the peak is final; the measurement is over after the
    // first call.
    std::size_t Growth()
    {
        Stop();
        return m_peak - m_base;
    }

private:
    // Runs from Growth and again from the destructor; the joinable test makes the second call
    // harmless. Without the join, destroying a running std::thread would end the program.
    void Stop()
    {
        m_done = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    std::size_t m_base;
    std::atomic<std::size_t> m_peak;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// Answers "/hop/N" with a redirect to "/hop/N-1" and "/hop/0" with the list.
LocalHttpServer::Handler RedirectChain(const std::string& list)
{
    // The list is captured by value because the handler outlives this call and runs on later
    // requests.
    return [list](const std::string& requestLine, LocalHttpServer::Connection& connection) {
        const std::size_t at = requestLine.find("/hop/");
        // For "GET /hop/2 HTTP/1.1" the text after "/hop/" is "2 HTTP/1.1", and stoi stops at the
        // space and gives 2. A request without "/hop/" counts as 0 and gets the list.
        const int hop = at == std::string::npos ? 0 : std::stoi(requestLine.substr(at + 5));
        if (hop > 0) {
            connection.Send(
                LocalHttpServer::Response(302, "", true, "Location: /hop/" + std::to_string(hop - 1) + "\r\n"));
        } else {
            connection.Send(LocalHttpServer::Response(200, list));
        }
    };
}

// Nothing listens on the port, so connecting fails at once instead of running into the deadline.
std::string RefusedUrl()
{
    return "http://127.0.0.1:" + std::to_string(LocalHttpServer::UnusedPort()) + "/version.txt";
}

TEST(QtDownloaderTest, WritesTheWholeReplyOnlyWhenItArrived)
{
    TempFolder temp;
    const fs::path destination = temp / "version.txt";
    const std::string list = "tervale\r\n1.3.1\r\nx\r\n";
    LocalHttpServer server(LocalHttpServer::Response(200, list));
    app::QtDownloader downloader = LoopbackDownloader();

    const update::DownloadResult result = downloader.Fetch(server.Url("/updates/version.txt"), destination);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(ReadText(destination), list);
    // An assertion, not an expectation, because the next line reads element 0.
    ASSERT_EQ(server.RequestLines().size(), 1U);
    EXPECT_EQ(server.RequestLines()[0], "GET /updates/version.txt HTTP/1.1");

    // A redirect to another loopback server is followed.
    LocalHttpServer redirecting(LocalHttpServer::Response(302, "", true, "Location: " + server.Url("/moved") + "\r\n"));
    // Without this the file from the first download would satisfy the comparison below even if the
    // redirect wrote nothing.
    fs::remove(destination);
    ASSERT_TRUE(downloader.Fetch(redirecting.Url("/version.txt"), destination).ok);
    EXPECT_EQ(ReadText(destination), list);
}

// Each case has its own cause and must name it in the error. The two huge replies differ in that
// one announces its length, while the other ends only when the connection closes, so its size
// shows only as the bytes arrive.
TEST(QtDownloaderTest, FailuresLeaveTheDestinationAsItWas)
{
    const std::string huge(10 * 1024 * 1024, 'v');
    LocalHttpServer notFound(LocalHttpServer::Response(404, "gone"));
    LocalHttpServer silent("", true);
    LocalHttpServer hugeWithLength(LocalHttpServer::Response(200, huge));
    LocalHttpServer hugeUntilClosed(LocalHttpServer::Response(200, huge, false));
    LocalHttpServer toTheWeb(
        LocalHttpServer::Response(301, "", true, "Location: http://tervale.example.org/version.txt\r\n"));
    const struct {
        std::string url;
        std::string says;
    } cases[] = {
        {RefusedUrl(), "refused"},
        {notFound.Url("/version.txt"), "404"},
        {silent.Url("/version.txt"), "within 1000 ms"},
        {hugeWithLength.Url("/version.txt"), "larger than 65536 bytes"},
        {hugeUntilClosed.Url("/version.txt"), "larger than 65536 bytes"},
        {toTheWeb.Url("/version.txt"), "refused the redirect"},
        // Plain HTTP only to loopback addresses, and nothing but web addresses.
        {"http://tervale.example.org/version.txt", "not an https address"},
        {"ftp://127.0.0.1/version.txt", "not an https address"},
        {"file:///etc/hostname", "not an https address"},
        {"version.txt", "not an https address"},
    };
    for (const auto& c : cases) {
        TempFolder temp;
        const fs::path destination = temp / "version.txt";
        // The old content shows that a failed download neither empties nor replaces an existing
        // file.
        WriteText(destination, "before");
        app::QtDownloader downloader = LoopbackDownloader();
        const auto start = Clock::now();
        const update::DownloadResult result = downloader.Fetch(c.url, destination);
        EXPECT_LT(Clock::now() - start, 5s) << c.url;
        EXPECT_FALSE(result.ok) << c.url;
        EXPECT_NE(result.error.find(c.says), std::string::npos) << c.url << ": " << result.error;
        EXPECT_EQ(ReadText(destination), "before") << c.url;
        // Exactly one entry, the destination itself, so no partial or temporary file is left
        // beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 1) << c.url;
    }
}

TEST(QtDownloaderTest, FollowsUpToFiveRedirects)
{
    const std::string list = "tervale\r\n1.3.1\r\nx\r\n";
    LocalHttpServer server(RedirectChain(list));
    // A path of /hop/5 takes five redirects and then gets the list. With six, the limit is passed
    // before the list is reached.
    const struct {
        int hops;
        bool ok;
    } cases[] = {{1, true}, {2, true}, {5, true}, {6, false}};
    for (const auto& c : cases) {
        TempFolder temp;
        app::QtDownloader downloader = LoopbackDownloader();
        const update::DownloadResult result =
            downloader.Fetch(server.Url("/hop/" + std::to_string(c.hops)), temp / "version.txt");
        EXPECT_EQ(result.ok, c.ok) << c.hops << ": " << result.error;
        if (c.ok) {
            EXPECT_EQ(ReadText(temp / "version.txt"), list) << c.hops;
        } else {
            EXPECT_NE(result.error.find("more than 5 redirects"), std::string::npos) << result.error;
            EXPECT_FALSE(fs::exists(temp / "version.txt"));
        }
    }
}

// A server that sends without end: the download stops the moment more than
// the cap has arrived, and never holds much more than the cap in memory.
TEST(QtDownloaderTest, AnEndlessStreamIsCutAtTheCapWithBoundedMemory)
{
    // The stream does have an end, at 160 chunks of 64 KiB, so the handler finishes even if the
    // client were to read everything.
    constexpr std::size_t StreamBytes = 10 * 1024 * 1024;
    LocalHttpServer server([](const std::string&, LocalHttpServer::Connection& connection) {
        if (!connection.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n")) {
            return;
        }
        // The size line of a chunk is hexadecimal: 10000 is 65536 bytes, exactly the cap. The
        // first chunk alone is therefore still allowed, and only bytes of the second go over.
        const std::string chunk = "10000\r\n" + std::string(0x10000, 'v') + "\r\n";
        for (std::size_t sent = 0; sent < StreamBytes; sent += 0x10000) {
            // A failed send means the client has closed the connection, which is the expected way
            // out of this loop.
            if (!connection.Send(chunk)) {
                return;
            }
        }
        connection.Send("0\r\n\r\n");
    });
    TempFolder temp;
    app::QtDownloader downloader = LoopbackDownloader();
    // Created right before the download so that the base already includes the server and the
    // downloader.
    HeapPeak heap;
    const update::DownloadResult result = downloader.Fetch(server.Url("/version.txt"), temp / "version.txt");
    const std::size_t growth = heap.Growth();

    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("larger than 65536 bytes"), std::string::npos) << result.error;
    EXPECT_FALSE(fs::exists(temp / "version.txt"));
    // The reply's own bytes: the cap and one read buffer at most (measured: cap + 16 KiB).
    EXPECT_GT(downloader.PeakBufferedBytes(), Cap);
    // The cap can only be seen to be passed once more than 65536 bytes are held, hence the lower
    // bound above; this upper one is 98304.
    EXPECT_LE(downloader.PeakBufferedBytes(), Cap + 32 * 1024);
    // The whole process, the network thread's buffers included (measured: under
    // 600 KiB; without the bounded read buffer, 20 MB and more).
    EXPECT_LT(growth, static_cast<std::size_t>(Cap) + 2 * 1024 * 1024);
}

// The deadline is for the whole download: a server that keeps sending, but
// too slowly or never the end of its headers, is cut off when it passes.
TEST(QtDownloaderTest, ASlowServerIsCutOffAtTheDeadline)
{
    using Connection = LocalHttpServer::Connection;
    // In these cases data keeps arriving at short intervals, so a timeout that restarted with
    // every byte would not fire. Only a limit on the total time ends them.
    const struct {
        const char* name;
        LocalHttpServer::Handler handler;
    } cases[] = {
        {"body trickle",
         [](const std::string&, Connection& connection) {
             // At one byte every 50 ms the announced 100 bytes would take about 5 s, well past the
             // 1000 ms deadline.
             if (connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n")) {
                 while (connection.Send("v") && connection.Pause(50ms)) {
                 }
             }
         }},
        {"header trickle",
         [](const std::string&, Connection& connection) {
             // The reply has 41 characters, about 4 s at 100 ms each. When the deadline passes,
             // the client is still inside the status line.
             for (const char c : std::string("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc")) {
                 if (!connection.Send(std::string(1, c)) || !connection.Pause(100ms)) {
                     return;
                 }
             }
         }},
        {"header flood",
         [](const std::string&, Connection& connection) {
             // As fast as the client takes them, for longer than the deadline.
             const auto end = Clock::now() + 1200ms;
             bool open = connection.Send("HTTP/1.1 200 OK\r\n");
             for (int line = 0; open && Clock::now() < end; ++line) {
                 open = connection.Send("X-Flood-" + std::to_string(line) + ": v\r\n");
             }
             // Keeps the connection open without ending the headers, so that the client has to be
             // the one to give up.
             while (open && connection.Pause(100ms)) {
             }
         }},
        {"slow header flood",
         [](const std::string&, Connection& connection) {
             if (connection.Send("HTTP/1.1 200 OK\r\n")) {
                 while (connection.Send("X-Flood: v\r\n") && connection.Pause(10ms)) {
                 }
             }
         }},
    };
    for (const auto& c : cases) {
        LocalHttpServer server(c.handler);
        TempFolder temp;
        app::QtDownloader downloader = LoopbackDownloader();
        const auto start = Clock::now();
        const update::DownloadResult result = downloader.Fetch(server.Url("/version.txt"), temp / "version.txt");
        const auto took = Clock::now() - start;
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_NE(result.error.find("within 1000 ms"), std::string::npos) << c.name << ": " << result.error;
        // The lower bound shows that the deadline ended the download and not some earlier error;
        // the upper one allows 300 ms for noticing it.
        EXPECT_GE(took, 1000ms) << c.name;
        EXPECT_LT(took, 1300ms) << c.name;
        EXPECT_FALSE(fs::exists(temp / "version.txt")) << c.name;
        // The abandoned connection is closed in the end, once Qt's network
        // thread has worked through what the server had already sent.
        const auto closing = Clock::now();
        while (server.Answered() == 0 && Clock::now() - closing < 30s) {
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_EQ(server.Answered(), 1U) << c.name;
    }
}

TEST(QtDownloaderTest, AFailedWriteIsNotAConnectionError)
{
    const std::string list = "tervale\r\n1.3.1\r\nx\r\n";
    LocalHttpServer server(LocalHttpServer::Response(200, list));
    TempFolder temp;
    // A directory in the destination's place makes the write fail although the download itself
    // succeeds.
    fs::create_directory(temp / "version.txt");
    app::QtDownloader downloader = LoopbackDownloader();
    for (const fs::path& destination : {temp / "missing folder" / "version.txt", temp / "version.txt"}) {
        const update::DownloadResult result = downloader.Fetch(server.Url("/version.txt"), destination);
        EXPECT_FALSE(result.ok) << destination;
        EXPECT_TRUE(result.writeFailed) << destination;
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // error begins with the path.
        EXPECT_EQ(result.error.rfind("cannot write " + destination.string() + ": ", 0), 0U) << result.error;
    }
    EXPECT_TRUE(fs::is_directory(temp / "version.txt"));

    // The counterpart: the connection fails before there is anything to write, and writeFailed has
    // to stay false so that callers can tell the two apart.
    const update::DownloadResult refused = downloader.Fetch(RefusedUrl(), temp / "list.txt");
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.writeFailed);
}

TEST(QtDownloaderTest, PlainHttpIsRefusedEvenOnLoopbackUnlessAllowed)
{
    LocalHttpServer server(LocalHttpServer::Response(200, "tervale\r\n1.3.1\r\nx\r\n"));
    TempFolder temp;
    // Built with the default options, which do not include the permission that LoopbackDownloader
    // gives.
    app::QtDownloader downloader;
    EXPECT_FALSE(downloader.Fetch(server.Url("/version.txt"), temp / "version.txt").ok);
    // No request arrived, so the address was turned down before anything was sent.
    EXPECT_TRUE(server.RequestLines().empty());
    EXPECT_FALSE(fs::exists(temp / "version.txt"));
    EXPECT_TRUE(app::IsFetchable(QUrl("https://tervale.example.org/updates/version.txt"), false));
    EXPECT_TRUE(app::IsFetchable(QUrl("http://[::1]:8080/version.txt"), true));
    // The host only begins with "localhost"; the whole name has to be a loopback one, not just its
    // start.
    EXPECT_FALSE(app::IsFetchable(QUrl("http://localhost.example.org/version.txt"), true));
}

// The whole check against a local server: what the user is told.
TEST(UpdateCheckOverHttpTest, TellsTheUserWhatTheSiteLists)
{
    // The listed 1.3.0 is lower than the running 1.3.1, and the question is still expected.
    const std::string visit =
        "Your version is: 1.3.1\nThe version at the site is: 1.3.0\n\nDo you want to visit the site?";
    const std::string huge(10 * 1024 * 1024, 'v');
    // The name in the list is matched by case, so "Tervale" counts as no version info. When the
    // download fails, two messages come in order: the connection error, then the missing version
    // info.
    const struct {
        std::optional<std::string> response; // none: nothing listens
        bool silent;
        std::vector<std::string> messages;
    } cases[] = {
        {LocalHttpServer::Response(200, "tervale\r\n1.3.1\r\nx\r\n"), false, {"No new version available!"}},
        {LocalHttpServer::Response(200, "tervale\r\n1.3.0\r\nx\r\n"), false, {visit}},
        {LocalHttpServer::Response(200, "Tervale\r\n1.3.0\r\nx\r\n"), false, {NoVersionInfo}},
        {std::nullopt, false, {ConnectionError, NoVersionInfo}},
        {"", true, {ConnectionError, NoVersionInfo}},
        {LocalHttpServer::Response(200, huge, false), false, {ConnectionError, NoVersionInfo}},
    };
    for (const auto& c : cases) {
        std::optional<LocalHttpServer> server;
        // An address where nothing listens, kept for the case without a response and replaced when
        // a server is started.
        std::string folder = "http://127.0.0.1:" + std::to_string(LocalHttpServer::UnusedPort()) + "/updates/";
        if (c.response) {
            server.emplace(*c.response, c.silent);
            folder = server->Url("/updates/");
        }
        TempFolder temp;
        RecordingHost host;
        // Yes is the answer that leads to opening the site, so a case with the question must
        // record one address and the others none.
        host.answers = {shell::MessageAnswer::Yes};
        app::QtDownloader downloader = LoopbackDownloader();
        std::vector<std::string> opened;
        // The last service stands in for the browser and only records the address, so the test
        // opens nothing.
        update::UpdateCheckServices services{host, downloader, temp.Path(),
                                             update::UpdateAddresses{folder, "https://tervale.example.org/"},
                                             [&opened](const std::string& address) { opened.push_back(address); }};
        const auto start = Clock::now();
        update::CheckNewVersion("tervale", true, services);
        // The silent server costs the full 1000 ms deadline; 5 s leaves room for a busy machine.
        EXPECT_LT(Clock::now() - start, 5s);

        std::vector<std::string> messages;
        for (const auto& message : host.messages) {
            messages.push_back(message.text);
        }
        EXPECT_EQ(messages, c.messages) << folder;
        EXPECT_EQ(host.statusTexts.at(0), "Checking for new version (" + folder + ")...");
        // The question is the first and only message of its case, so looking at the first one is
        // enough.
        EXPECT_EQ(opened.size(), c.messages[0] == visit ? 1U : 0U);
        if (server && !c.silent) {
            EXPECT_EQ(server->RequestLines().at(0), "GET /updates/version.txt HTTP/1.1");
        }
    }
}

TEST(OpenSiteInBrowserTest, HandsOnlyWebAddressesToTheBrowser)
{
    // Only addresses that have to be refused are tried, so a passing run never starts a browser.
    for (const std::string address : {"file:///etc/passwd", "javascript:alert(1)", "mailto:someone@example.org", "",
                                      "not an address", "smb://server/share"}) {
        EXPECT_FALSE(app::OpenSiteInBrowser(address)) << address;
    }
}

} // namespace
} // namespace tervale::test
