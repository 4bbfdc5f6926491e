/*
 * Parses an HTTP/1.x answer from the bytes fed to it, as they come, in a sequence of phases:
 * status line, headers, then a body. The body is framed by Content-Length, by chunked coding (with
 * trailers after the last chunk), or by the end of the connection. feed moves through the phases
 * until its bytes run out or the state leaves Reading. A partial line waits in m_line for the next
 * call. Header bytes and each chunk-size line have their own limits, and the body never grows past
 * the cap given at construction. fail records Malformed or TooLarge with a reason and ends all
 * further reading. endOfStream completes only a body framed by the close.
 */
#include "platform/net/HttpAnswerReader.h"

#include <QList>

#include <algorithm>
#include <cctype>

namespace tsln::net
{

namespace
{

// A chunk-size line holds the size and perhaps extensions; nothing honest needs more.
constexpr qsizetype kMaxChunkLineBytes = 1024;

bool isDigits(QByteArrayView text)
{
    return !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal length, or -1 when it is not one or passes 2^62 (far beyond any cap).
qint64 decimalLength(QByteArrayView text)
{
    if (!isDigits(text))
        return -1;
    qint64 value = 0;
    for (char c : text) {
        // Tested before each multiply, so value * 10 + digit never passes about 2^62 and cannot
        // overflow qint64.
        if (value > (qint64(1) << 62) / 10)
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

HttpAnswerReader::HttpAnswerReader(qint64 maxBodyBytes)
    : m_maxBody(maxBodyBytes)
{
}

void HttpAnswerReader::fail(State state, const QString& why)
{
    m_state = state;
    m_error = why;
    m_phase = Phase::Finished;
}

// Lines end in CRLF; a bare LF is taken too. A line is kept only up to its phase's limit.
bool HttpAnswerReader::takeLine(QByteArrayView& bytes, QByteArray* line)
{
    const bool inHeader
        = m_phase == Phase::StatusLine || m_phase == Phase::Headers || m_phase == Phase::Trailers;
    const qsizetype end = bytes.indexOf('\n');
    // With no newline, every remaining byte goes into m_line and false is returned; the next feed
    // continues the same line.
    const qsizetype taken = end < 0 ? bytes.size() : end + 1;
    if (inHeader) {
        // The status line, headers and trailers share one running byte count. A chunk-size line is
        // limited on its own, counting what m_line already holds.
        m_headerBytes += taken;
        if (m_headerBytes > kMaxHeaderBytes) {
            fail(State::Malformed, QStringLiteral("its headers run past %1 bytes").arg(kMaxHeaderBytes));
            return false;
        }
    } else if (m_line.size() + taken > kMaxChunkLineBytes) {
        fail(
            State::Malformed, QStringLiteral("a chunk size line runs past %1 bytes").arg(kMaxChunkLineBytes));
        return false;
    }
    m_line += bytes.first(taken);
    bytes = bytes.sliced(taken);
    if (end < 0)
        return false;
    // Drops the LF, then a CR if one precedes it, so "OK\r\n" and "OK\n" both give "OK".
    m_line.chop(1);
    if (m_line.endsWith('\r'))
        m_line.chop(1);
    *line = std::move(m_line);
    m_line.clear();
    return true;
}

void HttpAnswerReader::statusLine(const QByteArray& line)
{
    // "HTTP/1.1 200 OK": the version, a three-digit code, and a reason that may hold spaces.
    const QByteArrayView view(line);
    const qsizetype space = view.indexOf(' ');
    const QByteArrayView version = space < 0 ? view : view.first(space);
    const QByteArrayView rest = space < 0 ? QByteArrayView() : view.sliced(space + 1);
    // Taking at most three bytes keeps a short rest from being overrun. A space or nothing must
    // follow the code: "HTTP/1.1 200" passes with an empty reason, and "HTTP/1.1 2000" fails.
    const QByteArrayView code = rest.first(std::min<qsizetype>(3, rest.size()));
    if (!version.startsWith("HTTP/1.") || code.size() != 3 || !isDigits(code)
        || (rest.size() > 3 && rest[3] != ' ')) {
        fail(State::Malformed, QStringLiteral("its status line is not HTTP"));
        return;
    }
    m_status = int(decimalLength(code));
    m_reason = QString::fromLatin1(rest.size() > 4 ? rest.sliced(4) : QByteArrayView()).trimmed();
    m_phase = Phase::Headers;
}

void HttpAnswerReader::headerLine(const QByteArray& line)
{
    const qsizetype colon = line.indexOf(':');
    // A line with no colon, or with a colon first, has no name. Headers other than the two below
    // are read and ignored.
    if (colon <= 0) {
        fail(State::Malformed, QStringLiteral("a header line has no name"));
        return;
    }
    const QByteArray name = line.first(colon).trimmed().toLower();
    const QByteArray value = line.sliced(colon + 1).trimmed();
    if (name == "content-length") {
        const qint64 length = decimalLength(value);
        // A repeated Content-Length must carry the same number: 10 twice passes, and 10 then 12
        // fails. "10, 10" in one header is not digits and fails.
        if (length < 0 || (m_contentLength >= 0 && length != m_contentLength)) {
            fail(State::Malformed, QStringLiteral("its Content-Length is not one number"));
            return;
        }
        m_contentLength = length;
    } else if (name == "transfer-encoding") {
        // Only chunked framing is read; any other coding would leave the body unreadable.
        const QByteArray codings = value.toLower();
        // Only the last listed coding is checked: "gzip, chunked" passes and "chunked, gzip"
        // fails.
        if (codings.split(',').last().trimmed() != "chunked") {
            fail(State::Malformed,
                QStringLiteral("its transfer coding \"%1\" is not chunked").arg(QString::fromLatin1(value)));
            return;
        }
        m_chunked = true;
    }
}

void HttpAnswerReader::headersDone()
{
    // An interim answer (100 Continue) comes before the real one.
    if (m_status >= 100 && m_status < 200) {
        m_status = 0;
        m_reason.clear();
        m_contentLength = -1;
        m_chunked = false;
        m_phase = Phase::StatusLine;
        return;
    }
    // A 204 or 304 answer ends at its headers, whatever Content-Length they announce.
    if (m_status == 204 || m_status == 304) {
        m_phase = Phase::Finished;
        m_state = State::Done;
        return;
    }
    if (m_chunked) {
        m_framing = Framing::Chunked; // chunks win over a length, which they make meaningless
        m_phase = Phase::ChunkSize;
        return;
    }
    if (m_contentLength >= 0) {
        // A length over the cap fails before any body byte arrives, and an allowed length is
        // reserved in full.
        if (m_contentLength > m_maxBody) {
            fail(State::TooLarge, QStringLiteral("it announces %1 bytes").arg(m_contentLength));
            return;
        }
        m_framing = Framing::Length;
        m_remaining = m_contentLength;
        m_body.reserve(m_contentLength);
        m_phase = Phase::Body;
        // A zero length is complete now, because no further bytes may ever be fed to finish it.
        if (m_remaining == 0) {
            m_phase = Phase::Finished;
            m_state = State::Done;
        }
        return;
    }
    // With neither chunks nor a length, the body runs until the connection closes, and endOfStream
    // completes it.
    m_framing = Framing::UntilClose;
    m_phase = Phase::Body;
}

void HttpAnswerReader::chunkSizeLine(const QByteArray& line)
{
    const qsizetype semicolon = line.indexOf(';');
    const QByteArray digits = (semicolon < 0 ? line : line.first(semicolon)).trimmed();
    // At most 15 hex digits keep the size below 2^60, within qint64. Extensions after ';' are
    // ignored: "1a;x=y" gives 26.
    bool ok = !digits.isEmpty() && digits.size() <= 15;
    for (char c : digits)
        ok = ok && std::isxdigit(static_cast<unsigned char>(c));
    if (!ok) {
        fail(State::Malformed, QStringLiteral("a chunk size is not a hexadecimal number"));
        return;
    }
    const qint64 size = digits.toLongLong(&ok, 16);
    if (size == 0) {
        m_phase = Phase::Trailers;
        return;
    }
    // Written as a subtraction so the sum is never formed; a chunk that would take the body past
    // the cap fails before its data is read.
    if (size > m_maxBody - m_body.size()) {
        fail(State::TooLarge, QStringLiteral("a chunk of %1 bytes passes the cap").arg(size));
        return;
    }
    m_remaining = size;
    m_phase = Phase::ChunkData;
}

void HttpAnswerReader::takeBody(QByteArrayView& bytes, qint64 count)
{
    // Takes at most count bytes and at most what is at hand. m_remaining falls by the amount
    // taken, so a body split over several feeds continues where it stopped.
    const qsizetype n = qsizetype(std::min<qint64>(count, bytes.size()));
    if (m_body.size() + n > m_maxBody) {
        fail(State::TooLarge, QStringLiteral("its body passes the cap"));
        return;
    }
    m_body += bytes.first(n);
    bytes = bytes.sliced(n);
    m_remaining -= n;
}

HttpAnswerReader::State HttpAnswerReader::feed(QByteArrayView bytes)
{
    QByteArray line;
    // Bytes left over after the answer is Done or has failed are ignored. A phase waiting for a
    // line ends the loop by taking every byte.
    while (m_state == State::Reading && !bytes.isEmpty()) {
        switch (m_phase) {
        case Phase::StatusLine:
            if (takeLine(bytes, &line))
                statusLine(line);
            break;
        case Phase::Headers:
            if (!takeLine(bytes, &line))
                break;
            if (line.isEmpty())
                headersDone();
            else
                headerLine(line);
            break;
        case Phase::Body:
            if (m_framing == Framing::UntilClose) {
                takeBody(bytes, bytes.size());
                break;
            }
            takeBody(bytes, m_remaining);
            // Reading is tested again because takeBody may just have failed on the cap.
            if (m_state == State::Reading && m_remaining == 0) {
                m_phase = Phase::Finished;
                m_state = State::Done;
            }
            break;
        case Phase::ChunkSize:
            if (takeLine(bytes, &line))
                chunkSizeLine(line);
            break;
        case Phase::ChunkData:
            takeBody(bytes, m_remaining);
            if (m_state == State::Reading && m_remaining == 0)
                m_phase = Phase::ChunkDataEnd;
            break;
        case Phase::ChunkDataEnd:
            if (!takeLine(bytes, &line))
                break;
            // After a chunk's data, only the line end may come; any other text means the chunk ran
            // past its size.
            if (!line.isEmpty())
                fail(State::Malformed, QStringLiteral("a chunk is longer than its size"));
            else
                m_phase = Phase::ChunkSize;
            break;
        case Phase::Trailers:
            // Trailer lines are read and dropped until the empty line that ends the answer.
            if (takeLine(bytes, &line) && line.isEmpty()) {
                m_phase = Phase::Finished;
                m_state = State::Done;
            }
            break;
        case Phase::Finished:
            return m_state;
        }
    }
    return m_state;
}

HttpAnswerReader::State HttpAnswerReader::endOfStream()
{
    // Only a body framed by the close completes here. In any other phase the state stays Reading,
    // and the caller sees an unfinished answer.
    if (m_state == State::Reading && m_phase == Phase::Body && m_framing == Framing::UntilClose) {
        m_phase = Phase::Finished;
        m_state = State::Done;
    }
    return m_state;
}

} // namespace tsln::net
