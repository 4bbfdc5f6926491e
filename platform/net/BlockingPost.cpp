#include "platform/net/BlockingPost.h"

#include "platform/net/SoapError.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <memory>

namespace tsln::net
{

namespace
{

// The service's answers are a few kilobytes; a server that sends more is not the service.
constexpr qint64 kMaxAnswerBytes = 4 * 1024 * 1024;

QString secondsText(std::chrono::milliseconds timeout)
{
    return QString::number(static_cast<double>(timeout.count()) / 1000.0, 'g', 3);
}

// Qt numbers transport failures (connection, proxy) below 200 and maps HTTP error statuses above;
// a transport failure after the status line (a dropped connection) still means no whole answer.
bool transportFailed(const QNetworkReply& reply)
{
    const QNetworkReply::NetworkError error = reply.error();
    if (error == QNetworkReply::NoError)
        return false;
    return error < QNetworkReply::ContentAccessDenied
        || !reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

HttpAnswer answerOf(QNetworkReply& reply)
{
    HttpAnswer answer;
    answer.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    answer.body = reply.readAll();
    return answer;
}

} // namespace

HttpAnswer postBlocking(
    const QNetworkRequest& request, const QByteArray& body, std::chrono::milliseconds timeout)
{
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.post(request, body));

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    bool tooLarge = false;
    QObject::connect(
        reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
            if (received > kMaxAnswerBytes || total > kMaxAnswerBytes) {
                tooLarge = true;
                reply->abort();
            }
        });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        deadline.start(timeout);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    if (timedOut) {
        throw SoapError(SoapError::Kind::Timeout,
            QStringLiteral("The web service at %1 did not answer within %2 seconds.")
                .arg(request.url().toDisplayString(), secondsText(timeout)));
    }
    if (tooLarge) {
        throw SoapError(SoapError::Kind::BadResponse,
            QStringLiteral("The web service at %1 sent an answer of more than %2 bytes.")
                .arg(request.url().toDisplayString())
                .arg(kMaxAnswerBytes));
    }
    if (transportFailed(*reply)) {
        throw SoapError(SoapError::Kind::Connection,
            QStringLiteral("The web service at %1 could not be reached: %2")
                .arg(request.url().toDisplayString(), reply->errorString()));
    }
    return answerOf(*reply);
}

} // namespace tsln::net
