/*
 * Helpers shared by the list forms. They check delete rules, delete by key, reopen a query at a
 * key, read the current key and make list actions. DeleteCurrentRow ties them together: it reads
 * the key, checks the rules, asks the user, deletes, and then runs the caller's follow-up step,
 * showing any error that either step throws.
 */
#include "core/uBrowseSupport.h"

#include "core/uDBMessages.h"
#include "core/uData.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/sys/CommaText.h"
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QWidget>

#include <stdexcept>

using tsln::db::Query;

// The form class's DELETERECORD rule lists table names in Summary. With "Orders, Invoices", Orders
// and then Invoices are counted for rows whose KeyField equals Key, and the first table with any
// such row shows the rule's Body and refuses. Blank names are skipped.
bool CanDeleteRecord(const QString& FormClassName, const QString& KeyField, qint64 Key)
{
    TDBMessageList texts(FormClassName);
    const TDBMessage* rule = texts.GetMessage(QStringLiteral("MSG"), QStringLiteral("DELETERECORD"));
    for (const QString& name : tsln::sys::parseCommaText(rule->Summary)) {
        const QString table = name.trimmed();
        if (table.isEmpty())
            continue;
        Query count(&Data->DatabaseConnection());
        // The names are quoted as identifiers and the key is bound as a parameter, not written
        // into the SQL.
        count.SetSQL({QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :KEY")
                          .arg(tsln::db::quoteIdentifier(table), tsln::db::quoteIdentifier(KeyField))});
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
    erase.SetSQL({QStringLiteral("DELETE FROM %1 WHERE %2 = :KEY")
                      .arg(tsln::db::quoteIdentifier(BaseTable), tsln::db::quoteIdentifier(KeyField))});
    erase.ParamByName(QStringLiteral("KEY"))->SetAsInteger(Key);
    // Exactly one row must go: 0 rows, or more than one, throws after the statement has run.
    if (erase.ExecSQL() != 1)
        throw std::runtime_error("DELETE Operation appears to have failed!");
}

void ReopenAtKey(Query& Query, qint64 Key)
{
    // Closing and opening re-runs the SQL. A key of 0 skips the search for a row, and so does a
    // query that returns no fields.
    Query.Close();
    Query.Open();
    if (Query.FieldCount() > 0 && Key != 0)
        Query.Locate(Query.Fields(0)->FieldName(), Key);
}

qint64 CurrentKey(const Query& Query)
{
    // Gives 0 when there is no row to read, so 0 stands for "no row" and a real key of 0 reads the
    // same.
    if (!Query.Active() || Query.IsEmpty() || Query.FieldCount() == 0)
        return 0;
    return Query.Fields(0)->AsInteger();
}

qint64 CurrentFieldKey(const Query& Query, const QString& KeyField)
{
    if (!Query.Active() || Query.IsEmpty())
        return 0;
    // Like CurrentKey, but reads the named field instead of the first one.
    return Query.FieldByName(KeyField)->AsInteger();
}

void DeleteCurrentRow(QWidget* Form, const QString& BaseTable, const QString& KeyField, Query& Query,
                      const std::function<void()>& afterDelete)
{
    // Thrown before the key is read or the user is asked anything.
    if (BaseTable.isEmpty() || KeyField.isEmpty())
        throw std::runtime_error("BASETABLE PROPERTIES NOT SET..UNABLE TO DELETE");
    const qint64 key = CurrentFieldKey(Query, KeyField);
    // A missing key, a refusing rule, or a No from the user ends the call silently.
    if (key <= 0 || !CanDeleteRecord(FormClassName(Form), KeyField, key)
        || !tsln::ui::confirm(QStringLiteral("Are you sure you want to delete this record?"), Form))
        return;
    try {
        DeleteRecordByKey(BaseTable, KeyField, key);
        // Runs only after exactly one row was deleted; an exception from it is shown the same way
        // as a failed delete.
        afterDelete();
    } catch (...) {
        ShowError(Form, QStringLiteral("Delete"), true);
    }
}

QAction* MakeListAction(QObject* owner, const char* name, const QString& text, const QString& hint)
{
    auto* action = new QAction(text, owner);
    action->setObjectName(QString::fromLatin1(name));
    // An empty hint leaves the action with no tooltip and no "Hint" property.
    if (!hint.isEmpty()) {
        action->setProperty("Hint", hint);
        action->setToolTip(hint);
    }
    return action;
}
