/*
 * Lists the creditors of the user given by CurrentUserId in an embedded browse, sorted by name and
 * edited through TFrmEdtUserCreditor.
 */
#include "records/uBrwsUserCreditor.h"

#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "records/RecordFormHelpers.h"
#include "records/uEdtUserCreditor.h"

TFrmBrwsUserCreditor::TFrmBrwsUserCreditor(QObject* AOwner)
    : TfrmBaseEmbeddedClosableDBBrowse(AOwner)
{
    SetCaption(QStringLiteral("User Creditors"));
    BaseTable = QStringLiteral("USERCREDITOR");
    EditFormClass = FormClass<TFrmEdtUserCreditor>();
    Query->SetSQL(
        { QStringLiteral("SELECT UserCreditorId, Name, AccNoDescr"), QStringLiteral("FROM UserCreditor"),
            QStringLiteral("WHERE UserId=:CurrentUserId"), QStringLiteral("ORDER BY Name") });
    // Two columns 30 characters wide: the creditor's name and its account number or description.
    DBGrid->setColumns({ FieldColumn(QStringLiteral("NAME"), QStringLiteral("Name"), 30),
        FieldColumn(QStringLiteral("ACCNODESCR"), QStringLiteral("Account Number/Description"), 30) });
    // The help contexts run from 2301 onwards.
    SetListHelpContexts(*this, 2300);
}
