#pragma once

#include "platform/net/SoapElement.h"

#include <QByteArray>
#include <QString>

namespace tsln::net
{

// The SOAP 1.1 envelope of a document/literal call, UTF-8 encoded: the body holds the operation
// element in the service namespace (as default namespace, so its children are in it too), with
// the children in the order given. Text is escaped; carriage returns survive as character
// references; characters XML 1.0 cannot carry are left out.
QByteArray writeRequestEnvelope(const QString& serviceNamespace, const SoapElement& operation);

// The first element inside the envelope's Body, read whole by a SoapAnswerReader.
SoapElement readBodyContent(const QByteArray& envelope);

// The message of a Fault body element: its faultstring, with the faultcode in brackets.
QString faultMessage(const SoapElement& fault);

} // namespace tsln::net
