/*
 * Helpers the grid lists and record dialogs call on the data module's connection: counting
 * dependent rows before a delete, deleting one row by key, reopening a query at a key, reading the
 * current key, and building a form's query, data source and navigation actions. Keys are read as
 * integers, and 0 stands for no row throughout, so callers treat any key at or below 0 as nothing
 * to act on. DeleteCurrentRow and OpenFormQuery report failures through ShowError; the lower
 * helpers throw to their caller.
 */
#include "core/forms/BrowseSupport.h"
#include "core/forms/uBase.h"

#include "core/forms/uDBMessages.h"
#include "core/data/uData.h"
#include "core/data/ErrorReporting.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/sys/CommaText.h"
#include "platform/ui/DataSetActions.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QWidget>

#include <stdexcept>

using tsln::db::Query;

bool CanDeleteRecord(const QString& FormClassName, const QString& KeyField, qint64 Key)
{
    TDBMessageList texts(FormClassName);
    const TDBMessage* rule = texts.GetMessage(QStringLiteral("MSG"), QStringLiteral("DELETERECORD"));
    // The rule's Summary is a comma list of dependent tables and its Body is the warning shown;
    // for example, Summary "Orders, Invoices" counts Orders first and stops there if any Orders
    // row holds the key.
    for (const QString& name : tsln::sys::parseCommaText(rule->Summary)) {
        const QString table = name.trimmed();
        if (table.isEmpty())
            continue;
        Query count(&Data->DatabaseConnection());
        // Table and field go in as quoted identifiers, while the key is bound as a parameter.
        count.SetSQL({ QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :KEY")
                           .arg(tsln::db::quoteIdentifier(table), tsln::db::quoteIdentifier(KeyField)) });
        count.ParamByName(QStringLiteral("KEY"))->SetAsInteger(Key);
        count.Open();
        if (count.Fields(0)->AsInteger() > 0) {
            tsln::ui::showWarning(rule->Body);
            return false;
        }
    }
    return true;
}

void DeleteRecordByKey(const QString& BaseTable, const QString& KeyField, qint64 Key)
{
    Query erase(&Data->DatabaseConnection());
    erase.SetSQL({ QStringLiteral("DELETE FROM %1 WHERE %2 = :KEY")
                       .arg(tsln::db::quoteIdentifier(BaseTable), tsln::db::quoteIdentifier(KeyField)) });
    erase.ParamByName(QStringLiteral("KEY"))->SetAsInteger(Key);
    // Anything but exactly one affected row raises: 0 when no row had the key, more when the key
    // was not unique.
    if (erase.ExecSQL() != 1)
        throw std::runtime_error("DELETE Operation appears to have failed!");
}

void ReopenAtKey(Query& Query, qint64 Key)
{
    // Close then Open re-runs the statement with its current parameters; a key of 0 skips Locate
    // and leaves the query on the row Open put it on.
    Query.Close();
    Query.Open();
    if (Query.FieldCount() > 0 && Key != 0)
        Query.Locate(Query.Fields(0)->FieldName(), Key);
}

qint64 CurrentKey(const Query& Query)
{
    // The first field is taken as the key; these guards let callers ask without checking the query
    // first.
    if (!Query.Active() || Query.IsEmpty() || Query.FieldCount() == 0)
        return 0;
    return Query.Fields(0)->AsInteger();
}

qint64 CurrentFieldKey(const Query& Query, const QString& KeyField)
{
    if (!Query.Active() || Query.IsEmpty())
        return 0;
    return Query.FieldByName(KeyField)->AsInteger();
}

void DeleteCurrentRow(QWidget* Form, const QString& BaseTable, const QString& KeyField, Query& Query,
    const std::function<void()>& afterDelete)
{
    if (BaseTable.isEmpty() || KeyField.isEmpty())
        throw std::runtime_error("BASETABLE PROPERTIES NOT SET..UNABLE TO DELETE");
    // A closed or empty query gives 0 and is stopped by key <= 0; the rule is checked before the
    // question, so a refused delete never asks.
    const qint64 key = CurrentFieldKey(Query, KeyField);
    if (key <= 0 || !CanDeleteRecord(FormClassName(Form), KeyField, key)
        || !tsln::ui::confirm(QStringLiteral("Are you sure you want to delete this record?"), Form))
        return;
    // afterDelete runs only after a successful delete and inside the same try, so its failure also
    // reaches the dialog under "Delete".
    try {
        DeleteRecordByKey(BaseTable, KeyField, key);
        afterDelete();
    } catch (...) {
        ShowError(Form, QStringLiteral("Delete"), true);
    }
}

QAction* MakeListAction(QObject* owner, const char* name, const QString& text, const QString& hint)
{
    auto* action = new QAction(text, owner);
    action->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) {
        // The hint is kept both as a dynamic "Hint" property and as the tool tip.
        action->setProperty("Hint", hint);
        action->setToolTip(hint);
    }
    return action;
}

tsln::db::Query* MakeFormQuery(QObject* Form, tsln::db::DataSource*& QuerySource, bool AutoEdit)
{
    // Without a data module the query gets no connection; query and source are both children of
    // Form and go with it.
    auto* query = new Query(Data ? Data->ConnectionOrNull() : nullptr, Form);
    query->SetName(QStringLiteral("Query"));
    QuerySource = new tsln::db::DataSource(Form);
    QuerySource->setObjectName(QStringLiteral("QuerySource"));
    QuerySource->SetAutoEdit(AutoEdit);
    QuerySource->SetDataSet(query);
    return query;
}

bool OpenFormQuery(QObject* Form, Query& Query)
{
    try {
        // The current user's parameter is set before Open so the statement runs for that user.
        SetCurrentUserParam(Query);
        Query.Open();
        // A field the form's layout names and the query lacks is an error now, not an empty input.
        if (auto* widget = qobject_cast<QWidget*>(Form))
            tsln::ui::checkBoundFields(widget, Query);
    } catch (...) {
        // A query that opened but failed the field check is closed again, so false always means no
        // open query.
        if (Query.Active())
            Query.Close();
        ShowError(Form, QStringLiteral("OpenQuery"), true);
    }
    return Query.Active();
}

tsln::ui::DataSetNavigationActions* MakeNavigationActions(QObject* Form, tsln::db::DataSource* Source,
    QAction*& First, QAction*& Prior, QAction*& Next, QAction*& Last)
{
    First = MakeListAction(Form, "DataSetFirst1", QStringLiteral("&First"));
    Prior = MakeListAction(Form, "DataSetPrior1", QStringLiteral("&Prior"));
    Next = MakeListAction(Form, "DataSetNext1", QStringLiteral("&Next"));
    Last = MakeListAction(Form, "DataSetLast1", QStringLiteral("&Last"));
    // The navigation object is a child of Form, like the four actions.
    auto* navigation = new tsln::ui::DataSetNavigationActions(First, Prior, Next, Last, Form);
    navigation->setDataSource(Source);
    return navigation;
}

void OnStateOrRowChange(QObject* Form, tsln::db::DataSource* Source, const std::function<void()>& Handler)
{
    QObject::connect(Source, &tsln::db::DataSource::StateChange, Form, Handler);
    // A change of one field is no change of row.
    QObject::connect(
        Source, &tsln::db::DataSource::DataChange, Form, [Handler](auto*, tsln::db::Field* field) {
            // Only a DataChange that carries no field reaches Handler.
            if (!field)
                Handler();
        });
    QObject::connect(Source, &tsln::db::DataSource::DataSetChanged, Form, Handler);
}
