/*
 * Writes request envelopes as UTF-8 text, reads answers back through SoapAnswerReader, and turns a
 * Fault element into a message. The operation element carries the service namespace as its
 * default, so parameters written beneath it without prefixes fall in that namespace.
 */
#include "platform/net/SoapEnvelope.h"

#include "platform/net/SoapAnswerReader.h"

namespace tsln::net
{

namespace
{

const char kEnvelopeStart[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                              "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
                              " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                              " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
                              "<soap:Body>";
const char kEnvelopeEnd[] = "</soap:Body></soap:Envelope>";

bool allowedInXml(char32_t c)
{
    // The characters XML 1.0 allows; escaped() drops any other, such as most control characters,
    // without notice.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Escapes text for element content and for double-quoted attribute values alike.
QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size() + 16);
    // Walks by code point, so characters outside the basic plane are tested and kept whole.
    for (char32_t c : text.toUcs4()) {
        switch (c) {
        case '<':
            out += u"&lt;";
            break;
        case '>':
            out += u"&gt;";
            break;
        case '&':
            out += u"&amp;";
            break;
        case '"':
            out += u"&quot;";
            break;
        case '\r':
            out += u"&#13;";
            break; // a raw CR would be read back as a line feed
        default:
            if (allowedInXml(c))
                out += QString::fromUcs4(&c, 1);
        }
    }
    return out;
}

void writeElement(QString& out, const SoapElement& element)
{
    out += u'<' + element.name + u'>';
    // Text is written only for an element without children; an element with both keeps just its
    // children.
    if (element.children.empty())
        out += escaped(element.text);
    for (const SoapElement& child : element.children)
        writeElement(out, child);
    out += QStringLiteral("</") + element.name + u'>';
}

} // namespace

QByteArray writeRequestEnvelope(const QString& serviceNamespace, const SoapElement& operation)
{
    QString body = u'<' + operation.name + QStringLiteral(" xmlns=\"") + escaped(serviceNamespace)
        + QStringLiteral("\">");
    for (const SoapElement& parameter : operation.children)
        writeElement(body, parameter);
    body += QStringLiteral("</") + operation.name + u'>';
    return kEnvelopeStart + body.toUtf8() + kEnvelopeEnd;
}

SoapElement readBodyContent(const QByteArray& envelope)
{
    SoapAnswerReader reader;
    // The whole envelope goes in at once; the result of feed is ignored because finish() reports
    // every outcome.
    reader.feed(envelope);
    return reader.finish();
}

QString faultMessage(const SoapElement& fault)
{
    // Faultstring "Bad id" with faultcode "soap:Client" gives "Bad id [soap:Client]"; with neither
    // present the message is "(no description)".
    const QString text = fault.childText(u"faultstring").trimmed();
    const QString code = fault.childText(u"faultcode").trimmed();
    QString message = text.isEmpty() ? QStringLiteral("(no description)") : text;
    if (!code.isEmpty())
        message += QStringLiteral(" [%1]").arg(code);
    return message;
}

} // namespace tsln::net
