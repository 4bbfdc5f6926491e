/*
 * Implements the program's web service client. ServiceSoapClient turns each ServiceSoap operation
 * into one SoapClient call, passing its arguments as child elements, and reads the answer element
 * back into the program's types. IntValue and DateTimeValue convert xsd:int and xsd:dateTime text:
 * blank text becomes 0 or a null time, and unreadable text throws a SoapError of kind BadResponse.
 * GetServiceSoap builds a new client from a ServiceAccess for each caller.
 */
#include "core/service/Webservices.h"

#include "core/data/Config.h"

#include "platform/net/SoapError.h"

#include <QThread>

using tsln::net::SoapClient;
using tsln::net::SoapElement;
using tsln::net::SoapError;

namespace
{

// A leaf element with only a name and text, no children; every operation argument is sent as one
// of these.
SoapElement Param(const QString& name, const QString& value)
{
    return { name, value, {} };
}

// Always throws, and the message carries both the raw text and the field name, so a failed answer
// shows which value could not be read.
[[noreturn]] void Unreadable(const QString& field, const QString& text)
{
    throw SoapError(SoapError::Kind::BadResponse,
        QStringLiteral("The web service sent \"%1\" where %2 should be.").arg(text, field));
}

// xsd:int; an absent value counts as 0.
int IntValue(const QString& field, const QString& text)
{
    // Surrounding blanks are ignored: " 42 " gives 42, "" or "   " gives 0, and "4x" throws.
    if (text.trimmed().isEmpty())
        return 0;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        Unreadable(field, text);
    return value;
}

// xsd:dateTime; an absent value stays null.
QDateTime DateTimeValue(const QString& field, const QString& text)
{
    if (text.trimmed().isEmpty())
        return {};
    // Only the ISO 8601 form, with or without milliseconds, is read; anything else throws rather
    // than quietly becoming a null time.
    const QDateTime value = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!value.isValid())
        Unreadable(field, text);
    return value;
}

SoapElement ErrorReportElement(const TErrorReport& report)
{
    // The children follow the order of TErrorReport's fields, and Severity is sent as decimal
    // text.
    return { QStringLiteral("ErrorRpt"), {},
        {
            Param(QStringLiteral("Severity"), QString::number(report.Severity)),
            Param(QStringLiteral("UserTime"), report.UserTime),
            Param(QStringLiteral("Username"), report.Username),
            Param(QStringLiteral("UserEMail"), report.UserEMail),
            Param(QStringLiteral("UserPhone"), report.UserPhone),
            Param(QStringLiteral("UserBestTime"), report.UserBestTime),
            Param(QStringLiteral("UserComments"), report.UserComments),
            Param(QStringLiteral("Report"), report.Report),
        } };
}

TOneLineAd OneLineAdOf(const SoapElement& e)
{
    // A missing Refresh child reads as 0, which asks for the next fetch at once.
    return { e.childText(u"Title"), e.childText(u"URL"), e.childText(u"Target"),
        IntValue(QStringLiteral("Refresh"), e.childText(u"Refresh")) };
}

TZUMessage MessageOf(const SoapElement& e)
{
    TZUMessage m;
    // A non-numeric MSGID or MSGTYPE, or an unreadable date, throws and fails the whole GetUpdates
    // call, not just this message.
    m.MSGID = IntValue(QStringLiteral("MSGID"), e.childText(u"MSGID"));
    m.MSGTITLE = e.childText(u"MSGTITLE");
    m.MSGTYPE = IntValue(QStringLiteral("MSGTYPE"), e.childText(u"MSGTYPE"));
    m.MSGBODY = e.childText(u"MSGBODY");
    m.MSGURL = e.childText(u"MSGURL");
    m.RCPTYPEID = e.childText(u"RCPTYPEID");
    m.DATESTART = DateTimeValue(QStringLiteral("DATESTART"), e.childText(u"DATESTART"));
    m.DATESTOP = DateTimeValue(QStringLiteral("DATESTOP"), e.childText(u"DATESTOP"));
    return m;
}

QString TextOf(const std::optional<SoapElement>& result)
{
    // An absent result, or one the service sent as nil, gives an empty string.
    return result ? result->text : QString();
}

class ServiceSoapClient final : public ServiceSoap
{
public:
    // The URL is trimmed, so stray blanks around the configured address do not become part of the
    // request URL.
    explicit ServiceSoapClient(const ServiceAccess& access)
        : m_client({ QUrl(access.URL.trimmed()), access.Namespace, access.Timeout, access.Network })
    {
    }

    QString HelloWorld() override { return TextOf(m_client.call(QStringLiteral("HelloWorld"), {})); }

    int Product_ReportError(const TErrorReport& ErrorRpt) override
    {
        const auto result
            = m_client.call(QStringLiteral("Product_ReportError"), { ErrorReportElement(ErrorRpt) });
        // An absent result has empty text, which IntValue turns into 0 rather than an error.
        return IntValue(QStringLiteral("the result of Product_ReportError"), TextOf(result));
    }

    std::optional<TOneLineAd> GetOneLineAd(const QString& Params) override
    {
        const auto result = CallWithParams(QStringLiteral("GetOneLineAd"), Params);
        // No result element means the service sent no advertisement.
        if (!result)
            return std::nullopt;
        return OneLineAdOf(*result);
    }

    QString Product_Version_Check(const QString& Params) override
    {
        return TextOf(CallWithParams(QStringLiteral("Product_Version_Check"), Params));
    }

    ArrayOfTZUMessage GetUpdates(const QString& Params) override
    {
        const auto result = CallWithParams(QStringLiteral("GetUpdates"), Params);
        ArrayOfTZUMessage messages;
        if (result) {
            // Only children named TMessage are read and any others are skipped; an absent result
            // gives an empty list.
            for (const SoapElement& item : result->children) {
                if (item.name == u"TMessage")
                    messages.push_back(MessageOf(item));
            }
        }
        return messages;
    }

    QString Check_WebServiceURL(const QString& Params) override
    {
        return TextOf(CallWithParams(QStringLiteral("Check_WebServiceURL"), Params));
    }

    QString EMailSupport(const QString& Params, const QString& UserName, const QString& UserEmail,
        const QString& UserMsg) override
    {
        return TextOf(m_client.call(QStringLiteral("EMailSupport"),
            {
                Param(QStringLiteral("Params"), Params),
                Param(QStringLiteral("UserName"), UserName),
                Param(QStringLiteral("UserEmail"), UserEmail),
                Param(QStringLiteral("UserMsg"), UserMsg),
            }));
    }

private:
    // Shared by every operation whose only argument is the Params text.
    std::optional<SoapElement> CallWithParams(const QString& operation, const QString& Params)
    {
        return m_client.call(operation, { Param(QStringLiteral("Params"), Params) });
    }

    // Holds the address, namespace, time-out and network manager given at construction; all calls
    // of this object use them.
    SoapClient m_client;
};

} // namespace

QString DefaultServiceNamespace()
{
    return QString::fromLatin1(config::WebServiceNamespace);
}

std::unique_ptr<ServiceSoap> GetServiceSoap(const ServiceAccess& access)
{
    // The caller owns the new client.
    return std::make_unique<ServiceSoapClient>(access);
}
