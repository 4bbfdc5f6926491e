#include "platform/net/BlockingPost.h"
#include "platform/net/HttpAnswerReader.h"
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

    qint64 sent() const { return m_sent; }

private:
    int m_fd;
    qint64 m_sent = 0;
};

// A one-connection service on 127.0.0.1 that reads the request and then follows a script.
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
        m_thread = std::thread([this, script = std::move(script)] {
            const int fd = ::accept(m_listener, nullptr, nullptr);
            if (fd < 0)
                return;
            Peer peer(fd);
            m_request = peer.readRequest();
            script(peer);
            m_sent = peer.sent();
            ::close(fd);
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
    std::atomic<qint64> m_sent { 0 };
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

} // namespace

// The request goes out as HTTP/1.1 with the path and query, the host, the given headers, the body's
// length and a closing connection; the answer is read whichever way its body is framed.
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
        const HttpAnswer answer = post.run();
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.reason, QString::fromLatin1(c.reason));
        EXPECT_EQ(answer.body, c.body);

        const QByteArray request = server.finishedRequest();
        EXPECT_TRUE(request.startsWith("POST /svc/call.asmx?x=1 HTTP/1.1\r\n")) << request.toStdString();
        for (const QByteArray& line : { QByteArray("\r\nHost: 127.0.0.1:"),
                 QByteArray("\r\nContent-Length: 7\r\n"), QByteArray("\r\nConnection: close\r\n"),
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
            post.run();
            ADD_FAILURE() << "the call succeeded";
        } catch (const SoapError& e) {
            EXPECT_EQ(e.kind(), SoapError::Kind::BadResponse);
            EXPECT_TRUE(e.message().startsWith("The web service at http://127.0.0.1:")) << e.what();
        }
        EXPECT_LE(post.bytesReceived(), kMaxAnswerBytes + 2 * 64 * 1024 + HttpAnswerReader::kMaxHeaderBytes);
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
                EXPECT_EQ(post.run().body, body);
            } else {
                try {
                    post.run();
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

// What is not HTTP, or breaks its own framing, is refused with a clear error, not read on.
TEST(HttpPost, MalformedAnswersAreRefused)
{
    const struct {
        const char* name;
        QByteArray wire;
        const char* why;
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
        try {
            HttpPost(requestTo(server.url()), 20s).run();
            ADD_FAILURE() << "the call succeeded";
        } catch (const SoapError& e) {
            EXPECT_EQ(e.kind(), SoapError::Kind::BadResponse);
            EXPECT_EQ(e.message(),
                "The web service at " + server.url().toDisplayString()
                    + " sent an answer that is not HTTP: " + QString::fromLatin1(c.why) + ".");
        }
    }
}

// Headers that never end are refused at their own limit, fast or slow; a server that goes
// quiet holds the call only until its time-out; one that hangs up early gives no answer.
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
                p.sendRepeated("X-Filler: " + QByteArray(100, 'f') + "\r\n", kGigabyte);
            },
            SoapError::Kind::BadResponse, "its headers run past 65536 bytes." },
        { "a header line never ending",
            [](Peer& p) {
                p.send("HTTP/1.1 200 OK\r\nX-Filler: ");
                p.sendRepeated(QByteArray(4096, 'f'), kGigabyte);
            },
            SoapError::Kind::BadResponse, "its headers run past 65536 bytes." },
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
        { "closed in the middle of a chunk",
            [](Peer& p) { p.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc"); },
            SoapError::Kind::Connection, "closed the connection before its answer was complete." },
        { "closed before the last chunk",
            [](Peer& p) { p.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n"); },
            SoapError::Kind::Connection, "closed the connection before its answer was complete." },
        { "closed in the headers", [](Peer& p) { p.send("HTTP/1.1 200 OK\r\nContent-Le"); },
            SoapError::Kind::Connection, "closed the connection before its answer was complete." },
        { "closed without a word", [](Peer&) {}, SoapError::Kind::Connection,
            "closed the connection before its answer was complete." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.script);
        try {
            HttpPost(requestTo(server.url()), 300ms).run();
            ADD_FAILURE() << "the call succeeded";
        } catch (const SoapError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
            const QString start = "The web service at " + server.url().toDisplayString() + ' ';
            EXPECT_TRUE(e.message().startsWith(start)) << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.messageEnd))) << e.what();
        }
    }
}

// A header that would carry a line of its own into the request is not sent at all.
TEST(HttpPost, HeaderWithLineBreakIsNotSent)
{
    ScriptedServer server(answerWith("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
    HttpRequest request = requestTo(server.url());
    request.headers.append(qMakePair(QByteArray("X-Note"), QByteArray("one\r\nX-Injected: 1")));
    EXPECT_THROW(HttpPost(request, 20s).run(), SoapError);
}
