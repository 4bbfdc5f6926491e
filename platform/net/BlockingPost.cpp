/*
 * Performs one HTTP/1.1 POST over a plain Qt socket and waits for it in a local event loop.
 * requestHead builds the request line and headers. The send lambda writes head and body once the
 * socket is connected, or encrypted for https. Each readyRead drains the socket into an
 * HttpAnswerReader that applies the size cap. The loop ends when the reader settles, the peer
 * disconnects, a socket error occurs or the single deadline fires. run then aborts the socket and
 * turns the reader's state and these flags into an answer or a SoapError.
 */
#include "platform/net/BlockingPost.h"

#include "platform/net/HttpAnswerReader.h"
#include "platform/net/SoapError.h"

#include <QEventLoop>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace tsln::net
{

namespace
{

// What the socket may hold before we take it: Qt reads no further ahead than this.
constexpr qint64 kReadChunk = 64 * 1024;

QString secondsText(std::chrono::milliseconds timeout)
{
    // Three significant digits: 1500 ms gives "1.5" and 12345 ms gives "12.3".
    return QString::number(static_cast<double>(timeout.count()) / 1000.0, 'g', 3);
}

bool isHttps(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// A header must not smuggle a line of its own into the request.
bool isSafeHeaderText(const QByteArray& text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

QByteArray requestHead(const HttpRequest& request)
{
    const QUrl& url = request.url;
    // The target is the encoded path plus its query; an empty path becomes "/".
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // A host holding a colon is an IPv6 address and is put in brackets for the Host header. The
    // port is added only when the URL names one.
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() >= 0)
        host += ':' + QByteArray::number(url.port());

    QByteArray head = "POST " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto& [name, value] : request.headers) {
        // An empty name, a name with a colon, or CR, LF or NUL in a name or value throws before
        // any connection is made.
        if (name.isEmpty() || !isSafeHeaderText(name) || name.contains(':') || !isSafeHeaderText(value)) {
            throw SoapError(SoapError::Kind::Connection,
                QStringLiteral("The request header \"%1\" cannot be sent.").arg(QString::fromLatin1(name)));
        }
        head += name + ": " + value + "\r\n";
    }
    // Content-Length is the body's exact size. "Connection: close" asks the server to end the
    // connection after its answer.
    head += "Content-Length: " + QByteArray::number(request.body.size()) + "\r\nConnection: close\r\n\r\n";
    return head;
}

} // namespace

HttpPost::HttpPost(HttpRequest request, std::chrono::milliseconds timeout, qint64 maxAnswerBytes)
    : m_request(std::move(request))
    , m_timeout(timeout)
    , m_maxAnswer(maxAnswerBytes)
{
}

HttpAnswer HttpPost::run()
{
    const QUrl& url = m_request.url;
    const QString where = url.toDisplayString();
    const QByteArray head = requestHead(m_request);
    const bool tls = isHttps(url);

    std::unique_ptr<QTcpSocket> socket
        = tls ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>();
    socket->setReadBufferSize(kReadChunk);
    HttpAnswerReader reader(m_maxAnswer);
    m_received = 0;

    QEventLoop loop;
    bool timedOut = false;
    bool closed = false;
    QString socketError;
    // Lists every reason to stop. It is also tested before exec, because a quit() issued before
    // exec() does not stop a loop that starts afterwards.
    const auto settled = [&] {
        return timedOut || closed || !socketError.isEmpty()
            || reader.state() != HttpAnswerReader::State::Reading;
    };
    const auto stopWhenSettled = [&] {
        if (settled())
            loop.quit();
    };
    const auto send = [&] {
        socket->write(head);
        socket->write(m_request.body);
    };
    // Reads only while the reader still wants bytes; once it has settled, the rest is left unread.
    // An empty read means the buffer is empty for now.
    const auto drain = [&] {
        while (reader.state() == HttpAnswerReader::State::Reading) {
            const QByteArray bytes = socket->read(kReadChunk);
            if (bytes.isEmpty())
                break;
            m_received += bytes.size();
            reader.feed(bytes);
        }
    };

    QObject::connect(socket.get(), &QIODevice::readyRead, &loop, [&] {
        drain();
        stopWhenSettled();
    });
    // Drains first so the last bytes reach the reader before endOfStream. endOfStream completes an
    // answer whose body runs until the close.
    QObject::connect(socket.get(), &QAbstractSocket::disconnected, &loop, [&] {
        drain();
        reader.endOfStream();
        closed = true;
        loop.quit();
    });
    QObject::connect(
        socket.get(), &QAbstractSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError e) {
            if (e == QAbstractSocket::RemoteHostClosedError)
                return; // the end of the connection, seen by disconnected
            drain();
            // An error after the reader has settled is not recorded, so a complete answer still
            // wins.
            if (reader.state() == HttpAnswerReader::State::Reading)
                socketError = socket->errorString();
            loop.quit();
        });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });

    // One deadline covers connecting, the TLS handshake, sending and receiving together.
    deadline.start(m_timeout);
    if (tls) {
        auto* ssl = static_cast<QSslSocket*>(socket.get());
        QObject::connect(ssl, &QSslSocket::encrypted, &loop, send);
        ssl->connectToHostEncrypted(url.host(), quint16(url.port(443)));
    } else {
        QObject::connect(socket.get(), &QAbstractSocket::connected, &loop, send);
        socket->connectToHost(url.host(), quint16(url.port(80)));
    }
    // Waits only when nothing has settled yet. User input stays queued during the wait, but
    // timers, sockets and repaints run.
    if (!settled())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Whatever the server still sends is not read: the connection goes now.
    socket->disconnect(&loop);
    // The handlers were detached just before, so signals that abort may emit cannot run lambdas
    // that capture this function's locals.
    socket->abort();

    // The reader is consulted before the flags, so a complete answer is returned even if the
    // deadline or a close came in the same turn.
    switch (reader.state()) {
    case HttpAnswerReader::State::Done:
        return HttpAnswer { reader.status(), reader.reason(), reader.takeBody() };
    case HttpAnswerReader::State::TooLarge:
        throw SoapError(SoapError::Kind::BadResponse,
            QStringLiteral("The web service at %1 sent an answer of more than %2 bytes.")
                .arg(where)
                .arg(m_maxAnswer));
    case HttpAnswerReader::State::Malformed:
        throw SoapError(SoapError::Kind::BadResponse,
            QStringLiteral("The web service at %1 sent an answer that is not HTTP: %2.")
                .arg(where, reader.error()));
    case HttpAnswerReader::State::Reading:
        break;
    }
    if (timedOut) {
        throw SoapError(SoapError::Kind::Timeout,
            QStringLiteral("The web service at %1 did not answer within %2 seconds.")
                .arg(where, secondsText(m_timeout)));
    }
    // Bytes received, or a close without a socket error, mean the server was reached but its
    // answer was cut short. Otherwise connecting failed, and Qt's error text is reported.
    if (m_received > 0 || (closed && socketError.isEmpty())) {
        throw SoapError(SoapError::Kind::Connection,
            QStringLiteral("The web service at %1 closed the connection before its answer was complete.")
                .arg(where));
    }
    throw SoapError(SoapError::Kind::Connection,
        QStringLiteral("The web service at %1 could not be reached: %2").arg(where, socketError));
}

} // namespace tsln::net
