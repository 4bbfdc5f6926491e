#include "platform/db/Query.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldValues.h"
#include "platform/db/QueryPrivate.h"
#include "platform/db/Statement.h"

namespace tsln::db {

namespace {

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
    for (int n = 1; taken(candidate); ++n)
        candidate = QStringLiteral("%1_%2").arg(name).arg(n);
    return candidate;
}

// A column without any declared or mapped type takes the kind of its first value.
FieldType inferredType(const std::vector<Row>& rows, size_t column)
{
    for (const Row& row : rows) {
        const QVariant& value = row.values[column];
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
    return FieldType::String;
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
    for (const auto& source : d->sources)
        if (source)
            source->forget();
    if (d->master)
        d->master->removeDetail(this);
}

Connection* Query::GetConnection() const
{
    return d->connection;
}

void Query::SetConnection(Connection* connection)
{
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
    d->sql = lines;
    d->parsed = parseParameters(SQLText());
    d->params.Rebuild(d->parsed.names);
}

void Query::AddSQL(const QString& line)
{
    SetSQL(d->sql + QStringList{line});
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
    return d->updateTable.isEmpty() ? d->sourceTable : d->updateTable;
}

// --- opening and closing

void Query::Open()
{
    if (Active())
        return;
    if (!d->connection)
        throw DbError(QStringLiteral("The query %1 has no database connection.").arg(Name()));
    if (SQLText().trimmed().isEmpty())
        throw DbError(QStringLiteral("The query %1 has no SQL text.").arg(Name()));
    fire(DataSetEvent::BeforeOpen);
    try {
        if (d->master && d->master->DataSet() && d->master->DataSet()->Active()) {
            const Query* master = d->master->DataSet();
            for (int i = 0; i < d->params.Count(); ++i)
                if (const Field* field = master->FindField(d->params.Items(i)->Name()))
                    d->params.Items(i)->SetValue(field->AsVariant());
        }
        Statement statement(*d->connection, d->parsed.sql);
        requireSingle(statement);
        for (int i = 0; i < d->params.Count(); ++i)
            statement.bind(i + 1, d->params.Items(i)->Value());
        if (statement.columnCount() == 0)
            throw DbError(QStringLiteral("The SQL of %1 returns no rows to open; it is run with ExecSQL.").arg(Name()));
        describeFields(statement);
        fetchRows(statement);
        d->sourceTable = singleSourceTable(SQLText());
        d->shown = shownRows();
    } catch (...) {
        d->rows.clear();
        d->shown.clear();
        retireFields();
        throw;
    }
    d->state = DataSetState::Browse;
    d->cursor = d->shown.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->shown.empty();
    notifyState();
    notifyDataSet();
    notifyRecord(nullptr);
    fire(DataSetEvent::AfterOpen);
    if (!IsEmpty())
        fire(DataSetEvent::AfterScroll);
}

void Query::describeFields(const Statement& statement)
{
    std::vector<std::unique_ptr<Field>> fields;
    for (int i = 0; i < statement.columnCount(); ++i) {
        const QString name = uniqueName(statement.columnName(i), fields);
        const QString declared = statement.columnDeclaredType(i);
        FieldType type = fieldTypeOfDeclared(declared);
        if (type == FieldType::Unknown && declared.isEmpty())
            type = d->connection->mappedColumnType(name).value_or(FieldType::Unknown);
        std::unique_ptr<Field> field = takeRetiredField(name);
        if (!field)
            field = std::make_unique<Field>(this, i, name, type);
        field->describe(i, type, sizeOfDeclared(declared), statement.columnTableName(i),
                        statement.columnOriginName(i));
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

void Query::fetchRows(Statement& statement)
{
    const size_t count = d->fields.size();
    d->rows.clear();
    while (statement.step()) {
        Row row{d->nextRowId++, {}};
        row.values.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            const FieldType type = d->fields[i]->DataType();
            const QVariant stored = statement.columnValue(static_cast<int>(i), type == FieldType::Memo);
            row.values.push_back(type == FieldType::Unknown ? stored : typedValue(type, stored));
        }
        d->rows.push_back(std::move(row));
    }
    for (size_t i = 0; i < count; ++i) {
        Field& field = *d->fields[i];
        if (field.DataType() != FieldType::Unknown)
            continue;
        field.m_type = inferredType(d->rows, i);
        for (Row& row : d->rows)
            row.values[i] = typedValue(field.m_type, row.values[i]);
    }
}

void Query::Close()
{
    if (!Active())
        return;
    d->state = DataSetState::Inactive;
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
        throw DbError(QStringLiteral("The query %1 has no database connection.").arg(Name()));
    Statement statement(*d->connection, d->parsed.sql);
    requireSingle(statement);
    for (int i = 0; i < d->params.Count(); ++i)
        statement.bind(i + 1, d->params.Items(i)->Value());
    const qint64 before = d->connection->totalChanges();
    while (statement.step()) {
    }
    return d->connection->totalChanges() == before ? 0 : d->connection->changes();
}

// --- navigation

void Query::requireActive() const
{
    if (!Active())
        throw DbError(QStringLiteral("Cannot perform this operation on a closed data set (%1).").arg(Name()));
}

void Query::scrolled(int cursor, bool bof, bool eof)
{
    const bool moved = cursor != d->cursor;
    d->cursor = cursor;
    d->bof = bof;
    d->eof = eof;
    if (moved)
        notifyRecord(nullptr);
    fire(DataSetEvent::AfterScroll);
}

void Query::First()
{
    requireActive();
    CheckBrowseMode();
    const bool empty = d->shown.empty();
    scrolled(empty ? -1 : 0, true, empty);
}

void Query::Last()
{
    requireActive();
    CheckBrowseMode();
    const bool empty = d->shown.empty();
    scrolled(static_cast<int>(d->shown.size()) - 1, empty, true);
}

void Query::Next()
{
    MoveBy(1);
}

void Query::Prior()
{
    MoveBy(-1);
}

int Query::MoveBy(int distance)
{
    requireActive();
    CheckBrowseMode();
    if (distance == 0 || (distance > 0 && d->eof) || (distance < 0 && d->bof))
        return 0;
    // Moving past either end stays on the end row and raises the flag of that end.
    const int last = static_cast<int>(d->shown.size()) - 1;
    const int wanted = d->cursor + distance;
    const int target = std::clamp(wanted, std::min(0, last), last);
    const int moved = target - d->cursor;
    scrolled(target, wanted < 0 || last < 0, wanted > last);
    return moved;
}

bool Query::Bof() const
{
    return d->bof;
}

bool Query::Eof() const
{
    return d->eof;
}

int Query::RecordCount() const
{
    return static_cast<int>(d->shown.size());
}

bool Query::IsEmpty() const
{
    return d->shown.empty();
}

int Query::RecNo() const
{
    return d->cursor + 1;
}

void Query::SetRecNo(int recNo)
{
    requireActive();
    CheckBrowseMode();
    if (recNo < 1 || recNo > RecordCount())
        throw DbError(QStringLiteral("There is no row %1 in %2.").arg(recNo).arg(Name()));
    scrolled(recNo - 1, false, false);
}

bool Query::Locate(const QString& fieldName, const QVariant& value, LocateOptions options)
{
    requireActive();
    CheckBrowseMode();
    const Field* field = FieldByName(fieldName);
    const Qt::CaseSensitivity cs = options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool byText = options.testFlag(LocateOption::PartialKey) || field->DataType() == FieldType::String
        || field->DataType() == FieldType::Memo;
    QVariant wanted = value;
    if (!byText && value.isValid()) {
        try {
            wanted = convertForField(field->DataType(), value, fieldName);
        } catch (const DbError&) {
            return false; // no value of the field's type can equal it
        }
    }
    const QString wantedText = textOfValue(FieldType::Unknown, value);
    for (size_t i = 0; i < d->shown.size(); ++i) {
        const QVariant& candidate = d->rows[static_cast<size_t>(d->shown[i])].values[static_cast<size_t>(field->Index())];
        bool match = false;
        if (!wanted.isValid() || !candidate.isValid()) {
            match = !wanted.isValid() && !candidate.isValid();
        } else if (byText) {
            const QString text = textOfValue(field->DataType(), candidate);
            match = options.testFlag(LocateOption::PartialKey) ? text.startsWith(wantedText, cs)
                                                                : text.compare(wantedText, cs) == 0;
        } else {
            match = candidate == wanted;
        }
        if (match) {
            scrolled(static_cast<int>(i), false, false);
            return true;
        }
    }
    return false;
}

Bookmark Query::GetBookmark() const
{
    const Row* row = d->currentRow();
    return row ? row->id : 0;
}

int Query::shownIndexOf(Bookmark bookmark) const
{
    for (size_t i = 0; i < d->shown.size(); ++i)
        if (d->rows[static_cast<size_t>(d->shown[i])].id == bookmark)
            return static_cast<int>(i);
    return -1;
}

bool Query::BookmarkValid(Bookmark bookmark) const
{
    return bookmark != 0 && shownIndexOf(bookmark) >= 0;
}

void Query::GotoBookmark(Bookmark bookmark)
{
    requireActive();
    CheckBrowseMode();
    const int index = shownIndexOf(bookmark);
    if (index < 0)
        throw DbError(QStringLiteral("The remembered row is no longer in %1.").arg(Name()));
    scrolled(index, false, false);
}

// --- fields

int Query::FieldCount() const
{
    return static_cast<int>(d->fields.size());
}

Field* Query::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw DbError(QStringLiteral("Field index %1 out of range (%2 has %3 fields).").arg(index).arg(Name()).arg(FieldCount()));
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
    throw DbError(QStringLiteral("%1: Field '%2' not found.").arg(Name().isEmpty() ? QStringLiteral("Query") : Name(), name));
}

QVariant Query::currentValue(int fieldIndex) const
{
    requireActive();
    if (d->editing())
        return d->buffer[static_cast<size_t>(fieldIndex)];
    const Row* row = d->currentRow();
    return row ? row->values[static_cast<size_t>(fieldIndex)] : QVariant();
}

QVariant Query::rowValue(int row, int fieldIndex) const
{
    requireActive();
    if (row < 0 || row >= RecordCount())
        throw DbError(QStringLiteral("There is no row %1 in %2.").arg(row + 1).arg(Name()));
    if (d->state == DataSetState::Edit && row == d->cursor)
        return d->buffer[static_cast<size_t>(fieldIndex)];
    return d->rows[static_cast<size_t>(d->shown[static_cast<size_t>(row)])].values[static_cast<size_t>(fieldIndex)];
}

// --- filter

std::vector<int> Query::shownRows() const
{
    std::vector<int> shown;
    if (!d->filtered || !d->rowFilter) {
        for (size_t i = 0; i < d->rows.size(); ++i)
            shown.push_back(static_cast<int>(i));
        return shown;
    }
    std::vector<int> columns;
    for (const QString& name : d->rowFilter->fieldNames())
        columns.push_back(FieldByName(name)->Index());
    for (size_t i = 0; i < d->rows.size(); ++i) {
        const Row& row = d->rows[i];
        if (d->rowFilter->accepts([&](int term) { return row.values[static_cast<size_t>(columns[static_cast<size_t>(term)])]; }))
            shown.push_back(static_cast<int>(i));
    }
    return shown;
}

QString Query::Filter() const
{
    return d->filter;
}

void Query::SetFilter(const QString& filter)
{
    std::optional<RowFilter> parsed;
    if (!filter.trimmed().isEmpty())
        parsed.emplace(filter);
    d->filter = filter;
    d->rowFilter = std::move(parsed);
    refilter();
}

bool Query::Filtered() const
{
    return d->filtered;
}

void Query::SetFiltered(bool filtered)
{
    if (d->filtered == filtered)
        return;
    d->filtered = filtered;
    refilter();
}

void Query::refilter()
{
    if (!Active())
        return;
    CheckBrowseMode();
    d->shown = shownRows();
    d->cursor = -2; // forces the record notification
    notifyDataSet();
    const bool empty = d->shown.empty();
    scrolled(empty ? -1 : 0, true, empty);
}

// --- controls, handlers and notifications

void Query::DisableControls()
{
    ++d->disableCount;
}

void Query::EnableControls()
{
    if (d->disableCount == 0 || --d->disableCount > 0)
        return;
    notifyState();
    notifyDataSet();
    if (Active())
        notifyRecord(nullptr);
}

bool Query::ControlsDisabled() const
{
    return d->disableCount > 0;
}

void Query::SetHandler(DataSetEvent event, DataSetHandler handler)
{
    d->handlers[static_cast<size_t>(event)] = std::move(handler);
}

DataSetHandler Query::Handler(DataSetEvent event) const
{
    return d->handlers[static_cast<size_t>(event)];
}

void Query::fire(DataSetEvent event)
{
    if (DataSetHandler handler = d->handlers[static_cast<size_t>(event)])
        handler(*this);
    switch (event) {
    case DataSetEvent::BeforeOpen: emit BeforeOpen(this); break;
    case DataSetEvent::AfterOpen: emit AfterOpen(this); break;
    case DataSetEvent::AfterClose: emit AfterClose(this); break;
    case DataSetEvent::OnNewRecord: emit OnNewRecord(this); break;
    case DataSetEvent::AfterInsert: emit AfterInsert(this); break;
    case DataSetEvent::AfterEdit: emit AfterEdit(this); break;
    case DataSetEvent::BeforePost: emit BeforePost(this); break;
    case DataSetEvent::AfterPost: emit AfterPost(this); break;
    case DataSetEvent::AfterCancel: emit AfterCancel(this); break;
    case DataSetEvent::BeforeDelete: emit BeforeDelete(this); break;
    case DataSetEvent::AfterDelete: emit AfterDelete(this); break;
    case DataSetEvent::AfterScroll: emit AfterScroll(this); break;
    }
}

std::vector<DataSource*> Query::liveSources() const
{
    std::vector<DataSource*> sources;
    for (const auto& source : d->sources)
        if (source)
            sources.push_back(source);
    return sources;
}

void Query::notifyState()
{
    if (ControlsDisabled())
        return;
    emit StateChange(this);
    for (DataSource* source : liveSources())
        emit source->StateChange(source);
}

void Query::notifyRecord(Field* field)
{
    if (ControlsDisabled())
        return;
    emit DataChange(field);
    for (DataSource* source : liveSources()) {
        emit source->DataChange(source, field);
        if (!field)
            source->masterRecordChanged();
    }
}

void Query::notifyDataSet()
{
    if (ControlsDisabled())
        return;
    emit DataSetChanged(this);
    for (DataSource* source : liveSources())
        emit source->DataSetChanged(source);
}

void Query::attachSource(DataSource* source)
{
    d->sources.emplace_back(source);
}

void Query::detachSource(DataSource* source)
{
    std::erase_if(d->sources, [source](const QPointer<DataSource>& s) { return !s || s == source; });
}

} // namespace tsln::db
