/*
 * Checks a version list on the web against the running program's own version and tells the user
 * the outcome through the host. The list is fetched into the program folder, read back from there
 * and searched for the program's key. A version text that differs from ours leads to an offer to
 * open the site. Failures are reported where they occur, and a false result then travels up to the
 * entry point, which adds one closing message.
 */
#include "update/UpdateCheck.h"

#include <vector>

#include "files/FileSystem.h"
#include "files/TextFile.h"
#include "settings/SettingsReader.h"
#include "update/VersionListFile.h"

namespace tervale::update {
namespace {

const std::string MessageTitle = "Tervale";
const std::string ConnectionErrorMessage = "There was an error while trying to connect to the site for version info! "
                                           "Please check if you have connection to the internet at the moment!";
const std::string NotDownloadedMessage =
    "Info file was not downloaded correctly! Try again or check if you have internet access at the moment!";
const std::string NoVersionInfoMessage = "No version info found on site...";
const std::string NoNewVersionMessage = "No new version available!";
const std::string NotSavedMessage = "The version info was downloaded but could not be saved: ";

void Tell(shell::Host& host, const std::string& text)
{
    host.ShowMessage(text, MessageTitle, shell::MessageButtons::Ok);
}

// Reports a listed version that differs from ours and offers the home page.
void OfferVisit(const std::string& siteVersion, UpdateCheckServices& services)
{
    const std::string& site = services.Addresses.SiteAddress;
    // Set before the question is asked, so the address is already in the status bar whatever the
    // answer.
    services.Host.SetStatusText("Your version is: " + std::string(OwnVersionText) + "The version at the site is: " +
                                siteVersion + files::CrLf() + "To get it, open a web browser and go to " + site);
    const std::string question = "Your version is: " + std::string(OwnVersionText) + "\n" +
                                 "The version at the site is: " + siteVersion + "\n\n" +
                                 "Do you want to visit the site?";
    const shell::MessageAnswer answer = services.Host.ShowMessage(question, MessageTitle, shell::MessageButtons::YesNo);
    // OpenSite may be unset; a Yes then opens nothing, and the address in the status bar is what
    // the user has to go on.
    if (answer == shell::MessageAnswer::Yes && services.OpenSite) {
        services.OpenSite(site);
    }
}

// True when the version for programKey was found in the fetched file (whatever
// it says); false sends the check on to "No version info found on site...".
bool CompareWithSite(const std::string& programKey, bool reportNoNewVersion, UpdateCheckServices& services)
{
    const std::string folderAddress = services.Addresses.UpdateFolderAddress;
    services.Host.SetStatusText("Checking for new version (" + folderAddress + ")...");

    const std::filesystem::path versionFile = services.ProgramFolder / VersionFileName;
    // The address and the file name are joined as they stand, so the configured folder address
    // must end with its own separator.
    const DownloadResult download = services.Download.Fetch(folderAddress + VersionFileName, versionFile);
    // Must come before the plain failure test below, which would otherwise blame the connection
    // for a local write error.
    if (!download.ok && download.writeFailed) {
        // The site answered; the program folder is at fault, not the connection.
        services.Host.SetStatusText("Error while saving the version info!");
        Tell(services.Host, NotSavedMessage + download.error);
        return false;
    }
    if (!download.ok) {
        services.Host.SetStatusText("Error while connecting!");
        Tell(services.Host, ConnectionErrorMessage);
        return false;
    }

    const VersionListRead read = ReadVersionList(files::ResolvePathNoCase(versionFile));
    if (read.missing) {
        Tell(services.Host, NotDownloadedMessage);
        return false;
    }
    if (!read.ok) {
        Tell(services.Host, "Cannot read the version info: " + read.error);
        return false;
    }
    const std::optional<VersionRecord> record = FindVersionRecord(read.text, programKey);
    // No message here: the caller's closing one already says that nothing was found.
    if (!record) {
        return false;
    }
    // Compares text for equality, not order: a listed version older than ours, or the same number
    // written differently, also leads to the offer.
    if (record->Version == OwnVersionText) {
        // The flag silences this one message only; errors and a differing version are shown either
        // way.
        if (reportNoNewVersion) {
            Tell(services.Host, NoNewVersionMessage);
        }
    } else {
        OfferVisit(record->Version, services);
    }
    return true;
}

} // namespace

UpdateAddresses ReadUpdateAddresses(const std::filesystem::path& settingsFile)
{
    UpdateAddresses addresses;
    addresses.UpdateFolderAddress =
        settings::ReadSetting(settingsFile, "OPTIONS", "UPDATEFOLDERADDRESS", DefaultUpdateFolderAddress);
    addresses.SiteAddress = settings::ReadSetting(settingsFile, "OPTIONS", "SITEADDRESS", DefaultSiteAddress);
    return addresses;
}

std::optional<VersionRecord> FindVersionRecord(std::string_view text, const std::string& programKey)
{
    const std::vector<std::string_view> lines = files::SplitLines(text);
    // Records are groups of three lines: key, version and a third that is not used here. With 7
    // lines, first takes 0 and 3, and stops at 6 because 8 is not below 7, so an incomplete last
    // group is ignored. Adding 2 to first, rather than subtracting it from the size, keeps the
    // unsigned test right for fewer than two lines.
    for (std::size_t first = 0; first + 2 < lines.size(); first += 3) {
        // The key must match its whole line exactly, and the first match wins over later
        // duplicates.
        if (lines[first] == programKey) {
            return VersionRecord{std::string(lines[first]), std::string(lines[first + 1])};
        }
    }
    return std::nullopt;
}

void CheckNewVersion(const std::string& programKey, bool reportNoNewVersion, UpdateCheckServices& services)
{
    if (!CompareWithSite(programKey, reportNoNewVersion, services)) {
        Tell(services.Host, NoVersionInfoMessage);
    }
}

} // namespace tervale::update
