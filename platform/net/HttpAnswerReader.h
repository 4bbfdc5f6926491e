#pragma once

#include <QByteArray>
#include <QString>

namespace tsln::net
{

// Reads an HTTP/1.1 answer as its bytes arrive: the status line, the headers, and a body framed
// by Content-Length, by chunks, or by the end of the connection. It keeps only the decoded body,
// and refuses as soon as what was announced or received passes its limits, so a server cannot
// make it hold more than the cap whatever it sends.
class HttpAnswerReader
{
public:
    enum class State {
        Reading,
        Done, // a whole answer
        TooLarge, // the body passes the cap (announced or received)
        Malformed, // not an HTTP answer we can read; error() says why
    };

    // The status line and headers together may take this many bytes.
    static constexpr qsizetype kMaxHeaderBytes = 64 * 1024;

    explicit HttpAnswerReader(qint64 maxBodyBytes);

    // Takes the next bytes from the connection; what follows a whole answer is ignored.
    State feed(QByteArrayView bytes);
    // The connection ended: a body that runs to the end of the connection is whole now,
    // anything else stays incomplete (state() still Reading).
    State endOfStream();

    State state() const { return m_state; }
    QString error() const { return m_error; }
    bool sawStatus() const { return m_status != 0; }

    int status() const { return m_status; }
    QString reason() const { return m_reason; }
    const QByteArray& body() const { return m_body; }
    QByteArray takeBody() { return std::move(m_body); }

private:
    enum class Phase { StatusLine, Headers, Body, ChunkSize, ChunkData, ChunkDataEnd, Trailers, Finished };
    enum class Framing { Length, Chunked, UntilClose };

    bool takeLine(QByteArrayView& bytes, QByteArray* line);
    void statusLine(const QByteArray& line);
    void headerLine(const QByteArray& line);
    void headersDone();
    void chunkSizeLine(const QByteArray& line);
    void takeBody(QByteArrayView& bytes, qint64 count);
    void fail(State state, const QString& why);

    qint64 m_maxBody;
    State m_state = State::Reading;
    QString m_error;
    Phase m_phase = Phase::StatusLine;
    Framing m_framing = Framing::UntilClose;
    QByteArray m_line; // a line not yet ended
    qsizetype m_headerBytes = 0;
    int m_status = 0;
    QString m_reason;
    qint64 m_contentLength = -1;
    bool m_chunked = false;
    qint64 m_remaining = 0; // of the body (Length) or of the current chunk
    QByteArray m_body;
};

} // namespace tsln::net
