/*
 * The current user's positive accounts, listed by name. The constructor sets the table, edit
 * dialog, query, grid columns and help contexts, and installs a delete hook that runs before the
 * base CanDelete. FormCreate runs the base set-up first and then sets the key field.
 */
#include "records/uBrwsUserPositiveAcct.h"

#include "core/forms/GridList.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/MessageBox.h"
#include "records/RecordFormHelpers.h"
#include "records/uEdtUserPositiveAcct.h"

const QString kPrintedPositiveAcctDelete
    = QStringLiteral("You may only delete an item that has not had a letter printed for it.");

TFrmBrwsUserPositiveAcct::TFrmBrwsUserPositiveAcct(QObject* AOwner)
    : TfrmBaseEmbeddedClosableDBBrowse(AOwner)
{
    SetCaption(QStringLiteral("Positive Accounts"));
    BaseTable = QStringLiteral("USERPOSITIVEACCT");
    EditFormClass = FormClass<TfrmEdtUserPositiveAcct>();
    // By name, so the same accounts come in the same order each time.
    Query->SetSQL({ QStringLiteral("SELECT USERPACCOUNTID,NAME,ACCTNO,ACCTTYPETITLE,STATUSTITLE,STATUSID"),
        QStringLiteral("FROM TITLEDUSERPOSITIVEACCT"), QStringLiteral("WHERE USERID = :CURRENTUSERID"),
        QStringLiteral("ORDER BY NAME, USERPACCOUNTID") });
    DBGrid->setColumns({ FieldColumn(QStringLiteral("NAME"), QStringLiteral("Name"), 25),
        FieldColumn(QStringLiteral("ACCTNO"), QStringLiteral("Account Number"), 18),
        FieldColumn(QStringLiteral("ACCTTYPETITLE"), QStringLiteral("Account Type"), 16),
        FieldColumn(QStringLiteral("STATUSTITLE"), QStringLiteral("Status"), 16) });
    SetListHelpContexts(*this, 1900);
    // The account was asked for in a printed letter: that record stays.
    List->hooks.mayDelete = [this] {
        // Any STATUSID other than 1 refuses the delete with a warning. A closed or empty query
        // skips this check and leaves the answer to CanDelete.
        if (Query->Active() && !Query->IsEmpty()
            && Query->FieldByName(QStringLiteral("STATUSID"))->AsInteger() != 1) {
            tsln::ui::showWarning(kPrintedPositiveAcctDelete, this);
            return false;
        }
        return CanDelete();
    };
}

void TFrmBrwsUserPositiveAcct::FormCreate()
{
    // The key is set after the base call, so it replaces any key the base class derives from the
    // table name.
    TfrmBaseEmbeddedClosableDBBrowse::FormCreate();
    // The table's key is not its name + "ID".
    KeyField = QStringLiteral("USERPACCOUNTID");
}
