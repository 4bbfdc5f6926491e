#include "platform/ui/DBCheckBox.h"

#include "platform/db/Field.h"
#include "platform/ui/Application.h"

namespace tsln::ui
{

DBCheckBox::DBCheckBox(QWidget* parent)
    : QCheckBox(parent)
    , DataAwareControl(this)
{
    m_link->setLoader([this](db::Field* f) { load(f); });
    m_link->setWriter([this](db::Field& f) { store(f); });
}

void DBCheckBox::setValueChecked(const QString& value)
{
    m_valueChecked = value;
    m_link->reload();
}

void DBCheckBox::setValueUnchecked(const QString& value)
{
    m_valueUnchecked = value;
    m_link->reload();
}

void DBCheckBox::nextCheckState()
{
    // A refused change (read-only, or the data set may not be edited) leaves the box as it is.
    if (m_readOnlyWanted)
        return;
    guarded([this] {
        if (!m_link->userChanged())
            return;
        QCheckBox::nextCheckState();
        // Written before clicked() is emitted, so the form's click handlers read the new value.
        m_link->updateRecord();
    });
}

bool DBCheckBox::isCheckedValue(const db::Field& field) const
{
    if (field.DataType() == db::FieldType::Boolean)
        return field.AsBoolean();
    return field.AsString().compare(m_valueChecked, Qt::CaseInsensitive) == 0;
}

void DBCheckBox::load(db::Field* field)
{
    setChecked(field && !field->IsNull() && isCheckedValue(*field));
}

void DBCheckBox::store(db::Field& field) const
{
    if (field.DataType() == db::FieldType::Boolean)
        field.SetAsBoolean(isChecked());
    else
        field.SetAsString(isChecked() ? m_valueChecked : m_valueUnchecked);
}

} // namespace tsln::ui
