#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/Host.h"
#include "update/Downloader.h"

namespace tervale::update {

// The version text of this release: major "." minor "." revision.
inline constexpr char OwnVersionText[] = "1.3.1";
// The key the main window checks for.
inline constexpr char ProgramKey[] = "tervale";
// The list of newest versions, fetched from the update folder into the program folder.
inline constexpr char VersionFileName[] = "version.txt";

inline constexpr char DefaultUpdateFolderAddress[] = "https://tervale.example.org/updates/";
inline constexpr char DefaultSiteAddress[] = "https://tervale.example.org/";

// Where the check looks: the web folder that holds "version.txt" (ending in
// "/") and the home page offered to the user.
struct UpdateAddresses {
    std::string UpdateFolderAddress = DefaultUpdateFolderAddress;
    std::string SiteAddress = DefaultSiteAddress;
};

// The addresses from the OPTIONS section of a settings file (keys
// UPDATEFOLDERADDRESS and SITEADDRESS), each falling back to its default.
UpdateAddresses ReadUpdateAddresses(const std::filesystem::path& settingsFile);

// One record of "version.txt": three lines, the program key, the version text
// of its newest release and a line that is ignored.
struct VersionRecord {
    std::string Key;
    std::string Version;
};

// The first complete record whose key equals programKey exactly (letter case
// counts). Records follow each other without separators; one or two lines left
// after the last complete record are no record.
std::optional<VersionRecord> FindVersionRecord(std::string_view text, const std::string& programKey);

// What the check needs from the program around it.
struct UpdateCheckServices {
    shell::Host& Host;
    Downloader& Download;
    std::filesystem::path ProgramFolder; // "version.txt" is stored here and left there
    UpdateAddresses Addresses;
    // Shows the home page; called with SiteAddress when the user wants to visit it.
    std::function<void(const std::string& address)> OpenSite;
};

// Fetches "version.txt", compares the version listed for programKey with this
// release's and tells the user: "No new version available!" (only when
// reportNoNewVersion is set), or the two versions with the offer to visit the
// site, or what went wrong. Versions are compared for equality only, so an
// older version on the site is offered too.
void CheckNewVersion(const std::string& programKey, bool reportNoNewVersion, UpdateCheckServices& services);

} // namespace tervale::update
