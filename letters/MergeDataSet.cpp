#include "letters/MergeDataSet.h"

#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QVariant>

#include <algorithm>

namespace tsln::letters
{

namespace
{

// The engine counts dates in days since 30 December 1899, the time of day as the fraction.
double engineDateTime(const QDateTime& value)
{
    static const QDate dayZero(1899, 12, 30);
    if (!value.isValid())
        return 0.0;
    return double(dayZero.daysTo(value.date())) + value.time().msecsSinceStartOfDay() / 86400000.0;
}

bool holdsBytes(tsln::db::FieldType type)
{
    return type == tsln::db::FieldType::Bytes || type == tsln::db::FieldType::Memo;
}

// A bookmark remembers the data set that made it, so another data set's mark is ignored.
struct Mark {
    const MergeDataSet* owner;
    tsln::db::Bookmark row;
};

} // namespace

mg::TMgFieldType MergeFieldType(tsln::db::FieldType type)
{
    using tsln::db::FieldType;
    switch (type) {
    case FieldType::Memo:
        return mg::TMgFieldType::ftMemo;
    case FieldType::Integer:
        return mg::TMgFieldType::ftInteger;
    case FieldType::Float:
        return mg::TMgFieldType::ftFloat;
    case FieldType::Currency:
        return mg::TMgFieldType::ftCurrency;
    case FieldType::Boolean:
        return mg::TMgFieldType::ftBoolean;
    case FieldType::Date:
        return mg::TMgFieldType::ftDate;
    case FieldType::DateTime:
        return mg::TMgFieldType::ftDateTime;
    case FieldType::Bytes:
        return mg::TMgFieldType::ftBlob;
    case FieldType::String:
    case FieldType::Unknown:
        break;
    }
    return mg::TMgFieldType::ftString;
}

class MergeDataSet::FieldAdapter : public mg::TMgField
{
public:
    FieldAdapter(MergeDataSet* owner, tsln::db::Field* field)
        : m_owner(owner)
        , m_field(field)
        , m_name(field->FieldName().toStdString())
        , m_type(MergeFieldType(field->DataType()))
    {
    }

    tsln::db::Field* field() const { return m_field; }

