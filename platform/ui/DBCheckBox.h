#pragma once

#include "platform/ui/FieldDataLink.h"

#include <QCheckBox>

namespace tsln::ui
{

// A check box bound to a Boolean field, or to a text field holding ValueChecked or
// ValueUnchecked (compared without regard to case). A click writes the field at once, before
// clicked() is emitted, so the form's click handlers read the new value.
class DBCheckBox : public QCheckBox, public DataAwareControl
{
    Q_OBJECT
    Q_PROPERTY(QString valueChecked READ valueChecked WRITE setValueChecked)
    Q_PROPERTY(QString valueUnchecked READ valueUnchecked WRITE setValueUnchecked)
public:
    explicit DBCheckBox(QWidget* parent = nullptr);

    QString valueChecked() const { return m_valueChecked; }
    void setValueChecked(const QString& value);
    QString valueUnchecked() const { return m_valueUnchecked; }
    void setValueUnchecked(const QString& value);

    // Read-only: clicks are refused, as they are while the field cannot be changed.
    bool isReadOnly() const { return m_readOnlyWanted; }
    void setReadOnly(bool readOnly) { m_readOnlyWanted = readOnly; }

protected:
    void nextCheckState() override;

private:
    bool isCheckedValue(const db::Field& field) const;
    void load(db::Field* field);
    void store(db::Field& field) const;

    QString m_valueChecked = QStringLiteral("True");
    QString m_valueUnchecked = QStringLiteral("False");
    bool m_readOnlyWanted = false;
};

} // namespace tsln::ui
