#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

#include <chrono>

namespace tsln::net
{

// What came back from the server: any HTTP status, with its body.
struct HttpAnswer {
    int status = 0;
    QString reason;
    QByteArray body;
};

// POSTs the body and waits for the whole answer, at most `timeout`. Usable on any thread that has
// a QThread (the GUI thread, a worker): it runs a local event loop with its own network manager,
// and user input stays queued meanwhile, so a window repaints but cannot start a second call.
// Throws SoapError(Timeout) when the time runs out and SoapError(Connection) when no HTTP answer
// arrives (refused, unknown host, failed TLS check, dropped connection); an answer of more than a
// few megabytes is cut off as SoapError(BadResponse).
HttpAnswer postBlocking(
    const QNetworkRequest& request, const QByteArray& body, std::chrono::milliseconds timeout);

} // namespace tsln::net
