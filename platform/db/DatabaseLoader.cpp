#include "platform/db/DatabaseLoader.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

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

// RESOURCEFILE(path): user data is the folder the paths are relative to.
void resourceFile(sqlite3_context* context, int, sqlite3_value** argv)
{
    const QDir& root = *static_cast<const QDir*>(sqlite3_user_data(context));
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QString relative = QString::fromUtf8(text ? text : "", sqlite3_value_bytes(argv[0]));
    const QString cleaned = QDir::cleanPath(relative);
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || cleaned.startsWith(QLatin1String(".."))) {
        const QByteArray message = "RESOURCEFILE refuses the path '" + relative.toUtf8() + "'";
        sqlite3_result_error(context, message.constData(), static_cast<int>(message.size()));
        return;
    }
    QFile file(root.filePath(cleaned));
    if (!file.open(QIODevice::ReadOnly)) {
        const QByteArray message
            = "RESOURCEFILE cannot read " + relative.toUtf8() + ": " + file.errorString().toUtf8();
        sqlite3_result_error(context, message.constData(), static_cast<int>(message.size()));
        return;
    }
    const QByteArray bytes = file.readAll();
    sqlite3_result_blob64(
        context, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
}

void runScripts(const QString& dbPath, const QStringList& scripts, const QDir& resourceRoot)
{
    const std::unique_ptr<Connection> connection = Connection::open(dbPath);
    connection->check(sqlite3_create_function_v2(connection->handle(), "RESOURCEFILE", 1, SQLITE_UTF8,
        const_cast<QDir*>(&resourceRoot), &resourceFile, nullptr, nullptr, nullptr));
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
    const QDir resourceRoot(
        QDir::cleanPath(QFileInfo(schemaFolder).absoluteFilePath() + QStringLiteral("/..")));
    try {
        runScripts(dbPath, scripts, resourceRoot);
    } catch (...) {
        removeDatabaseFiles(dbPath);
        throw;
    }
}

} // namespace tsln::db
