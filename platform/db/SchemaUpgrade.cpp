#include "platform/db/Connection.h"
#include "platform/db/DatabaseLoader.h"
#include "platform/db/DbError.h"
#include "platform/db/SchemaFolder.h"
#include "platform/db/ShippedContent.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QTemporaryDir>

namespace tsln::db {

namespace {

int schemaVersion(Connection& connection)
{
    Statement version(connection, QStringLiteral("PRAGMA user_version"));
    version.step();
    // user_version is 0 for a database that never set it.
    return int(version.columnInt64(0));
}

// This build's content, made by the loader beside the user's file, to read the shipped rows from.
void attachShipped(Connection& connection, const QTemporaryDir& folder, const QString& schemaFolder)
{
    if (!folder.isValid())
        throw DbError(QStringLiteral("Unable to make a temporary folder: %1").arg(folder.errorString()));
    const QString shippedPath = folder.filePath(QStringLiteral("shipped.db"));
    // The copy is built from the same schema folder that the steps come from.
    createDatabase(shippedPath, schemaFolder);
    Statement attach(connection, QStringLiteral("ATTACH DATABASE ? AS shipped"));
    attach.bind(1, shippedPath);
    attach.step();
}

void runSteps(Connection& connection, const QList<UpgradeStep>& steps, int fromVersion,
    const ShippedLetterBodies& shippedBodies)
{
    Transaction transaction(connection);
    for (const UpgradeStep& step : steps) {
        // Only steps above the stored version run: from version 3 with steps 1 to 5, steps 4 and 5
        // run and user_version becomes 5.
        if (step.version > fromVersion)
            runScript(connection, step.path);
    }
    refreshShippedContent(connection, shippedBodies);
    // The version is written inside the transaction, just before the commit.
    connection.exec(QStringLiteral("PRAGMA user_version = %1").arg(steps.last().version));
    transaction.commit();
}

} // namespace

UpgradeResult upgradeDatabase(const QString& dbPath, const QString& schemaFolder)
{
    schemaScripts(schemaFolder); // a missing schema folder is said as such, not as a newer file
    const QList<UpgradeStep> steps = upgradeSteps(schemaFolder);
    const int newest = steps.isEmpty() ? 0 : steps.last().version;
    const std::unique_ptr<Connection> connection = Connection::openExisting(dbPath);
    const int current = schemaVersion(*connection);
    if (current > newest)
        throw DbError(QStringLiteral("The database %1 was made by a newer version of the program (schema "
                                     "version %2; this one knows up to %3). It is left as it is.")
                          .arg(dbPath)
                          .arg(current)
                          .arg(newest));
    // An up-to-date database is opened but not touched: no function, attachment or transaction.
    if (current == newest)
        return { current, current };
    try {
        const QDir resourceRoot = resourceRootOf(schemaFolder);
        addResourceFileFunction(*connection, resourceRoot);
        // The temporary folder and its shipped.db are removed when this scope ends; on the normal
        // path the detach below runs first.
        const QTemporaryDir shippedFolder;
        attachShipped(*connection, shippedFolder, schemaFolder);
        runSteps(*connection, steps, current, shippedLetterBodies(schemaFolder));
        connection->exec(QStringLiteral("DETACH DATABASE shipped"));
    } catch (const DbError& error) {
        // The caller sees both versions and the failing step's own message, with the SQLite codes
        // kept.
        throw DbError(QStringLiteral("The database %1 could not be upgraded from schema version %2 to %3; "
                                     "it is left as it was. %4")
                          .arg(dbPath)
                          .arg(current)
                          .arg(newest)
                          .arg(error.message()),
            error.code(), error.extendedCode());
    }
    return { current, newest };
}

} // namespace tsln::db
