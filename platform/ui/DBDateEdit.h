#pragma once

#include "platform/ui/DBEdit.h"

#include <QDate>

namespace tsln::ui
{

// A date editor on a date or date-time field: the date mask "!90/90/0000;1;_" in the program's
// US form MM/dd/yyyy. An empty edit stores NULL; a text that is no date (13/45/2020, 02/29/1990)
// raises a field error that keeps the input pending, so a Post stops there. The time of day of a date-time
// field is kept.
class DBDateEdit : public DBEdit
{
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget* parent = nullptr);

    static QString dateMask();
    // The date of a typed value such as "1 /2 /2024" or "01/02/2024"; invalid when it is none.
    static QDate parseDate(const QString& value);

    // A value that is no date raises FieldInputError naming the field.
    void checkInput() const override;

protected:
    QString editMaskFor(const db::Field& field) const override;
    QString textOf(const db::Field& field) const override;
    void store(db::Field& field, const QString& value) const override;
};

} // namespace tsln::ui
