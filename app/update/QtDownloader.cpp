#include "update/QtDownloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <cstdint>
#include <span>

#include "files/SafeWrite.h"
#include "network/HttpsFetch.h"

namespace tervale::app {
namespace {

using FetchEntry = void (*)(const char*, const FetchLimits*, FetchReply*);

struct LoadedFetch {
    FetchEntry entry = nullptr;
    std::string failure; // why entry is null
};

// The folders the network library may lie in: beside the program, and an
// installed copy's library folder. A program run from the build tree it was
// built in (the editor, the tests) also looks where the build put the
// library; an installed copy never looks into a build tree.
QStringList LibraryFolders()
{
    const QString programFolder = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
    QStringList folders{programFolder, programFolder + QStringLiteral("/../lib/tervale")};
    const QString buildRoot = QDir(QStringLiteral(TERVALE_BUILD_ROOT)).canonicalPath();
    if (!buildRoot.isEmpty() && (programFolder + QLatin1Char('/')).startsWith(buildRoot + QLatin1Char('/'))) {
        folders.append(QStringLiteral(TERVALE_NETWORK_BUILD_DIR));
    }
    return folders;
}

// The network library's entry, loaded once for the program's life.
const LoadedFetch& LoadFetch()
{
    static const LoadedFetch loaded = [] {
        LoadedFetch result;
        QString reasons;
        for (const QString& folder : LibraryFolders()) {
            QLibrary library(QDir(folder).filePath(QStringLiteral("tervale_network")));
            result.entry = reinterpret_cast<FetchEntry>(library.resolve("tervale_fetch_https"));
            if (result.entry != nullptr) {
                return result;
            }
            reasons += QStringLiteral("\n  ") + library.errorString();
        }
        result.failure = "the network library could not be loaded:" + reasons.toStdString();
        return result;
    }();
    return loaded;
}

} // namespace

update::DownloadResult QtDownloader::Fetch(const std::string& url, const std::filesystem::path& destination)
{
    m_peakBufferedBytes = 0;
    const LoadedFetch& loaded = LoadFetch();
    if (loaded.entry == nullptr) {
        return {false, loaded.failure + " (" + url + ")"};
    }
    const FetchLimits limits{m_limits.Timeout.count(), m_limits.MaxBytes, m_limits.AllowLoopbackHttp};
    FetchReply reply;
    loaded.entry(url.c_str(), &limits, &reply);
    m_peakBufferedBytes = reply.PeakBufferedBytes;
    if (!reply.Ok) {
        return {false, reply.Error};
    }

    files::AtomicFile file(destination);
    const auto* data = reinterpret_cast<const std::uint8_t*>(reply.Body.data());
    std::string error = file.Prepare(std::span(data, reply.Body.size()));
    if (error.empty()) {
        error = file.Commit();
    }
    if (!error.empty()) {
        return {false, "cannot write " + destination.string() + ": " + error, true};
    }
    return {true, {}};
}

} // namespace tervale::app
