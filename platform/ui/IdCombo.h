#pragma once

class QComboBox;
class QString;
class QWidget;

namespace tsln::db
{
class Query;
} // namespace tsln::db

namespace tsln::ui
{

// Combo boxes whose items carry integer ids (a row's key) beside their text.
void addIdItem(QComboBox* combo, const QString& text, int id);
void insertIdItem(QComboBox* combo, int index, const QString& text, int id);
// The id of the selected item; -1 when nothing is selected.
int selectedId(const QComboBox* combo);
// Selects the first item with the id; leaves the selection as it was when none has it.
void selectById(QComboBox* combo, int id);
// The rows of a list query (key first, text in "Title") as the items, after an optional first
// item with id 0; a closed query is opened for it and closed again.
void fillIdCombo(QComboBox* combo, db::Query& list, const QString& firstItem);

// Centres a control across its parent's width, at the height it has.
void centerHorizontally(QWidget* control);

} // namespace tsln::ui
