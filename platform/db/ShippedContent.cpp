/*
 * Copies this build's shipped content from the attached shipped database into main during an
 * upgrade. All views are dropped and recreated, and the COLUMNTYPES rows are replaced as a whole.
 * Each shipped letter is inserted, overwritten or only partly updated, depending on whether main
 * lacks it, still holds a body the program shipped, or holds a body changed by the user. The
 * caller must have attached shipped and passes in the known body hashes.
 */
#include "platform/db/ShippedContent.h"

#include "platform/db/Connection.h"
#include "platform/db/SqlText.h"
#include "platform/db/Statement.h"

#include <QCryptographicHash>

namespace tsln::db {

namespace {

// Answers the first column of every row, as text.
QStringList column(Connection& connection, const QString& sql)
{
    Statement select(connection, sql);
    QStringList values;
    while (select.step())
        values << select.columnValue(0).toString();
    return values;
}

void refreshViews(Connection& connection)
{
    const QStringList oldViews
        = column(connection, QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'view'"));
    // Every view in main is dropped, including views the shipped database no longer has, before
    // the shipped definitions are run.
    for (const QString& name : oldViews)
        connection.exec(QStringLiteral("DROP VIEW main.") + quoteIdentifier(name));
    // In the order they were made, so a view finds the views it reads.
    const QStringList definitions = column(connection,
        QStringLiteral("SELECT sql FROM shipped.sqlite_master WHERE type = 'view' ORDER BY rowid"));
    for (const QString& definition : definitions)
        connection.exec(definition);
}

void refreshColumnTypes(Connection& connection)
{
    // The rows are deleted and copied in one exec, so main's list matches shipped's afterwards.
    connection.exec(QStringLiteral("DELETE FROM main.COLUMNTYPES;"
                                   "INSERT INTO main.COLUMNTYPES (COLUMNNAME, TYPENAME)"
                                   " SELECT COLUMNNAME, TYPENAME FROM shipped.COLUMNTYPES"));
}

void runForLetter(Connection& connection, const QString& sql, qint64 letterId)
{
    Statement statement(connection, sql);
    // One bind serves every ?1 in the statement.
    statement.bind(1, letterId);
    statement.step();
}

enum class LetterState { Missing, Shipped, ChangedByUser };

LetterState stateOf(Connection& connection, qint64 letterId, const ShippedLetterBodies& shippedBodies)
{
    Statement body(connection, QStringLiteral("SELECT BODY FROM main.LETTER WHERE LETTERID = ?"));
    body.bind(1, letterId);
    if (!body.step())
        return LetterState::Missing;
    // The stored body's bytes are hashed and hex-encoded in lowercase, the form
    // shippedLetterBodies keeps.
    const QByteArray hash
        = QCryptographicHash::hash(body.columnBytes(0), QCryptographicHash::Sha256).toHex();
    // A letter with no known hashes always counts as changed by the user.
    return shippedBodies.value(letterId).contains(hash) ? LetterState::Shipped : LetterState::ChangedByUser;
}

void refreshLetters(Connection& connection, const ShippedLetterBodies& shippedBodies)
{
    Statement shipped(connection, QStringLiteral("SELECT LETTERID FROM shipped.LETTER ORDER BY LETTERID"));
    while (shipped.step()) {
        const qint64 letterId = shipped.columnInt64(0);
        switch (stateOf(connection, letterId, shippedBodies)) {
        case LetterState::Missing:
            // A letter new in this build is copied whole.
            runForLetter(connection,
                QStringLiteral("INSERT INTO main.LETTER (LETTERID, SECTIONID, TITLE, SYSTEMLETTER, DATASET, BODY,"
                               " REQUIREDFIELDS, PRINTITEMTYPE) SELECT LETTERID, SECTIONID, TITLE, SYSTEMLETTER,"
                               " DATASET, BODY, REQUIREDFIELDS, PRINTITEMTYPE FROM shipped.LETTER WHERE LETTERID = ?1"),
                letterId);
            break;
        case LetterState::Shipped:
            // A body the program shipped is replaced with the new dataset, body, required fields
            // and print item type; title, section and system flag stay as they are in main.
            runForLetter(connection,
                QStringLiteral("UPDATE main.LETTER SET (DATASET, BODY, REQUIREDFIELDS, PRINTITEMTYPE) ="
                               " (SELECT DATASET, BODY, REQUIREDFIELDS, PRINTITEMTYPE FROM shipped.LETTER"
                               " WHERE LETTERID = ?1) WHERE LETTERID = ?1"),
                letterId);
            break;
        case LetterState::ChangedByUser:
            // A user's own body is kept. Its required fields follow the shipped ones only while
            // its dataset equals the shipped dataset.
            runForLetter(connection,
                QStringLiteral("UPDATE main.LETTER SET REQUIREDFIELDS"
                               " = (SELECT REQUIREDFIELDS FROM shipped.LETTER WHERE LETTERID = ?1)"
                               " WHERE LETTERID = ?1"
                               " AND DATASET = (SELECT DATASET FROM shipped.LETTER WHERE LETTERID = ?1)"),
                letterId);
            break;
        }
    }
}

} // namespace

void refreshShippedContent(Connection& connection, const ShippedLetterBodies& shippedBodies)
{
    refreshViews(connection);
    refreshColumnTypes(connection);
    refreshLetters(connection, shippedBodies);
}

} // namespace tsln::db
