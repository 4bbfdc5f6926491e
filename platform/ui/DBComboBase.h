#pragma once

#include "platform/ui/FieldDataLink.h"

#include <QComboBox>

namespace tsln::ui
{

// What the data-aware combo boxes share: the field binding, a read-only switch, and the user's
// choice written to the field at once. Typed text of an editable combo is written on leaving it
// and before a Post. Subclasses say how a field value is shown and what a choice stores.
class DBComboBase : public QComboBox, public DataAwareControl
{
    Q_OBJECT
public:
    explicit DBComboBase(QWidget* parent = nullptr);

    bool isReadOnly() const { return m_readOnlyWanted; }
    void setReadOnly(bool readOnly) { m_readOnlyWanted = readOnly; }

protected:
    // Shows the field's value; field is nullptr when there is no open field.
    virtual void showValue(db::Field* field) = 0;
    virtual void storeValue(db::Field& field) = 0;

    void focusOutEvent(QFocusEvent* event) override;

private:
    void onActivated();
    void onEditTextChanged();

    bool m_readOnlyWanted = false;
};

} // namespace tsln::ui
