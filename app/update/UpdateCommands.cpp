/*
 * Connects the update check to the desktop: it supplies the downloader, the addresses and a way to
 * open the browser.
 */
#include "update/UpdateCommands.h"

#include <QDesktopServices>
#include <QUrl>

#include "shell/GameFolder.h"
#include "update/QtDownloader.h"
#include "update/UpdateCheck.h"

namespace tervale::app {

bool OpenSiteInBrowser(const std::string& address)
{
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != "https" && scheme != "http")) {
        return false;
    }
    return QDesktopServices::openUrl(url);
}

void RunUpdateCheck(shell::Host& host, const std::filesystem::path& programFolder)
{
    // Declared before the services, which use it throughout the check.
    QtDownloader downloader;
    update::UpdateCheckServices services{host, downloader, programFolder,
                                         update::ReadUpdateAddresses(programFolder / shell::SettingsFileName),
                                         [](const std::string& address) { OpenSiteInBrowser(address); }};
    update::CheckNewVersion(update::ProgramKey, true, services);
}

} // namespace tervale::app
