/*
 * Makes one SOAP call: it checks the address, writes the request envelope and posts it, feeding
 * the answer straight into a SoapAnswerReader, then settles the outcome from the HTTP status and
 * the Body's first element. A fault takes precedence over the status, an unreadable answer with a
 * status other than 200 is reported as an HTTP failure, and a readable answer must be named after
 * the operation.
 */
#include "platform/net/SoapClient.h"

#include "platform/net/HttpPost.h"
#include "platform/net/SoapAnswerReader.h"
#include "platform/net/SoapEnvelope.h"
#include "platform/net/SoapError.h"

namespace tsln::net
{

namespace
{

// The address comes from a setting; only web addresses are called, never files or other schemes.
void checkAddress(const QUrl& address)
{
    // Checked before anything is sent; the scheme is compared in lower case, so "HTTPS" passes
    // too.
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        throw SoapError(SoapError::Kind::Connection,
            QStringLiteral("The web service address \"%1\" is not an http or https address.")
                .arg(address.toString()));
    }
}

HttpRequest requestFor(const SoapEndpoint& endpoint, const QString& operation, QByteArray envelope)
{
    // SOAPAction joins the namespace and the operation and quotes them: namespace "urn:a/" and
    // operation "Get" give "\"urn:a/Get\"".
    return HttpRequest { endpoint.address,
        { { "Content-Type", "text/xml; charset=utf-8" },
            { "SOAPAction", '"' + (endpoint.serviceNamespace + operation).toUtf8() + '"' } },
        std::move(envelope) };
}

[[noreturn]] void httpFailed(const HttpStatus& status)
{
    // Trimmed so that a blank reason gives "404" rather than "404 ".
    const QString line = (QString::number(status.code) + u' ' + status.reason).trimmed();
    throw SoapError(
        SoapError::Kind::Http, QStringLiteral("The web service answered with HTTP status %1.").arg(line));
}

// A fault comes with status 500; any other status without one is an HTTP failure.
SoapElement bodyContentOf(const HttpStatus& status, SoapAnswerReader& reader)
{
    std::optional<SoapElement> content;
    try {
        content = reader.finish();
    } catch (const SoapError&) {
        // An unreadable answer with a status other than 200, such as an error page, is reported by
        // its status; with 200 the reader's own error stands.
        if (status.code != 200)
            httpFailed(status);
        throw;
    }
    // A Fault is thrown as such whatever the status, 200 included.
    if (content->name == u"Fault")
        throw SoapError(SoapError::Kind::Fault,
            QStringLiteral("The web service reported an error: %1").arg(faultMessage(*content)));
    if (status.code != 200)
        httpFailed(status);
    return std::move(*content);
}

} // namespace

SoapClient::SoapClient(SoapEndpoint endpoint)
    : m_endpoint(std::move(endpoint))
{
}

std::optional<SoapElement> SoapClient::call(
    const QString& operation, std::vector<SoapElement> parameters) const
{
    checkAddress(m_endpoint.address);
    const SoapElement request { operation, {}, std::move(parameters) };
    SoapAnswerReader reader;
    HttpPost post(requestFor(m_endpoint, operation, writeRequestEnvelope(m_endpoint.serviceNamespace, request)),
        m_endpoint.timeout, kMaxAnswerBytes, m_endpoint.network);
    // The reader returns false once the envelope has closed or been refused, and that ends the
    // POST without reading further.
    const HttpStatus status = post.run([&](QByteArrayView bytes) { return reader.feed(bytes); });

    SoapElement content = bodyContentOf(status, reader);
    // Operation "Get" must come back as "GetResponse", with its value in "GetResult".
    if (content.name != operation + QStringLiteral("Response")) {
        throw SoapError(SoapError::Kind::BadResponse,
            QStringLiteral("The web service's answer to %1 was %2.").arg(operation, content.name));
    }
    const SoapElement* result = content.child(QString(operation + QStringLiteral("Result")));
    // A missing result, or one marked nil and so skipped by the reader, gives nullopt.
    if (!result)
        return std::nullopt;
    return *result;
}

} // namespace tsln::net
