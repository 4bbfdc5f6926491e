#pragma once

// Values of the deployment, kept in one place. Plain character constants, so that they are ready
// before any other static object reads them.
namespace config
{

// The built-in web-service address. Its host never resolves, so nothing is sent anywhere until
// the database's "Webserver" setting names the real service.
inline constexpr char DefaultWebServiceURL[] = "http://tessaline-service.invalid/tslnsvcs/service1.asmx";
// The SOAP namespace of the service's operations.
inline constexpr char WebServiceNamespace[] = "http://tessaline-service.invalid/webservices/";
// Sent with every service call ahead of the program's version.
inline constexpr char ClientIdentifier[] = "TSLN-LINUX";
// SQLite files carry no password; the value is kept so that a deployment that encrypts the file
// has one place to set it.
inline constexpr char DatabasePassword[] = "";
// Where users are told to turn when something fails.
inline constexpr char SupportEMail[] = "support@tessaline-service.invalid";

} // namespace config
