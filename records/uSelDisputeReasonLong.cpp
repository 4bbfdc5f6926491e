/*
 * Sets up the dispute reasons picker over the titled view in title order, with
 * TfrmEdtDisputeReasonLong as its edit form.
 */
#include "records/uSelDisputeReasonLong.h"

#include "platform/db/Query.h"
#include "records/uEdtDisputeReasonLong.h"

TFrmSelDisputeReasonLong::TFrmSelDisputeReasonLong(QObject* AOwner)
    : TfrmSelLibraryText(AOwner)
{
    SetCaption(QStringLiteral("Dispute Reason"));
    BaseTable = QStringLiteral("DISPUTEREASONLONG");
    EditFormClass = FormClass<TfrmEdtDisputeReasonLong>();
    Query->SetSQL(
        { QStringLiteral("select * from TitledDisputeReasonLong"), QStringLiteral("order by title") });
    SetHelpContexts(1300);
}

void TFrmSelDisputeReasonLong::FormCreate()
{
    TfrmSelLibraryText::FormCreate();
    // Set after the base FormCreate has run, so the base setup does not replace REASONLONGID.
    KeyField = QStringLiteral("REASONLONGID");
}
