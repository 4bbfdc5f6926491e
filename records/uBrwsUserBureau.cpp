/*
 * Lists the bureaus of the user given by CURRENTUSERID in an embedded browse, sorted by display
 * name and edited through TFrmEdtUserBureau.
 */
#include "records/uBrwsUserBureau.h"

#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "records/RecordFormHelpers.h"
#include "records/uEdtUserBureau.h"

TFrmBrwsUserBureau::TFrmBrwsUserBureau(QObject* AOwner)
    : TfrmBaseEmbeddedClosableDBBrowse(AOwner)
{
    SetCaption(QStringLiteral("Credit Bureaus"));
    BaseTable = QStringLiteral("USERBUREAU");
    EditFormClass = FormClass<TFrmEdtUserBureau>();
    Query->SetSQL({ QStringLiteral("SELECT USERBUREAUID, dspBUREAUNAME FROM USERBUREAU"),
        QStringLiteral("WHERE USERID = :CURRENTUSERID"), QStringLiteral("ORDER BY dspBUREAUNAME") });
    DBGrid->setColumns({ FieldColumn(QStringLiteral("DSPBUREAUNAME"), QStringLiteral("Bureau Name"), 40) });
    // The help contexts run from 701 onwards for the grid, the actions and the Close button.
    SetListHelpContexts(*this, 700);
}
