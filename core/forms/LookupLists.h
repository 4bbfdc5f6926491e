#pragma once

#include <QString>

class QWidget;

namespace tsln::db
{
class DataSource;
} // namespace tsln::db

// Lists that many forms pick from (the states and the like): each is read once per data module
// and shared by every combo that names it.

// The open list of that name; raises for a name no list has.
tsln::db::DataSource* sharedLookupList(const QString& name);
// Gives every lookup combo of the form that names a list in its "LookupList" property that list, with
// the list's key and shown fields unless the combo names its own.
void bindLookupLists(QWidget* form);
