/*
 * Converts values between three forms: what SQLite stores (integers, doubles, ISO date text,
 * blobs), the typed QVariants fields hand out, and the US text users type and see. typedValue
 * turns a stored value into the field's type, and storageValue goes back, mapping bools to 1/0 and
 * dates to local 'yyyy-MM-dd HH:mm:ss' text. valueOfText and convertForField check input for a
 * field and throw a DbError naming it; integerOf, floatOf, booleanOf and dateTimeOf coerce values
 * for the getters. fieldTypeOfDeclared and sizeOfDeclared read a declared column type, and
 * formatNumber applies a display format.
 */
#include "platform/db/FieldValues.h"

#include "platform/db/DbError.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace tsln::db {

namespace {

const QLocale& cLocale()
{
    // The C locale fixes '.' as the decimal point and AM/PM as the day-half names whatever the
    // system locale is, so stored text and US text parse the same on every machine.
    static const QLocale locale = QLocale::c();
    return locale;
}


bool isTextVariant(const QVariant& value)
{
    // Bytes count as text because memo text is kept as the stored bytes.
    return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
}

QString textOfVariant(const QVariant& value)
{
    // Bytes are decoded as UTF-8; any other variant uses QVariant's own string conversion.
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

DbError invalidValue(const QString& text, const QString& kind, const QString& what)
{
    return DbError(QStringLiteral("'%1' is not a valid %2 value for %3").arg(text, kind, what));
}

std::optional<bool> booleanOfText(const QString& text)
{
    const QString t = text.trimmed().toLower();
    // Both 1 and -1 read as true. Anything not listed, such as '2' or 'on', is no boolean, and the
    // caller decides what that means.
    if (t == u"true" || t == u"yes" || t == u"1" || t == u"-1")
        return true;
    if (t == u"false" || t == u"no" || t == u"0")
        return false;
    return std::nullopt;
}

std::optional<double> numberOfText(const QString& text)
{
    // The dollar sign and commas are stripped first, so '$1,234.50' parses as 1234.5. Parentheses
    // are not removed, so '($5.00)' is refused even though DisplayText shows money that way.
    QString t = text.trimmed();
    t.remove(QLatin1Char('$'));
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double value = cLocale().toDouble(t, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// The text forms users type and the program shows: US dates, with or without a time of day.
QDateTime dateTimeOfUsText(const QString& text)
{
    // The formats are tried in order and the first valid one wins: 12-hour forms first, then
    // 24-hour forms, then the date alone, which gives midnight. One-letter M and d accept
    // one-digit and two-digit months and days alike.
    static const char* const formats[] = {
        "M/d/yyyy h:mm:ss AP",
        "M/d/yyyy h:mm AP",
        "M/d/yyyy H:mm:ss",
        "M/d/yyyy H:mm",
        "M/d/yyyy",
    };
    // simplified collapses runs of spaces, so a time typed with extra spaces still matches the
    // single space in the formats.
    const QString t = text.simplified();
    for (const char* format : formats) {
        const QDateTime value = cLocale().toDateTime(t, QString::fromLatin1(format));
        if (value.isValid())
            return value;
    }
    return {};
}

QString upperType(const QString& declared)
{
    // Only the part before '(' names the type: 'varchar(30)' gives 'VARCHAR'.
    const int paren = declared.indexOf(QLatin1Char('('));
    return (paren < 0 ? declared : declared.left(paren)).trimmed().toUpper();
}

bool containsAny(const QString& text, std::initializer_list<const char*> parts)
{
    for (const char* part : parts)
        if (text.contains(QLatin1String(part)))
            return true;
    return false;
}

} // namespace

bool isIntegerVariant(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloatVariant(const QVariant& value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

FieldType fieldTypeOfDeclared(const QString& declared)
{
    const QString t = upperType(declared);
    if (t.isEmpty())
        return FieldType::Unknown;
    // The tests are substring matches and the first hit wins, so their order decides. 'LONGTEXT'
    // becomes Memo before the TEXT test could make it String, and 'BIGINT' becomes Integer. BIT,
    // TIME, DATE, LONG and BYTE must match exactly, so longer names that merely contain them fall
    // through to later tests.
    if (containsAny(t, { "BOOL", "YESNO", "LOGICAL" }) || t == u"BIT")
        return FieldType::Boolean;
    if (containsAny(t, { "DATETIME", "TIMESTAMP" }) || t == u"TIME")
        return FieldType::DateTime;
    if (t == u"DATE")
        return FieldType::Date;
    if (containsAny(t, { "CURRENCY", "MONEY", "DECIMAL", "NUMERIC" }))
        return FieldType::Currency;
    if (containsAny(t, { "MEMO", "LONGTEXT", "LONG TEXT", "LONGCHAR", "CLOB", "NTEXT", "HYPERLINK" }))
        return FieldType::Memo;
    if (containsAny(t, { "INT", "COUNTER", "AUTOINC" }) || t == u"LONG" || t == u"BYTE")
        return FieldType::Integer;
    if (containsAny(t, { "REAL", "FLOA", "DOUB", "SINGLE" }))
        return FieldType::Float;
    if (containsAny(t, { "CHAR", "TEXT", "STRING" }))
        return FieldType::String;
    if (containsAny(t, { "BLOB", "BINARY", "IMAGE", "OLEOBJECT", "BYTES" }))
        return FieldType::Bytes;
    return FieldType::Unknown;
}

int sizeOfDeclared(const QString& declared)
{
    // Takes the first number after '(': 'DECIMAL(10,2)' gives 10, and 'TEXT' with no size gives 0.
    static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d+)"));
    const auto match = size.match(declared);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QString storedDateTime(const QDateTime& value)
{
    // Written in local time with no zone mark; parseStoredDateTime reads such text back as local
    // time.
    return cLocale().toString(value.toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime parseStoredDateTime(const QString& text)
{
    QString t = text.trimmed();
    // The space at position 10 of 'yyyy-MM-dd HH:mm:ss' becomes 'T' so the ISO parser accepts it.
    // Date-only text is 10 characters long, passes unchanged and parses as midnight.
    if (t.size() > 10 && t.at(10) == QLatin1Char(' '))
        t[10] = QLatin1Char('T');
    QDateTime value = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!value.isValid())
        return {};
    // A value written with an offset or 'Z' is moved into local time, so every parsed value is in
    // the same zone.
    return value.timeSpec() == Qt::LocalTime ? value : value.toLocalTime();
}

QVariant typedValue(FieldType type, const QVariant& stored)
{
    // An invalid variant means NULL, and it stays NULL for every type.
    if (!stored.isValid())
        return {};
    switch (type) {
    case FieldType::String:
        return textOfVariant(stored);
    case FieldType::Memo:
        // Memo keeps bytes as bytes, so text that is not valid UTF-8 survives the read.
        return isTextVariant(stored) ? stored : QVariant(stored.toString());
    case FieldType::Integer:
        if (isIntegerVariant(stored))
            return stored.toLongLong();
        // A double in an Integer column is rounded to the nearest integer, with halves rounded
        // away from zero: 2.5 gives 3 and -2.5 gives -3.
        if (isFloatVariant(stored))
            return static_cast<qlonglong>(std::llround(stored.toDouble()));
        {
            bool ok = false;
            const qlonglong value = textOfVariant(stored).trimmed().toLongLong(&ok);
            // Text that is not an integer comes back unchanged rather than failing, so reading a
            // row never throws here; integerOf may still throw when a getter reads it.
            return ok ? QVariant(value) : stored;
        }
    case FieldType::Float:
    case FieldType::Currency:
        if (isIntegerVariant(stored) || isFloatVariant(stored))
            return stored.toDouble();
        if (const auto number = numberOfText(textOfVariant(stored)))
            return *number;
        return stored;
    case FieldType::Boolean:
        if (isIntegerVariant(stored) || isFloatVariant(stored))
            return stored.toDouble() != 0;
        if (const auto flag = booleanOfText(textOfVariant(stored)))
            return *flag;
        return stored;
    case FieldType::Date:
    case FieldType::DateTime: {
        // Text that does not parse as a stored date is handed back unchanged.
        const QDateTime value = parseStoredDateTime(textOfVariant(stored));
        if (!value.isValid())
            return stored;
        if (type == FieldType::Date)
            return value.date();
        return value;
    }
    case FieldType::Bytes:
        // A QString blob is re-encoded as UTF-8; any other value goes through toByteArray.
        return stored.typeId() == QMetaType::QString ? stored.toString().toUtf8() : stored.toByteArray();
    case FieldType::Unknown:
        break;
    }
    return stored;
}

QVariant storageValue(FieldType type, const QVariant& value)
{
    if (!value.isValid())
        return {};
    // The value's own type decides first, whatever the field type: a bool becomes 1 or 0, and a
    // QDate becomes stored text for its midnight.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return qlonglong(value.toBool() ? 1 : 0);
    case QMetaType::QDate:
        return storedDateTime(value.toDate().startOfDay());
    case QMetaType::QDateTime:
        return storedDateTime(value.toDateTime());
    default:
        break;
    }
    // Text written to a Boolean column is stored as 1 or 0 when it reads as a flag, so 'Yes'
    // becomes 1. Other text is stored as given.
    if (type == FieldType::Boolean && isTextVariant(value)) {
        if (const auto flag = booleanOfText(textOfVariant(value)))
            return qlonglong(*flag ? 1 : 0);
    }
    return value;
}

QVariant convertForField(FieldType type, const QVariant& value, const QString& fieldName)
{
    // isNull also catches a null value of a built-in type, such as a null QString, and turns it
    // into NULL.
    if (!value.isValid() || value.isNull())
        return {};
    const QString what = QStringLiteral("field '%1'").arg(fieldName);
    // A QString bound for a typed field goes through the same parser as typed input, so
    // SetValue('abc') on an Integer field throws.
    if (value.typeId() == QMetaType::QString && type != FieldType::String && type != FieldType::Memo)
        return valueOfText(type, value.toString(), fieldName);
    switch (type) {
    case FieldType::String:
        // Non-text values bound for a String field take the program's text forms: a bool becomes
        // 'True' or 'False', a date US text, and a double its shortest decimal.
        if (value.typeId() == QMetaType::Bool)
            return QString(value.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
            return textOfValue(FieldType::DateTime, value);
        if (isFloatVariant(value))
            return textOfValue(FieldType::Float, value);
        return textOfVariant(value);
    case FieldType::Memo:
        return value.typeId() == QMetaType::QByteArray ? value : QVariant(textOfVariant(value));
    case FieldType::Integer:
        return integerOf(value, what);
    case FieldType::Float:
    case FieldType::Currency:
        return floatOf(value, what);
    case FieldType::Boolean:
        return booleanOf(value, what);
    case FieldType::Date:
    case FieldType::DateTime: {
        const QDateTime dateTime = dateTimeOf(value, what);
        // dateTimeOf gives an invalid value for blank byte text, and that is stored as NULL.
        if (!dateTime.isValid())
            return {};
        return type == FieldType::Date ? QVariant(dateTime.date()) : QVariant(dateTime);
    }
    case FieldType::Bytes:
        return bytesOf(value);
    case FieldType::Unknown:
        break;
    }
    return value;
}

QString textOfValue(FieldType type, const QVariant& value)
{
    if (!value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return cLocale().toString(value.toDate(), QStringLiteral("MM/dd/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Midnight shows as the date alone. Text round trips still hold, because date-only text
        // parses back as midnight.
        if (dt.time() == QTime(0, 0))
            return cLocale().toString(dt.date(), QStringLiteral("MM/dd/yyyy"));
        return cLocale().toString(dt, QStringLiteral("MM/dd/yyyy h:mm:ss AP"));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // FloatingPointShortest gives the fewest digits that read back as the same double: 0.1
        // shows as '0.1', not '0.1000000000000000055'.
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    default:
        break;
    }
    Q_UNUSED(type);
    return textOfVariant(value);
}

QVariant valueOfText(FieldType type, const QString& text, const QString& fieldName)
{
    // String, Memo and Unknown keep the text exactly, spaces included. Every other type trims it
    // and treats blank text as NULL.
    if (type == FieldType::String || type == FieldType::Memo || type == FieldType::Unknown)
        return text;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QString what = QStringLiteral("field '%1'").arg(fieldName);
    switch (type) {
    case FieldType::Integer: {
        bool ok = false;
        // Typed integers must be plain digits, so '1,000' and '1.5' are refused here. integerOf
        // would accept both when reading.
        const qlonglong value = t.toLongLong(&ok);
        if (!ok)
            throw invalidValue(t, QStringLiteral("integer"), what);
        return value;
    }
    case FieldType::Float:
    case FieldType::Currency:
        if (const auto number = numberOfText(t))
            return *number;
        throw invalidValue(t, QStringLiteral("number"), what);
    case FieldType::Boolean:
        if (const auto flag = booleanOfText(t))
            return *flag;
        throw invalidValue(t, QStringLiteral("boolean"), what);
    case FieldType::Date:
    case FieldType::DateTime: {
        // US text is tried first, then the stored ISO form, so either kind of input is accepted.
        QDateTime value = dateTimeOfUsText(t);
        if (!value.isValid())
            value = parseStoredDateTime(t);
        if (!value.isValid())
            throw invalidValue(t, QStringLiteral("date"), what);
        // A Date field drops any time of day typed with it.
        if (type == FieldType::Date)
            return value.date();
        return value;
    }
    case FieldType::Bytes:
        return text.toUtf8();
    default:
        return text;
    }
}

qint64 integerOf(const QVariant& value, const QString& what)
{
    if (!value.isValid())
        return 0;
    // Bool is tested on its own because it is not in isIntegerVariant's list.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (isIntegerVariant(value))
        return value.toLongLong();
    if (isFloatVariant(value))
        return std::llround(value.toDouble());
    if (isTextVariant(value)) {
        const QString t = textOfVariant(value).trimmed();
        if (t.isEmpty())
            return 0;
        bool ok = false;
        const qlonglong number = t.toLongLong(&ok);
        if (ok)
            return number;
        // When plain digits fail, the number parser is the fallback: '$1,234.6' reads as 1235.
        if (const auto real = numberOfText(t))
            return std::llround(*real);
    }
    // Any other type, a date for one, is no integer, and the message quotes it in its text form.
    throw invalidValue(textOfValue(FieldType::Unknown, value), QStringLiteral("integer"), what);
}

double floatOf(const QVariant& value, const QString& what)
{
    if (!value.isValid())
        return 0.0;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1.0 : 0.0;
    // Integers widen to double; a qlonglong above 2^53 may lose its lowest digits.
    if (isIntegerVariant(value) || isFloatVariant(value))
        return value.toDouble();
    if (isTextVariant(value)) {
        const QString t = textOfVariant(value);
        if (t.trimmed().isEmpty())
            return 0.0;
        if (const auto number = numberOfText(t))
            return *number;
    }
    throw invalidValue(textOfValue(FieldType::Unknown, value), QStringLiteral("number"), what);
}

bool booleanOf(const QVariant& value, const QString& what)
{
    if (!value.isValid())
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // As in typedValue, any non-zero number reads as true.
    if (isIntegerVariant(value) || isFloatVariant(value))
        return value.toDouble() != 0;
    if (isTextVariant(value)) {
        const QString t = textOfVariant(value);
        if (t.trimmed().isEmpty())
            return false;
        if (const auto flag = booleanOfText(t))
            return *flag;
    }
    throw invalidValue(textOfValue(FieldType::Unknown, value), QStringLiteral("boolean"), what);
}

QDateTime dateTimeOf(const QVariant& value, const QString& what)
{
    if (!value.isValid())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    if (isTextVariant(value)) {
        const QString t = textOfVariant(value).trimmed();
        if (t.isEmpty())
            return {};
        // The order is the reverse of valueOfText's: the stored ISO form is tried before US text.
        QDateTime result = parseStoredDateTime(t);
        if (!result.isValid())
            result = dateTimeOfUsText(t);
        if (result.isValid())
            return result;
    }
    throw invalidValue(textOfValue(FieldType::Unknown, value), QStringLiteral("date"), what);
}

QByteArray bytesOf(const QVariant& value)
{
    if (!value.isValid())
        return {};
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    // A non-byte value becomes its text form first, so true gives 'True' and 2.5 gives '2.5', and
    // that text is encoded as UTF-8.
    return textOfValue(FieldType::Unknown, value).toUtf8();
}

QString formatNumber(double value, const QString& format)
{
    // "positive;negative": a second section is used, without a minus sign, for negative values.
    const bool ownNegative = value < 0 && format.contains(QLatin1Char(';'));
    // A negative value with a second section uses that section alone: '$#,##0.00;($#,##0.00)' on
    // -5 picks '($#,##0.00)'.
    const QString pattern = format.section(QLatin1Char(';'), ownNegative ? 1 : 0, ownNegative ? 1 : 0);
    // The core is the first run of placeholders, commas and dots. Text before it is the prefix and
    // text after it the suffix: in '($#,##0.00)' they are '($' and ')'. A pattern with no core
    // comes back as it is.
    static const QRegularExpression core(QStringLiteral("[#0,.]+"));
    const auto match = core.match(pattern);
    if (!match.hasMatch())
        return pattern;
    const QString prefix = pattern.left(match.capturedStart());
    const QString suffix = pattern.mid(match.capturedEnd());
    const QString whole = match.captured().section(QLatin1Char('.'), 0, 0);
    const QString fraction = match.captured().section(QLatin1Char('.'), 1);
    // '0' after the point marks a decimal that is always shown, and '#' one shown only when not
    // zero: '0.0#' gives one or two decimals.
    const int minDecimals = static_cast<int>(fraction.count(QLatin1Char('0')));
    const int maxDecimals = minDecimals + static_cast<int>(fraction.count(QLatin1Char('#')));
    const int minWhole = static_cast<int>(whole.count(QLatin1Char('0')));

    // A '%' in the suffix multiplies by 100: 0.125 with '0.0%' gives '12.5%'.
    const double shown = std::fabs(value) * (suffix.contains(QLatin1Char('%')) ? 100.0 : 1.0);
    QString text = QString::number(shown, 'f', maxDecimals);
    QString intPart = text.section(QLatin1Char('.'), 0, 0);
    QString fracPart = text.section(QLatin1Char('.'), 1);
    // Trailing zeros beyond the required decimals are dropped: 2.5 printed as '2.50' under '0.0#'
    // ends as '2.5'.
    while (fracPart.size() > minDecimals && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    // With no '0' before the point, a zero whole part vanishes: 0.5 with '#.##' gives '.5'.
    if (intPart == u"0" && minWhole == 0)
        intPart.clear();
    while (intPart.size() < minWhole)
        intPart.prepend(QLatin1Char('0'));
    // Commas go in every three digits from the right: '1234567' becomes '1,234,567'.
    if (whole.contains(QLatin1Char(',')))
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, QLatin1Char(','));

    const QString number = fracPart.isEmpty() ? intPart : intPart + QLatin1Char('.') + fracPart;
    // A value that rounds to zeros gets no minus sign: -0.001 with '0.00' shows '0.00', not
    // '-0.00'.
    const bool showsNonZero = number.contains(QRegularExpression(QStringLiteral("[1-9]")));
    const QString sign = value < 0 && !ownNegative && showsNonZero ? QStringLiteral("-") : QString();
    // The sign goes before the prefix: -1234.5 with '$#,##0.00' gives '-$1,234.50'.
    return sign + prefix + number + suffix;
}

} // namespace tsln::db
