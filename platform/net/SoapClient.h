#pragma once

#include "platform/net/SoapElement.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace tsln::net
{

// Long enough for a slow line, short enough that a dead service never holds a window for long.
inline constexpr std::chrono::milliseconds kDefaultSoapTimeout { 15000 };

// Where and how a service is called.
struct SoapEndpoint {
    QUrl address;
    QString serviceNamespace; // also the prefix of every SOAPAction
    std::chrono::milliseconds timeout = kDefaultSoapTimeout;
    // The manager that carries the calls; null (the program) for one of each call's own.
    QNetworkAccessManager* network = nullptr;
};

// A SOAP 1.1 document/literal client. Each call POSTs one envelope to the endpoint with
// Content-Type "text/xml; charset=utf-8" and SOAPAction "<namespace><operation>" (quoted), reads
// the answer as it arrives (see HttpPost and SoapAnswerReader for its bounds and threads) and
// waits for it at most the endpoint's time-out. Every failure throws SoapError.
class SoapClient
{
public:
    explicit SoapClient(SoapEndpoint endpoint);

    const SoapEndpoint& endpoint() const { return m_endpoint; }

    // Sends the operation with its parameters in this order and returns the answer's
    // <operation>Result element, or nullopt when the service sent no (or a nil) result.
    std::optional<SoapElement> call(const QString& operation, std::vector<SoapElement> parameters) const;

private:
    SoapEndpoint m_endpoint;
};

} // namespace tsln::net