    std::string FieldName() const override { return m_name; }
    mg::TMgFieldType DataType() const override { return m_type; }
    bool IsNull() const override { return m_field->IsNull(); }
    std::string AsString() const override
    {
        // Long text and blobs may hold RTF that is not UTF-8: their bytes go as they are stored.
        if (holdsBytes(m_field->DataType()))
            return m_field->AsBytes().toStdString();
        return m_field->AsString().toStdString();
    }
    // As AsString, into the engine's buffer: a field written on every row reuses its room.
    std::string_view TextView(std::string& buffer) const override
    {
        const QByteArray bytes
            = holdsBytes(m_field->DataType()) ? m_field->AsBytes() : m_field->AsString().toUtf8();
        buffer.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
        return buffer;
    }
    // A real's text is its shortest digits that read back as it, a whole number's its digits:
    // either reads back as the number the engine is handed. Texts, truths and dates are not.
    bool NumberValue(double& value) const override
    {
        if (holdsBytes(m_field->DataType()))
            return false; // stored bytes, never a number's text
        const QVariant held = m_field->AsVariant();
        const int type = held.typeId();
        if (type != QMetaType::Double && type != QMetaType::LongLong && type != QMetaType::Int)
            return false;
        value = held.toDouble();
        return true;
    }
    // NumberValue's numbers, else AsString's text, decided as those two decide them: the row's
    // value is read once for the null and the number. The data set keeps it for the next rows.
    mg::TMgCellValue CellValue(std::string& buffer) const override
    {
        return m_owner->cellValue(*m_field, buffer);
    }
    mg::TMgCellValue readCell(std::string& buffer) const
    {
        mg::TMgCellValue cell;
        if (holdsBytes(m_field->DataType())) {
            // Stored bytes, never a number's text.
            if (m_field->IsNull()) {
                cell.Type = mg::TMgCellValue::Kind::Null;
                return cell;
            }
            cell.Type = mg::TMgCellValue::Kind::Text;
            cell.Text = TextView(buffer);
            cell.Plain = mg::MgPlainCellText(cell.Text);
            return cell;
        }
        const QVariant held = m_field->AsVariant();
        if (!held.isValid()) {
            cell.Type = mg::TMgCellValue::Kind::Null;
            return cell;
        }
        const int type = held.typeId();
        if (type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int) {
            cell.Type = mg::TMgCellValue::Kind::Number;
            cell.Number = held.toDouble();
            return cell;
        }
        cell.Type = mg::TMgCellValue::Kind::Text;
        cell.Text = TextView(buffer);
        cell.Plain = mg::MgPlainCellText(cell.Text);
        return cell;
    }
    double AsFloat() const override { return m_field->AsFloat(); }
    int64_t AsInteger() const override { return m_field->AsInteger(); }
    bool AsBoolean() const override { return m_field->AsBoolean(); }
    double AsDateTime() const override { return engineDateTime(m_field->AsDateTime()); }
    std::string AsBytes() const override { return m_field->AsBytes().toStdString(); }

private:
    MergeDataSet* m_owner;
    tsln::db::Field* m_field;
    std::string m_name;
    mg::TMgFieldType m_type;
};

MergeDataSet::MergeDataSet(tsln::db::Query& query)
    : m_query(query)
{
    // Every move, reopening and change of state of the query, made through this adapter or not,
    // reaches the kept cells: the engine reads them without asking.
    using tsln::db::Query;
    const auto moved = [this](Query*) { follow(false); };
    const auto opened = [this](Query*) { follow(true); };
    for (const auto signal : { &Query::AfterScroll, &Query::AfterEdit, &Query::AfterInsert, &Query::AfterPost,
             &Query::AfterCancel, &Query::AfterDelete })
        m_connections.push_back(QObject::connect(&m_query, signal, moved));
    m_connections.push_back(QObject::connect(&m_query, &Query::AfterOpen, opened));
    m_connections.push_back(QObject::connect(&m_query, &Query::AfterClose, opened));
    follow(true);
}

MergeDataSet::~MergeDataSet()
{
    for (const QMetaObject::Connection& connection : m_connections)
        QObject::disconnect(connection);
}

void MergeDataSet::follow(bool reopened)
{
    const int count = FieldCount();
    if (reopened || m_cells.size() != static_cast<size_t>(count)) {
        m_keptFields.clear();
        m_cells.assign(static_cast<size_t>(count), mg::TMgCellValue());
        m_cellTexts.assign(static_cast<size_t>(count), std::string());
    }
    bool keeping = count > 0 && m_query.State() == tsln::db::DataSetState::Browse && !m_query.IsEmpty();
    if (keeping) {
        // Called from the query's signals, which must not throw: a row that cannot be read is
        // left to the fields, which report it when the engine asks them.
        try {
            for (const int index : m_keptFields)
                m_cells[static_cast<size_t>(index)]
                    = adapterAt(index)->readCell(m_cellTexts[static_cast<size_t>(index)]);
        } catch (...) {
            keeping = false;
        }
    }
    if (!keeping) {
        // An edited row changes under its fields: they are asked until it is posted or cancelled.
        std::fill(m_cells.begin(), m_cells.end(), mg::TMgCellValue());
    }
    m_keeping = keeping;
    m_rowCells.Cells = m_cells.empty() ? nullptr : m_cells.data();
    m_rowCells.Eof = count == 0 || m_query.Eof();
}

mg::TMgCellValue MergeDataSet::cellValue(const tsln::db::Field& field, std::string& buffer)
{
    const int index = field.Index();
    FieldAdapter* adapter = adapterAt(index);
    if (!m_keeping || static_cast<size_t>(index) >= m_cells.size())
        return adapter->readCell(buffer);
    mg::TMgCellValue& kept = m_cells[static_cast<size_t>(index)];
    if (kept.Type == mg::TMgCellValue::Kind::Unknown) {
        kept = adapter->readCell(m_cellTexts[static_cast<size_t>(index)]);
        m_keptFields.push_back(index);
    }
    return kept;
}

std::string MergeDataSet::Name() const
{
    return m_query.Name().toStdString();
}

int MergeDataSet::FieldCount() const
{
    return m_query.Active() ? m_query.FieldCount() : 0;
}

MergeDataSet::FieldAdapter* MergeDataSet::adapterAt(int index)
{
    if (index < 0 || index >= FieldCount())
        return nullptr;
    tsln::db::Field* field = m_query.Fields(index);
    const auto at = static_cast<size_t>(index);
    // A reopened query with other columns has other field objects.
    if (m_fields.size() != static_cast<size_t>(FieldCount()) || m_fields[at]->field() != field) {
        m_fields.clear();
        for (int i = 0; i < FieldCount(); ++i)
            m_fields.push_back(std::make_unique<FieldAdapter>(this, m_query.Fields(i)));
    }
    return m_fields[at].get();
}

mg::TMgField* MergeDataSet::Fields(int index)
{
    return adapterAt(index);
}

mg::TMgField* MergeDataSet::FindField(const std::string& name)
{
    if (!m_query.Active())
        return nullptr;
    const tsln::db::Field* field = m_query.FindField(QString::fromStdString(name));
    return field ? adapterAt(field->Index()) : nullptr;
}

void MergeDataSet::First()
{
    m_query.First();
}

void MergeDataSet::Next()
{
    m_query.Next();
}

void MergeDataSet::Prior()
{
    m_query.Prior();
}

void MergeDataSet::Last()
{
    m_query.Last();
}

bool MergeDataSet::Bof() const
{
    return m_query.Bof();
}

bool MergeDataSet::Eof() const
{
    return m_query.Eof();
}

bool MergeDataSet::IsEmpty() const
{
    return m_query.IsEmpty();
}

void MergeDataSet::DisableControls()
{
    m_query.DisableControls();
}

void MergeDataSet::EnableControls()
{
    m_query.EnableControls();
}

mg::TMgBookmark MergeDataSet::GetBookmark()
{
    const tsln::db::Bookmark row = m_query.GetBookmark();
    if (row == 0)
        return nullptr;
    return std::make_shared<Mark>(Mark { this, row });
}

void MergeDataSet::GotoBookmark(const mg::TMgBookmark& bookmark)
{
    const auto* mark = static_cast<const Mark*>(bookmark.get());
    if (mark && mark->owner == this && m_query.BookmarkValid(mark->row))
        m_query.GotoBookmark(mark->row);
}

} // namespace tsln::letters
