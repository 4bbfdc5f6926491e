#pragma once

#include <QString>

namespace tsln::db {

// Creates a new database file from a folder of SQL scripts: every *.sql file of schemaFolder runs
// in file-name order inside one transaction. Refuses with a DbError when dbPath exists (it never
// overwrites a file); the new file is readable by its owner only; when anything fails, the
// half-made file is removed and the DbError names the script.
//
// Content kept in files of its own (letter templates) reaches the scripts through the SQL
// function RESOURCEFILE('folder/name'): the bytes of that file, as a blob, found relative to the
// schema folder's parent (the resources folder, or the program folder that holds db/). Paths
// that leave that folder are refused, and a file that cannot be read fails the script.
void createDatabase(const QString& dbPath, const QString& schemaFolder);

} // namespace tsln::db
