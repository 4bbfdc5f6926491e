/*
 * Parses filter text into a list of field, operator and literal terms, and tests rows against all
 * of those terms. The constructor reads one term at a time from the front of the text, and every
 * term after the first must follow an AND. accepts asks the caller for the row's value of each
 * term by its index and stops at the first term that fails. Each comparison uses numeric, date or
 * case-insensitive text order, chosen from the types of the two values.
 */
#include "platform/db/RowFilter.h"

#include "platform/db/DbError.h"

#include <QDateTime>
#include <QRegularExpression>

namespace tsln::db {

namespace {

int compareValues(const QVariant& left, const QVariant& right)
{
    // Bool counts as a number, so True equals 1 and False equals 0 when both sides are numeric.
    const auto isNumber = [](const QVariant& v) {
        return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double
            || v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::Int;
    };
    if (isNumber(left) && isNumber(right)) {
        const double a = left.toDouble();
        const double b = right.toDouble();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    // Only the row's value decides the date case. The literal's text is parsed as an ISO date or
    // date-time, and a date row value counts as the start of its day.
    if (left.typeId() == QMetaType::QDate || left.typeId() == QMetaType::QDateTime) {
        const QDateTime a
            = left.typeId() == QMetaType::QDate ? left.toDate().startOfDay() : left.toDateTime();
        const QDateTime b = QDateTime::fromString(right.toString(), Qt::ISODate);
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    return QString::compare(left.toString(), right.toString(), Qt::CaseInsensitive);
}

bool holds(const QString& op, int comparison)
{
    if (op == u"=")
        return comparison == 0;
    if (op == u"<>")
        return comparison != 0;
    if (op == u"<")
        return comparison < 0;
    if (op == u">")
        return comparison > 0;
    if (op == u"<=")
        return comparison <= 0;
    // Reached only for >=, since the constructor's pattern admits no other operator.
    return comparison >= 0;
}

QVariant literal(const QString& text)
{
    // The pattern guarantees a closing quote, so the outer quotes are cut and each doubled quote
    // becomes one: 'it''s' gives it's.
    if (text.startsWith(QLatin1Char('\'')))
        return text.mid(1, text.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    if (text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return {};
    if (text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const qlonglong integer = text.toLongLong(&ok);
    if (ok)
        return integer;
    return text.toDouble();
}

} // namespace

RowFilter::RowFilter(const QString& text)
{
    // A field is a bare identifier or any bracketed name, which may hold spaces. The
    // case-insensitive option also lets AND, TRUE, FALSE and NULL be written in any case.
    static const QRegularExpression term(
        QStringLiteral(
            R"(^\s*(\[[^\]]+\]|[A-Za-z_][A-Za-z0-9_]*)\s*(<>|<=|>=|=|<|>)\s*('(?:[^']|'')*'|-?\d+(?:\.\d+)?|TRUE|FALSE|NULL)\s*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression conjunction(
        QStringLiteral(R"(^AND\b)"), QRegularExpression::CaseInsensitiveOption);
    QString rest = text.trimmed();
    while (true) {
        const auto match = term.match(rest);
        if (!match.hasMatch())
            throw DbError(QStringLiteral("The filter \"%1\" cannot be read.").arg(text));
        QString field = match.captured(1);
        if (field.startsWith(QLatin1Char('[')))
            field = field.mid(1, field.size() - 2);
        // Example: "[Last Name] = 'x' AND AGE >= 18" gives the terms (Last Name, =, x) and (AGE,
        // >=, 18).
        m_terms.push_back({ field, match.captured(2), literal(match.captured(3)) });
        rest = rest.mid(match.capturedEnd()).trimmed();
        if (rest.isEmpty())
            break;
        const auto next = conjunction.match(rest);
        if (!next.hasMatch())
            throw DbError(QStringLiteral("The filter \"%1\" cannot be read.").arg(text));
        // The remaining text keeps its leading space, which the term pattern's leading \s*
        // absorbs.
        rest = rest.mid(next.capturedEnd());
    }
}

QStringList RowFilter::fieldNames() const
{
    QStringList names;
    for (const Term& term : m_terms)
        names << term.field;
    return names;
}

bool RowFilter::accepts(const std::function<QVariant(int term)>& valueOf) const
{
    for (size_t i = 0; i < m_terms.size(); ++i) {
        const Term& term = m_terms[i];
        const QVariant value = valueOf(static_cast<int>(i));
        // NULL works only with = and <>. = NULL passes just when the row's value is also NULL, <>
        // passes when exactly one side is NULL, and every other operator fails whenever either
        // side is NULL.
        if (!term.value.isValid() || !value.isValid()) {
            const bool bothNull = !term.value.isValid() && !value.isValid();
            if (!((term.op == u"=" && bothNull) || (term.op == u"<>" && !bothNull)))
                return false;
            continue;
        }
        if (!holds(term.op, compareValues(value, term.value)))
            return false;
    }
    return true;
}

} // namespace tsln::db
