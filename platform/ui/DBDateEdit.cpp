/*
 * Maps a date field to MM/dd/yyyy mask text and back. textOf formats the stored date, parseDate
 * reads typed text, checkInput rejects text that is no real date, and store writes the date while
 * keeping the field's time.
 */
#include "platform/ui/DBDateEdit.h"

#include "platform/db/Field.h"
#include "platform/ui/FieldCheck.h"

#include <QRegularExpression>

namespace tsln::ui
{

DBDateEdit::DBDateEdit(QWidget* parent)
    : DBEdit(parent)
{
}

QString DBDateEdit::dateMask()
{
    return QStringLiteral("!90/90/0000;1;_");
}

QDate DBDateEdit::parseDate(const QString& value)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    QString compact = value;
    // Spaces are dropped so that a one-digit month or day, as in "1 /2 /2024", still matches the
    // pattern.
    compact.remove(QLatin1Char(' '));
    const QRegularExpressionMatch m = form.match(compact);
    if (!m.hasMatch())
        return {};
    // QDate checks the parts: QDate(2020, 2, 30) is invalid rather than rolled into March, so
    // callers see it as no date.
    return QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
}

void DBDateEdit::checkInput() const
{
    const QString value = valueToStore();
    if (!value.isEmpty() && !parseDate(value).isValid())
        throw FieldInputError(const_cast<DBDateEdit*>(this),
            QStringLiteral("%1 is not a valid date. Please enter it as MM/DD/YYYY.").arg(fieldCaption(this)));
}

QString DBDateEdit::editMaskFor(const db::Field&) const
{
    return dateMask();
}

QString DBDateEdit::textOf(const db::Field& field) const
{
    if (field.IsNull())
        return {};
    return field.AsDateTime().date().toString(QStringLiteral("MM/dd/yyyy"));
}

void DBDateEdit::store(db::Field& field, const QString& value) const
{
    if (value.isEmpty()) {
        field.SetNull();
        return;
    }
    const QDate date = parseDate(value);
    if (!date.isValid())
        checkInput(); // raises: the value checked there is this one
    // A NULL field gets midnight, while an existing date-time keeps its time of day, so editing
    // the date alone does not reset the hour.
    const QTime time = field.IsNull() ? QTime(0, 0) : field.AsDateTime().time();
    field.SetAsDateTime(QDateTime(date, time.isValid() ? time : QTime(0, 0)));
}

} // namespace tsln::ui
