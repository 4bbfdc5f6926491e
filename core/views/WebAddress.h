#pragma once

#include <QString>

// Addresses that come from outside the program (a server's advertisement, another program's
// command) open only when they are web pages: http or https with a host.
bool IsWebAddress(const QString& Address);

// Opens a web address in the program's web-browser form, through a transient action handed to
// the dispatcher. False, and nothing opens, when the address is not a web page.
bool OpenWebAddress(const QString& Address);
