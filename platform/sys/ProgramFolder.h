#pragma once

#include <QString>

namespace tsln::sys {

// The folder of the running program, with a trailing '/'. Pages, pictures, the tooltip file and,
// unless a setting says otherwise, the database live there.
QString programFolder();

// Tests and tools may run the program's code from another binary: they point it at a folder.
void setProgramFolderOverride(const QString& folder);

} // namespace tsln::sys
