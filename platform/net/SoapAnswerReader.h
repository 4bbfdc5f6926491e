#pragma once

#include "platform/net/SoapElement.h"

#include <QByteArrayView>
#include <QString>
#include <QXmlStreamReader>

#include <optional>
#include <vector>

namespace tsln::net
{

// The service's answers hold a few dozen elements; one with more is not the service.
inline constexpr int kMaxAnswerElements = 10000;

// Reads a SOAP answer as its bytes arrive, by local names, and keeps only the first element inside
// the envelope's Body (elements marked xsi:nil="true" left out, as if absent). It refuses, as soon
// as it sees them, an answer that is not XML, carries a document type declaration, nests deeper
// than any answer of ours or holds more elements than the bound: what it holds stays within the
// elements it keeps, whatever the answer's size. Bytes after the envelope are not read.
class SoapAnswerReader
{
public:
    explicit SoapAnswerReader(int maxElements = kMaxAnswerElements);

    // Takes the next bytes of the answer; false once it needs no more (the envelope ended, or the
    // answer is refused).
    bool feed(QByteArrayView bytes);

    // The answer ended: the Body's first element. Throws SoapError(BadResponse) when the answer
    // was refused, ended early, or is not a SOAP envelope with a body element.
    SoapElement finish();

private:
    enum class State { Reading, Done, Refused };

    void readBlock();
    void read();
    void startElement();
    void endElement();
    void refuse(const QString& why);

    int m_maxElements;
    QXmlStreamReader m_xml;
    QByteArray m_block; // the bytes not yet given to the parser
    State m_state = State::Reading;
    QString m_why;
    int m_depth = 0; // of the element being read; the envelope is 1
    int m_elements = 0;
    int m_ignoreDepth = 0; // the depth of an element passed over with all within it, or 0
    bool m_sawBody = false;
    std::vector<SoapElement> m_open; // the kept elements not yet ended, outermost first
    std::optional<SoapElement> m_content;
};

} // namespace tsln::net
