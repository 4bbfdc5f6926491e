#include "platform/db/DatabaseLoader.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tsln::db {

namespace {

QStringList scriptsOf(const QString& schemaFolder)
{
    const QDir folder(schemaFolder);
    if (!folder.exists())
        throw DbError(QStringLiteral("The schema folder %1 does not exist.").arg(schemaFolder));
    QStringList scripts;
    for (const QString& name : folder.entryList({ QStringLiteral("*.sql") }, QDir::Files, QDir::Name))
        scripts << folder.filePath(name);
    if (scripts.isEmpty())
        throw DbError(QStringLiteral("The schema folder %1 holds no *.sql file.").arg(schemaFolder));
    return scripts;
}

QString readScript(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Unable to read %1: %2").arg(path, file.errorString()));
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF))) // a byte-order mark some editors write
        text.remove(0, 1);
    return text;
}

void runScripts(const QString& dbPath, const QStringList& scripts)
{
    const std::unique_ptr<Connection> connection = Connection::open(dbPath);
    Transaction transaction(*connection);
    for (const QString& script : scripts) {
        try {
            connection->exec(readScript(script));
        } catch (const DbError& error) {
            throw DbError(QStringLiteral("%1: %2").arg(QFileInfo(script).fileName(), error.message()),
                error.code(), error.extendedCode());
        }
    }
    transaction.commit();
    // Fold the write-ahead log into the file, so the new database is one file.
    connection->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

void removeDatabaseFiles(const QString& dbPath)
{
    for (const char* suffix : { "", "-wal", "-shm", "-journal" })
        QFile::remove(dbPath + QLatin1String(suffix));
}

} // namespace

void createDatabase(const QString& dbPath, const QString& schemaFolder)
{
    if (QFileInfo::exists(dbPath))
        throw DbError(QStringLiteral("The database %1 exists already; it is not overwritten.").arg(dbPath));
    const QStringList scripts = scriptsOf(schemaFolder);
    try {
        runScripts(dbPath, scripts);
    } catch (...) {
        removeDatabaseFiles(dbPath);
        throw;
    }
}

} // namespace tsln::db
