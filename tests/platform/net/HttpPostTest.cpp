#include "platform/net/HttpPost.h"
#include "platform/net/SoapClient.h"
#include "platform/net/SoapError.h"
#include "tests/platform/net/QStringPrinter.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

using namespace tsln::net;
using namespace std::chrono_literals;

namespace
{

// The server's side of one connection, in plain blocking sockets so that it can send as fast
// as the kernel takes the bytes, whatever the client does with them.
class Peer
{
public:
    explicit Peer(int fd)
        : m_fd(fd)
    {
    }

    // Reads the request head and its Content-Length body.
    QByteArray readRequest()
    {
        QByteArray in;
        char buffer[4096];
        qsizetype end = -1;
        qsizetype length = 0;
        while (end < 0 || in.size() < end + 4 + length) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            in.append(buffer, n);
            if (end < 0 && (end = in.indexOf("\r\n\r\n")) >= 0) {
                const qsizetype at = in.toLower().indexOf("content-length:");
                length = at < 0 ? 0 : in.mid(at + 15, in.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            }
        }
        return in;
    }

    bool send(const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n
                = ::send(m_fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += n;
            m_sent += n;
        }
        return true;
    }

    // Sends the piece again and again until `total` bytes went or the client left.
    void sendRepeated(const QByteArray& piece, qint64 total)
    {
        while (m_sent < total && send(piece)) { }
    }

    // Waits for the client to hang up.
    void waitForClose()
    {
        char buffer[4096];
        while (::recv(m_fd, buffer, sizeof buffer, 0) > 0) { }
    }

private:
    int m_fd;
    qint64 m_sent = 0;
};

// A service on 127.0.0.1 that reads each request and then follows a script.
class ScriptedServer
{
public:
    using Script = std::function<void(Peer&)>;

    explicit ScriptedServer(Script script)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        EXPECT_EQ(::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size), 0);
        EXPECT_EQ(::listen(m_listener, 1), 0);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        // Every connection gets the script: Qt tries once more where a server hung up at once.
        m_thread = std::thread([this, script = std::move(script)] {
            for (bool first = true;; first = false) {
                const int fd = ::accept(m_listener, nullptr, nullptr);
                if (fd < 0)
                    return;
                Peer peer(fd);
                const QByteArray request = peer.readRequest();
                if (first)
                    m_request = request;
                script(peer);
                ::close(fd);
            }
        });
    }

    ~ScriptedServer()
    {
        ::shutdown(m_listener, SHUT_RDWR); // wakes accept() when no client came
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/svc/call.asmx?x=1").arg(m_port)); }

    // After the client is done: what the server received and how much it managed to send.
    QByteArray finishedRequest()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        return m_request;
    }

private:
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    QByteArray m_request;
};

ScriptedServer::Script answerWith(const QByteArray& bytes)
{
    return [bytes](Peer& peer) { peer.send(bytes); };
}

HttpRequest requestTo(const QUrl& url)
{
    return HttpRequest { url,
        { { "Content-Type", "text/xml; charset=utf-8" }, { "SOAPAction", "\"urn:t/Ping\"" } }, "<Ping/>" };
}

constexpr qint64 kGigabyte = qint64(1) << 30;
// Qt's connection thread reads headers for as long as they come, even after the call gave up:
// the server stops after this many so that the test ends.
constexpr qint64 kEndlessHeaderBytes = 4 * 1024 * 1024;

// What the post answered, with the whole body it handed over.
struct Received {
    HttpStatus status;
    QByteArray body;
};

Received runPost(HttpPost& post)
{
    Received received;
    received.status = post.run([&](QByteArrayView bytes) {
        received.body += bytes;
        return true;
    });
    return received;
}

Received runPost(HttpPost&& post)
{
    return runPost(post);
}

} // namespace

