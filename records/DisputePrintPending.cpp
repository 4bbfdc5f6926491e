// Print Pending of the dispute queue screen: the letters of the moves that wait for printing, one
// per letter and bureau, with the disputes' earlier letters attached, shown in the print queue;
// what was printed is then saved in its new queue.

#include "records/uBrwsUserQueue.h"

#include "core/data/uConsts.h"
#include "core/data/uData.h"
#include "core/data/uTSLNObjects.h"
#include "letters/uPrintQue.h"
#include "letters/uPrintQueItem.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QSet>

#include <stdexcept>

namespace
{

// One letter to one bureau, covering the disputes of that bureau entering the same queue.
struct LetterGroup {
    TPrintQueItem* item;
    int bureauId;
    int letterId;
};

struct PrintRun {
    std::vector<std::unique_ptr<TPrintQueItem>> items; // letters and attachments in queue order
    std::vector<LetterGroup> groups;
};

void appendAttachments(PrintRun& run, tsln::db::Query& printHistory, int disputeId)
{
    printHistory.ParamByName(QStringLiteral("ItemId"))->SetAsInteger(disputeId);
    printHistory.Open();
    for (printHistory.First(); !printHistory.Eof(); printHistory.Next()) {
        const int histId = int(printHistory.FieldByName(QStringLiteral("UserPrintHistId"))->AsInteger());
        const bool listed = std::any_of(run.items.begin(), run.items.end(),
            [histId](const auto& item) { return item->SourceHistId == histId; });
        if (listed)
            continue;
        auto attachment = std::make_unique<TPrintQueItem>();
        attachment->Title
            = QStringLiteral("Attachment-") + printHistory.FieldByName(QStringLiteral("TITLE"))->AsString();
        attachment->RcpName = printHistory.FieldByName(QStringLiteral("RCPNAME"))->AsString();
        attachment->Merged = printHistory.FieldByName(QStringLiteral("BODY"))->AsBytes();
        attachment->SourceHistId = histId;
        run.items.push_back(std::move(attachment));
    }
    printHistory.Close();
}

} // namespace

int TfrmBrwsUserQueue::LetterForQueue(int QueueId) const
{
    tsln::db::Statement letters(Data->DatabaseConnection(),
        QStringLiteral("SELECT LETTERID FROM QUEUELETTERS WHERE QUEUEID = ?1 "
                       "ORDER BY QUEUEID, ROWID LIMIT 1"));
    letters.bind(1, QueueId);
    if (!letters.step())
        throw std::runtime_error(QueueText::NoLetterForQueue(QueueId).toStdString());
    return int(letters.columnInt64(0));
}

