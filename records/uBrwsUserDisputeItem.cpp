/*
 * Lists the user's disputed items from the TitledUserDisputeItem view, in columns given in pixels.
 * The list's mayDelete hook sends every delete through MayDeleteCurrent, which checks the current
 * row's QueueId before the base CanDelete asks its own question.
 */
#include "records/uBrwsUserDisputeItem.h"

#include "core/forms/GridList.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/MessageBox.h"
#include "records/RecordFormHelpers.h"
#include "records/uEdtUserDisputeItem.h"

namespace
{
// Queues: 1 first letter, 6 resolved.
constexpr int FirstLetterQueue = 1;
constexpr int ResolvedQueue = 6;
} // namespace

TFrmBrwsUserDisputeItem::TFrmBrwsUserDisputeItem(QObject* AOwner)
    : TfrmBaseEmbeddedClosableDBBrowse(AOwner)
{
    SetCaption(QStringLiteral("Disputes"));
    BaseTable = QStringLiteral("USERDISPUTEITEM");
    EditFormClass = FormClass<TFrmEdtUserDisputeItem>();
    Query->SetSQL({ QStringLiteral("select * from TitledUserDisputeItem"),
        QStringLiteral("where userid = :currentuserid") });
    using tsln::ui::pixelColumn;
    DBGrid->setColumns({ pixelColumn(QStringLiteral("dspBureauName"), QStringLiteral("Bureau Name"), 117),
        pixelColumn(QStringLiteral("StatusTitle"), QStringLiteral("Status"), 91),
        pixelColumn(QStringLiteral("AcctName"), QStringLiteral("Account Name"), 131),
        pixelColumn(QStringLiteral("Acctno"), QStringLiteral("Account Number"), 110),
        pixelColumn(QStringLiteral("QueueTitle"), QStringLiteral("Queue"), 103) });
    // This hook replaces the list's own check, so the queue rule comes before CanDelete.
    List->hooks.mayDelete = [this] { return MayDeleteCurrent(); };
    SetListHelpContexts(*this, 1100);
}

bool TFrmBrwsUserDisputeItem::MayDeleteCurrent()
{
    const qint64 queue = Query->FieldByName(QStringLiteral("QueueId"))->AsInteger();
    // Queue ids of 1 or below pass, and so does 6. For example, queue 3 is refused with a warning,
    // while queue 0 or 1 goes on to CanDelete.
    if (queue > FirstLetterQueue && queue != ResolvedQueue) {
        tsln::ui::showWarning(
            QStringLiteral("You may only Delete a Dispute that has either been Resolved or is "
                           "still in the First Letter Queue."),
            this);
        return false;
    }
    return CanDelete();
}
