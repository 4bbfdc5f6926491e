#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

class QNetworkAccessManager;

namespace tsln::net
{

// The service's answers are a few kilobytes; a server that sends more is not the service.
inline constexpr qint64 kMaxAnswerBytes = 4 * 1024 * 1024;
// Redirects the client follows, never from https to http.
inline constexpr int kMaxRedirects = 5;

// One POST: where to, the headers beside those Qt sets itself, and the body.
struct HttpRequest {
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// The status line of the answer, after any redirects.
struct HttpStatus {
    int code = 0;
    QString reason;
};

// Takes the answer's body as it arrives (decoded from its transfer and content codings); answers
// false when it needs no more of it.
using BodySink = std::function<bool(QByteArrayView)>;

// POSTs through a QNetworkAccessManager (proxies as Qt finds them, TLS with the default certificate
// checks for https, redirects as above) and hands the body to the sink as it arrives, stopping at
// the cap: Qt reads no further ahead than a small buffer, so a server cannot make the program hold
// more than the cap and that buffer. Usable on any thread that has a QThread (the GUI thread, a
// worker): it runs a local event loop, and user input stays queued meanwhile, so a window repaints
// but cannot start a second call.
// Throws SoapError(Timeout) when the whole exchange takes longer than `timeout`,
// SoapError(Connection) when no whole HTTP answer arrives (refused, unknown host, failed TLS
// check, dropped connection, a redirect it does not follow), and SoapError(BadResponse) for an
// answer over the cap or one that is not HTTP. An answer the sink stops early is no failure.
class HttpPost
{
public:
    // `network`: the manager that carries the request; null for one of the call's own.
    HttpPost(HttpRequest request, std::chrono::milliseconds timeout, qint64 maxAnswerBytes = kMaxAnswerBytes,
        QNetworkAccessManager* network = nullptr);

    HttpStatus run(const BodySink& sink);

    // What the sink was given.
    qint64 bytesReceived() const { return m_received; }

private:
    HttpRequest m_request;
    std::chrono::milliseconds m_timeout;
    qint64 m_maxAnswer;
    QNetworkAccessManager* m_network;
    qint64 m_received = 0;
};

} // namespace tsln::net
