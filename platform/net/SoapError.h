#pragma once

#include <QString>

#include <stdexcept>

namespace tsln::net
{

// Every way a service call can fail. Callers catch this one type; kind() tells the cases apart
// for those that care (tests, logging), what() is a message fit for the user or a report.
class SoapError : public std::runtime_error
{
public:
    enum class Kind {
        Timeout, // no complete answer within the call's time-out
        Connection, // refused, host unknown, TLS check failed, connection dropped
        Http, // an HTTP status other than 200 without a SOAP fault
        Fault, // the service answered with a SOAP fault
        BadResponse, // the answer is not a readable SOAP response for the operation
    };

    SoapError(Kind kind, const QString& message);

    Kind kind() const { return m_kind; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    Kind m_kind;
};

} // namespace tsln::net
