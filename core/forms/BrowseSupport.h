#pragma once

#include <QString>

#include <functional>

class QAction;
class QObject;
class QWidget;

namespace tsln::db
{
class DataSource;
class Query;
} // namespace tsln::db
namespace tsln::ui
{
class DataSetNavigationActions;
}

// What the grid lists share: the delete rule of a list's "DELETERECORD" text, the delete of one
// row by its key, and re-reading a list without losing its row; and, with the record dialogs,
// how a form's own query is made and opened.

// A form's query "Query" on the data module's connection, and the data source "QuerySource" its
// controls use. Lists edit only through their dialogs: their source has no automatic edit.
tsln::db::Query* MakeFormQuery(QObject* Form, tsln::db::DataSource*& QuerySource, bool AutoEdit);
// Opens a form's query for the current user; a failure goes to the error dialog ("OpenQuery")
// and the answer is whether the query is open.
bool OpenFormQuery(QObject* Form, tsln::db::Query& Query);
// The First, Prior, Next and Last actions of a list, named as the form's components and enabled
// by the position in Source's data set.
tsln::ui::DataSetNavigationActions* MakeNavigationActions(QObject* Form, tsln::db::DataSource* Source,
    QAction*& First, QAction*& Prior, QAction*& Next, QAction*& Last);
// Runs Handler (in Form's context) when Source's state changes or it moves to another row.
void OnStateOrRowChange(QObject* Form, tsln::db::DataSource* Source, const std::function<void()>& Handler);

// The list's rule: the first dependent table that still holds rows for the key shows the rule's
// text and refuses; later tables are not even counted. No rule: every delete is allowed.
bool CanDeleteRecord(const QString& FormClassName, const QString& KeyField, qint64 Key);
// Deletes the one row of the table with the key; raises when not exactly one row went.
void DeleteRecordByKey(const QString& BaseTable, const QString& KeyField, qint64 Key);
// The Delete action of a grid list: refuses without a table, does nothing without a row (a
// delete needs a key), checks the rule, asks, deletes the one row and then runs afterDelete;
// a failure of the delete or of afterDelete goes to the error dialog.
void DeleteCurrentRow(QWidget* Form, const QString& BaseTable, const QString& KeyField,
    tsln::db::Query& Query, const std::function<void()>& afterDelete);
// An action of a list's toolbar, named as the form's component.
QAction* MakeListAction(
    QObject* owner, const char* name, const QString& text, const QString& hint = QString());

// Closes and reopens the query and goes to the row whose first field is Key (when it is there).
void ReopenAtKey(tsln::db::Query& Query, qint64 Key);
// The current row's first field; 0 when the query is closed or empty.
qint64 CurrentKey(const tsln::db::Query& Query);
qint64 CurrentFieldKey(const tsln::db::Query& Query, const QString& KeyField);
