/*
 * Flattens the Body of a SOAP envelope into its elements, each with a slash-joined path, namespace
 * and text, and names the envelope's root as "{ns}name", so tests see a request as a server would
 * parse it.
 */
#include "tests/platform/net/WireXml.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace tsln::test
{

std::vector<WireElement> bodyElements(const QByteArray& envelope)
{
    std::vector<WireElement> elements;
    std::vector<size_t> open; // indexes of the elements being read
    QStringList path;
    bool inBody = false;
    QXmlStreamReader reader(envelope);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (inBody) {
                path.append(reader.name().toString());
                open.push_back(elements.size());
                elements.push_back({ path.join(u'/'), reader.namespaceUri().toString(), {} });
            }
            // Any element whose local name is Body, in any namespace, starts the recording; the
            // Body itself is not recorded.
            inBody = inBody || reader.name() == u"Body";
            break;
        case QXmlStreamReader::Characters:
            // Text goes to the innermost open element, so whitespace between a parent's children
            // is added to the parent's text.
            if (!open.empty())
                elements[open.back()].text += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            if (open.empty()) {
                inBody = false;
            } else {
                open.pop_back();
                path.removeLast();
            }
            break;
        default:
            break;
        }
    }
    // Malformed XML gives an empty list, not the elements read before the error.
    return reader.hasError() ? std::vector<WireElement> {} : elements;
}

QString rootName(const QByteArray& envelope)
{
    QXmlStreamReader reader(envelope);
    if (!reader.readNextStartElement())
        return {};
    return u'{' + reader.namespaceUri().toString() + u'}' + reader.name().toString();
}

} // namespace tsln::test
