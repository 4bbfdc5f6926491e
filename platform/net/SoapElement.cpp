/*
 * Finds a child by exact local name, taking the first in document order, and gives its text, which
 * is empty when there is no such child.
 */
#include "platform/net/SoapElement.h"

namespace tsln::net
{

const SoapElement* SoapElement::child(QStringView childName) const
{
    for (const SoapElement& c : children) {
        if (c.name == childName)
            return &c;
    }
    return nullptr;
}

QString SoapElement::childText(QStringView childName) const
{
    const SoapElement* c = child(childName);
    return c ? c->text : QString();
}

} // namespace tsln::net
