/*
 * Holds rows in memory and serves them through TMgField objects that read the current row. Each
 * appended row is stored twice: as optional cells in m_rows, which the As... getters read, and as
 * one TMgCellValue per field appended to a flat array, which CellValue and RowCells hand out.
 * Navigation changes m_current and the Bof/Eof flags and then calls moved(), which points m_row
 * and m_rowCells at that row or sets them to null. Next's forward step advances those pointers
 * itself instead.
 */
#include "merge/mgmemdataset.h"

#include "merge/format/mgdatetext.h"
#include "merge/expr/mgexpr.h"
#include "merge/format/mgnumtext.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

namespace mg
{

namespace
{

// A bookmark: the row and the data set that made it.
struct Mark {
    const void* owner;
    int row;
};

// This visitor is what AsString uses. The column type decides how a real or a boolean reads: true
// gives "True" in a boolean column and "1" in any other column.
struct ToText {
    TMgFieldType type;
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const
    {
        // Dates read as the program's profile writes them.
        static const TMgLocale profile;
        switch (type) {
        case TMgFieldType::ftDate:
            return DateToStr(d, profile);
        case TMgFieldType::ftTime:
            return TimeToStr(d, profile);
        case TMgFieldType::ftDateTime:
            return DateTimeToStr(d, profile);
        default:
            return FloatToStr(d);
        }
    }
    std::string operator()(bool b) const
    {
        if (type == TMgFieldType::ftBoolean)
            return b ? "True" : "False";
        return b ? "1" : "0";
    }
};

// A cell's number as AsFloat reads it: a text is read as a number.
double floatOf(const TMgMemValue& value)
{
    if (const auto* d = std::get_if<double>(&value))
        return *d;
    if (const auto* i = std::get_if<int64_t>(&value))
        return static_cast<double>(*i);
    if (const auto* b = std::get_if<bool>(&value))
        return *b ? 1.0 : 0.0;
    // Only a text can reach this point, since the variant has no other alternative.
    return StrToFloat(std::get<std::string>(value));
}

bool isDateType(TMgFieldType type)
{
    return type == TMgFieldType::ftDate || type == TMgFieldType::ftTime || type == TMgFieldType::ftDateTime;
}

// Texts and numbers as TextView and NumberValue answer them; truths and dates are written from
// their own texts.
TMgCellValue cellValueOf(const TMgMemCell& c, TMgFieldType type)
{
    // A boolean, or a real in a date column, leaves the value as it was default-constructed.
    TMgCellValue value;
    if (!c) {
        value.Type = TMgCellValue::Kind::Null;
    } else if (const auto* text = std::get_if<std::string>(&*c)) {
        value.Type = TMgCellValue::Kind::Text;
        value.Text = *text;
        value.Plain = MgPlainCellText(*text);
    } else if (const auto* d = std::get_if<double>(&*c)) {
        if (!isDateType(type)) {
            value.Type = TMgCellValue::Kind::Number;
            value.Number = *d;
        }
    } else if (const auto* i = std::get_if<int64_t>(&*c)) {
        value.Type = TMgCellValue::Kind::Number;
        value.Number = static_cast<double>(*i);
    }
    return value;
}

} // namespace

// The empty optional that cell() and Cell return by reference when there is no current row.
const TMgMemCell TMgMemDataSet::s_null;

// Fields read the current row's cells through the row pointer the data set keeps: a field is
// read several times on every row of a merge.
class TMgMemDataSet::MemField final : public TMgField
{
public:
    MemField(TMgMemDataSet& owner, int index, Column column)
        : m_owner(owner)
        , m_index(index)
        , m_column(std::move(column))
    {
    }

    std::string FieldName() const override { return m_column.Name; }
    bool FieldNameView(std::string_view& name) const override
    {
        name = m_column.Name;
        return true;
    }
    TMgFieldType DataType() const override { return m_column.Type; }
    bool IsNull() const override { return !cell().has_value(); }

