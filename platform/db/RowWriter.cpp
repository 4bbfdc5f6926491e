/*
 * Builds and runs the single-row SQL a data set uses to write to one table. resolveWriteTarget
 * first checks the table against the schema and settles which column finds a row: a key column or
 * SQLite's rowid. The WriteTarget it answers is then passed to updateRow, deleteRow, insertRow and
 * readRow. Each of these prepares one statement with numbered placeholders, binds the values and
 * steps it once. Update and delete treat a statement that changed nothing as a row that was
 * deleted or changed meanwhile.
 */
#include "platform/db/RowWriter.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlText.h"
#include "platform/db/Statement.h"

#include <QStringList>

#include <optional>

namespace tsln::db {

namespace {

QString keyCondition(const WriteTarget& target, int placeholder)
{
    // The rowid is left unquoted so it names SQLite's built-in row id; a key column is quoted as
    // an identifier.
    const QString key = target.byRowId ? QStringLiteral("rowid") : quoteIdentifier(target.keyColumn);
    return QStringLiteral("%1 = ?%2").arg(key).arg(placeholder);
}

struct TableInfo {
    QString name; // as the schema spells it
    bool isView = false;
    QStringList columns;
    QStringList keyColumns;
};

std::optional<TableInfo> tableInfo(const Connection& connection, const QString& table)
{
    // NOCASE lets the caller's spelling differ in case from the schema's; the name read back is
    // the schema's, and it is used from here on.
    Statement kind(connection,
        QStringLiteral("SELECT type, name FROM sqlite_master WHERE name = ?1 COLLATE NOCASE "
                       "AND type IN ('table', 'view')"));
    kind.bind(1, table);
    if (!kind.step())
        return std::nullopt;
    TableInfo info { kind.columnValue(1).toString(), kind.columnValue(0).toString() == u"view", {}, {} };
    Statement columns(connection, QStringLiteral("SELECT name, pk FROM pragma_table_info(?1)"));
    columns.bind(1, info.name);
    while (columns.step()) {
        info.columns << columns.columnValue(0).toString();
        // table_info's pk is 0 for a column outside the primary key and the column's position in
        // the key otherwise, so keyColumns lists every column of a composite key.
        if (columns.columnValue(1).toLongLong() > 0)
            info.keyColumns << columns.columnValue(0).toString();
    }
    return info;
}

void bindValues(Statement& statement, const std::vector<ColumnValue>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        statement.bind(static_cast<int>(i) + 1, values[i].value, values[i].asText);
}

void runExpectingOneRow(
    const Connection& connection, Statement& statement, const WriteTarget& target, const char* what)
{
    // The step's own result is ignored. changes() counts the rows the statement just changed, and
    // zero means no row had the key.
    statement.step();
    if (connection.changes() == 0)
        throw DbError(QStringLiteral("The row to %1 is no longer in table %2: it was changed or deleted "
                                     "meanwhile.")
                          .arg(QLatin1String(what), target.table));
}

} // namespace

WriteTarget resolveWriteTarget(const Connection& connection, const QString& table, const QString& keyColumn,
    const QString& firstColumn, bool rowIdsRead)
{
    if (table.isEmpty())
        throw DbError(QStringLiteral("This query cannot be written: it does not read exactly one table."));
    const auto info = tableInfo(connection, table);
    if (!info)
        throw DbError(QStringLiteral("There is no table %1 to write to.").arg(table));
    if (info->isView)
        throw DbError(QStringLiteral("%1 is a view: its rows cannot be written.").arg(table));
    if (!keyColumn.isEmpty()) {
        // An explicit key column only has to exist in the table, compared without regard to case.
        // It need not be the table's primary key, and it is kept in the caller's spelling.
        if (!info->columns.contains(keyColumn, Qt::CaseInsensitive))
            throw DbError(QStringLiteral("Table %1 has no key column %2.").arg(info->name, keyColumn));
        return { info->name, keyColumn, false };
    }
    // A single-column primary key is accepted only when it is the query's first field. With no key
    // column given, a composite key always ends in the error below.
    if (info->keyColumns.size() == 1
        && info->keyColumns.front().compare(firstColumn, Qt::CaseInsensitive) == 0)
        return { info->name, info->keyColumns.front(), false };
    // A keyless table is written by rowid, but only when the query read the rowids; otherwise the
    // data set has no value to find the row by.
    if (info->keyColumns.isEmpty() && rowIdsRead)
        return { info->name, QStringLiteral("rowid"), true };
    throw DbError(QStringLiteral("The rows of table %1 cannot be written: the query's first field is not "
                                 "the table's key.")
                      .arg(info->name));
}

bool isKeylessTable(const Connection& connection, const QString& table)
{
    const auto info = tableInfo(connection, table);
    // A missing table and a view both answer false.
    return info && !info->isView && info->keyColumns.isEmpty();
}

void updateRow(const Connection& connection, const WriteTarget& target,
    const std::vector<ColumnValue>& values, const QVariant& key)
{
    // With no changed columns nothing is run, so an unchanged row is never reported as gone.
    if (values.empty())
        return;
    QStringList assignments;
    for (size_t i = 0; i < values.size(); ++i)
        assignments << QStringLiteral("%1 = ?%2").arg(quoteIdentifier(values[i].column)).arg(i + 1);
    // The key takes the placeholder after the values. With columns A and B the SQL is UPDATE t SET
    // A = ?1, B = ?2 WHERE key = ?3.
    const int keyIndex = static_cast<int>(values.size()) + 1;
    Statement statement(connection,
        QStringLiteral("UPDATE %1 SET %2 WHERE %3")
            .arg(quoteIdentifier(target.table), assignments.join(QStringLiteral(", ")),
                keyCondition(target, keyIndex)));
    bindValues(statement, values);
    statement.bind(keyIndex, key);
    runExpectingOneRow(connection, statement, target, "update");
}

void deleteRow(const Connection& connection, const WriteTarget& target, const QVariant& key)
{
    Statement statement(connection,
        QStringLiteral("DELETE FROM %1 WHERE %2")
            .arg(quoteIdentifier(target.table), keyCondition(target, 1)));
    statement.bind(1, key);
    runExpectingOneRow(connection, statement, target, "delete");
}

qint64 insertRow(
    const Connection& connection, const WriteTarget& target, const std::vector<ColumnValue>& values)
{
    QString sql;
    if (values.empty()) {
        // With no columns set, the table's defaults fill the row, since an empty column list is
        // not valid SQL.
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(target.table));
    } else {
        QStringList names;
        QStringList placeholders;
        for (size_t i = 0; i < values.size(); ++i) {
            names << quoteIdentifier(values[i].column);
            placeholders << QStringLiteral("?%1").arg(i + 1);
        }
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoteIdentifier(target.table), names.join(QStringLiteral(", ")),
                      placeholders.join(QStringLiteral(", ")));
    }
    Statement statement(connection, sql);
    bindValues(statement, values);
    statement.step();
    // The rowid read from the connection after the insert, which readRow can then use to fetch the
    // stored row.
    return connection.lastInsertRowId();
}

std::vector<QVariant> readRow(
    const Connection& connection, const WriteTarget& target, const QStringList& columns, qint64 rowId)
{
    QStringList names;
    for (const QString& column : columns)
        names << quoteIdentifier(column);
    Statement statement(connection,
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1")
            .arg(names.join(QStringLiteral(", ")), quoteIdentifier(target.table)));
    statement.bind(1, rowId);
    std::vector<QVariant> values;
    // An empty vector means no row has the rowid; otherwise it holds one value per requested
    // column, in the same order.
    if (statement.step())
        for (int i = 0; i < columns.size(); ++i)
            values.push_back(statement.columnValue(i, true));
    return values;
}

} // namespace tsln::db
