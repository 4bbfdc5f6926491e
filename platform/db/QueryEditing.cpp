// Editing states of a query: Edit, Append/Insert, Post, Cancel and Delete.

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldValues.h"
#include "platform/db/Query.h"
#include "platform/db/QueryPrivate.h"
#include "platform/db/RowWriter.h"

namespace tsln::db
{

DataSetState Query::State() const
{
    return d->state;
}

bool Query::Modified() const
{
    return d->modified;
}

void Query::Edit()
{
    requireActive();
    if (d->editing())
        return;
    if (IsEmpty()) {
        Insert();
        return;
    }
    d->buffer = d->values(*d->currentRow());
    d->changed.assign(d->fields.size(), false);
    d->modified = false;
    d->state = DataSetState::Edit;
    notifyState();
    fire(DataSetEvent::AfterEdit);
}

void Query::Append()
{
    beginNewRow(true);
}

void Query::Insert()
{
    beginNewRow(false);
}

void Query::beginNewRow(bool appending)
{
    requireActive();
    CheckBrowseMode();
    d->buffer.assign(d->fields.size(), QVariant());
    d->changed.assign(d->fields.size(), false);
    // With no rows there is no current row to insert before, so the new row is treated as appended
    // whatever the caller asked.
    d->appending = appending || IsEmpty();
    d->state = DataSetState::Insert;
    notifyState();
    try {
        fire(DataSetEvent::OnNewRecord);
    } catch (...) {
        // A throwing OnNewRecord handler sends the query back to Browse with no buffer, and tells
        // the controls so, before the error goes on to the caller.
        endEditing();
        notifyState();
        throw;
    }
    d->modified = false; // defaults of a new row are no change by the user
    notifyRecord(nullptr);
    fire(DataSetEvent::AfterInsert);
}

// Post, Cancel and the failed OnNewRecord path share this. It changes no rows and sends no
// notifications, so each caller emits StateChange itself.
void Query::endEditing()
{
    d->state = DataSetState::Browse;
    d->buffer.clear();
    d->changed.clear();
    d->modified = false;
}

void Query::Cancel()
{
    if (!d->editing())
        return;
    endEditing();
    notifyState();
    notifyRecord(nullptr);
    fire(DataSetEvent::AfterCancel);
}

void Query::CheckBrowseMode()
{
    requireActive();
    if (!d->editing())
        return;
    // Controls write their pending input first, so a value typed but not yet stored still counts
    // toward Modified.
    UpdateRecord();
    if (d->modified)
        Post();
    else
        Cancel();
}

void Query::UpdateRecord()
{
    if (!d->editing())
        return;
    for (DataSource* source : liveSources())
        source->runUpdateHandlers();
}

// Stores a field's new value in the edit buffer and marks its column changed, which is what
// selects it for Post. A failed type conversion throws before the buffer or flags change.
void Query::setCurrentValue(Field* field, const QVariant& value)
{
    requireActive();
    if (!d->editing())
        throw failure(QStringLiteral("Field '%1' cannot be changed: not in edit or insert mode.")
                          .arg(field->FieldName()));
    if (field->ReadOnly())
        throw DbError(QStringLiteral("Field '%1' cannot be modified.").arg(field->FieldName()));
    // The field's index addresses buffer and changed, which Edit and beginNewRow sized to the
    // field count.
    const size_t index = static_cast<size_t>(field->Index());
    d->buffer[index] = convertForField(field->DataType(), value, field->FieldName());
    d->changed[index] = true;
    d->modified = true;
    notifyRecord(field);
}

// --- writing

int Query::keyFieldIndex() const
{
    // The first field is the key unless SetUpdateTable named one. A named key that is not a field
    // throws DbError through FieldByName.
    return d->keyField.isEmpty() ? 0 : FieldByName(d->keyField)->Index();
}

// The first field's column is passed only when it comes from the update table. An explicit key
// uses its origin column, or its field name when it has none. resolveWriteTarget builds the target
// from these, including whether rows are matched by rowid.
WriteTarget Query::writeTarget() const
{
    if (FieldCount() == 0)
        throw failure(QStringLiteral("there are no fields to write."));
    const QString table = UpdateTable();
    const Field* first = Fields(0);
    const QString firstColumn
        = first->OriginTable().compare(table, Qt::CaseInsensitive) == 0 ? first->OriginColumn() : QString();
    QString keyColumn;
    if (!d->keyField.isEmpty()) {
        const Field* key = FieldByName(d->keyField);
        keyColumn = key->OriginColumn().isEmpty() ? key->FieldName() : key->OriginColumn();
    }
    return resolveWriteTarget(*d->connection, table, keyColumn, firstColumn, d->rowIds);
}

// For a rowid target the key is the row's stored rowid. Otherwise it is the key field's value in
// the row as read, not in the edit buffer, so an edited key still finds the old row. A missing row
// or a NULL key throws instead of writing.
QVariant Query::keyValue(const WriteTarget& target) const
{
    const Row* row = d->currentRow();
    if (row && target.byRowId)
        return qlonglong(row->rowId);
    const QVariant key = row ? d->value(*row, static_cast<size_t>(keyFieldIndex())) : QVariant();
    if (!key.isValid())
        throw DbError(
            QStringLiteral("The row cannot be found in table %1: its key is empty.").arg(target.table));
    return key;
}

// Only columns marked changed are considered. Example: setting NAME from 'A' to 'B' and back to
// 'A' marks it changed, but it is skipped here, so such an Edit sends an empty list.
std::vector<ColumnValue> Query::changedColumns(const WriteTarget& target, bool inserting) const
{
    std::vector<ColumnValue> values;
    for (size_t i = 0; i < d->fields.size(); ++i) {
        if (!d->changed[i])
            continue;
        const QVariant& value = d->buffer[i];
        // A new row leaves NULL columns to their defaults; an edit skips values set back to what they were.
        if (inserting ? !value.isValid() : value == d->value(*d->currentRow(), i))
            continue;
        const Field& field = *d->fields[i];
        // A changed field with no origin column, or from another table of a join, throws instead
        // of being dropped silently.
        if (field.OriginColumn().isEmpty()
            || field.OriginTable().compare(target.table, Qt::CaseInsensitive) != 0)
            throw DbError(QStringLiteral("Field '%1' cannot be written: it is not a column of table %2.")
                              .arg(field.FieldName(), target.table));
        values.push_back({ field.OriginColumn(), storageValue(field.DataType(), value),
            field.DataType() == FieldType::Memo });
    }
    return values;
}

// BeforePost may throw to stop the write while the query is still editing. The query leaves
// editing only after the database write succeeds, so a failed write keeps the buffer for another
// try.
void Query::Post()
{
    requireActive();
    if (!d->editing())
        throw failure(QStringLiteral("not in edit or insert mode."));
    UpdateRecord();
    fire(DataSetEvent::BeforePost);
    const WriteTarget target = writeTarget();
    const bool inserting = d->state == DataSetState::Insert;
    const std::vector<ColumnValue> values = changedColumns(target, inserting);
    if (inserting)
        postInsert(target, values);
    else
        postEdit(target, values);
    endEditing();
    notifyState();
    // An insert adds a shown row, so grids reload; an edit only changes the current row.
    if (inserting)
        notifyDataSet();
    notifyRecord(nullptr);
    fire(DataSetEvent::AfterPost);
}

void Query::postEdit(const WriteTarget& target, const std::vector<ColumnValue>& values)
{
    // The cached row takes the buffer only after the update succeeds.
    updateRow(*d->connection, target, values, keyValue(target));
    d->currentRow()->values = d->buffer;
}

void Query::postInsert(const WriteTarget& target, const std::vector<ColumnValue>& values)
{
    const qint64 rowId = insertRow(*d->connection, target, values);
    // Read the new row back: its key and the defaults the table filled in.
    QStringList columns;
    std::vector<size_t> indexes;
    for (size_t i = 0; i < d->fields.size(); ++i) {
        const Field& field = *d->fields[i];
        if (!field.OriginColumn().isEmpty()
            && field.OriginTable().compare(target.table, Qt::CaseInsensitive) == 0) {
            columns << field.OriginColumn();
            indexes.push_back(i);
        }
    }
    if (!columns.isEmpty()) {
        const std::vector<QVariant> stored = readRow(*d->connection, target, columns, rowId);
        for (size_t k = 0; k < stored.size(); ++k)
            d->buffer[indexes[k]] = typedValue(d->fields[indexes[k]]->DataType(), stored[k]);
    }
    // If the read-back left the key empty and rows are matched by key, the inserted rowid becomes
    // the key's value.
    const size_t key = static_cast<size_t>(keyFieldIndex());
    if (!target.byRowId && !d->buffer[key].isValid())
        d->buffer[key] = typedValue(d->fields[key]->DataType(), qlonglong(rowId));

    // The new row stands where it was inserted: before the current row, or after the last row,
    // which must be read first. The reader's rows are from before this insert: none is read twice.
    const bool atEnd = d->appending || !d->currentRow();
    if (atEnd)
        readAll();
    // Example: with shown = {0, 2, 3} (row 1 filtered out) and the cursor at 1, the new row goes
    // to rows index 2. Shown indexes 2 and 3 become 3 and 4, and 2 is inserted at position 1,
    // giving {0, 2, 3, 4} with the cursor on the new row.
    const int rowIndex = atEnd ? static_cast<int>(d->rows.size()) : d->shown[static_cast<size_t>(d->cursor)];
    // The new row gets a fresh bookmark id and keeps the database rowid for later writes.
    d->rows.insert(d->rows.begin() + rowIndex, Row { d->nextRowId++, d->buffer, rowId });
    for (int& shown : d->shown)
        if (shown >= rowIndex)
            ++shown;
    const int position = atEnd ? static_cast<int>(d->shown.size()) : d->cursor;
    d->shown.insert(d->shown.begin() + position, rowIndex);
    d->cursor = position;
    d->bof = d->eof = false;
}

// Deleting during an insert only discards the unsaved row. Otherwise a pending edit is cancelled,
// not posted, before BeforeDelete gets its chance to stop the delete.
void Query::Delete()
{
    requireActive();
    if (d->state == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (IsEmpty())
        throw failure(QStringLiteral("Cannot delete: there are no rows."));
    Cancel();
    fire(DataSetEvent::BeforeDelete);
    const WriteTarget target = writeTarget();
    deleteRow(*d->connection, target, keyValue(target));

    // After the database delete, the row leaves rows and shown, and later shown indexes drop by
    // one so they still point at the same rows.
    const int rowIndex = d->shown[static_cast<size_t>(d->cursor)];
    d->rows.erase(d->rows.begin() + rowIndex);
    d->shown.erase(d->shown.begin() + d->cursor);
    for (int& shown : d->shown)
        if (shown > rowIndex)
            --shown;
    hasRow(d->cursor); // the row after the deleted one takes its place
    // Example: deleting the last of three shown rows (cursor 2) leaves two, and hasRow(2) finds no
    // more, so the cursor clamps to 1. Deleting the only row leaves the cursor at -1 with Bof and
    // Eof both set.
    d->cursor = std::min(d->cursor, static_cast<int>(d->shown.size()) - 1);
    d->bof = d->eof = d->shown.empty();
    notifyDataSet();
    notifyRecord(nullptr);
    fire(DataSetEvent::AfterDelete);
    fire(DataSetEvent::AfterScroll);
}

} // namespace tsln::db
