#pragma once

// The state behind a Query; shared by the files that implement it.

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/Param.h"
#include "platform/db/Query.h"
#include "platform/db/RowFilter.h"
#include "platform/db/SqlText.h"
#include "platform/db/Statement.h"

#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace tsln::db
{

struct Row {
    quint64 id; // the row's bookmark
    std::vector<QVariant> values; // typed (see typedValue); empty until the row is first read
    qint64 rowId = 0; // SQLite's rowid, read for a table without a key
    QByteArray stored = {}; // the row as fetched (PackedRow), until its values are made
};

// The name of the extra result column that carries the rowid; it never becomes a field.
inline const QString RowIdColumn = QStringLiteral("tsln rowid");

// The rows of a result not read yet. They come from a connection of their own whose read
// transaction holds the database as it was at Open, so rows read later are the rows an Open that
// read everything would have given, whatever is written meanwhile; the transaction ends when the
// last row is read or the query closes.
struct PendingRows {
    std::unique_ptr<Connection> reader;
    std::unique_ptr<Statement> statement; // after the reader: finalized before it closes
    QString sql; // as run, for counting the rows
    std::vector<QVariant> values; // the parameters as bound at Open
    int read = 0; // rows taken from the statement so far
    int total = -1; // rows of the whole result once counted
};

constexpr size_t DataSetEventCount = static_cast<size_t>(DataSetEvent::AfterScroll) + 1;

struct Query::Private {
    Connection* connection = nullptr;
    QStringList sql;
    ParsedSql parsed;
    ParamList params;
    QPointer<DataSource> master;
    QString updateTable; // as set by SetUpdateTable
    QString keyField; // as set by SetUpdateTable
    QString sourceTable; // found in the SQL at Open
    bool rowIds = false; // the result carries the rowid of each row as its last column

    std::vector<std::unique_ptr<Field>> fields;
    std::vector<std::unique_ptr<Field>> retiredFields; // kept for their properties across a reopen
    std::vector<Row> rows;
    std::vector<int> shown; // indexes into rows that the filter lets through, in order
    // Rows still to read, only while no filter is set: they follow the rows read so far.
    std::unique_ptr<PendingRows> pending;
    int cursor = -1; // index into shown; -1 when there is no row
    bool bof = true;
    bool eof = true;
    quint64 nextRowId = 1;

    DataSetState state = DataSetState::Inactive;
    std::vector<QVariant> buffer; // the row being edited or inserted
    std::vector<bool> changed; // columns set since Edit, Append or Insert
    bool modified = false;
    bool appending = false;

    QString filter;
    bool filtered = false;
    std::optional<RowFilter> rowFilter;

    int disableCount = 0;
    std::array<DataSetHandler, DataSetEventCount> handlers;
    std::vector<QPointer<DataSource>> sources;

    Row* currentRow()
    {
        return cursor >= 0 && cursor < static_cast<int>(shown.size())
            ? &rows[static_cast<size_t>(shown[static_cast<size_t>(cursor)])]
            : nullptr;
    }
    bool editing() const { return state == DataSetState::Edit || state == DataSetState::Insert; }

    // The typed values of a row, made from what was fetched when the row is first read.
    std::vector<QVariant>& values(Row& row) const;
    // One typed value; a row not read yet stays packed (a search over every row keeps no copies).
    QVariant value(const Row& row, size_t column) const;
};

} // namespace tsln::db
