#pragma once

#include "platform/ui/DBComboBase.h"

namespace tsln::ui
{

// A combo box whose field holds the chosen (or, when editable, typed) text; empty stores NULL.
// A value that no item has shows as no selection, or as the text of an editable combo.
class DBComboBox : public DBComboBase
{
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr);

protected:
    void showValue(db::Field* field) override;
    void storeValue(db::Field& field) override;
};

// A combo box whose items carry integer ids (see IdCombo.h) and whose field holds the chosen id.
class DBIdComboBox : public DBComboBase
{
    Q_OBJECT
public:
    explicit DBIdComboBox(QWidget* parent = nullptr);

protected:
    void showValue(db::Field* field) override;
    void storeValue(db::Field& field) override;
};

} // namespace tsln::ui
