#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

class QThread;

namespace tsln::test
{

// One HTTP request as the test service received it. Header names are kept lower-case.
struct RecordedRequest {
    QByteArray method;
    QByteArray path;
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
};

// A small SOAP service on 127.0.0.1 for tests. It listens on a free port in a thread of its own
// (so a client blocking the test's thread is still answered), records every request and answers
// by the operation element in the request's body: the canned answer set for that operation, or
// an empty <Op>Response. Switches make it answer with a SOAP fault, HTTP 500, a page that is not
// XML, or a redirect, or only after a delay. It can also listen for https with a self-signed certificate.
class SoapTestServer
{
public:
    enum class Mode {
        Normal,
        Fault, // HTTP 500 with a SOAP fault
        Http500, // HTTP 500 with an HTML page
        NotXml, // HTTP 200 with text that is no envelope
    };

    enum class Transport {
        Plain,
        SelfSignedTls, // https with a certificate no client trusts
    };

    explicit SoapTestServer(Transport transport = Transport::Plain);
    ~SoapTestServer();

    SoapTestServer(const SoapTestServer&) = delete;
    SoapTestServer& operator=(const SoapTestServer&) = delete;

    QUrl url() const;

    // The whole answer envelope for an operation.
    void setAnswer(const QString& operation, const QByteArray& envelope);
    // An answer whose <Op>Result holds this XML (in the given namespace, no prefixes).
    void setResult(const QString& operation, const QString& serviceNamespace, const QByteArray& resultXml);
    void setMode(Mode mode);
    // Answers every request with 307 Temporary Redirect to this address.
    void setRedirect(const QUrl& to);
    void setDelay(std::chrono::milliseconds delay);

    QList<RecordedRequest> requests() const;

    // An address on 127.0.0.1 where nothing listens.
    static QUrl closedPortUrl();

    // A response envelope: Body holding <Op>Response xmlns=ns with <Op>Result>resultXml.
    static QByteArray resultEnvelope(
        const QString& operation, const QString& serviceNamespace, const QByteArray& resultXml);

    struct Answer {
        int status;
        QByteArray reason;
        QByteArray contentType;
        QByteArray body;
        std::chrono::milliseconds delay;
        QByteArray location = {};
    };
    // Records the request and decides its answer; called on the server's thread.
    Answer handle(RecordedRequest request);

private:
    mutable QMutex m_mutex;
    QHash<QString, QByteArray> m_answers;
    Mode m_mode = Mode::Normal;
    QUrl m_redirect;
    std::chrono::milliseconds m_delay { 0 };
    QList<RecordedRequest> m_requests;
    Transport m_transport;
    quint16 m_port = 0;
    std::unique_ptr<QThread> m_thread;
};

} // namespace tsln::test
