/*
 * Helpers the record forms share to wire data-aware controls, queries and data sources.
 * NewOwnedQuery and NewReadOnlySource create named objects under an Owner. BindStateLookup
 * combines them with BindFields, so a state combo lists ABRV, keys on STATEID and stores into
 * Field of Source. The remaining helpers give help contexts in a fixed order, copy the user id
 * from a caller's source, build grid columns sized in characters and tell whether a query is
 * editing.
 */
#include "records/RecordBinding.h"

#include "core/uBaseEmbeddedClosableDBBrowse.h"
#include "core/uData.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/FieldDataLink.h"
#include "platform/ui/FormComponents.h"

#include <QPushButton>

void BindFields(tsln::db::DataSource* Source,
    std::initializer_list<std::pair<tsln::ui::DataAwareControl*, const char*>> Controls)
{
    // Each control gets the same Source and its own field name, read as Latin-1.
    for (const auto& [control, field] : Controls) {
        control->setDataSource(Source);
        control->setDataField(QString::fromLatin1(field));
    }
}

tsln::db::Query* NewOwnedQuery(QObject* Owner, const QString& Name, const QStringList& Sql)
{
    // Without Data the query is still created, with a null connection.
    auto* query = new tsln::db::Query(Data ? Data->ConnectionOrNull() : nullptr, Owner);
    query->SetName(Name);
    query->SetSQL(Sql);
    return query;
}

tsln::db::DataSource* NewReadOnlySource(QObject* Owner, const QString& Name, tsln::db::Query* DataSet)
{
    auto* source = new tsln::db::DataSource(Owner);
    source->setObjectName(Name);
    source->SetAutoEdit(false);
    source->SetDataSet(DataSet);
    return source;
}

// Returns the states query. The combo's list source is named QueryName followed by "Source".
tsln::db::Query* BindStateLookup(QObject* Owner, const QString& QueryName, const QStringList& Sql,
    tsln::ui::DBLookupComboBox* Combo, tsln::db::DataSource* Source, const char* Field)
{
    tsln::db::Query* states = NewOwnedQuery(Owner, QueryName, Sql);
    Combo->setListSource(NewReadOnlySource(Owner, QueryName + QStringLiteral("Source"), states));
    Combo->setKeyField(QStringLiteral("STATEID"));
    Combo->setListField(QStringLiteral("ABRV"));
    BindFields(Source, { { Combo, Field } });
    return states;
}

void TakeUserOfSource(tsln::db::Query& DataSet, tsln::db::DataSource* Source)
{
    // Does nothing without a source or its data set. Otherwise the UserId of the caller's current
    // row is copied into DataSet's UserId.
    if (Source && Source->DataSet())
        DataSet.FieldByName(QStringLiteral("UserId"))
            ->SetAsInteger(Source->DataSet()->FieldByName(QStringLiteral("UserId"))->AsInteger());
}

// Numbering starts after First: with First 200 the grid gets 201 and btnClose gets 209.
void SetListHelpContexts(TfrmBaseEmbeddedClosableDBBrowse& List, int First)
{
    const QList<QObject*> components
        = { List.DBGrid, List.DataSetFirst1, List.DataSetPrior1, List.DataSetNext1, List.DataSetLast1,
              List.DataSetAdd, List.DataSetEdit, List.DataSetDelete, List.btnClose };
    int context = First;
    for (QObject* component : components)
        tsln::ui::setHelpContext(component, ++context);
}

tsln::ui::GridColumn FieldColumn(const QString& Field, const QString& Title, int Width)
{
    return { Field, Title, Width, tsln::ui::GridColumn::Unit::Characters, nullptr };
}

// Cancel takes the number after OK's: an Ok of 50 gives Cancel 51.
void SetButtonHelpContexts(TfrmBaseDialog& Dialog, int Ok)
{
    tsln::ui::setHelpContext(Dialog.btnOK, Ok);
    tsln::ui::setHelpContext(Dialog.btnCancel, Ok + 1);
}

bool IsEditing(const tsln::db::Query& DataSet)
{
    return DataSet.State() == tsln::db::DataSetState::Edit
        || DataSet.State() == tsln::db::DataSetState::Insert;
}
