/*
 * Checks how the program looks for another version of itself: it fetches a list, finds the record
 * for its key and tells the user the result. The fixture puts recorders in place of the network,
 * the window and the browser, so a test sets the downloader's outcome, calls Run and compares the
 * texts gathered. The recorders keep their contents from one Run to the next, so a test may have
 * to clear them in between. The last two tests call the list reader and the address reader
 * directly.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "RecordingHost.h"
#include "TempFolder.h"
#include "TextFiles.h"
#include "update/UpdateCheck.h"
#include "update/VersionListFile.h"

#include <sys/stat.h>

namespace tervale::test {
namespace {

namespace fs = std::filesystem;
using update::DownloadResult;

const std::string ConnectionError = "There was an error while trying to connect to the site for version info! Please "
                                    "check if you have connection to the internet at the moment!";
const std::string NotDownloaded =
    "Info file was not downloaded correctly! Try again or check if you have internet access at the moment!";
const std::string NoVersionInfo = "No version info found on site...";
const std::string NoNewVersion = "No new version available!";
// Names the default update folder, because Run passes UpdateAddresses with its default values.
const std::string Checking = "Checking for new version (https://tervale.example.org/updates/)...";

// Stands in for the network: writes a fixed text, fails, or reports success
// without writing anything.
class FakeDownloader : public update::Downloader {
public:
    enum class Outcome { Write, Fail, SucceedWithoutFile, FailToWrite };

    DownloadResult Fetch(const std::string& url, const fs::path& destination) override
    {
        urls.push_back(url);
        destinations.push_back(destination);
        switch (outcome) {
        case Outcome::Write: WriteText(destination, content); return {true, {}};
        case Outcome::Fail: return {false, "connection refused"};
        case Outcome::SucceedWithoutFile: return {true, {}};
        // The third value marks a failure to save rather than to connect. The check then shows
        // this error text to the user, while the text given by Fail appears in no expected
        // message.
        case Outcome::FailToWrite: return {false, "cannot write " + destination.string() + ": No space left", true};
        }
        return {};
    }

    Outcome outcome = Outcome::Write;
    std::string content;
    std::vector<std::string> urls;
    std::vector<fs::path> destinations;
};

class UpdateCheckTest : public ::testing::Test {
protected:
    // Returns the texts of all messages since host.messages was last cleared, not only those of
    // this call. The opener just notes the address, so no browser starts.
    std::vector<std::string> Run(bool reportNoNewVersion = true)
    {
        update::UpdateCheckServices services{host, downloader, temp.Path(), update::UpdateAddresses{},
                                             [this](const std::string& address) { opened.push_back(address); }};
        update::CheckNewVersion("tervale", reportNoNewVersion, services);
        std::vector<std::string> texts;
        for (const auto& message : host.messages) {
            texts.push_back(message.text);
        }
        return texts;
    }

    TempFolder temp;
    RecordingHost host;
    FakeDownloader downloader;
    std::vector<std::string> opened;
};

TEST_F(UpdateCheckTest, FetchesTheListFromTheUpdateFolderIntoTheProgramFolder)
{
    downloader.content = "tervale\r\n1.3.1\r\nx\r\n";
    Run();
    ASSERT_EQ(downloader.urls.size(), 1U);
    EXPECT_EQ(downloader.urls[0], "https://tervale.example.org/updates/version.txt");
    EXPECT_EQ(downloader.destinations[0], temp / "version.txt");
    EXPECT_EQ(host.statusTexts, std::vector<std::string>{Checking});
    EXPECT_TRUE(fs::exists(temp / "version.txt")); // left there afterwards
}

TEST_F(UpdateCheckTest, ReportsWhatTheListSaysForOurKey)
{
    // A record is three lines: key, version and one more, which may be empty but must be there. In
    // "other, tervale, 1.3.0, x" the first record therefore has the key "other" and the version
    // "tervale", so our key is not found. Lines may end in LF alone, and the last one needs no
    // line end. With report false an equal version gives no message, but a different one still
    // does.
    const struct {
        std::string content;
        bool report;
        std::vector<std::string> messages;
    } cases[] = {
        {"tervale\r\n1.3.1\r\nx\r\n", true, {NoNewVersion}},
        {"tervale\r\n1.3.1\r\nx\r\n", false, {}},
        {"tervale\n1.3.1\nx", true, {NoNewVersion}},
        // Only the key that matches exactly, at the start of a record, counts.
        {"Tervale\r\n1.3.0\r\nx\r\n", true, {NoVersionInfo}},
        {"tervale \r\n1.3.0\r\nx\r\n", true, {NoVersionInfo}},
        {"other\r\ntervale\r\n1.3.0\r\nx\r\n", true, {NoVersionInfo}},
        {"other\r\n2.0.0\r\nnotes\r\ntervale\r\n1.3.1\r\n\r\n", true, {NoNewVersion}},
        {"tervale\r\n1.3.1\r\nx\r\ntervale\r\n1.3.0\r\nx\r\n", true, {NoNewVersion}}, // the first record wins
        // A record cut short after the last complete one is not there.
        {"other\r\n2.0.0\r\nnotes\r\ntervale\r\n1.3.1\r\n", true, {NoVersionInfo}},
        {"tervale", true, {NoVersionInfo}},
        {"", true, {NoVersionInfo}},
        // The versions must be equal as texts.
        {"tervale\r\n1.3.1 \r\nx\r\n",
         false,
         {"Your version is: 1.3.1\nThe version at the site is: 1.3.1 \n\n"
          "Do you want to visit the site?"}},
    };
    for (const auto& c : cases) {
        host.messages.clear();
        downloader.content = c.content;
        EXPECT_EQ(Run(c.report), c.messages) << c.content;
    }
}

TEST_F(UpdateCheckTest, ADifferentVersionEvenAnOlderOneOffersTheVisit)
{
    downloader.content = "tervale\r\n1.3.0\r\nx\r\n";
    // One answer for each of the two runs, taken in order.
    host.answers = {shell::MessageAnswer::No, shell::MessageAnswer::Yes};

    EXPECT_EQ(Run(false), std::vector<std::string>{"Your version is: 1.3.1\nThe version at the site is: 1.3.0\n\n"
                                                   "Do you want to visit the site?"});
    EXPECT_EQ(host.messages[0].buttons, shell::MessageButtons::YesNo);
    ASSERT_EQ(host.statusTexts.size(), 2U);
    EXPECT_EQ(host.statusTexts[1], "Your version is: 1.3.1The version at the site is: 1.3.0\r\n"
                                   "To get it, open a web browser and go to https://tervale.example.org/");
    EXPECT_TRUE(opened.empty()); // No

    // The messages are not cleared, as only the opened addresses matter now. One entry after two
    // runs shows that Yes opened the site and No did not.
    Run(false);
    EXPECT_EQ(opened, std::vector<std::string>{"https://tervale.example.org/"}); // Yes
}

TEST_F(UpdateCheckTest, FailuresEndInNoVersionInfo)
{
    // A list from an earlier check must not be read when this one failed.
    WriteText(temp / "version.txt", "tervale\r\n1.3.1\r\nx\r\n");
    // The old list holds the current version, 1.3.1, so reading it would give NoNewVersion where
    // NoVersionInfo is expected.
    downloader.outcome = FakeDownloader::Outcome::Fail;
    EXPECT_EQ(Run(), (std::vector<std::string>{ConnectionError, NoVersionInfo}));
    EXPECT_EQ(host.statusTexts, (std::vector<std::string>{Checking, "Error while connecting!"}));
    EXPECT_EQ(host.messages[0].buttons, shell::MessageButtons::Ok);

    host.messages.clear();
    // Takes the old list away, so that a download reported as good leaves no file to read.
    fs::remove(temp / "version.txt");
    downloader.outcome = FakeDownloader::Outcome::SucceedWithoutFile;
    EXPECT_EQ(Run(), (std::vector<std::string>{NotDownloaded, NoVersionInfo}));
}

TEST_F(UpdateCheckTest, AListThatCannotBeSavedOrReadIsReportedWithItsReason)
{
    downloader.outcome = FakeDownloader::Outcome::FailToWrite;
    const std::string list = (temp / "version.txt").string();
    // The downloader's own error follows the fixed words, so the user sees the path and the cause.
    // NoVersionInfo still comes last.
    EXPECT_EQ(Run(), (std::vector<std::string>{"The version info was downloaded but could not be saved: cannot write " +
                                                   list + ": No space left",
                                               NoVersionInfo}));
    EXPECT_EQ(host.statusTexts, (std::vector<std::string>{Checking, "Error while saving the version info!"}));

    // Something other than a file in the list's place is refused, and never waited on.
    host.messages.clear();
    downloader.outcome = FakeDownloader::Outcome::SucceedWithoutFile;
    // The path is free because FailToWrite wrote nothing. Opening a FIFO for reading normally
    // blocks until a writer comes, so a check that simply opened it would hang here.
    ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0);
    EXPECT_EQ(Run(), (std::vector<std::string>{"Cannot read the version info: " + list + " is a FIFO, not a file",
                                               NoVersionInfo}));
}

TEST(VersionListFileTest, ReadsOnlyARegularFileOfAtMost64MiB)
{
    TempFolder temp;
    WriteText(temp / "list", "tervale\r\n1.3.1\r\nx\r\n");
    fs::create_directory(temp / "folder");
    ::mkfifo((temp / "fifo").c_str(), 0600);
    // The limit itself is allowed: a file of MaxVersionListBytes is read, one byte more is
    // refused.
    for (const auto& [name, size] :
         {std::pair{"largest", update::MaxVersionListBytes}, std::pair{"too large", update::MaxVersionListBytes + 1}}) {
        // resize_file needs a file that exists, so an empty one is made first.
        WriteText(temp / name, "");
        fs::resize_file(temp / name, size); // sparse: no disk space used
    }
    const struct {
        std::string name;
        bool ok;
        std::string error; // after the path
    } cases[] = {
        {"list", true, ""},
        {"largest", true, ""},
        {"too large", false, " is too large for a version list (more than 64 MiB)"},
        {"fifo", false, " is a FIFO, not a file"},
        {"folder", false, " is a folder, not a file"},
        {"/dev/null", false, " is a character device, not a file"},
        {"missing", false, ": No such file or directory"},
    };
    for (const auto& c : cases) {
        const fs::path path = c.name.starts_with('/') ? fs::path(c.name) : temp / c.name;
        const update::VersionListRead read = update::ReadVersionList(path);
        EXPECT_EQ(read.ok, c.ok) << c.name << ": " << read.error;
        // The flag sets an absent file apart from one that is refused. In the tests above the
        // first gives NotDownloaded, while a FIFO gives a message with the reason.
        EXPECT_EQ(read.missing, c.name == "missing") << c.name;
        EXPECT_EQ(read.error, c.ok ? "" : path.string() + c.error) << c.name;
        if (c.ok) {
            // Equal sizes show that a file at the limit is read whole, not cut short.
            EXPECT_EQ(read.text.size(), fs::file_size(path)) << c.name;
        }
    }
    EXPECT_EQ(update::ReadVersionList(temp / "list").text, "tervale\r\n1.3.1\r\nx\r\n");
}

TEST(UpdateAddressesTest, ComeFromTheOptionsSectionOrTheirDefaults)
{
    TempFolder temp;
    // The file does not exist yet, so both addresses fall back to their defaults.
    const update::UpdateAddresses defaults = update::ReadUpdateAddresses(temp / "tervale.cfg");
    EXPECT_EQ(defaults.UpdateFolderAddress, "https://tervale.example.org/updates/");
    EXPECT_EQ(defaults.SiteAddress, "https://tervale.example.org/");

    // Only one address is given, so the other must still take its default. The PATH line ends in a
    // backslash, which must not join it to the next line, or UPDATEFOLDERADDRESS would be lost.
    WriteText(temp / "tervale.cfg", "[SECTION=OPTIONS]\r\nPATH=C:\\Games\\\r\n"
                                    "UPDATEFOLDERADDRESS=https://mirror.example.net/tervale/\r\n[EOS]\r\n");
    const update::UpdateAddresses read = update::ReadUpdateAddresses(temp / "tervale.cfg");
    EXPECT_EQ(read.UpdateFolderAddress, "https://mirror.example.net/tervale/");
    EXPECT_EQ(read.SiteAddress, "https://tervale.example.org/");
}

} // namespace
} // namespace tervale::test
