#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include <QUrl>

#include "LocalHttpServer.h"
#include "RecordingHost.h"
#include "TempFolder.h"
#include "TextFiles.h"
#include "update/QtDownloader.h"
#include "update/UpdateCheck.h"
#include "update/UpdateCommands.h"

namespace tervale::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string ConnectionError = "There was an error while trying to connect to the site for version info! Please "
                                    "check if you have connection to the internet at the moment!";
const std::string NoVersionInfo = "No version info found on site...";

app::QtDownloader LoopbackDownloader()
{
    return app::QtDownloader({1000ms, 64 * 1024, true});
}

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
    ASSERT_EQ(server.RequestLines().size(), 1U);
    EXPECT_EQ(server.RequestLines()[0], "GET /updates/version.txt HTTP/1.1");

    // A redirect to another loopback server is followed.
    LocalHttpServer redirecting(LocalHttpServer::Response(302, "", true, "Location: " + server.Url("/moved") + "\r\n"));
    fs::remove(destination);
    ASSERT_TRUE(downloader.Fetch(redirecting.Url("/version.txt"), destination).ok);
    EXPECT_EQ(ReadText(destination), list);
}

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
        WriteText(destination, "before");
        app::QtDownloader downloader = LoopbackDownloader();
        const auto start = Clock::now();
        const update::DownloadResult result = downloader.Fetch(c.url, destination);
        EXPECT_LT(Clock::now() - start, 5s) << c.url;
        EXPECT_FALSE(result.ok) << c.url;
        EXPECT_NE(result.error.find(c.says), std::string::npos) << c.url << ": " << result.error;
        EXPECT_EQ(ReadText(destination), "before") << c.url;
        EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 1) << c.url;
    }
}

TEST(QtDownloaderTest, PlainHttpIsRefusedEvenOnLoopbackUnlessAllowed)
{
    LocalHttpServer server(LocalHttpServer::Response(200, "tervale\r\n1.3.1\r\nx\r\n"));
    TempFolder temp;
    app::QtDownloader downloader;
    EXPECT_FALSE(downloader.Fetch(server.Url("/version.txt"), temp / "version.txt").ok);
    EXPECT_TRUE(server.RequestLines().empty());
    EXPECT_FALSE(fs::exists(temp / "version.txt"));
    EXPECT_TRUE(app::QtDownloader::IsFetchable(QUrl("https://tervale.example.org/updates/version.txt"), false));
    EXPECT_TRUE(app::QtDownloader::IsFetchable(QUrl("http://[::1]:8080/version.txt"), true));
    EXPECT_FALSE(app::QtDownloader::IsFetchable(QUrl("http://localhost.example.org/version.txt"), true));
}

// The whole check against a local server: what the user is told.
TEST(UpdateCheckOverHttpTest, TellsTheUserWhatTheSiteLists)
{
    const std::string visit =
        "Your version is: 1.3.1\nThe version at the site is: 1.3.0\n\nDo you want to visit the site?";
    const std::string huge(10 * 1024 * 1024, 'v');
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
        std::string folder = "http://127.0.0.1:" + std::to_string(LocalHttpServer::UnusedPort()) + "/updates/";
        if (c.response) {
            server.emplace(*c.response, c.silent);
            folder = server->Url("/updates/");
        }
        TempFolder temp;
        RecordingHost host;
        host.answers = {shell::MessageAnswer::Yes};
        app::QtDownloader downloader = LoopbackDownloader();
        std::vector<std::string> opened;
        update::UpdateCheckServices services{host, downloader, temp.Path(),
                                             update::UpdateAddresses{folder, "https://tervale.example.org/"},
                                             [&opened](const std::string& address) { opened.push_back(address); }};
        const auto start = Clock::now();
        update::CheckNewVersion("tervale", true, services);
        EXPECT_LT(Clock::now() - start, 5s);

        std::vector<std::string> messages;
        for (const auto& message : host.messages) {
            messages.push_back(message.text);
        }
        EXPECT_EQ(messages, c.messages) << folder;
        EXPECT_EQ(host.statusTexts.at(0), "Checking for new version (" + folder + ")...");
        EXPECT_EQ(opened.size(), c.messages[0] == visit ? 1U : 0U);
        if (server && !c.silent) {
            EXPECT_EQ(server->RequestLines().at(0), "GET /updates/version.txt HTTP/1.1");
        }
    }
}

TEST(OpenSiteInBrowserTest, HandsOnlyWebAddressesToTheBrowser)
{
    for (const std::string address : {"file:///etc/passwd", "javascript:alert(1)", "mailto:someone@example.org", "",
                                      "not an address", "smb://server/share"}) {
        EXPECT_FALSE(app::OpenSiteInBrowser(address)) << address;
    }
}

} // namespace
} // namespace tervale::test
