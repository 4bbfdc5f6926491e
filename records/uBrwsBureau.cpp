/*
 * Lists the system's bureaus by name in an embedded browse and edits them through TfrmEdtBureau.
 * The SQL is set each time the query is about to open.
 */
#include "records/uBrwsBureau.h"

#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "records/RecordFormHelpers.h"
#include "records/uEdtBureau.h"

TfrmBrwsBureau::TfrmBrwsBureau(QObject* AOwner)
    : TfrmBaseEmbeddedClosableDBBrowse(AOwner)
{
    SetCaption(QStringLiteral("Bureaus"));
    BaseTable = QStringLiteral("BUREAU");
    EditFormClass = FormClass<TfrmEdtBureau>();
    DBGrid->setColumns({ FieldColumn(QStringLiteral("NAME"), QStringLiteral("Name"), 40) });
    SetListHelpContexts(*this, 3000);
}

bool TfrmBrwsBureau::CanOpenQuery()
{
    // The SQL is set before the base check, so the base opens this query.
    Query->SetSQL({ QStringLiteral("SELECT BUREAUID,NAME FROM BUREAU ORDER BY NAME") });
    return TfrmBaseEmbeddedClosableDBBrowse::CanOpenQuery();
}
