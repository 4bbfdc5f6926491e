#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace tsln::net
{

// One XML element of a request or a response: its local name, its own text and its child
// elements in document order. Requests are built from these; responses are read into them with
// namespace prefixes dropped, so callers only ever see local names.
struct SoapElement {
    QString name;
    QString text;
    std::vector<SoapElement> children;

    // The first child of that local name, or null.
    const SoapElement* child(QStringView childName) const;
    // The text of the first child of that name; empty when there is none (the service leaves
    // out elements whose value is nil).
    QString childText(QStringView childName) const;
};

} // namespace tsln::net
