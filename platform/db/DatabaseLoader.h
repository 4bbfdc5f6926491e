#pragma once

#include <QString>

namespace tsln::db {

// Creates a new database file from a folder of SQL scripts: every *.sql file of schemaFolder runs
// in file-name order inside one transaction. Refuses with a DbError when dbPath exists (it never
// overwrites a file); the new file is readable by its owner only; when anything fails, the
// half-made file is removed and the DbError names the script. The scripts build the newest
// schema, so the new file is marked with the newest schema version (see upgradeDatabase).
//
// Content kept in files of its own (letter templates) reaches the scripts through the SQL
// function RESOURCEFILE('folder/name'): the bytes of that file, as a blob, found relative to the
// schema folder's parent (the resources folder, or the program folder that holds db/). Paths
// that leave that folder are refused, and a file that cannot be read fails the script.
void createDatabase(const QString& dbPath, const QString& schemaFolder);

// The schema version (PRAGMA user_version) of a database this build makes: the number of the
// newest step in schemaFolder/upgrade (0 when there is none).
int newestSchemaVersion(const QString& schemaFolder);

struct UpgradeResult {
    int fromVersion = 0;
    int toVersion = 0;
    bool upgraded() const { return toVersion != fromVersion; }
};

// Brings a database made by an earlier build to the newest schema version: every step of
// schemaFolder/upgrade numbered above the file's version runs (NNN-*.sql, RESOURCEFILE available),
// then the shipped views, column types and letters are refreshed (see refreshShippedContent), all
// in one transaction: a failure leaves the file as it was and the DbError says so. A file at the
// newest version is not written to; one made by a newer build is refused.
UpgradeResult upgradeDatabase(const QString& dbPath, const QString& schemaFolder);

} // namespace tsln::db
