#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace tsln::test
{

// An element of a request as a conforming SOAP server reads it: its path below the envelope's
// Body ("Op", "Op/Param", "Op/Param/Field"), its namespace and its text (leaves only).
struct WireElement {
    QString path;
    QString namespaceUri;
    QString text;
};

// The elements inside the Body of a SOAP envelope, in document order; empty when there is none.
std::vector<WireElement> bodyElements(const QByteArray& envelope);

// The namespace of the envelope's root element and its local name, "{ns}name".
QString rootName(const QByteArray& envelope);

} // namespace tsln::test
