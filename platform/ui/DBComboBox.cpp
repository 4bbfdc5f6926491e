/*
 * Two combo boxes over one base: one stores its current text in the field, the other the integer
 * id of its chosen item, and each writes NULL when nothing is chosen.
 */
#include "platform/ui/DBComboBox.h"

#include "platform/db/Field.h"
#include "platform/ui/IdCombo.h"

namespace tsln::ui
{

DBComboBox::DBComboBox(QWidget* parent)
    : DBComboBase(parent)
{
}

void DBComboBox::showValue(db::Field* field)
{
    const QString text = field ? field->AsString() : QString();
    if (isEditable()) {
        setEditText(text);
        return;
    }
    // MatchFixedString compares whole texts without regard to case; a value no item has gives -1,
    // which shows no selection.
    setCurrentIndex(text.isEmpty() ? -1 : findText(text, Qt::MatchFixedString));
}

void DBComboBox::storeValue(db::Field& field)
{
    const QString text = currentText();
    if (text.isEmpty())
        field.SetNull();
    else
        field.SetAsString(text);
}

DBIdComboBox::DBIdComboBox(QWidget* parent)
    : DBComboBase(parent)
{
}

void DBIdComboBox::showValue(db::Field* field)
{
    // Cleared first, so a NULL or missing field shows no selection.
    setCurrentIndex(-1);
    if (field && !field->IsNull())
        selectById(this, static_cast<int>(field->AsInteger()));
}

void DBIdComboBox::storeValue(db::Field& field)
{
    const int id = selectedId(this);
    if (id < 0)
        field.SetNull();
    else
        field.SetAsInteger(id);
}

} // namespace tsln::ui
