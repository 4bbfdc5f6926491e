/*
 * Turns RTF bytes into tokens one at a time. next() classifies each token by its first byte:
 * control words, symbols and hex escapes go to readControl, and literal runs go to readText.
 * readBinary lets the caller take a \bin payload as raw bytes that must not be tokenised. Errors
 * never stop lexing; fail keeps only the first message with its offset, and hasError reports it
 * afterwards. The lexer holds a reference to the bytes, so they must outlive it.
 */
#include "platform/rtf/RtfLexer.h"

#include <limits>

namespace tsln::rtf
{

namespace
{

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

constexpr int kMaxWordLength = 32;

} // namespace

RtfLexer::RtfLexer(const QByteArray& data)
    : m_data(data)
{
}

void RtfLexer::fail(qsizetype at, const QString& message)
{
    if (m_error.isEmpty())
        m_error = QStringLiteral("%1 at offset %2").arg(message).arg(at);
}

RtfToken RtfLexer::next()
{
    // Line breaks are skipped before the offset is taken, so the offset points at the token's
    // first meaningful byte. At the end of the data the default End token is returned.
    while (m_pos < m_data.size() && (m_data[m_pos] == '\r' || m_data[m_pos] == '\n'))
        ++m_pos;
    RtfToken token;
    token.offset = m_pos;
    if (m_pos >= m_data.size())
        return token;
    const char c = m_data[m_pos];
    if (c == '{') {
        ++m_pos;
        token.kind = RtfToken::GroupStart;
        return token;
    }
    if (c == '}') {
        ++m_pos;
        token.kind = RtfToken::GroupEnd;
        return token;
    }
    if (c == '\\')
        return readControl();
    return readText();
}

RtfToken RtfLexer::readText()
{
    RtfToken token;
    token.kind = RtfToken::Text;
    token.offset = m_pos;
    const qsizetype start = m_pos;
    while (m_pos < m_data.size()) {
        const char c = m_data[m_pos];
        // A text run also stops at line breaks, so text broken across lines comes out as several
        // tokens, with the breaks dropped.
        if (c == '{' || c == '}' || c == '\\' || c == '\r' || c == '\n')
            break;
        ++m_pos;
    }
    token.text = m_data.mid(start, m_pos - start);
    return token;
}

RtfToken RtfLexer::readControl()
{
    RtfToken token;
    token.offset = m_pos;
    ++m_pos; // the backslash
    if (m_pos >= m_data.size()) {
        fail(token.offset, QStringLiteral("Backslash at the end of the text"));
        token.kind = RtfToken::End;
        return token;
    }
    const char c = m_data[m_pos];
    if (c == '\'') {
        // Both hex digits must be present; "\'e9" gives the byte 14 × 16 + 9 = 233. On a bad
        // escape only the apostrophe is consumed and an empty Text token is returned, so lexing
        // resumes at the next byte.
        const int hi = m_pos + 1 < m_data.size() ? hexValue(m_data[m_pos + 1]) : -1;
        const int lo = m_pos + 2 < m_data.size() ? hexValue(m_data[m_pos + 2]) : -1;
        if (hi < 0 || lo < 0) {
            fail(token.offset, QStringLiteral("Bad hexadecimal escape"));
            ++m_pos;
            token.kind = RtfToken::Text; // nothing to show; the caller skips empty text
            return token;
        }
        m_pos += 3;
        token.kind = RtfToken::HexByte;
        token.text = QByteArray(1, char(hi * 16 + lo));
        return token;
    }
    if (!isLetter(c)) {
        ++m_pos;
        token.kind = RtfToken::Symbol;
        // A backslash before a line break is the old way of writing a paragraph mark.
        if (c == '\r' || c == '\n') {
            token.kind = RtfToken::Word;
            token.word = "par";
            return token;
        }
        token.symbol = c;
        return token;
    }
    const qsizetype start = m_pos;
    while (m_pos < m_data.size() && isLetter(m_data[m_pos]))
        ++m_pos;
    token.kind = RtfToken::Word;
    token.word = m_data.mid(start, m_pos - start);
    // An over-long word is reported but still returned whole.
    if (token.word.size() > kMaxWordLength)
        fail(token.offset, QStringLiteral("Control word too long"));
    if (m_pos < m_data.size() && (m_data[m_pos] == '-' || isDigit(m_data[m_pos]))) {
        const bool negative = m_data[m_pos] == '-';
        if (negative)
            ++m_pos;
        qint64 value = 0;
        bool any = false;
        while (m_pos < m_data.size() && isDigit(m_data[m_pos])) {
            // Capping the running value at 2^32 means it cannot overflow however many digits
            // follow, yet it still lies outside int, so the range check below fires. For example,
            // "\fs-5000000000" caps at 4294967296, is negated, is reported and is clamped to the
            // int minimum.
            value = std::min<qint64>(value * 10 + (m_data[m_pos] - '0'), qint64(1) << 32);
            ++m_pos;
            any = true;
        }
        // A minus sign with no digits is consumed but gives no parameter.
        if (any) {
            token.hasParam = true;
            value = negative ? -value : value;
            if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
                fail(token.offset, QStringLiteral("Number out of range"));
            token.param = int(
                std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        }
    }
    // One space ends a control word and belongs to it; any further spaces are text.
    if (m_pos < m_data.size() && m_data[m_pos] == ' ')
        ++m_pos;
    return token;
}

bool RtfLexer::readBinary(int n, QByteArray* out)
{
    // On a short or negative count, the rest of the data is handed over and the position moves to
    // the end, so the next token is End.
    if (n < 0 || m_pos + n > m_data.size()) {
        fail(m_pos, QStringLiteral("Binary data runs past the end"));
        *out = m_data.mid(m_pos);
        m_pos = m_data.size();
        return false;
    }
    *out = m_data.mid(m_pos, n);
    m_pos += n;
    return true;
}

} // namespace tsln::rtf
