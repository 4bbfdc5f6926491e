#pragma once

class QComboBox;
class QString;

namespace tsln::ui {

// Combo boxes whose items carry integer ids (a row's key) beside their text.
void addIdItem(QComboBox* combo, const QString& text, int id);
void insertIdItem(QComboBox* combo, int index, const QString& text, int id);
// The id of the selected item; -1 when nothing is selected.
int selectedId(const QComboBox* combo);
// Selects the first item with the id; leaves the selection as it was when none has it.
void selectById(QComboBox* combo, int id);

} // namespace tsln::ui
