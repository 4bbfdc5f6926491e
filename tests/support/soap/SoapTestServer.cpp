/*
 * Runs a local HTTP or HTTPS server on its own thread that answers SOAP requests as the tests
 * arrange. The thread owns the listening server and every connection. Each connection reads one
 * request, passes it to handle, and writes the answer after the set delay. Because handle runs on
 * the server thread while the test sets answers and reads requests from its own, a mutex guards
 * that shared state. The constructor returns only once the port is known.
 */
#include "tests/support/soap/SoapTestServer.h"

#include <QFile>
#include <QHostAddress>
#include <QSemaphore>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QXmlStreamReader>

namespace tsln::test
{

namespace
{

const QByteArray kEnvelopeStart = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                  "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                  "<soap:Body>";
const QByteArray kEnvelopeEnd = "</soap:Body></soap:Envelope>";

const QByteArray kFaultEnvelope = kEnvelopeStart
    + "<soap:Fault><faultcode>soap:Server</faultcode>"
      "<faultstring>Server was unable to process request.</faultstring></soap:Fault>"
    + kEnvelopeEnd;

// The local name of the first element inside the request's Body.
QString operationOf(const QByteArray& body)
{
    QXmlStreamReader reader(body);
    bool inBody = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (inBody)
            return reader.name().toString();
        // The first start element after Body's start is the operation; with no Body the result is
        // empty, and handle falls back to the default answer.
        inBody = reader.name() == u"Body";
    }
    return {};
}

// Reads one request from a connection, answers it after the chosen delay and closes.
class HttpConnection : public QObject
{
public:
    // Parented to the socket, so the socket's deleteLater after a disconnect also deletes this
    // object and any answer still waiting on its timer.
    HttpConnection(QTcpSocket* socket, SoapTestServer& owner)
        : QObject(socket)
        , m_socket(socket)
        , m_owner(owner)
    {
        connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::read);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void read()
    {
        m_buffer += m_socket->readAll();
        if (m_answered)
            return;
        const qsizetype headerEnd = m_buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        RecordedRequest request = parseHead(m_buffer.left(headerEnd));
        // A missing Content-Length reads as 0, so the head alone completes the request.
        const qsizetype length = request.header("content-length").toLongLong();
        // The body starts 4 bytes past headerEnd: with the head ending at 100 and a length of 20,
        // 124 bytes must have arrived.
        if (m_buffer.size() < headerEnd + 4 + length)
            return;
        request.body = m_buffer.mid(headerEnd + 4, length);
        // Set before handle, so data that keeps arriving is only buffered and no second answer is
        // written.
        m_answered = true;
        const SoapTestServer::Answer answer = m_owner.handle(std::move(request));
        QTimer::singleShot(answer.delay, this, [this, answer] { write(answer); });
    }

    static RecordedRequest parseHead(const QByteArray& head)
    {
        RecordedRequest request;
        const QList<QByteArray> lines = head.split('\n');
        // Lines split on the newline keep their carriage return, which trimmed removes.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(
                    lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        return request;
    }

    void write(const SoapTestServer::Answer& answer)
    {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + answer.reason + "\r\n";
        out += "Content-Type: " + answer.contentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        if (!answer.location.isEmpty())
            out += "Location: " + answer.location + "\r\n";
        // Each connection answers once and closes, so the client never reuses it.
        out += "Connection: close\r\n\r\n";
        out += answer.body;
        m_socket->write(out);
        m_socket->disconnectFromHost();
    }

    QTcpSocket* m_socket;
    SoapTestServer& m_owner;
    QByteArray m_buffer;
    bool m_answered = false;
};

QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(TSLN_NET_FIXTURES_DIR "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::unique_ptr<QTcpServer> makeServer(SoapTestServer::Transport transport)
{
    if (transport == SoapTestServer::Transport::Plain)
        return std::make_unique<QTcpServer>();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(fixture("selfsigned.crt")));
    tls.setPrivateKey(QSslKey(fixture("selfsigned.key"), QSsl::Rsa));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients need no certificate
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(tls);
    return server;
}

class ServerThread : public QThread
{
public:
    ServerThread(SoapTestServer& owner, SoapTestServer::Transport transport)
        : m_owner(owner)
        , m_transport(transport)
    {
    }

