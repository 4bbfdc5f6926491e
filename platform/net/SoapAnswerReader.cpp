/*
 * Parses a SOAP answer piece by piece with QXmlStreamReader. Incoming bytes are regrouped into
 * fixed blocks, and the depth of each element decides that only the Body's first element and what
 * lies within it become SoapElements. Start and end events drive a stack of open elements, and a
 * skipped element is passed over with everything inside it by remembering the depth at which it
 * began. A refusal clears what was built and freezes the state, and finish() turns the final state
 * into the element or a BadResponse error.
 */
#include "platform/net/SoapAnswerReader.h"

#include "platform/net/SoapError.h"

#include <algorithm>

namespace tsln::net
{

namespace
{

constexpr int kMaxDepth = 64; // far deeper than any answer of ours
// The parser is given the answer in blocks of this size, however it arrived: what it makes of
// broken bytes depends on where they are cut, and the answer's outcome must not.
constexpr qsizetype kBlockBytes = 4096;
// The depths as counted in m_depth: the envelope, the Body, then the element kept as the answer.
constexpr int kEnvelopeDepth = 1;
constexpr int kBodyDepth = 2;
constexpr int kContentDepth = 3;

bool isNil(const QXmlStreamReader& reader)
{
    const QStringView nil = reader.attributes().value(
        QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("nil"));
    // Both lexical forms of an xsd:boolean true count; "false", "0" or a missing attribute keep
    // the element.
    return nil == u"true" || nil == u"1";
}

[[noreturn]] void unreadable(const QString& why)
{
    throw SoapError(SoapError::Kind::BadResponse,
        QStringLiteral("The web service's answer could not be read: %1.").arg(why));
}

} // namespace

SoapAnswerReader::SoapAnswerReader(int maxElements)
    : m_maxElements(maxElements)
{
}

bool SoapAnswerReader::feed(QByteArrayView bytes)
{
    while (m_state == State::Reading && !bytes.isEmpty()) {
        // The current block is filled to kBlockBytes before it is parsed: 10000 bytes fed into an
        // empty block parse as two blocks of 4096, and the other 1808 wait for more bytes or for
        // finish().
        const qsizetype room = kBlockBytes - m_block.size();
        m_block += bytes.first(std::min(room, bytes.size()));
        bytes = bytes.sliced(std::min(room, bytes.size()));
        if (m_block.size() == kBlockBytes)
            readBlock();
    }
    // Stays false after Done or Refused, which tells HttpPost to stop passing bytes.
    return m_state == State::Reading;
}

void SoapAnswerReader::readBlock()
{
    m_xml.addData(m_block);
    m_block.clear();
    read();
}

void SoapAnswerReader::refuse(const QString& why)
{
    m_state = State::Refused;
    m_why = why;
    // Drops what was built, so a refused answer holds nothing more while the call unwinds.
    m_open.clear();
    m_content.reset();
}

void SoapAnswerReader::read()
{
    while (m_state == State::Reading) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::StartElement:
            startElement();
            break;
        case QXmlStreamReader::EndElement:
            endElement();
            break;
        case QXmlStreamReader::Characters:
            // Text goes to the innermost kept element, including text between its children; text
            // inside skipped elements, the Envelope or the Body is dropped.
            if (!m_open.empty() && m_ignoreDepth == 0)
                m_open.back().text += m_xml.text();
            break;
        case QXmlStreamReader::DTD:
            refuse(QStringLiteral("it carries a document type declaration"));
            break;
        // PrematureEndOfDocumentError only means the parser ran out of data, so reading resumes
        // with the next block; any other error refuses the answer.
        case QXmlStreamReader::Invalid:
            // Out of bytes for now; more may come.
            if (m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                refuse(m_xml.errorString());
            return;
        default:
            break;
        }
    }
}

void SoapAnswerReader::startElement()
{
    // Depth and count rise for every element, skipped ones too, so both bounds also hold inside
    // ignored parts.
    ++m_depth;
    if (++m_elements > m_maxElements) {
        refuse(QStringLiteral("it holds more than %1 elements").arg(m_maxElements));
        return;
    }
    if (m_depth > kMaxDepth) {
        refuse(QStringLiteral("elements nested too deeply"));
        return;
    }
    if (m_ignoreDepth != 0)
        return;
    if (m_depth == kEnvelopeDepth) {
        if (m_xml.name() != u"Envelope")
            refuse(QStringLiteral("it is not a SOAP envelope"));
        return;
    }
    // Kept: the first Body, its first element and all within, unless marked nil.
    const bool kept = m_depth == kBodyDepth ? (m_xml.name() == u"Body" && !m_sawBody)
                                            : (m_depth > kContentDepth || !m_content);
    // A nil element is skipped with everything inside it, as though absent; a nil content element
    // leaves m_content empty.
    if (!kept || isNil(m_xml)) {
        m_ignoreDepth = m_depth;
        return;
    }
    if (m_depth == kBodyDepth)
        m_sawBody = true;
    else
        m_open.push_back(SoapElement { m_xml.name().toString(), {}, {} });
}

void SoapAnswerReader::endElement()
{
    // depth is the level of the element now ending, taken before the decrement.
    const int depth = m_depth--;
    if (m_ignoreDepth != 0) {
        if (depth == m_ignoreDepth)
            m_ignoreDepth = 0;
        return;
    }
    // A kept element at depth 3 or deeper closes into its parent; the one whose closing empties
    // the stack becomes the content.
    if (depth >= kContentDepth) {
        SoapElement done = std::move(m_open.back());
        m_open.pop_back();
        if (m_open.empty())
            m_content = std::move(done);
        else
            m_open.back().children.push_back(std::move(done));
    } else if (depth == kEnvelopeDepth) {
        m_state = State::Done;
    }
}

SoapElement SoapAnswerReader::finish()
{
    // Parses the last block, which never reached kBlockBytes.
    if (m_state == State::Reading && !m_block.isEmpty())
        readBlock();
    switch (m_state) {
    case State::Refused:
        unreadable(m_why);
    case State::Reading:
        // If no element ever started, the answer held no XML; otherwise the envelope never closed.
        unreadable(m_depth == 0 && m_elements == 0 ? QStringLiteral("it holds no XML") : QStringLiteral("it ends early"));
    case State::Done:
        break;
    }
    // The envelope closed without a kept element in its Body, or with only a nil one.
    if (!m_content)
        unreadable(QStringLiteral("its envelope has no body"));
    return std::move(*m_content);
}

} // namespace tsln::net
