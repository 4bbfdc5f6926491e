#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace tsln::db
{
class DataSource;
class Query;
} // namespace tsln::db

namespace tsln::ui
{

class DBLookupComboBox;

// A form's Designer file names, on each data-aware widget, the field it shows (the dynamic
// property "DataField") and, on a lookup combo, the shared list it picks from ("LookupList").
inline constexpr const char* DataFieldProperty = "DataField";
inline constexpr const char* LookupListProperty = "LookupList";

// Binds every data-aware child of root that names a field and has no data source yet to source;
// answers how many were bound.
int bindDataAwareChildren(QWidget* root, db::DataSource* source);

// The lookup combos among root's children that name a shared list, with the list's name.
QList<QPair<DBLookupComboBox*, QString>> lookupListChildren(QWidget* root);

// Raises "Field 'X' not found in <query>" for the first field that a child of root bound to
// dataSet (an input, a lookup's list or a grid column) asks of it and that it lacks. A closed data
// set is not checked.
void checkBoundFields(QWidget* root, const db::Query& dataSet);

} // namespace tsln::ui
