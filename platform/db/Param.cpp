/*
 * Holds a query parameter's value in a normalized form with a ParamType, and keeps a query's list
 * of parameters. Every setter goes through SetValue, which picks the type with paramTypeOf and
 * converts with normalized, so the stored value is only ever null, qlonglong, double, QDateTime,
 * QByteArray or QString. The As... readers convert back through the FieldValues helpers, naming
 * the parameter in any DbError. ParamList owns its Params and matches names without regard to
 * case.
 */
#include "platform/db/Param.h"

#include "platform/db/DbError.h"
#include "platform/db/FieldValues.h"

namespace tsln::db {

namespace {

ParamType paramTypeOf(const QVariant& value)
{
    // Bool is tested before the other kinds so true and false bind as the integers 1 and 0.
    if (value.typeId() == QMetaType::Bool || isIntegerVariant(value))
        return ParamType::Integer;
    if (isFloatVariant(value))
        return ParamType::Real;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return ParamType::Null;
    case QMetaType::QDate:
        // An invalid date or date-time makes the parameter NULL rather than a date-time.
        return value.toDate().isValid() ? ParamType::DateTime : ParamType::Null;
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? ParamType::DateTime : ParamType::Null;
    case QMetaType::QByteArray:
        return ParamType::Bytes;
    default:
        // Any other variant is kept as text, converted with toString.
        return ParamType::Text;
    }
}

QVariant normalized(const QVariant& value, ParamType type)
{
    switch (type) {
    case ParamType::Null:
        return {};
    case ParamType::Integer:
        return value.typeId() == QMetaType::Bool ? qlonglong(value.toBool() ? 1 : 0) : value.toLongLong();
    case ParamType::Real:
        return value.toDouble();
    case ParamType::DateTime:
        // A QDate becomes the start of that day, so dates and date-times are stored alike.
        return value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
    case ParamType::Bytes:
        return value.toByteArray();
    case ParamType::Text:
        return value.toString();
    }
    return value;
}

} // namespace

Param::Param(const QString& name)
    : m_name(name)
{
}

void Param::SetValue(const QVariant& value)
{
    m_type = paramTypeOf(value);
    // Type first: normalized needs it to choose the conversion.
    m_value = normalized(value, m_type);
}

void Param::Clear()
{
    m_type = ParamType::Null;
    m_value.clear();
}

void Param::SetAsInteger(qint64 value)
{
    SetValue(qlonglong(value));
}
void Param::SetAsString(const QString& value)
{
    // A null QString is replaced by an empty one, so the stored value is an empty, not a null,
    // string.
    SetValue(value.isNull() ? QString(QLatin1String("")) : value);
}
void Param::SetAsFloat(double value)
{
    SetValue(value);
}
void Param::SetAsBoolean(bool value)
{
    SetValue(value);
}
void Param::SetAsDateTime(const QDateTime& value)
{
    SetValue(value);
}
void Param::SetAsDate(const QDate& value)
{
    SetValue(value);
}
void Param::SetAsBytes(const QByteArray& value)
{
    SetValue(value);
}

QString Param::AsString() const
{
    // Date-times use the stored text form, matching what the database holds; other kinds go
    // through textOfValue with no field type.
    return m_type == ParamType::DateTime ? storedDateTime(m_value.toDateTime())
                                         : textOfValue(FieldType::Unknown, m_value);
}

qint64 Param::AsInteger() const
{
    return integerOf(m_value, QStringLiteral("parameter '%1'").arg(m_name));
}
double Param::AsFloat() const
{
    return floatOf(m_value, QStringLiteral("parameter '%1'").arg(m_name));
}
bool Param::AsBoolean() const
{
    return booleanOf(m_value, QStringLiteral("parameter '%1'").arg(m_name));
}
QDateTime Param::AsDateTime() const
{
    return dateTimeOf(m_value, QStringLiteral("parameter '%1'").arg(m_name));
}
QByteArray Param::AsBytes() const
{
    return bytesOf(m_value);
}

Param* ParamList::Items(int index) const
{
    // Checked against Count so a bad index raises DbError instead of reading past the vector.
    if (index < 0 || index >= Count())
        throw DbError(QStringLiteral("Parameter index %1 out of range (the query has %2 parameters).")
                          .arg(index)
                          .arg(Count()));
    return m_items[static_cast<size_t>(index)].get();
}

int ParamList::IndexOf(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[static_cast<size_t>(i)]->Name().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Param* ParamList::FindParam(const QString& name) const
{
    const int index = IndexOf(name);
    return index < 0 ? nullptr : m_items[static_cast<size_t>(index)].get();
}

Param* ParamList::ParamByName(const QString& name) const
{
    if (Param* param = FindParam(name))
        return param;
    throw DbError(QStringLiteral("Parameter '%1' not found.").arg(name));
}

void ParamList::Rebuild(const QStringList& names)
{
    std::vector<std::unique_ptr<Param>> items;
    for (const QString& name : names) {
        auto param = std::make_unique<Param>(name);
        // FindParam still searches the old m_items here, as the new list is assigned only after
        // the loop; values carry over by name.
        if (const Param* old = FindParam(name))
            param->SetValue(old->Value());
        items.push_back(std::move(param));
    }
    m_items = std::move(items);
}

} // namespace tsln::db
