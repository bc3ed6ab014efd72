#include "network/HttpsFetch.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace tervale::app {
namespace {

constexpr int MaxRedirects = 5;
// What a reply may hold before the network thread stops reading for it. Small,
// so the bytes in flight stay a fraction of the size cap.
constexpr qint64 ReadBufferBytes = 16 * 1024;

bool IsRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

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

// The manager of one fetch. Deleting a manager waits up to five seconds for its
// network thread, and a server that floods it can keep that thread busy after
// the fetch gave up on it. So a manager whose fetch was abandoned is not
// deleted by the fetch: it is left to the application, which deletes it when it
// quits, by when the thread has long finished.
struct ManagerDeleter {
    bool* abandoned;
    void operator()(QNetworkAccessManager* manager) const
    {
        if (*abandoned && QCoreApplication::instance() != nullptr) {
            manager->setParent(QCoreApplication::instance());
        } else {
            delete manager;
        }
    }
};

} // namespace

bool IsFetchable(const QUrl& url, bool allowLoopbackHttp)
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

FetchReply FetchHttps(const std::string& url, const FetchLimits& limits)
{
    FetchReply result;
    QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    if (!IsFetchable(address, limits.AllowLoopbackHttp)) {
        result.Error = "not an https address: " + url;
        return result;
    }

    // One deadline for everything from here: connecting, every redirect, the
    // headers and the body.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.start(std::chrono::milliseconds(limits.TimeoutMs));

    bool abandoned = false;
    const std::unique_ptr<QNetworkAccessManager, ManagerDeleter> manager(new QNetworkAccessManager,
                                                                         ManagerDeleter{&abandoned});
    std::unique_ptr<QNetworkReply> reply;
    Failure failure;
    QByteArray body;
    const qint64 limit = limits.MaxBytes;
    const auto stop = [&](const QString& reason) {
        failure.Set(reason);
        abandoned = true;
        reply->abort();
    };
    const auto tooLarge = [&stop, limit] { stop(QString("the reply is larger than %1 bytes").arg(limit)); };
    // Moves what arrived into the body, and stops as soon as more than the cap arrived.
    const auto take = [&] {
        if (failure.Failed()) {
            return;
        }
        result.PeakBufferedBytes =
            std::max<std::int64_t>(result.PeakBufferedBytes, body.size() + reply->bytesAvailable());
        body += reply->read(limit + 1 - body.size());
        if (body.size() > limit) {
            tooLarge();
        }
    };
    QObject::connect(&deadline, &QTimer::timeout, &loop,
                     [&] { stop(QString("no complete reply within %1 ms").arg(limits.TimeoutMs)); });

    // Redirects are followed here rather than by Qt, one request per hop, so
    // each target is checked before anything is sent to it.
    for (int redirects = 0;; ++redirects) {
        QNetworkRequest request(address);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        // No separate whole-reply buffer: every byte goes through the read buffer below.
        request.setAttribute(QNetworkRequest::MaximumDownloadBufferSizeAttribute, 0);
        reply.reset(manager->get(request));
        // The network thread reads no further ahead than this.
        reply->setReadBufferSize(ReadBufferBytes);
        body.clear();

        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (!IsRedirectStatus(status) && length.isValid() && length.toLongLong() > limit) {
                tooLarge();
            }
        });
        QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), take);
        QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(), [&](qint64 received, qint64) {
            if (received > limit) {
                tooLarge();
            }
        });
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished()) {
            loop.exec();
        }
        if (failure.Failed()) {
            break;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!IsRedirectStatus(status)) {
            break;
        }
        const QUrl next = address.resolved(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
        const bool downgrade = address.scheme().toLower() == "https" && next.scheme().toLower() != "https";
        if (downgrade || !IsFetchable(next, limits.AllowLoopbackHttp)) {
            failure.Set("refused the redirect to " + next.toDisplayString());
            break;
        }
        if (redirects == MaxRedirects) {
            failure.Set(QString("more than %1 redirects").arg(MaxRedirects));
            break;
        }
        address = next;
    }
    deadline.stop();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!failure.Failed() && status != 0 && status != 200) {
        failure.Set(QString("the server answered with status %1").arg(status));
    }
    if (!failure.Failed() && reply->error() != QNetworkReply::NoError) {
        failure.Set(reply->errorString());
    }
    take();
    if (!failure.Failed() && status != 200) {
        failure.Set(QString("the server answered with status %1").arg(status));
    }
    if (failure.Failed()) {
        result.Error = failure.Text() + " (" + url + ")";
        return result;
    }
    result.Ok = true;
    result.Body.assign(body.constData(), static_cast<std::size_t>(body.size()));
    return result;
}

} // namespace tervale::app
