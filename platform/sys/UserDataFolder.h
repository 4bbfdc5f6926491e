#pragma once

#include <QString>

namespace tsln::sys {

// The user's folder for the program's data, where the database lives unless the setting "DBPath"
// names another: ~/.local/share/Torvane/Tessaline (under XDG_DATA_HOME when it is set), with a
// trailing '/'. Made on first use, for the user alone: the database holds social security numbers.
QString userDataFolder();

// The database's folder, with a trailing '/': the one the "DBPath" setting names, else userDataFolder().
QString databaseFolder(const QString& dbPathSetting);

// Earlier builds kept the database beside the program. Moves the file found at oldFile (with the
// log SQLite may keep beside it) to newFile, once, and answers the line that tells the user where
// it went; when newFile exists already nothing is moved or overwritten and the line says that the
// old file is not used. Empty when there is no old file. Throws std::runtime_error with the reason
// when the move fails; the old file then stays where it was.
QString carryOverDatabase(const QString& oldFile, const QString& newFile);

} // namespace tsln::sys
