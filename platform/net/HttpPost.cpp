/*
 * Sends one POST through Qt and waits for it inside a local event loop, handing the decoded body
 * to a sink piece by piece until the answer ends, the sink has enough, the cap is passed or the
 * deadline fires. Request headers are checked before anything is sent. The reply's signals drive a
 * drain step that enforces the cap, and the first ending recorded decides afterwards whether the
 * call throws, aborts the connection or returns the final status. Qt's error codes are sorted so
 * that non-2xx statuses come back as answers and only transport failures throw.
 */
#include "platform/net/HttpPost.h"

#include "platform/net/SoapError.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace tsln::net
{

namespace
{

// What Qt may hold of the answer before we take it: it reads no further ahead than this.
constexpr qint64 kReadChunk = 64 * 1024;

// Formats the time-out in seconds to three significant digits: 15000 ms gives "15" and 2500 ms
// gives "2.5".
QString secondsText(std::chrono::milliseconds timeout)
{
    return QString::number(static_cast<double>(timeout.count()) / 1000.0, 'g', 3);
}

// A header must not smuggle a line of its own into the request.
bool isSafeHeaderText(const QByteArray& text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

QNetworkRequest networkRequest(const HttpRequest& request)
{
    QNetworkRequest out(request.url);
    for (const auto& [name, value] : request.headers) {
        // A bad header throws before any connection is opened; a colon in a name is refused as
        // well, since it would end the name early on the wire.
        if (name.isEmpty() || !isSafeHeaderText(name) || name.contains(':') || !isSafeHeaderText(value)) {
            throw SoapError(SoapError::Kind::Connection,
                QStringLiteral("The request header \"%1\" cannot be sent.").arg(QString::fromLatin1(name)));
        }
        out.setRawHeader(name, value);
    }
    // Redirects are followed only when they do not drop from https to http; the other case comes
    // back as InsecureRedirectError and is reported by failed().
    out.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    out.setMaximumRedirectsAllowed(kMaxRedirects);
    return out;
}

// Qt reports an answer whose status is not 2xx as an error; for us it is an answer like another.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    // Qt maps 4xx and 5xx statuses onto these codes; ContentReSendError falls outside them, so
    // failed() throws it as a transport failure.
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError
               && error != QNetworkReply::ContentReSendError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

HttpStatus statusOf(const QNetworkReply& reply)
{
    // Both attributes describe the final answer after redirects; a reply that never got a status
    // line gives code 0 and an empty reason.
    return { reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
        reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString() };
}

// The failure of a reply that Qt ended on its own.
[[noreturn]] void failed(const QNetworkReply& reply, const QString& where)
{
    // Called only for a finished reply whose error is not a status answer; every case throws, so
    // the function never returns.
    switch (reply.error()) {
    case QNetworkReply::RemoteHostClosedError:
        throw SoapError(SoapError::Kind::Connection,
            QStringLiteral("The web service at %1 closed the connection before its answer was complete.")
                .arg(where));
    case QNetworkReply::ProtocolFailure:
        throw SoapError(SoapError::Kind::BadResponse,
            QStringLiteral("The web service at %1 sent an answer that is not HTTP: %2.")
                .arg(where, reply.errorString()));
    case QNetworkReply::InsecureRedirectError:
        throw SoapError(SoapError::Kind::Http,
            QStringLiteral("The web service at %1 redirected the call to plain http, where it is not followed.")
                .arg(where));
    case QNetworkReply::TooManyRedirectsError:
        throw SoapError(SoapError::Kind::Http,
            QStringLiteral("The web service at %1 redirected the call more than %2 times.").arg(where).arg(kMaxRedirects));
    default:
        throw SoapError(SoapError::Kind::Connection,
            QStringLiteral("The web service at %1 could not be reached: %2").arg(where, reply.errorString()));
    }
}

} // namespace

HttpPost::HttpPost(
    HttpRequest request, std::chrono::milliseconds timeout, qint64 maxAnswerBytes, QNetworkAccessManager* network)
    : m_request(std::move(request))
    , m_timeout(timeout)
    , m_maxAnswer(maxAnswerBytes)
    , m_network(network)
{
}

HttpStatus HttpPost::run(const BodySink& sink)
{
    const QString where = m_request.url.toDisplayString();
    const QNetworkRequest request = networkRequest(m_request);
    std::unique_ptr<QNetworkAccessManager> own;
    // Without a shared manager the call makes its own, declared before reply so that the reply is
    // destroyed first.
    if (!m_network)
        own = std::make_unique<QNetworkAccessManager>();
    QNetworkAccessManager* network = m_network ? m_network : own.get();
    // Reset so that bytesReceived() counts this run alone.
    m_received = 0;

    enum class Ending { Running, Finished, TimedOut, TooLarge, SinkDone };
    Ending ending = Ending::Running;
    QEventLoop loop;
    // Only the first reason is kept: a deadline that fires after the sink has finished still ends
    // as SinkDone. Every path quits the loop.
    const auto end = [&](Ending why) {
        if (ending == Ending::Running)
            ending = why;
        loop.quit();
    };
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { end(Ending::TimedOut); });
    // The deadline covers the whole exchange (connection, redirects and body), not the gap between
    // two reads.
    deadline.start(m_timeout);

    const std::unique_ptr<QNetworkReply> reply(network->post(request, m_request.body));
    // With its buffer bounded, the reply holds at most one chunk of unread data until drain takes
    // it.
    reply->setReadBufferSize(kReadChunk);
    const auto drain = [&] {
        // Reads pieces of at most kReadChunk until nothing is waiting or an ending has been
        // recorded.
        while (ending == Ending::Running) {
            const qint64 available = std::min(reply->bytesAvailable(), kReadChunk);
            if (available <= 0)
                return;
            const QByteArray bytes = reply->read(available);
            // The sink sees the answer up to the cap, however it was cut into pieces: an answer
            // that is whole within the cap is read, whatever follows it.
            const QByteArrayView taken = QByteArrayView(bytes).first(std::min(bytes.size(), m_maxAnswer - m_received));
            m_received += taken.size();
            // The sink is asked before the cap is judged, so a reader that completes its answer
            // inside these bytes ends as SinkDone, not TooLarge.
            if (!sink(taken))
                return end(Ending::SinkDone);
            // With a cap of 4194304, 4190000 already received and a piece of 65536, taken is 4304:
            // the sink gets those, m_received reaches the cap, and the shorter take ends the run
            // as TooLarge. Once the cap is reached, a later piece gives the sink an empty view
            // first.
            if (taken.size() < bytes.size())
                return end(Ending::TooLarge);
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        // The announced length lets an answer over the cap be refused before any of its body is
        // read.
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > m_maxAnswer)
            end(Ending::TooLarge);
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, drain);
    const auto finish = [&] {
        drain();
        end(Ending::Finished);
    };
    // finish drains first, so bytes still buffered when the reply ends reach the sink before the
    // ending is recorded.
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, finish);
    // A reply that is already finished is completed directly, without entering the loop.
    if (reply->isFinished())
        finish();
    else
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    // Whatever the server still sends is not read: the connection goes now.
    reply->disconnect(&loop);
    // Disconnecting first keeps abort() from running drain or finish again in this call; a reply
    // that ended on its own needs no abort.
    if (ending != Ending::Finished)
        reply->abort();

    switch (ending) {
    case Ending::TooLarge:
        throw SoapError(SoapError::Kind::BadResponse,
            QStringLiteral("The web service at %1 sent an answer of more than %2 bytes.")
                .arg(where)
                .arg(m_maxAnswer));
    case Ending::TimedOut:
        throw SoapError(SoapError::Kind::Timeout,
            QStringLiteral("The web service at %1 did not answer within %2 seconds.")
                .arg(where, secondsText(m_timeout)));
    case Ending::Finished:
        // A status outside 2xx is an answer here and is left for the caller to judge; only
        // transport failures throw.
        if (reply->error() != QNetworkReply::NoError && !isHttpStatusError(reply->error()))
            failed(*reply, where);
        break;
    // A sink that stopped early gets whatever status line arrived; Running is listed so that the
    // switch names every value.
    case Ending::SinkDone:
    case Ending::Running:
        break;
    }
    return statusOf(*reply);
}

} // namespace tsln::net