    std::string AsString() const override
    {
        const TMgMemCell& c = cell();
        if (!c)
            return "";
        return std::visit(ToText { m_column.Type }, *c);
    }
    // A text cell is viewed in place. Any other cell is written into the caller's buffer, so the
    // view lasts only as long as that buffer.
    std::string_view TextView(std::string& buffer) const override
    {
        const TMgMemCell& c = cell();
        if (c)
            if (const auto* text = std::get_if<std::string>(&*c))
                return *text;
        buffer = AsString();
        return buffer;
    }
    // A real's text is FloatToStr's and a whole number's reads back as its double; dates are
    // written as dates, texts are read.
    bool NumberValue(double& value) const override
    {
        const TMgMemCell& c = cell();
        if (!c)
            return false;
        if (const auto* d = std::get_if<double>(&*c)) {
            if (isDateType(m_column.Type))
                return false;
            value = *d;
            return true;
        }
        if (const auto* i = std::get_if<int64_t>(&*c)) {
            value = static_cast<double>(*i);
            return true;
        }
        // Booleans and texts give false here, although AsFloat reads them: the text "12" is not a
        // number to this method.
        return false;
    }
    // The row's cell as the data set keeps it for every row.
    TMgCellValue CellValue(std::string&) const override
    {
        // Reads the flat cell-value array through the pointer that moved() and Next keep, not the
        // optional cells.
        const TMgCellValue* row = m_owner.m_rowCells.Cells;
        if (!row) {
            TMgCellValue none;
            none.Type = TMgCellValue::Kind::Null;
            return none;
        }
        return row[m_index];
    }
    double AsFloat() const override
    {
        const TMgMemCell& c = cell();
        return c ? floatOf(*c) : 0.0;
    }
    int64_t AsInteger() const override
    {
        const TMgMemCell& c = cell();
        if (!c)
            return 0;
        if (auto* i = std::get_if<int64_t>(&*c))
            return *i;
        // A whole number comes back exactly. Anything else is rounded half away from zero, so 2.5
        // gives 3 and -2.5 gives -3.
        return static_cast<int64_t>(std::llround(floatOf(*c)));
    }
    bool AsBoolean() const override
    {
        const TMgMemCell& c = cell();
        if (!c)
            return false;
        if (auto* b = std::get_if<bool>(&*c))
            return *b;
        // A text is true only when it reads TRUE in any case: the text "1" is false, while the
        // number 1 is true.
        if (auto* s = std::get_if<std::string>(&*c))
            return UpperText(*s) == "TRUE";
        return floatOf(*c) != 0.0;
    }
    double AsDateTime() const override { return AsFloat(); }
    std::string AsBytes() const override
    {
        const TMgMemCell& c = cell();
        if (!c)
            return "";
        if (auto* s = std::get_if<std::string>(&*c))
            return *s;
        return AsString();
    }

private:
    const TMgMemCell& cell() const
    {
        // m_row is null when there is no current row, so fields of an empty set read NULL.
        const TMgMemCell* row = m_owner.m_row;
        return row ? row[m_index] : s_null;
    }

