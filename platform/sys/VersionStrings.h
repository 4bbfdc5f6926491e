#pragma once

#include <QStringList>

namespace tsln::sys {

// The program's own version strings as Name=Value lines, in the fixed key order:
// "VersionInfoSize=N", then CompanyName, FileDescription, FileVersion, ... for the keys that have a
// value, then "Error=0".
QStringList programVersionStrings();

} // namespace tsln::sys
