#pragma once

#include <QString>

// Values of the deployment, kept in one place.
namespace config {

// The built-in web-service address. Its host never resolves, so nothing is sent anywhere until
// the database's "Webserver" setting names the real service.
inline const QString DefaultWebServiceURL = QStringLiteral("http://tessaline-service.invalid/tslnsvcs/service1.asmx");
// The SOAP namespace of the service's operations.
inline const QString WebServiceNamespace = QStringLiteral("http://tempuri.org/");
// Sent with every service call ahead of the program's version.
inline const QString ClientIdentifier = QStringLiteral("TSLN-LINUX");
// SQLite files carry no password; the value is kept so that a deployment that encrypts the file
// has one place to set it.
inline const QString DatabasePassword = QString();
// Where users are told to turn when something fails.
inline const QString SupportContact = QStringLiteral("Tessaline support");

} // namespace config
