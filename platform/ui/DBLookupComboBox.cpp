/*
 * Fills a combo box from the rows of a separate list data source and maps between the bound field
 * and those rows. Each item shows one row's ListField text, or its KeyField text when ListField is
 * empty, and carries that row's KeyField value as item data. Setting the list source, key field or
 * list field rebuilds the items, and so do the list source's DataSetChanged and StateChange
 * signals. showValue selects the item whose key matches the field, and storeValue writes the
 * selected key back.
 */
#include "platform/ui/DBLookupComboBox.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"

namespace tsln::ui
{

DBLookupComboBox::DBLookupComboBox(QWidget* parent)
    : DBComboBase(parent)
{
}

void DBLookupComboBox::setListSource(db::DataSource* source)
{
    // Drops the connections to the previous list source so its signals no longer refill this box.
    for (const QMetaObject::Connection& c : std::as_const(m_listConnections))
        disconnect(c);
    m_listConnections.clear();
    m_listSource = source;
    if (source) {
        const auto refill = [this] { guarded([this] { fillItems(); }); };
        m_listConnections << connect(source, &db::DataSource::DataSetChanged, this, refill);
        m_listConnections << connect(source, &db::DataSource::StateChange, this, refill);
    }
    fillItems();
}

void DBLookupComboBox::setKeyField(const QString& name)
{
    m_keyField = name;
    fillItems();
}

void DBLookupComboBox::setListField(const QString& name)
{
    m_listField = name;
    fillItems();
}

QVariant DBLookupComboBox::selectedKey() const
{
    return currentIndex() < 0 ? QVariant() : itemData(currentIndex());
}

void DBLookupComboBox::fillItems()
{
    clear();
    db::Query* list = m_listSource ? m_listSource->DataSet() : nullptr;
    if (list && list->Active() && !m_keyField.isEmpty()) {
        const db::Field* key = list->FieldByName(m_keyField);
        const db::Field* shown = m_listField.isEmpty() ? key : list->FieldByName(m_listField);
        for (int row = 0; row < list->RecordCount(); ++row)
            addItem(shown->TextAt(row), key->ValueAt(row));
    }
    // clear() above dropped the selection; reloading the bound field selects its key again among
    // the new items.
    dataLink()->reload();
}

void DBLookupComboBox::showValue(db::Field* field)
{
    setCurrentIndex(-1);
    if (!field || field->IsNull())
        return;
    const QString key = field->AsString();
    for (int i = 0; i < count(); ++i) {
        // Keys are compared as text ignoring case, so an item key 5 matches a field value "5".
        if (itemData(i).toString().compare(key, Qt::CaseInsensitive) == 0) {
            setCurrentIndex(i);
            return;
        }
    }
}

void DBLookupComboBox::storeValue(db::Field& field)
{
    const QVariant key = selectedKey();
    if (key.isNull())
        field.SetNull();
    else
        field.SetValue(key);
}

} // namespace tsln::ui
