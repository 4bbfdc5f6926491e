#include "platform/net/SoapEnvelope.h"

#include "platform/net/SoapError.h"

#include <QXmlStreamReader>

namespace tsln::net
{

namespace
{

constexpr int kMaxDepth = 64; // far deeper than any answer of ours; bounds the recursion

const char kEnvelopeStart[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                              "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
                              " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                              " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
                              "<soap:Body>";
const char kEnvelopeEnd[] = "</soap:Body></soap:Envelope>";

bool allowedInXml(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Escapes text for element content and for double-quoted attribute values alike.
QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size() + 16);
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
    if (element.children.empty())
        out += escaped(element.text);
    for (const SoapElement& child : element.children)
        writeElement(out, child);
    out += QStringLiteral("</") + element.name + u'>';
}

[[noreturn]] void unreadable(const QString& why)
{
    throw SoapError(SoapError::Kind::BadResponse,
        QStringLiteral("The web service's answer could not be read: %1.").arg(why));
}

bool isNil(const QXmlStreamReader& reader)
{
    const QStringView nil = reader.attributes().value(
        QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("nil"));
    return nil == u"true" || nil == u"1";
}

// Reads the element the reader stands on, up to and including its end tag.
SoapElement readElement(QXmlStreamReader& reader, int depth)
{
    if (depth > kMaxDepth)
        unreadable(QStringLiteral("elements nested too deeply"));
    SoapElement element;
    element.name = reader.name().toString();
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (isNil(reader))
                reader.skipCurrentElement();
            else
                element.children.push_back(readElement(reader, depth + 1));
            break;
        case QXmlStreamReader::Characters:
            element.text += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            return element;
        case QXmlStreamReader::DTD:
            unreadable(QStringLiteral("it carries a document type declaration"));
        default:
            break;
        }
    }
    unreadable(reader.hasError() ? reader.errorString() : QStringLiteral("it ends early"));
}

SoapElement readRoot(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            return readElement(reader, 0);
        case QXmlStreamReader::DTD:
            unreadable(QStringLiteral("it carries a document type declaration"));
        default:
            break;
        }
    }
    unreadable(reader.hasError() ? reader.errorString() : QStringLiteral("it holds no XML"));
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
    SoapElement root = readRoot(envelope);
    if (root.name != u"Envelope")
        unreadable(QStringLiteral("it is not a SOAP envelope"));
    const SoapElement* body = root.child(u"Body");
    if (!body || body->children.empty())
        unreadable(QStringLiteral("its envelope has no body"));
    return body->children.front();
}

QString faultMessage(const SoapElement& fault)
{
    const QString text = fault.childText(u"faultstring").trimmed();
    const QString code = fault.childText(u"faultcode").trimmed();
    QString message = text.isEmpty() ? QStringLiteral("(no description)") : text;
    if (!code.isEmpty())
        message += QStringLiteral(" [%1]").arg(code);
    return message;
}

} // namespace tsln::net
