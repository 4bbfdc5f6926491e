/*
 * Reads a schema folder: the scripts that build a database, the numbered upgrade steps, and the
 * letter-body hashes kept beside the steps. It also runs scripts on a connection. It gives
 * connections a RESOURCEFILE SQL function that returns the bytes of a file under a root folder, so
 * scripts can load content files. That root is normally the schema folder's parent from
 * resourceRootOf, and the QDir passed at registration is read on every call.
 */
#include "platform/db/SchemaFolder.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

namespace tsln::db {

namespace {

// RESOURCEFILE(path): user data is the folder the paths are relative to.
void resourceFile(sqlite3_context* context, int, sqlite3_value** argv)
{
    // The QDir pointer was registered by addResourceFileFunction and is neither owned nor copied
    // here.
    const QDir& root = *static_cast<const QDir*>(sqlite3_user_data(context));
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    // A NULL argument reads as empty text and so is refused below.
    const QString relative = QString::fromUtf8(text ? text : "", sqlite3_value_bytes(argv[0]));
    const QString cleaned = QDir::cleanPath(relative);
    // The path must stay inside the root: 'letters/../a.txt' cleans to 'a.txt' and passes, while
    // 'letters/../../a.txt' cleans to '../a.txt' and is refused.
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
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because the local array frees them on return.
    sqlite3_result_blob64(
        context, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
}

QString upgradeFolder(const QString& schemaFolder)
{
    return QDir(schemaFolder).filePath(QStringLiteral("upgrade"));
}

} // namespace

QStringList schemaScripts(const QString& schemaFolder)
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

QList<UpgradeStep> upgradeSteps(const QString& schemaFolder)
{
    static const QRegularExpression stepName(QStringLiteral("^(\\d+)-.*\\.sql$"));
    const QDir folder(upgradeFolder(schemaFolder));
    QList<UpgradeStep> steps;
    for (const QString& name : folder.entryList({ QStringLiteral("*.sql") }, QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch match = stepName.match(name);
        if (!match.hasMatch())
            throw DbError(QStringLiteral("The upgrade step %1 is not named NNN-what.sql.").arg(folder.filePath(name)));
        // The leading digits are the version: 007-add.sql is step 7.
        steps.append({ match.captured(1).toInt(), folder.filePath(name) });
    }
    // Name order puts 10-x.sql before 9-y.sql, so the steps are sorted again by their number.
    std::stable_sort(steps.begin(), steps.end(),
        [](const UpgradeStep& a, const UpgradeStep& b) { return a.version < b.version; });
    // After sorting, equal numbers sit side by side, so 2-a.sql and 002-b.sql are caught here.
    for (qsizetype i = 1; i < steps.size(); ++i) {
        if (steps.at(i).version == steps.at(i - 1).version)
            throw DbError(QStringLiteral("The upgrade steps %1 and %2 have one number.")
                              .arg(steps.at(i - 1).path, steps.at(i).path));
    }
    return steps;
}

ShippedLetterBodies shippedLetterBodies(const QString& schemaFolder)
{
    ShippedLetterBodies bodies;
    const QString path = QDir(upgradeFolder(schemaFolder)).filePath(QStringLiteral("shipped-letters.txt"));
    QFile file(path);
    // A folder without the hash file gives an empty map, so refreshLetters treats every existing
    // letter body as changed by the user.
    if (!file.exists())
        return bodies;
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Unable to read %1: %2").arg(path, file.errorString()));
    // Lines "LETTERID SHA256"; '#' starts a comment.
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // simplified collapses runs of spaces and tabs, so a split on one space yields the two
        // fields.
        const QList<QByteArray> parts = line.simplified().split(' ');
        bool isNumber = false;
        const qint64 letterId = parts.value(0).toLongLong(&isNumber);
        // 64 hex digits is the length of a SHA-256.
        if (parts.size() != 2 || !isNumber || parts.at(1).size() != 64)
            throw DbError(QStringLiteral("%1: the line '%2' is not LETTERID SHA256.")
                              .arg(path, QString::fromUtf8(line)));
        // The hash is lowercased to match the lowercase hex that toHex gives; several lines for
        // one LETTERID add to its set.
        bodies[letterId].insert(parts.at(1).toLower());
    }
    return bodies;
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

void runScript(Connection& connection, const QString& path)
{
    try {
        connection.exec(readScript(path));
    } catch (const DbError& error) {
        // The script's file name is put before the message, and the SQLite codes are kept.
        throw DbError(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), error.message()), error.code(),
            error.extendedCode());
    }
}

void addResourceFileFunction(Connection& connection, const QDir& resourceRoot)
{
    // No destructor is given, so SQLite never frees the QDir. Registering the one-argument UTF-8
    // function again replaces any earlier one with that name and arity.
    connection.check(sqlite3_create_function_v2(connection.handle(), "RESOURCEFILE", 1, SQLITE_UTF8,
        const_cast<QDir*>(&resourceRoot), &resourceFile, nullptr, nullptr, nullptr));
}

QDir resourceRootOf(const QString& schemaFolder)
{
    // The schema folder is made absolute before '..' is applied, so a relative 'schema' under the
    // working folder gives that working folder.
    return QDir(QDir::cleanPath(QFileInfo(schemaFolder).absoluteFilePath() + QStringLiteral("/..")));
}

} // namespace tsln::db