// The request goes out as HTTP/1.1 with the path and query, the host, the given headers and the
// body's length; the answer is read whichever way its body is framed.
TEST(HttpPost, RequestIsSentAndAnswersAreRead)
{
    const struct {
        const char* name;
        QByteArray wire;
        int status;
        const char* reason;
        QByteArray body;
    } cases[] = {
        { "content length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 200, "OK", "hello" },
        { "chunked with extension and trailer",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;name=v\r\nhello\r\n7\r\n, world\r\n0\r\n"
            "X-Trailer: t\r\n\r\n",
            200, "OK", "hello, world" },
        { "chunks win over a length",
            "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n",
            200, "OK", "ab" },
        { "body until the connection ends", "HTTP/1.0 200 OK\r\n\r\nto the end", 200, "OK", "to the end" },
        { "interim answer first",
            "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 500 Internal Server Error\r\nContent-Length: 2\r\n\r\nno",
            500, "Internal Server Error", "no" },
        { "bare line feeds and no reason", "HTTP/1.1 404\nContent-Length: 0\n\n", 404, "", "" },
        { "no content", "HTTP/1.1 204 No Content\r\n\r\n", 204, "No Content", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(answerWith(c.wire));
        HttpPost post(requestTo(server.url()), 20s);
        const Received answer = runPost(post);
        EXPECT_EQ(answer.status.code, c.status);
        EXPECT_EQ(answer.status.reason, QString::fromLatin1(c.reason));
        EXPECT_EQ(answer.body, c.body);

        const QByteArray request = server.finishedRequest();
        EXPECT_TRUE(request.startsWith("POST /svc/call.asmx?x=1 HTTP/1.1\r\n")) << request.toStdString();
        for (const QByteArray& line : { QByteArray("\r\nHost: 127.0.0.1:"),
                 QByteArray("\r\nContent-Length: 7\r\n"),
                 QByteArray("\r\nContent-Type: text/xml; charset=utf-8\r\n"),
                 QByteArray("\r\nSOAPAction: \"urn:t/Ping\"\r\n") })
            EXPECT_TRUE(request.contains(line)) << line.toStdString();
        EXPECT_TRUE(request.endsWith("\r\n\r\n<Ping/>"));
    }
}

// A server that sends more than the cap, or announces it, is cut off there: the client stops
// reading and hangs up, having read no more than the cap, a read buffer and the headers.
TEST(HttpPost, OversizedAnswersStopAtTheCap)
{
    const QByteArray block(64 * 1024, 'x');
    const QByteArray chunk = QByteArray::number(block.size(), 16) + "\r\n" + block + "\r\n";
    const struct {
        const char* name;
        ScriptedServer::Script script;
    } cases[] = {
        { "a length of a gigabyte",
            [&](Peer& p) {
                p.send("HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n");
                p.sendRepeated(block, kGigabyte);
            } },
        { "a gigabyte in chunks",
            [&](Peer& p) {
                p.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
                p.sendRepeated(chunk, kGigabyte);
            } },
        { "one chunk of a gigabyte",
            [&](Peer& p) {
                p.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n40000000\r\n");
                p.sendRepeated(block, kGigabyte);
            } },
        { "a gigabyte until the connection ends",
            [&](Peer& p) {
                p.send("HTTP/1.1 200 OK\r\n\r\n");
                p.sendRepeated(block, kGigabyte);
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.script);
        HttpPost post(requestTo(server.url()), 60s);
        try {
            runPost(post);
            ADD_FAILURE() << "the call succeeded";
        } catch (const SoapError& e) {
            EXPECT_EQ(e.kind(), SoapError::Kind::BadResponse);
            EXPECT_TRUE(e.message().startsWith("The web service at http://127.0.0.1:")) << e.what();
        }
        EXPECT_LE(post.bytesReceived(), kMaxAnswerBytes);
        server.finishedRequest(); // the server's writes fail once the client has hung up
    }
}

// The cap holds at its edge: a body of exactly the cap is read, one byte more is refused.
TEST(HttpPost, CapHoldsAtItsEdge)
{
    for (const qint64 size : { qint64(1000), qint64(1001) }) {
        for (const bool chunked : { false, true }) {
            SCOPED_TRACE(std::to_string(size) + (chunked ? " chunked" : " length"));
            const QByteArray body(size, 'b');
            const QByteArray inChunks = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1f4\r\n"
                + body.first(500) + "\r\n" + QByteArray::number(size - 500, 16) + "\r\n" + body.sliced(500)
                + "\r\n0\r\n\r\n";
            const QByteArray withLength
                = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(size) + "\r\n\r\n" + body;
            ScriptedServer server(answerWith(chunked ? inChunks : withLength));
            HttpPost post(requestTo(server.url()), 20s, 1000);
            if (size == 1000) {
                EXPECT_EQ(runPost(post).body, body);
            } else {
                try {
                    runPost(post);
                    ADD_FAILURE() << "the call succeeded";
                } catch (const SoapError& e) {
                    EXPECT_EQ(e.message(),
                        "The web service at " + server.url().toDisplayString()
                            + " sent an answer of more than 1000 bytes.");
                }
            }
        }
    }
}

// What is not HTTP, or breaks its own framing, never reaches the caller as an answer: Qt refuses
// it, waits for more until the time-out, or hands over a body that is no envelope.
TEST(HttpPost, MalformedAnswersAreRefused)
{
    const struct {
        const char* name;
        QByteArray wire;
        const char* why; // what is wrong with it
    } cases[] = {
        { "not http", "ICY 200 OK\r\n\r\n", "its status line is not HTTP" },
        { "four-digit status", "HTTP/1.1 2000 OK\r\n\r\n", "its status line is not HTTP" },
        { "header without a name", "HTTP/1.1 200 OK\r\n: v\r\n\r\n", "a header line has no name" },
        { "length not a number", "HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\n",
            "its Content-Length is not one number" },
        { "length beyond any number", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n",
            "its Content-Length is not one number" },
        { "two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc",
            "its Content-Length is not one number" },
        { "compressed framing", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n",
            "its transfer coding \"gzip\" is not chunked" },
        { "chunk size not hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n\r\n",
            "a chunk size is not a hexadecimal number" },
        { "negative chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-1\r\n",
            "a chunk size is not a hexadecimal number" },
        { "chunk size with 0x", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0x10\r\n",
            "a chunk size is not a hexadecimal number" },
        { "chunk size past 64 bits",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100000000000000000000\r\n",
            "a chunk size is not a hexadecimal number" },
        { "empty chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n\r\n",
            "a chunk size is not a hexadecimal number" },
        { "chunk longer than its size",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n",
            "a chunk is longer than its size" },
        { "chunk size line without end",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1" + QByteArray(4096, '0'),
            "a chunk size line runs past 1024 bytes" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server([&](Peer& p) {
            p.send(c.wire);
            p.waitForClose();
        });
        const SoapClient client({ server.url(), "urn:t/", 300ms });
        EXPECT_THROW(client.call("Ping", {}), SoapError);
    }
}

// Headers that never end hold the call only until its time-out (Qt keeps no more of them than a
// small buffer: net_bench), and so does a server that goes quiet; one that hangs up early gives
// no answer.
TEST(HttpPost, EndlessSilentAndBrokenAnswersFail)
{
    const struct {
        const char* name;
        ScriptedServer::Script script;
        SoapError::Kind kind;
        const char* messageEnd;
    } cases[] = {
        { "headers never ending",
            [](Peer& p) {
                p.send("HTTP/1.1 200 OK\r\n");
                p.sendRepeated("X-Filler: " + QByteArray(100, 'f') + "\r\n", kEndlessHeaderBytes);
            },
            SoapError::Kind::Timeout, "did not answer within 0.3 seconds." },
        { "a header line never ending",
            [](Peer& p) {
                p.send("HTTP/1.1 200 OK\r\nX-Filler: ");
                p.sendRepeated(QByteArray(4096, 'f'), kEndlessHeaderBytes);
            },
            SoapError::Kind::Timeout, "did not answer within 0.3 seconds." },
        { "silent after the status line",
            [](Peer& p) {
                p.send("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n");
                p.waitForClose();
            },
            SoapError::Kind::Timeout, "did not answer within 0.3 seconds." },
        { "silent in the middle of the body",
            [](Peer& p) {
                p.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc");
                p.waitForClose();
            },
            SoapError::Kind::Timeout, "did not answer within 0.3 seconds." },
        { "closed in the middle of the body",
            [](Peer& p) { p.send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n0123456789"); },
            SoapError::Kind::Connection, "closed the connection before its answer was complete." },
        // Not here: a chunked answer closed before its last, empty chunk (in the middle of a chunk
        // or after a whole one). Qt's network layer takes it as complete now and then, depending on
        // when it sees the close; the SOAP reader then refuses a body that is not a whole envelope.
        { "closed in the headers", [](Peer& p) { p.send("HTTP/1.1 200 OK\r\nContent-Le"); },
            SoapError::Kind::Connection, "closed the connection before its answer was complete." },
        { "closed without a word", [](Peer&) {}, SoapError::Kind::Connection,
            "closed the connection before its answer was complete." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.script);
        try {
            runPost(HttpPost(requestTo(server.url()), 300ms));
            ADD_FAILURE() << "the call succeeded";
        } catch (const SoapError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
            const QString start = "The web service at " + server.url().toDisplayString() + ' ';
            EXPECT_TRUE(e.message().startsWith(start)) << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.messageEnd))) << e.what();
        }
    }
}

// A chunked answer cut before its last chunk is no answer: the network layer sees the cut, or
// (as Qt does now and then, depending on when it sees the close) takes the body as complete and
// the reader then finds the envelope unfinished.
TEST(HttpPost, ChunkedAnswerCutBeforeItsLastChunkIsNoAnswer)
{
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n";
    const QByteArray start = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>";
    const QByteArray size = QByteArray::number(start.size(), 16) + "\r\n";
    const struct {
        const char* name;
        QByteArray wire;
    } cases[] = {
        { "in the middle of a chunk", head + size + start.left(20) },
        { "after a whole chunk", head + size + start + "\r\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server([&](Peer& p) { p.send(c.wire); });
        const SoapClient client({ server.url(), "urn:t/", 5s });
        EXPECT_THROW(client.call("Ping", {}), SoapError);
    }
}

// A header that would carry a line of its own into the request is not sent at all.
TEST(HttpPost, HeaderWithLineBreakIsNotSent)
{
    ScriptedServer server(answerWith("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
    HttpRequest request = requestTo(server.url());
    request.headers.append(qMakePair(QByteArray("X-Note"), QByteArray("one\r\nX-Injected: 1")));
    EXPECT_THROW(runPost(HttpPost(request, 20s)), SoapError);
}

// Compressed answers are read, and the cap counts the bytes they unpack to.
TEST(HttpPost, CompressedAnswersAreReadWithinTheCap)
{
    const auto deflated = [](const QByteArray& body) { return qCompress(body).sliced(4); }; // zlib stream
    for (const qint64 size : { qint64(1000), qint64(1001) }) {
        SCOPED_TRACE(size);
        const QByteArray body(size, 'b');
        const QByteArray packed = deflated(body);
        ScriptedServer server(answerWith("HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\nContent-Length: "
            + QByteArray::number(packed.size()) + "\r\n\r\n" + packed));
        HttpPost post(requestTo(server.url()), 20s, 1000);
        if (size == 1000) {
            EXPECT_EQ(runPost(post).body, body);
            EXPECT_TRUE(server.finishedRequest().toLower().contains("\r\naccept-encoding: "));
        } else {
            EXPECT_THROW(runPost(post), SoapError);
        }
    }
}
