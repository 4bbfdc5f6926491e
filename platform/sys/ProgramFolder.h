#pragma once

#include <QString>

namespace tsln::sys {

// The folder of the program's content, with a trailing '/': pages, pictures, the tooltip file,
// the database scripts (db/) and letters. A program run from its build folder finds them beside
// itself; an installed one in <prefix>/share/tessaline/ (its binary is in <prefix>/bin/).
QString programFolder();

// The folder of the running program's binary, with a trailing '/': earlier builds kept the
// database there.
QString executableFolder();

// Tests and tools may run the program's code from another binary: they point both at a folder.
void setProgramFolderOverride(const QString& folder);

} // namespace tsln::sys
