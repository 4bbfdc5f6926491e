/*
 * Helpers that keep an integer id as each combo item's user data and find items by it, fill a
 * combo from a list query, and centre a widget within its parent.
 */
#include "platform/ui/IdCombo.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QComboBox>
#include <QWidget>

namespace tsln::ui
{

void addIdItem(QComboBox* combo, const QString& text, int id)
{
    combo->addItem(text, id);
}

void insertIdItem(QComboBox* combo, int index, const QString& text, int id)
{
    combo->insertItem(index, text, id);
}

int selectedId(const QComboBox* combo)
{
    const int index = combo->currentIndex();
    // An item without integer data reads 0 here, while an empty selection reads -1.
    return index < 0 ? -1 : combo->itemData(index).toInt();
}

void selectById(QComboBox* combo, int id)
{
    const int index = combo->findData(id);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

void fillIdCombo(QComboBox* combo, db::Query& list, const QString& firstItem)
{
    const bool wasOpen = list.Active();
    if (!wasOpen)
        list.Open();
    // The query is rewound first, so an already open query is read from its first row and is left
    // at its end.
    list.First();
    combo->clear();
    combo->setEditable(false);
    const db::Field* title = list.FieldByName(QStringLiteral("Title"));
    for (; !list.Eof(); list.Next())
        addIdItem(combo, title->AsString(), int(list.Fields(0)->AsInteger()));
    if (!firstItem.isEmpty())
        insertIdItem(combo, 0, firstItem, 0);
    if (!wasOpen)
        list.Close();
}

void centerHorizontally(QWidget* control)
{
    if (QWidget* parent = control->parentWidget())
        control->move((parent->contentsRect().width() - control->width()) / 2, control->y());
}

} // namespace tsln::ui
