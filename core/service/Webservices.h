#pragma once

// The program's web service: its remotable types, the operations of ServiceSoap on their wire
// names, the client factory and the background fetch of the one-line advertisement.

#include "platform/net/SoapClient.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// An error report as the service receives it; its fields are the children of the ErrorRpt
// element, in this order.
struct TErrorReport {
    int Severity = 0;
    QString UserTime;
    QString Username;
    QString UserEMail;
    QString UserPhone;
    QString UserBestTime;
    QString UserComments;
    QString Report;
};

// The advertisement of the status bar. All of it is the server's text: show Title as plain text
// and treat URL as an address to open, never as markup.
struct TOneLineAd {
    QString Title; // the text shown
    QString URL; // the page opened by a click
    QString Target; // not used
    int Refresh = 0; // minutes before the next fetch; 0 = fetch again at once
};

// A message of the updates list (wire element "TMessage").
struct TZUMessage {
    int MSGID = 0;
    QString MSGTITLE;
    int MSGTYPE = 0;
    QString MSGBODY;
    QString MSGURL;
    QString RCPTYPEID;
    QDateTime DATESTART;
    QDateTime DATESTOP;
};

using ArrayOfTZUMessage = std::vector<TZUMessage>;

// The maker's site followed by "/webservices/"; also the prefix of every SOAPAction.
QString DefaultServiceNamespace();

inline constexpr std::chrono::milliseconds kServiceTimeout = tsln::net::kDefaultSoapTimeout;

// What a caller needs to reach the service: the address (WebServiceURL), the time-out of each
// call, the service namespace, and the network manager that carries the calls (null: each call
// makes its own; tests and fuzzing put in their own).
struct ServiceAccess {
    QString URL;
    std::chrono::milliseconds Timeout = kServiceTimeout;
    QString Namespace = DefaultServiceNamespace();
    QNetworkAccessManager* Network = nullptr;
};

// The service's operations. Every one blocks until the answer or the time-out, and throws
// tsln::net::SoapError on any failure (no connection, HTTP status, SOAP fault, time-out, an
// answer that cannot be read). Text results the service leaves out or sends as nil are empty.
class ServiceSoap
{
public:
    virtual ~ServiceSoap() = default;

    virtual QString HelloWorld() = 0;
    virtual int Product_ReportError(const TErrorReport& ErrorRpt) = 0;
    // Nothing when the service sent no advertisement.
    virtual std::optional<TOneLineAd> GetOneLineAd(const QString& Params) = 0;
    virtual QString Product_Version_Check(const QString& Params) = 0;
    virtual ArrayOfTZUMessage GetUpdates(const QString& Params) = 0;
    virtual QString Check_WebServiceURL(const QString& Params) = 0;
    // A text to show the user; may be empty.
    virtual QString EMailSupport(
        const QString& Params, const QString& UserName, const QString& UserEmail, const QString& UserMsg)
        = 0;
};

// A new client for the service; ask for one per call.
std::unique_ptr<ServiceSoap> GetServiceSoap(const ServiceAccess& access);
