#pragma once

#include "platform/ui/DBComboBase.h"

#include <QPointer>

namespace tsln::ui
{

// A combo box that picks a row of a lookup list: the items are the rows of ListSource's data set,
// shown by ListField; the bound field stores the chosen row's KeyField. The items follow the list
// data set whenever it is opened, closed or re-read.
class DBLookupComboBox : public DBComboBase
{
    Q_OBJECT
    Q_PROPERTY(QString keyField READ keyField WRITE setKeyField)
    Q_PROPERTY(QString listField READ listField WRITE setListField)
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);

    db::DataSource* listSource() const { return m_listSource; }
    void setListSource(db::DataSource* source);
    QString keyField() const { return m_keyField; }
    void setKeyField(const QString& name);
    QString listField() const { return m_listField; }
    void setListField(const QString& name);

    // The key of the selected item; an invalid QVariant when nothing is selected.
    QVariant selectedKey() const;

protected:
    void showValue(db::Field* field) override;
    void storeValue(db::Field& field) override;

private:
    void fillItems();

    QPointer<db::DataSource> m_listSource;
    QList<QMetaObject::Connection> m_listConnections;
    QString m_keyField;
    QString m_listField;
};

} // namespace tsln::ui
