#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace tsln::db {

class Connection;

// The table a data set writes to and the column that finds its rows.
struct WriteTarget {
    QString table; // as the schema spells it
    QString keyColumn;
    bool byRowId = false; // a table without a key: its rows are found by SQLite's rowid
};

// A column value ready to bind (storage form); Memo text may carry bytes that are not UTF-8.
struct ColumnValue {
    QString column;
    QVariant value;
    bool asText = false;
};

// Checks that `table` is a table (a view cannot be written) and that keyColumn is a column of it.
// With an empty keyColumn, `firstColumn` must be the table's one-column primary key, or the table
// has no key at all and the data set read the rowids of its rows (rowIdsRead).
WriteTarget resolveWriteTarget(const Connection& connection, const QString& table, const QString& keyColumn,
    const QString& firstColumn, bool rowIdsRead);

// A table (not a view) without any primary key column.
bool isKeylessTable(const Connection& connection, const QString& table);

// Each raises a DbError when no row has the key (it was deleted meanwhile).
void updateRow(const Connection& connection, const WriteTarget& target,
    const std::vector<ColumnValue>& values, const QVariant& key);
void deleteRow(const Connection& connection, const WriteTarget& target, const QVariant& key);
// Answers the new row's rowid.
qint64 insertRow(
    const Connection& connection, const WriteTarget& target, const std::vector<ColumnValue>& values);
// The stored values of these columns of the row with this rowid, as SQLite holds them.
std::vector<QVariant> readRow(
    const Connection& connection, const WriteTarget& target, const QStringList& columns, qint64 rowId);

} // namespace tsln::db
