// "version.txt": the input is the fetched file, read by the update check.
//
// Properties: the check always ends in exactly one message; a record it finds
// has the key asked for and a version of one line.

#include "FuzzSupport.h"
#include "update/UpdateCheck.h"

namespace {

using namespace tervale;
using fuzz::Require;

// A download that writes the input as the fetched file.
class InputDownloader : public update::Downloader {
public:
    explicit InputDownloader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    update::DownloadResult Fetch(const std::string&, const std::filesystem::path& destination) override
    {
        fuzz::WriteAll(destination, m_bytes);
        return {true, {}};
    }

private:
    std::span<const std::uint8_t> m_bytes;
};

class CountingHost : public shell::SilentHost {
public:
    shell::MessageAnswer ShowMessage(const std::string& text, const std::string& title,
                                     shell::MessageButtons buttons) override
    {
        ++messages;
        return SilentHost::ShowMessage(text, title, buttons);
    }
    int messages = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ClearScratch();
    const std::string_view text = fuzz::AsText({data, size});
    for (const std::string& key : {std::string(update::ProgramKey), std::string(text.substr(0, text.find('\n')))}) {
        if (const auto record = update::FindVersionRecord(text, key)) {
            Require(record->Key == key, "a record found has the key asked for");
            Require(record->Version.find('\n') == std::string::npos, "a version is one line");
        }
    }

    InputDownloader download({data, size});
    CountingHost host;
    int sitesOpened = 0;
    update::UpdateCheckServices services{
        host, download, fuzz::Scratch(), {}, [&](const std::string&) { ++sitesOpened; }};
    update::CheckNewVersion(update::ProgramKey, true, services);
    Require(host.messages == 1, "the check ends in one message");
    Require(sitesOpened <= 1, "the site is opened at most once");
    return 0;
}
