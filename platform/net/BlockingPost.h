#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>

namespace tsln::net
{

// The service's answers are a few kilobytes; a server that sends more is not the service.
inline constexpr qint64 kMaxAnswerBytes = 4 * 1024 * 1024;

// One POST: where to, the headers beside Host, Content-Length and Connection, and the body.
struct HttpRequest {
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// What came back from the server: any HTTP status, with its body.
struct HttpAnswer {
    int status = 0;
    QString reason;
    QByteArray body;
};

// POSTs over a connection of its own (TLS with the default certificate checks for https) and
// reads the answer as it arrives, stopping at the cap: nothing reads ahead of it, so a server
// cannot make the program hold more than the cap and a read buffer. Usable on any thread that
// has a QThread (the GUI thread, a worker): it runs a local event loop, and user input stays
// queued meanwhile, so a window repaints but cannot start a second call.
// Throws SoapError(Timeout) when the whole exchange takes longer than `timeout`,
// SoapError(Connection) when no whole HTTP answer arrives (refused, unknown host, failed TLS
// check, dropped connection), and SoapError(BadResponse) for an answer over the cap or one that
// is not HTTP.
class HttpPost
{
public:
    HttpPost(HttpRequest request, std::chrono::milliseconds timeout, qint64 maxAnswerBytes = kMaxAnswerBytes);

    HttpAnswer run();

    // What was read from the connection, headers and framing included.
    qint64 bytesReceived() const { return m_received; }

private:
    HttpRequest m_request;
    std::chrono::milliseconds m_timeout;
    qint64 m_maxAnswer;
    qint64 m_received = 0;
};

inline HttpAnswer postBlocking(HttpRequest request, std::chrono::milliseconds timeout)
{
    return HttpPost(std::move(request), timeout).run();
}

} // namespace tsln::net
