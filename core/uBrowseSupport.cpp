#include "core/uBrowseSupport.h"

#include "core/uDBMessages.h"
#include "core/uData.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/sys/CommaText.h"
#include "platform/ui/MessageBox.h"

#include <stdexcept>

using tsln::db::Query;

bool CanDeleteRecord(const QString& FormClassName, const QString& KeyField, qint64 Key)
{
    TDBMessageList texts(FormClassName);
    const TDBMessage* rule = texts.GetMessage(QStringLiteral("MSG"), QStringLiteral("DELETERECORD"));
    for (const QString& name : tsln::sys::parseCommaText(rule->Summary)) {
        const QString table = name.trimmed();
        if (table.isEmpty())
            continue;
        Query count(&Data->DatabaseConnection());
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
    if (erase.ExecSQL() != 1)
        throw std::runtime_error("DELETE Operation appears to have failed!");
}

void ReopenAtKey(Query& Query, qint64 Key)
{
    Query.Close();
    Query.Open();
    if (Query.FieldCount() > 0 && Key != 0)
        Query.Locate(Query.Fields(0)->FieldName(), Key);
}

qint64 CurrentKey(const Query& Query)
{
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
