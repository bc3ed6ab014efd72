#include "update/QtDownloader.h"

#include <memory>
#include <span>

#include <QByteArray>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "files/SafeWrite.h"

namespace tervale::app {
namespace {

constexpr int MaxRedirects = 5;

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// What went wrong first; later errors (such as the abort that follows) are
// consequences and do not replace it.
class Failure {
public:
    void Set(const QString& reason)
    {
        if (m_reason.isEmpty()) {
            m_reason = reason;
        }
    }
    bool Failed() const { return !m_reason.isEmpty(); }
    std::string Text() const { return m_reason.toStdString(); }

private:
    QString m_reason;
};

} // namespace

bool QtDownloader::IsFetchable(const QUrl& url, bool allowLoopbackHttp)
{
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == "https") {
        return true;
    }
    return scheme == "http" && allowLoopbackHttp && QHostAddress(url.host()).isLoopback();
}

update::DownloadResult QtDownloader::Fetch(const std::string& url, const std::filesystem::path& destination)
{
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    if (!IsFetchable(address, m_limits.AllowLoopbackHttp)) {
        return {false, "not an https address: " + url};
    }

    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    // Each redirect is checked below before it is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    const std::unique_ptr<QNetworkReply, ReplyDeleter> reply(manager.get(request));

    Failure failure;
    QByteArray body;
    const qint64 limit = m_limits.MaxBytes;
    const auto tooLarge = [&failure, &reply, limit] {
        failure.Set(QString("the reply is larger than %1 bytes").arg(limit));
        reply->abort();
    };

    QObject::connect(reply.get(), &QNetworkReply::redirected, reply.get(), [&](const QUrl& target) {
        const QUrl next = reply->url().resolved(target);
        const bool downgrade = reply->url().scheme().toLower() == "https" && next.scheme().toLower() != "https";
        if (downgrade || !IsFetchable(next, m_limits.AllowLoopbackHttp)) {
            failure.Set("refused the redirect to " + next.toDisplayString());
            reply->abort();
            return;
        }
        emit reply->redirectAllowed();
    });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit) {
            tooLarge();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
        body += reply->read(limit + 1 - body.size());
        if (body.size() > limit) {
            tooLarge();
        }
    });

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        failure.Set(QString("no complete reply within %1 ms").arg(m_limits.Timeout.count()));
        reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(m_limits.Timeout);
    if (!reply->isFinished()) {
        loop.exec();
    }
    deadline.stop();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!failure.Failed() && status != 0 && status != 200) {
        failure.Set(QString("the server answered with status %1").arg(status));
    }
    if (!failure.Failed() && reply->error() != QNetworkReply::NoError) {
        failure.Set(reply->errorString());
    }
    if (!failure.Failed()) {
        body += reply->read(limit + 1 - body.size());
        if (body.size() > limit) {
            failure.Set(QString("the reply is larger than %1 bytes").arg(limit));
        }
    }
    if (!failure.Failed() && status != 200) {
        failure.Set(QString("the server answered with status %1").arg(status));
    }
    if (failure.Failed()) {
        return {false, failure.Text() + " (" + url + ")"};
    }

    files::AtomicFile file(destination);
    const auto* data = reinterpret_cast<const std::uint8_t*>(body.constData());
    std::string error = file.Prepare(std::span(data, static_cast<std::size_t>(body.size())));
    if (error.empty()) {
        error = file.Commit();
    }
    if (!error.empty()) {
        return {false, "cannot write " + destination.string() + ": " + error};
    }
    return {true, {}};
}

} // namespace tervale::app