    TMgMemDataSet& m_owner;
    int m_index;
    Column m_column;
};

TMgMemDataSet::TMgMemDataSet(std::string name, std::vector<Column> columns)
    : m_name(std::move(name))
{
    for (size_t i = 0; i < columns.size(); ++i)
        m_fields.push_back(std::make_unique<MemField>(*this, static_cast<int>(i), columns[i]));
    // One number per data set made in the process: a data set made where another stood answers
    // another one.
    static std::atomic<uint64_t> lastStamp { 0 };
    // The +1 makes the first stamp 1, apart from the member's default 0. Relaxed order is enough
    // because only distinctness matters.
    m_fieldsStamp = lastStamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

TMgMemDataSet::~TMgMemDataSet() = default;

void TMgMemDataSet::AppendRow(std::vector<TMgMemCell> row)
{
    if (row.size() != m_fields.size())
        throw std::invalid_argument("row of " + std::to_string(row.size()) + " cells for "
            + std::to_string(m_fields.size()) + " columns in " + m_name);
    // Room first: a row is kept only with all its cells.
    const size_t cells = m_cellValues.size() + m_fields.size();
    if (cells > m_cellValues.capacity())
        m_cellValues.reserve(std::max(cells, 2 * m_cellValues.capacity()));
    m_rows.push_back(std::move(row));
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_cellValues.push_back(cellValueOf(m_rows.back()[i], m_fields[i]->DataType()));
    // The first row appended to an empty set becomes current, with Bof set and Eof clear.
    if (m_current < 0)
        First();
    // Appending may have reallocated the cell-value array, so the row pointers are recomputed.
    moved();
}

TMgField* TMgMemDataSet::Fields(int index)
{
    // An out-of-range index gives null here, where Cell throws.
    if (index < 0 || index >= FieldCount())
        return nullptr;
    return m_fields[index].get();
}

TMgField* TMgMemDataSet::FindField(const std::string& name)
{
    // The match ignores case; if two columns share a name, the first one is found.
    const std::string wanted = UpperText(name);
    for (auto& f : m_fields)
        if (UpperText(f->FieldName()) == wanted)
            return f.get();
    return nullptr;
}

void TMgMemDataSet::First()
{
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    moved();
}

void TMgMemDataSet::Next()
{
    // From a row to the next, the step of every scan row: its cells follow the row's own.
    if (const auto next = static_cast<size_t>(m_current) + 1; m_current >= 0 && next < m_rows.size()) {
        m_current = static_cast<int>(next);
        m_bof = false;
        m_eof = false;
        m_row = m_rows[next].data();
        // The next row's cell values sit right after the current row's values in the flat array,
        // one per field.
        m_rowCells.Cells += m_fields.size();
        m_rowCells.Eof = false;
        return;
    }
    if (m_current + 1 < RecordCount()) {
        ++m_current;
        m_bof = false;
        m_eof = false;
        moved();
    } else {
        m_eof = true; // stays on the last row
        m_rowCells.Eof = true;
    }
}

void TMgMemDataSet::Prior()
{
    if (m_current > 0) {
        --m_current;
        m_bof = false;
        m_eof = false;
        moved();
    } else {
        // At the first row, Prior only sets Bof; the row and its pointers stay as they are.
        m_bof = true;
    }
}

void TMgMemDataSet::Last()
{
    // Eof is set while standing on the last row. On an empty set m_current becomes -1 and moved()
    // clears the pointers.
    m_current = RecordCount() - 1;
    m_eof = true;
    m_bof = m_rows.empty();
    moved();
}

void TMgMemDataSet::EnableControls()
{
    // Unbalanced calls are ignored, so the count never goes below zero.
    if (m_disableCount > 0)
        --m_disableCount;
}

TMgBookmark TMgMemDataSet::GetBookmark()
{
    // An empty set has no position to mark, so its bookmark is null, which GotoBookmark ignores.
    if (m_current < 0)
        return nullptr;
    return std::make_shared<Mark>(Mark { this, m_current });
}

void TMgMemDataSet::GotoBookmark(const TMgBookmark& bookmark)
{
    if (!bookmark)
        return;
    auto* mark = static_cast<const Mark*>(bookmark.get());
    // The owner address ties a bookmark to the data set that made it.
    if (mark->owner != this || mark->row < 0 || mark->row >= RecordCount())
        throw std::invalid_argument("bookmark of another data set than " + m_name);
    m_current = mark->row;
    m_bof = false;
    m_eof = false;
    moved();
}

void TMgMemDataSet::moved()
{
    // A row's cell values start at its index times the field count: with 3 fields, row 2's values
    // start at index 6.
    const bool onRow = m_current >= 0 && m_current < RecordCount();
    m_row = onRow ? m_rows[static_cast<size_t>(m_current)].data() : nullptr;
    m_rowCells.Cells
        = onRow ? m_cellValues.data() + static_cast<size_t>(m_current) * m_fields.size() : nullptr;
    m_rowCells.Eof = m_eof;
}

const TMgMemCell& TMgMemDataSet::Cell(int field) const
{
    // No current row gives NULL, while an out-of-range field throws std::out_of_range through
    // at().
    if (m_current < 0 || m_current >= RecordCount())
        return s_null;
    return m_rows[m_current].at(field);
}

} // namespace mg
