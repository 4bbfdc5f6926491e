#pragma once

#include "platform/ui/DataSetModel.h"

#include <QString>
#include <QStringList>

class QObject;
class TfrmBaseEmbeddedClosableDBBrowse;

namespace tsln::db
{
class DataSource;
class Query;
} // namespace tsln::db

// What the record forms share beside what their Designer layouts declare.

// The new row of a user's detail belongs to the user of Source's current row (the user being
// edited, who need not be the current user).
void TakeUserOfSource(tsln::db::Query& DataSet, tsln::db::DataSource* Source);

// A read-only detail or list query on the data module's connection, with its data source.
tsln::db::Query* NewOwnedQuery(QObject* Owner, const QString& Name, const QStringList& Sql);
tsln::db::DataSource* NewReadOnlySource(QObject* Owner, const QString& Name, tsln::db::Query* DataSet);

// Help-context numbers of an embedded list's grid, actions and Close button: First + 1 onwards.
void SetListHelpContexts(TfrmBaseEmbeddedClosableDBBrowse& List, int First);

// A grid column showing a field: its title and width in characters.
tsln::ui::GridColumn FieldColumn(const QString& Field, const QString& Title, int Width);

// The data set is editing or inserting a row.
bool IsEditing(const tsln::db::Query& DataSet);
