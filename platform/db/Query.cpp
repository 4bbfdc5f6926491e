/*
 * Runs a parameterized SQL query and keeps its result as a dataset of Fields and packed Rows, read
 * as they are reached. SetSQL parses the parameters and rebuilds the ParamList; Open copies values
 * from an active master's matching fields, starts a PendingRows read, describes fields from column
 * metadata, reads a first batch and infers untyped fields. Rows stay packed until a whole row's
 * values are needed, when Private::values decodes and caches them. Fields dropped by Close or a
 * failed Open are retired and taken back by name at the next Open. ExecSQL runs statements that
 * give no rows on the connection directly.
 */
#include "platform/db/Query.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldValues.h"
#include "platform/db/PackedRow.h"
#include "platform/db/QueryPrivate.h"
#include "platform/db/RowWriter.h"
#include "platform/db/Statement.h"

#include <algorithm>

namespace tsln::db
{

namespace
{

void requireSingle(const Statement& statement)
{
    if (!statement.isSingle())
        throw DbError(QStringLiteral("A query runs one SQL statement; this text holds several."));
}

// Names of result columns, made unique the way the component library does ("NAME", "NAME_1").
QString uniqueName(const QString& name, const std::vector<std::unique_ptr<Field>>& fields)
{
    const auto taken = [&](const QString& candidate) {
        for (const auto& field : fields)
            if (field->FieldName().compare(candidate, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QString candidate = name;
    // Example: with NAME and NAME_1 taken, a third NAME becomes NAME_2; the comparison ignores
    // case.
    for (int n = 1; taken(candidate); ++n)
        candidate = QStringLiteral("%1_%2").arg(name).arg(n);
    return candidate;
}

// Rows read at Open: a grid's first screen, and the whole of most lists, whose reader is then
// given back at once.
constexpr int RowsReadAtOpen = 64;

// A column without any declared or mapped type takes the kind of its first value.
FieldType inferredType(const std::vector<Row>& rows, size_t column)
{
    for (const Row& row : rows) {
        // Unpacked without a field type, since none is known yet; a NULL falls to default and the
        // next row is tried.
        const QVariant value = packedrow::unpack(row.stored, static_cast<int>(column));
        switch (value.typeId()) {
        case QMetaType::LongLong:
            return FieldType::Integer;
        case QMetaType::Double:
            return FieldType::Float;
        case QMetaType::QByteArray:
            return FieldType::Bytes;
        case QMetaType::QString:
            return FieldType::String;
        default:
            break;
        }
    }
    // Unknown when every row read so far is NULL in this column, or there are no rows.
    return FieldType::Unknown;
}

} // namespace

Query::Query(Connection* connection, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->connection = connection;
}

Query::~Query()
{
    // Data sources and the master hold pointers to this query, so each is told to drop it before
    // it goes away.
    for (const auto& source : d->sources)
        if (source)
            source->forget();
    if (d->master)
        d->master->removeDetail(this);
}

DbError Query::failure(const QString& message) const
{
    // Messages start with the query's name, or "Query" when it has none.
    return DbError((Name().isEmpty() ? QStringLiteral("Query") : Name()) + QStringLiteral(": ") + message);
}

Connection* Query::GetConnection() const
{
    return d->connection;
}

void Query::SetConnection(Connection* connection)
{
    // Closed first, so no open rows or reader stay tied to the old connection.
    Close();
    d->connection = connection;
}

QStringList Query::SQL() const
{
    return d->sql;
}

void Query::SetSQL(const QStringList& lines)
{
    Close();
    d->retiredFields.clear(); // another statement: the old fields' properties do not apply
    d->sql = lines;
    // parseParameters gives the SQL to run and the parameter names in order; Rebuild keeps the
    // values of names still present.
    d->parsed = parseParameters(SQLText());
    d->params.Rebuild(d->parsed.names);
}

void Query::AddSQL(const QString& line)
{
    // Goes through SetSQL, so adding a line also closes the query and reparses its parameters.
    SetSQL(d->sql + QStringList { line });
}

void Query::ClearSQL()
{
    SetSQL({});
}

QString Query::SQLText() const
{
    return d->sql.join(QLatin1Char('\n'));
}

ParamList& Query::Params()
{
    return d->params;
}

const ParamList& Query::Params() const
{
    return d->params;
}

Param* Query::ParamByName(const QString& name) const
{
    return d->params.ParamByName(name);
}

Param* Query::FindParam(const QString& name) const
{
    return d->params.FindParam(name);
}

DataSource* Query::MasterSource() const
{
    return d->master;
}

void Query::SetMasterSource(DataSource* source)
{
    if (d->master == source)
        return;
    if (d->master)
        d->master->removeDetail(this);
    d->master = source;
    if (source)
        source->addDetail(this);
}

void Query::SetUpdateTable(const QString& table, const QString& keyField)
{
    d->updateTable = table;
    d->keyField = keyField;
}

QString Query::UpdateTable() const
{
    // Without an explicit update table, the single source table found at Open is used; empty when
    // there is none.
    return d->updateTable.isEmpty() ? d->sourceTable : d->updateTable;
}

// --- opening and closing

void Query::Open()
{
    // Opening an open query does nothing, and its parameters are not reread.
    if (Active())
        return;
    if (!d->connection)
        throw failure(QStringLiteral("there is no database connection."));
    if (SQLText().trimmed().isEmpty())
        throw failure(QStringLiteral("there is no SQL text."));
    fire(DataSetEvent::BeforeOpen);
    try {
        // Master-detail: a parameter named like a field of the open master takes that field's
        // current value, e.g. :CUSTID from the master's CUSTID.
        if (d->master && d->master->DataSet() && d->master->DataSet()->Active()) {
            const Query* master = d->master->DataSet();
            for (int i = 0; i < d->params.Count(); ++i)
                if (const Field* field = master->FindField(d->params.Items(i)->Name()))
                    d->params.Items(i)->SetValue(field->AsVariant());
        }
        // Found before sqlToOpen, which needs it to decide whether to read rowids.
        d->sourceTable = singleSourceTable(SQLText());
        startReading(sqlToOpen());
        // A statement without result columns is rejected; the catch below drops the prepared
        // statement.
        if (d->pending->statement->columnCount() == 0)
            throw failure(QStringLiteral("the SQL returns no rows to open; it is run with ExecSQL."));
        describeFields(*d->pending->statement);
        d->rows.clear();
        d->shown.clear();
        // With a reader only the first rows are read now; without one, all rows are read so the
        // statement finishes at once.
        if (d->pending->reader)
            ReadMoreRows(RowsReadAtOpen);
        else
            readAll();
        // After reading, because untyped columns take the kind of their first non-NULL value.
        inferTypes();
        d->shown = shownRows();
    } catch (...) {
        d->pending.reset();
        d->rows.clear();
        d->shown.clear();
        retireFields();
        throw;
    }
    d->state = DataSetState::Browse;
    // The cursor is on the first shown row, or -1 with eof set when there is none; bof is set
    // either way.
    d->cursor = d->shown.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->shown.empty();
    notifyState();
    notifyDataSet();
    notifyRecord(nullptr);
    fire(DataSetEvent::AfterOpen);
    // AfterScroll fires only when there is a current row.
    if (!IsEmpty())
        fire(DataSetEvent::AfterScroll);
}

// A table without a key is written by rowid, so the rowid of each row is read along.
QString Query::sqlToOpen()
{
    d->rowIds = false;
    // An explicit key field, or an update table other than the source table, means the rowid is
    // not needed.
    const bool ownKey = !d->keyField.isEmpty()
        || (!d->updateTable.isEmpty() && d->updateTable.compare(d->sourceTable, Qt::CaseInsensitive) != 0);
    if (ownKey || d->sourceTable.isEmpty() || !isKeylessTable(*d->connection, d->sourceTable))
        return d->parsed.sql;
    // An empty result means the rowid column could not be added; the plain SQL then runs and
    // rowIds stays false.
    const QString sql = selectWithRowId(d->parsed.sql, RowIdColumn);
    d->rowIds = !sql.isEmpty();
    return d->rowIds ? sql : d->parsed.sql;
}

void Query::describeFields(const Statement& statement)
{
    std::vector<std::unique_ptr<Field>> fields;
    // The added rowid column comes last and does not become a field.
    const int count = statement.columnCount() - (d->rowIds ? 1 : 0);
    for (int i = 0; i < count; ++i) {
        const QString name = uniqueName(statement.columnName(i), fields);
        const QString declared = statement.columnDeclaredType(i);
        FieldType type = fieldTypeOfDeclared(declared);
        // Only a column with no declared type falls back to the connection's mapping by name; a
        // declared but unknown type waits for inferTypes.
        if (type == FieldType::Unknown && declared.isEmpty())
            type = d->connection->mappedColumnType(name).value_or(FieldType::Unknown);
        // A retired field of the same name is reused with its properties; describe then sets its
        // index, type, size and origin anew.
        std::unique_ptr<Field> field = takeRetiredField(name);
        if (!field)
            field = std::make_unique<Field>(this, i, name, type);
        field->describe(
            i, type, sizeOfDeclared(declared), statement.columnTableName(i), statement.columnOriginName(i));
        fields.push_back(std::move(field));
    }
    d->fields = std::move(fields);
}

std::unique_ptr<Field> Query::takeRetiredField(const QString& name)
{
    auto& retired = d->retiredFields;
    for (auto it = retired.begin(); it != retired.end(); ++it) {
        if ((*it)->FieldName().compare(name, Qt::CaseInsensitive) == 0) {
            std::unique_ptr<Field> field = std::move(*it);
            retired.erase(it);
            // Takes the new spelling of the name, since the match ignores case.
            field->m_name = name;
            return field;
        }
    }
    return nullptr;
}

void Query::retireFields()
{
    for (auto& field : d->fields)
        d->retiredFields.push_back(std::move(field));
    d->fields.clear();
}

// A plain SELECT outside a transaction is read on a reader of its own, so that its rows can be
// read as they are reached. Anything else (a statement that writes, or a read inside this
// connection's transaction, which must see the transaction's own rows) is read whole at once.
void Query::startReading(const QString& sql)
{
    auto pending = std::make_unique<PendingRows>();
    pending->sql = sql;
    for (int i = 0; i < d->params.Count(); ++i)
        pending->values.push_back(d->params.Items(i)->Value());
    if (!d->connection->inTransaction()) {
        try {
            pending->reader = d->connection->takeReader();
        } catch (const DbError&) {
            // the file cannot be opened a second time: everything is read at once instead
        }
    }
    if (pending->reader) {
        pending->statement = std::make_unique<Statement>(*pending->reader, sql);
        // A statement that is not read-only is dropped and the reader given back, so it is
        // prepared again on the connection below.
        if (!pending->statement->isReadOnly()) {
            pending->statement.reset();
            d->connection->returnReader(std::move(pending->reader));
        }
    }
    if (!pending->statement)
        pending->statement = std::make_unique<Statement>(*d->connection, sql);
    requireSingle(*pending->statement);
    for (size_t i = 0; i < pending->values.size(); ++i)
        pending->statement->bind(static_cast<int>(i) + 1, pending->values[i]);
    // The reader's transaction keeps later rows consistent with those already read and with the
    // count in unreadRows.
    if (pending->reader)
        pending->reader->exec(QStringLiteral("BEGIN"));
    d->pending = std::move(pending);
}

bool Query::readNextRow() const
{
    PendingRows* pending = d->pending.get();
    if (!pending)
        return false;
    bool more = false;
    try {
        // A failing step ends the read and gives the reader back before the error goes on.
        more = pending->statement->step();
    } catch (...) {
        finishReading();
        throw;
    }
    if (!more) {
        finishReading();
        return false;
    }
    const int count = static_cast<int>(d->fields.size());
    Row row { d->nextRowId++, {} };
    // Only the fields' columns are packed; the extra rowid column after them is read separately.
    row.stored = packedrow::pack(*pending->statement, count);
    if (d->rowIds)
        row.rowId = pending->statement->columnValue(count).toLongLong();
    d->rows.push_back(std::move(row));
    // Rows are pending only while no filter is set: every row read is shown.
    d->shown.push_back(static_cast<int>(d->rows.size()) - 1);
    ++pending->read;
    return true;
}

bool Query::hasRow(int shownIndex) const
{
    // Rows are read until the shown index exists or the statement runs out; a negative index gives
    // false.
    while (static_cast<int>(d->shown.size()) <= shownIndex)
        if (!readNextRow())
            return false;
    return shownIndex >= 0;
}

void Query::readAll() const
{
    while (readNextRow()) { }
}

// The rows still to read, counted in the reader's transaction, so they are the rows the
// statement will give.
int Query::unreadRows() const
{
    PendingRows* pending = d->pending.get();
    if (!pending)
        return 0;
    if (pending->total < 0) {
        try {
            Statement count(*pending->reader,
                QStringLiteral("SELECT COUNT(*) FROM (\n%1\n)").arg(withoutFinalOrderBy(pending->sql)));
            const int bound = std::min(count.parameterCount(), static_cast<int>(pending->values.size()));
            for (int i = 0; i < bound; ++i)
                count.bind(i + 1, pending->values[static_cast<size_t>(i)]);
            // Counted once and kept in total; e.g. 500 rows with 64 read leaves 436 unread.
            pending->total = count.step() ? static_cast<int>(count.columnInt64(0)) : 0;
        } catch (const DbError&) {
            // SQL that cannot be wrapped (a trailing comment after a semicolon): read it all
            readAll();
            return 0;
        }
    }
    return std::max(0, pending->total - pending->read);
}

void Query::finishReading() const
{
    // Moved out first, so d->pending is already null if anything below throws.
    std::unique_ptr<PendingRows> pending = std::move(d->pending);
    if (!pending)
        return;
    // The statement is finalized before the reader it was prepared on is committed and returned.
    pending->statement.reset();
    if (!pending->reader)
        return;
    try {
        pending->reader->exec(QStringLiteral("COMMIT"));
        d->connection->returnReader(std::move(pending->reader));
    } catch (const DbError&) {
        // the reader is closed instead, which ends its transaction
    }
}

void Query::inferTypes()
{
    for (size_t i = 0; i < d->fields.size(); ++i) {
        Field& field = *d->fields[i];
        if (field.DataType() != FieldType::Unknown)
            continue;
        FieldType type = inferredType(d->rows, i);
        if (type == FieldType::Unknown && d->pending) {
            readAll(); // no value among the rows read so far: the type is that of the first one
            type = inferredType(d->rows, i);
        }
        // A column NULL in every row becomes String.
        field.m_type = type == FieldType::Unknown ? FieldType::String : type;
    }
}

std::vector<QVariant>& Query::Private::values(Row& row) const
{
    // The first whole-row access decodes every column once and drops the packed bytes; later reads
    // use the cached values.
    if (row.values.empty() && !fields.empty()) {
        std::vector<QVariant> values;
        values.reserve(fields.size());
        for (size_t i = 0; i < fields.size(); ++i)
            values.push_back(value(row, i)); // still from the packed row
        row.values = std::move(values);
        row.stored = QByteArray();
    }
    return row.values;
}

QVariant Query::Private::value(const Row& row, size_t column) const
{
    if (!row.values.empty())
        return row.values[column];
    const FieldType type = fields[column]->DataType();
    // Memo text is unpacked as raw bytes and typedValue makes it the field's value.
    return typedValue(type, packedrow::unpack(row.stored, static_cast<int>(column), type == FieldType::Memo));
}

void Query::Close()
{
    if (!Active())
        return;
    d->state = DataSetState::Inactive;
    // State goes to Inactive first; finishReading then ends any unfinished read and returns its
    // reader.
    finishReading();
    d->buffer.clear();
    d->changed.clear();
    d->modified = false;
    d->rows.clear();
    d->shown.clear();
    d->cursor = -1;
    d->bof = d->eof = true;
    retireFields();
    notifyState();
    notifyDataSet();
    fire(DataSetEvent::AfterClose);
}

bool Query::Active() const
{
    return d->state != DataSetState::Inactive;
}

void Query::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

int Query::ExecSQL()
{
    if (!d->connection)
        throw failure(QStringLiteral("there is no database connection."));
    Statement statement(*d->connection, d->parsed.sql);
    requireSingle(statement);
    for (int i = 0; i < d->params.Count(); ++i)
        statement.bind(i + 1, d->params.Items(i)->Value());
    const qint64 before = d->connection->totalChanges();
    while (statement.step()) { }
    // changes() is reported only when totalChanges moved, so a statement that changes nothing
    // gives 0, not an earlier statement's count.
    return d->connection->totalChanges() == before ? 0 : d->connection->changes();
}

// --- fields

int Query::FieldCount() const
{
    return static_cast<int>(d->fields.size());
}

Field* Query::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw failure(
            QStringLiteral("Field index %1 out of range (%2 fields).").arg(index).arg(FieldCount()));
    return d->fields[static_cast<size_t>(index)].get();
}

Field* Query::FindField(const QString& name) const
{
    for (const auto& field : d->fields)
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

Field* Query::FieldByName(const QString& name) const
{
    if (Field* field = FindField(name))
        return field;
    throw failure(QStringLiteral("Field '%1' not found.").arg(name));
}

QVariant Query::currentValue(int fieldIndex) const
{
    requireActive();
    // While editing, the edit buffer holds the current record's values.
    if (d->editing())
        return d->buffer[static_cast<size_t>(fieldIndex)];
    const Row* row = d->currentRow();
    return row ? d->value(*row, static_cast<size_t>(fieldIndex)) : QVariant();
}

QVariant Query::rowValue(int row, int fieldIndex) const
{
    requireActive();
    if (!hasRow(row))
        throw failure(QStringLiteral("there is no row %1.").arg(row + 1));
    // Only in Edit state and on the cursor's row does the buffer stand in for the stored row.
    if (d->state == DataSetState::Edit && row == d->cursor)
        return d->buffer[static_cast<size_t>(fieldIndex)];
    // shown maps a visible position to an index into rows, e.g. shown[0] = 3 when rows 0 to 2 are
    // hidden.
    return d->value(
        d->rows[static_cast<size_t>(d->shown[static_cast<size_t>(row)])], static_cast<size_t>(fieldIndex));
}

} // namespace tsln::db
