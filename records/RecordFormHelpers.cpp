/*
 * Helpers for record forms. They create named queries and read-only data sources under an owner,
 * copy the user id from a caller's source, and give a list's grid, navigation buttons and Close
 * button help contexts after First. They also build a grid column sized in characters and tell
 * whether a query is in the Edit or Insert state.
 */
#include "records/RecordFormHelpers.h"

#include "core/forms/uBaseEmbeddedClosableDBBrowse.h"
#include "core/data/uData.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/FieldDataLink.h"
#include "platform/ui/FormComponents.h"

#include <QPushButton>

tsln::db::Query* NewOwnedQuery(QObject* Owner, const QString& Name, const QStringList& Sql)
{
    // A null connection is passed when Data does not exist.
    auto* query = new tsln::db::Query(Data ? Data->ConnectionOrNull() : nullptr, Owner);
    query->SetName(Name);
    query->SetSQL(Sql);
    return query;
}

tsln::db::DataSource* NewReadOnlySource(QObject* Owner, const QString& Name, tsln::db::Query* DataSet)
{
    auto* source = new tsln::db::DataSource(Owner);
    source->setObjectName(Name);
    // With auto edit off, controls on this source do not start an edit of the data set.
    source->SetAutoEdit(false);
    source->SetDataSet(DataSet);
    return source;
}

void TakeUserOfSource(tsln::db::Query& DataSet, tsln::db::DataSource* Source)
{
    if (Source && Source->DataSet())
        DataSet.FieldByName(QStringLiteral("UserId"))
            ->SetAsInteger(Source->DataSet()->FieldByName(QStringLiteral("UserId"))->AsInteger());
}

void SetListHelpContexts(TfrmBaseEmbeddedClosableDBBrowse& List, int First)
{
    const QList<QObject*> components
        = { List.DBGrid, List.DataSetFirst1, List.DataSetPrior1, List.DataSetNext1, List.DataSetLast1,
              List.DataSetAdd, List.DataSetEdit, List.DataSetDelete, List.btnClose };
    // With First 10, DBGrid gets 11 and btnClose gets 19.
    int context = First;
    for (QObject* component : components)
        tsln::ui::setHelpContext(component, ++context);
}

tsln::ui::GridColumn FieldColumn(const QString& Field, const QString& Title, int Width)
{
    return { Field, Title, Width, tsln::ui::GridColumn::Unit::Characters, nullptr };
}

bool IsEditing(const tsln::db::Query& DataSet)
{
    return DataSet.State() == tsln::db::DataSetState::Edit
        || DataSet.State() == tsln::db::DataSetState::Insert;
}