void TfrmBrwsUserQueue::btnPrintPendingClick()
{
    tsln::db::Connection& connection = Data->DatabaseConnection();

    // The waiting disputes, in load order, with the letter of the queue each one enters.
    {
        tsln::db::Transaction transaction(connection);
        tsln::db::Statement(connection, QStringLiteral("DELETE FROM PRINTDISPS")).step();
        tsln::db::Statement insert(
            connection, QStringLiteral("INSERT INTO PRINTDISPS VALUES (?1, ?2, ?3, ?4, 0)"));
        for (const auto& dispute : m_disputes) {
            if (!dispute->NeedsPrinting())
                continue;
            insert.reset();
            insert.bind(1, LetterForQueue(dispute->CurrentQueue()));
            insert.bind(2, dispute->AsInteger(QStringLiteral("UserBureauId")));
            insert.bind(3, dispute->KeyValue());
            insert.bind(4, dispute->CurrentQueue());
            insert.step();
        }
        transaction.commit();
    }

    // One letter per letter and bureau, each followed by the earlier letters of its disputes
    // that enter the demand, FTC or consumer statement queue; an earlier letter once per run.
    PrintRun run;
    {
        tsln::db::Query printHistory(&connection);
        printHistory.SetSQL({ QStringLiteral("SELECT * FROM USERPRINTITEMHISTORY"), QStringLiteral("WHERE"),
            QStringLiteral("USERID = :CurrentUserId"), QStringLiteral("AND"),
            QStringLiteral("ITEMTYPE = 'DISPUTE'"), QStringLiteral("AND"), QStringLiteral("ITEMID = :ItemId"),
            QStringLiteral("ORDER BY USERPRINTHISTID") });
        SetCurrentUserParam(printHistory);

        tsln::db::Query bureauLetters(&connection);
        bureauLetters.SetSQL(
            { QStringLiteral("SELECT PD.LETTERID, L.TITLE, "
                             "PD.USERBUREAUID,UB.DSPBUREAUNAME,PD.CURRENTQID,PD.USERDISPUTEITEMID"),
                QStringLiteral("FROM PRINTDISPS PD, LETTER L, USERBUREAU UB"), QStringLiteral("WHERE"),
                QStringLiteral("PD.LETTERID = L.LETTERID"), QStringLiteral("AND"),
                QStringLiteral("PD.USERBUREAUID = UB.USERBUREAUID"),
                QStringLiteral("ORDER BY PD.LETTERID,PD.USERBUREAUID,PD.USERDISPUTEITEMID") });
        bureauLetters.Open();
        int curBureau = 0;
        int curLetter = 0;
        TPrintQueItem* group = nullptr;
        for (bureauLetters.First(); !bureauLetters.Eof(); bureauLetters.Next()) {
            const int letterId = int(bureauLetters.FieldByName(QStringLiteral("LETTERID"))->AsInteger());
            const int bureauId = int(bureauLetters.FieldByName(QStringLiteral("USERBUREAUID"))->AsInteger());
            const int disputeId
                = int(bureauLetters.FieldByName(QStringLiteral("USERDISPUTEITEMID"))->AsInteger());
            const int enters = int(bureauLetters.FieldByName(QStringLiteral("CURRENTQID"))->AsInteger());
            if (!group || bureauId != curBureau || letterId != curLetter) {
                curLetter = letterId;
                curBureau = bureauId;
                auto item = TPrintQueItem::CreateForLetter(curLetter);
                item->Where = QStringLiteral("USERBUREAUID=%1 AND LETTERID=%2").arg(curBureau).arg(curLetter);
                item->RcpName = bureauLetters.FieldByName(QStringLiteral("DSPBUREAUNAME"))->AsString();
                item->AddOwner(std::make_unique<TPrintQueItemOwner>(curBureau, QStringLiteral("BUREAU")));
                group = item.get();
                run.groups.push_back({ group, curBureau, curLetter });
                run.items.push_back(std::move(item));
            }
            group->AddOwner(std::make_unique<TPrintQueItemOwner>(disputeId, QStringLiteral("DISPUTE")));
            if (enters > 2 && enters < TDispute::ResolvedQueue)
                appendAttachments(run, printHistory, disputeId);
        }
        bureauLetters.Close();
    }

    // The print queue works on the run's items; they are freed with the run.
    {
        std::unique_ptr<TfrmPrintQue> queue(CreateForm<TfrmPrintQue>());
        queue->OwnsItems = false;
        QList<TPrintQueItem*> list;
        for (const auto& item : run.items)
            list << item.get();
        queue->Load(list);
        queue->ExecuteWindow();
    }

    // A group letter printed and recorded marks its disputes printed.
    {
        tsln::db::Transaction transaction(connection);
        tsln::db::Statement mark(connection,
            QStringLiteral(
                "UPDATE PRINTDISPS SET PRINTHISTID = ?1 WHERE USERBUREAUID = ?2 AND LETTERID = ?3"));
        for (const LetterGroup& group : run.groups) {
            if (group.item->PrintHistId == 0 || group.item->SourceHistId != 0)
                continue;
            mark.reset();
            mark.bind(1, group.item->PrintHistId);
            mark.bind(2, group.bureauId);
            mark.bind(3, group.letterId);
            mark.step();
        }
        transaction.commit();
    }

    // Each printed dispute is saved in its new queue; one whose save fails keeps waiting (the
    // failure has been reported) and is offered again by the next run.
    tsln::db::Query printed(&connection);
    printed.SetSQL(
        { QStringLiteral("SELECT USERDISPUTEITEMID,PRINTHISTID FROM PRINTDISPS WHERE PRINTHISTID <> 0") });
    printed.Open();
    try {
        for (printed.First(); !printed.Eof(); printed.Next()) {
            TDispute* dispute = FindDispute(int(printed.Fields(0)->AsInteger()));
            std::function<void()> history;
            if (dispute->AsInteger(QStringLiteral("StatusId")) == StatusResolved) {
                const int key = dispute->KeyValue();
                const QString title = QStringLiteral("Dispute Resolved ")
                    + dispute->AsString(QStringLiteral("ResolvedTitle"));
                history = [key, title] {
                    Data->AddUserHistory(QStringLiteral("DISPUTE"), key, title, QString());
                };
            } else {
                dispute->SetInteger(QStringLiteral("StatusId"), StatusOnTrack);
                dispute->SetString(QStringLiteral("StatusTitle"), QStringLiteral("On Track"));
            }
            dispute->SetInteger(QStringLiteral("QueueId"), dispute->CurrentQueue());
            if (dispute->Update(history))
                dispute->SetBoolean(QStringLiteral("NeedsPrinting"), false);
            redrawRow(*dispute);
        }
    } catch (...) {
        UpdateControls();
        throw;
    }
    UpdateControls();
}
