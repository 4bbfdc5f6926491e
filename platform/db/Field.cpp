/*
 * Reads and writes one column of its Query. Each getter fetches the raw value of the current row,
 * or of a given row, from the query by column index and converts it. Each setter hands a value to
 * the query's setCurrentValue, which enforces the editing rules. describe lets the query refresh
 * index, type, size and origin on a reopen, while the presentation settings stay. Text for grids
 * goes through textOf, which adds number formatting.
 */
#include "platform/db/Field.h"

#include "platform/db/FieldValues.h"
#include "platform/db/Query.h"

namespace tsln::db {

namespace {

// Memo text is kept as the stored bytes (RTF letters may hold bytes that are not UTF-8); everyone
// but AsBytes sees it as text.
QVariant presented(const QVariant& value)
{
    // Only a QByteArray is decoded; every other value passes unchanged. That is why AsVariant and
    // ValueAt skip this step for Bytes fields, which keep the raw bytes.
    return value.typeId() == QMetaType::QByteArray ? QVariant(QString::fromUtf8(value.toByteArray())) : value;
}

} // namespace

Field::Field(Query* dataSet, int index, const QString& name, FieldType type)
    : m_dataSet(dataSet)
    , m_index(index)
    , m_name(name)
    , m_type(type)
{
}

void Field::describe(
    int index, FieldType type, int size, const QString& originTable, const QString& originColumn)
{
    // The name and the presentation properties are left alone, which is how a field keeps its
    // settings across a reopen.
    m_index = index;
    m_type = type;
    m_size = size;
    m_originTable = originTable;
    m_originColumn = originColumn;
}

QString Field::what() const
{
    return QStringLiteral("field '%1'").arg(m_name);
}

bool Field::IsNull() const
{
    // The query represents NULL as an invalid QVariant.
    return !m_dataSet->currentValue(m_index).isValid();
}

QVariant Field::AsVariant() const
{
    const QVariant value = m_dataSet->currentValue(m_index);
    return m_type == FieldType::Bytes ? value : presented(value);
}

QString Field::AsString() const
{
    return textOfValue(m_type, presented(m_dataSet->currentValue(m_index)));
}

qint64 Field::AsInteger() const
{
    // what() names this field in the DbError raised when the stored value cannot be read as an
    // integer.
    return integerOf(m_dataSet->currentValue(m_index), what());
}

double Field::AsFloat() const
{
    return floatOf(m_dataSet->currentValue(m_index), what());
}

bool Field::AsBoolean() const
{
    return booleanOf(m_dataSet->currentValue(m_index), what());
}

QDateTime Field::AsDateTime() const
{
    return dateTimeOf(m_dataSet->currentValue(m_index), what());
}

QByteArray Field::AsBytes() const
{
    return bytesOf(m_dataSet->currentValue(m_index));
}

QString Field::textOf(const QVariant& value) const
{
    // Money shows as money on screen unless the field has a format of its own.
    static const QString money = QStringLiteral("$#,##0.00;($#,##0.00)");
    // Integer counts as a number too, so an Integer field with a display format is formatted:
    // '#,##0' on 12345 gives '12,345'.
    const bool number
        = m_type == FieldType::Float || m_type == FieldType::Currency || m_type == FieldType::Integer;
    const QString format
        = m_displayFormat.isEmpty() && m_type == FieldType::Currency ? money : m_displayFormat;
    // A NULL skips formatting and yields empty text.
    if (number && !format.isEmpty() && value.isValid())
        return formatNumber(floatOf(value, what()), format);
    return textOfValue(m_type, presented(value));
}

QString Field::DisplayText() const
{
    return textOf(m_dataSet->currentValue(m_index));
}

QVariant Field::ValueAt(int row) const
{
    // rowValue reads a row by index without moving the current row, so a grid can paint without
    // scrolling the data set.
    const QVariant value = m_dataSet->rowValue(row, m_index);
    return m_type == FieldType::Bytes ? value : presented(value);
}

QString Field::TextAt(int row) const
{
    return textOf(m_dataSet->rowValue(row, m_index));
}

void Field::SetAsString(const QString& value)
{
    // valueOfText parses by the field's type and throws on bad text before the query sees any
    // value.
    m_dataSet->setCurrentValue(this, valueOfText(m_type, value, m_name));
}

void Field::SetAsInteger(qint64 value)
{
    m_dataSet->setCurrentValue(this, qlonglong(value));
}

void Field::SetAsFloat(double value)
{
    m_dataSet->setCurrentValue(this, value);
}

void Field::SetAsBoolean(bool value)
{
    m_dataSet->setCurrentValue(this, value);
}

void Field::SetAsDateTime(const QDateTime& value)
{
    m_dataSet->setCurrentValue(this, value);
}

void Field::SetAsBytes(const QByteArray& value)
{
    m_dataSet->setCurrentValue(this, value);
}

void Field::SetNull()
{
    m_dataSet->setCurrentValue(this, QVariant());
}

void Field::SetValue(const QVariant& value)
{
    m_dataSet->setCurrentValue(this, value);
}

int Field::DisplayWidth() const
{
    // An explicit width wins; otherwise the type decides. A TEXT(30) column gives 30, and a text
    // column without a declared size gives 20.
    if (m_displayWidth > 0)
        return m_displayWidth;
    switch (m_type) {
    case FieldType::String:
        return m_size > 0 ? m_size : 20;
    case FieldType::Boolean:
        return 5;
    case FieldType::Date:
        return 10;
    case FieldType::DateTime:
        return 18;
    default:
        return 10;
    }
}

} // namespace tsln::db
