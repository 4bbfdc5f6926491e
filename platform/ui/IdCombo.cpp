#include "platform/ui/IdCombo.h"

#include <QComboBox>

namespace tsln::ui {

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
    return index < 0 ? -1 : combo->itemData(index).toInt();
}

void selectById(QComboBox* combo, int id)
{
    const int index = combo->findData(id);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

} // namespace tsln::ui
