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

// The network library's entry, loaded once; null with the reason when the
// library cannot be found or loaded. It is looked for beside the program, in
// an installed copy's library folder, and in the build tree it was built in.
FetchEntry LoadFetch(std::string& whyNot)
{
    static std::string failure;
    static const FetchEntry entry = [] {
        const QString programFolder = QCoreApplication::applicationDirPath();
        const QStringList folders{programFolder, programFolder + QStringLiteral("/../lib/tervale"),
                                  QStringLiteral(TERVALE_NETWORK_BUILD_DIR)};
        QString reasons;
        for (const QString& folder : folders) {
            QLibrary library(QDir(folder).filePath(QStringLiteral("tervale_network")));
            if (auto* found = reinterpret_cast<FetchEntry>(library.resolve("tervale_fetch_https"))) {
                return found; // the library stays loaded for the program's life
            }
            reasons += QStringLiteral("\n  ") + library.errorString();
        }
        failure = "the network library could not be loaded:" + reasons.toStdString();
        return FetchEntry{};
    }();
    whyNot = failure;
    return entry;
}

} // namespace

update::DownloadResult QtDownloader::Fetch(const std::string& url, const std::filesystem::path& destination)
{
    m_peakBufferedBytes = 0;
    std::string whyNot;
    const FetchEntry fetch = LoadFetch(whyNot);
    if (fetch == nullptr) {
        return {false, whyNot + " (" + url + ")"};
    }
    const FetchLimits limits{m_limits.Timeout.count(), m_limits.MaxBytes, m_limits.AllowLoopbackHttp};
    FetchReply reply;
    fetch(url.c_str(), &limits, &reply);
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
