/*
 * Builds a new database file from schema scripts. createDatabase refuses a path that exists, then
 * runScripts opens the file, registers RESOURCEFILE and, inside one transaction, runs every script
 * and stamps the newest schema version. It then folds the log into the file. Any exception removes
 * the file and its side files before being rethrown.
 */
#include "platform/db/DatabaseLoader.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SchemaFolder.h"
#include "platform/db/Transaction.h"

#include <QFile>
#include <QFileInfo>

namespace tsln::db {

namespace {

void setSchemaVersion(Connection& connection, int version)
{
    connection.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

void runScripts(const QString& dbPath, const QStringList& scripts, const QDir& resourceRoot, int version)
{
    const std::unique_ptr<Connection> connection = Connection::open(dbPath);
    addResourceFileFunction(*connection, resourceRoot);
    Transaction transaction(*connection);
    for (const QString& script : scripts)
        runScript(*connection, script);
    // The version is set inside the transaction, so it only lands together with the scripts' work.
    setSchemaVersion(*connection, version);
    transaction.commit();
    // Fold the write-ahead log into the file, so the new database is one file.
    connection->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

void removeDatabaseFiles(const QString& dbPath)
{
    // The empty suffix is the database itself; the WAL, shared-memory and rollback-journal files
    // go with it.
    for (const char* suffix : { "", "-wal", "-shm", "-journal" })
        QFile::remove(dbPath + QLatin1String(suffix));
}

} // namespace

int newestSchemaVersion(const QString& schemaFolder)
{
    const QList<UpgradeStep> steps = upgradeSteps(schemaFolder);
    return steps.isEmpty() ? 0 : steps.last().version;
}

void createDatabase(const QString& dbPath, const QString& schemaFolder)
{
    if (QFileInfo::exists(dbPath))
        throw DbError(QStringLiteral("The database %1 exists already; it is not overwritten.").arg(dbPath));
    const QStringList scripts = schemaScripts(schemaFolder);
    const int version = newestSchemaVersion(schemaFolder);
    try {
        runScripts(dbPath, scripts, resourceRootOf(schemaFolder), version);
    } catch (...) {
        // Removing the half-made files lets a retry get past the exists check.
        removeDatabaseFiles(dbPath);
        throw;
    }
}

} // namespace tsln::db