    quint16 startListening()
    {
        // Blocks on the semaphore until run has a port, so url works as soon as the constructor
        // returns.
        start();
        m_ready.acquire();
        return m_port;
    }

protected:
    void run() override
    {
        // Made inside run, so the server and its sockets live on this thread and are destroyed
        // when the event loop ends.
        const std::unique_ptr<QTcpServer> server = makeServer(m_transport);
        // Emitted once a connection is ready, for https after its handshake.
        QObject::connect(server.get(), &QTcpServer::pendingConnectionAvailable, server.get(), [&] {
            while (QTcpSocket* socket = server->nextPendingConnection())
                new HttpConnection(socket, m_owner);
        });
        // Port 0 lets the system choose a free one.
        server->listen(QHostAddress::LocalHost, 0);
        m_port = server->serverPort();
        m_ready.release();
        exec();
    }

private:
    SoapTestServer& m_owner;
    SoapTestServer::Transport m_transport;
    QSemaphore m_ready;
    quint16 m_port = 0;
};

} // namespace

SoapTestServer::SoapTestServer(Transport transport)
    : m_transport(transport)
{
    // The thread keeps a reference to this object, whose members are already built.
    auto thread = std::make_unique<ServerThread>(*this, transport);
    m_port = thread->startListening();
    m_thread = std::move(thread);
}

SoapTestServer::~SoapTestServer()
{
    // Waiting for the thread ends run, which destroys the server and its connections before this
    // object's answers and mutex go.
    m_thread->quit();
    m_thread->wait();
}

QUrl SoapTestServer::url() const
{
    const QString scheme = m_transport == Transport::Plain ? QStringLiteral("http") : QStringLiteral("https");
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/tslnsvcs/service1.asmx").arg(scheme).arg(m_port));
}

void SoapTestServer::setAnswer(const QString& operation, const QByteArray& envelope)
{
    QMutexLocker lock(&m_mutex);
    m_answers.insert(operation, envelope);
}

void SoapTestServer::setResult(
    const QString& operation, const QString& serviceNamespace, const QByteArray& resultXml)
{
    setAnswer(operation, resultEnvelope(operation, serviceNamespace, resultXml));
}

void SoapTestServer::setMode(Mode mode)
{
    QMutexLocker lock(&m_mutex);
    m_mode = mode;
}

void SoapTestServer::setRedirect(const QUrl& to)
{
    QMutexLocker lock(&m_mutex);
    m_redirect = to;
}

void SoapTestServer::setDelay(std::chrono::milliseconds delay)
{
    QMutexLocker lock(&m_mutex);
    m_delay = delay;
}

QList<RecordedRequest> SoapTestServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

QUrl SoapTestServer::closedPortUrl()
{
    QTcpServer probe;
    // A port that was just free and is now closed, for tests that need a refused connection.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/tslnsvcs/service1.asmx").arg(port));
}

QByteArray SoapTestServer::resultEnvelope(
    const QString& operation, const QString& serviceNamespace, const QByteArray& resultXml)
{
    const QByteArray op = operation.toUtf8();
    // For GetX and namespace ns, this gives GetXResponse xmlns="ns" wrapping GetXResult, which
    // wraps resultXml, all inside the SOAP Body.
    return kEnvelopeStart + "<" + op + "Response xmlns=\"" + serviceNamespace.toUtf8() + "\"><" + op
        + "Result>" + resultXml + "</" + op + "Result></" + op + "Response>" + kEnvelopeEnd;
}

SoapTestServer::Answer SoapTestServer::handle(RecordedRequest request)
{
    // Parsed before taking the lock, since it reads only the request.
    const QString operation = operationOf(request.body);
    QMutexLocker lock(&m_mutex);
    m_requests.append(std::move(request));
    // A redirect outranks every mode, and any mode other than Normal outranks the per-operation
    // answers.
    if (m_redirect.isValid())
        return { 307, "Temporary Redirect", "text/plain", {}, m_delay, m_redirect.toEncoded() };
    switch (m_mode) {
    case Mode::Fault:
        return { 500, "Internal Server Error", "text/xml; charset=utf-8", kFaultEnvelope, m_delay };
    case Mode::Http500:
        return { 500, "Internal Server Error", "text/html", "<html><body>Server Error</body></html>",
            m_delay };
    case Mode::NotXml:
        return { 200, "OK", "text/plain", "Service temporarily unavailable", m_delay };
    case Mode::Normal:
        break;
    }
    // An operation with no answer set gets an empty Response element named after it.
    const QByteArray envelope
        = m_answers.value(operation, kEnvelopeStart + "<" + operation.toUtf8() + "Response/>" + kEnvelopeEnd);
    return { 200, "OK", "text/xml; charset=utf-8", envelope, m_delay };
}

} // namespace tsln::test
