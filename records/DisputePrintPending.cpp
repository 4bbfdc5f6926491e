// Print Pending of the dispute queue screen: the letters of the moves that wait for printing, one
// per letter and bureau, with the disputes' earlier letters attached, shown in the print queue;
// each letter is recorded together with the moves of the disputes it covers.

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

#include <QTreeWidget>

#include <deque>
#include <stdexcept>
#include <unordered_map>

namespace
{

// One letter to one bureau, covering the disputes of that bureau entering the same queue.
struct LetterGroup {
    TPrintQueItem* item;
    std::vector<TDispute*> disputes;
};

struct PrintRun {
    std::vector<std::unique_ptr<TPrintQueItem>> items; // letters and attachments in queue order
    std::deque<LetterGroup> groups; // a group stays where it is while others are added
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
    std::unordered_map<int, TDispute*> waiting;
    {
        std::unordered_map<int, int> letterOfQueue;
        tsln::db::Transaction transaction(connection);
        tsln::db::Statement(connection, QStringLiteral("DELETE FROM PRINTDISPS")).step();
        tsln::db::Statement insert(
            connection, QStringLiteral("INSERT INTO PRINTDISPS VALUES (?1, ?2, ?3, ?4, 0)"));
        for (const auto& dispute : m_disputes) {
            if (!dispute->NeedsPrinting())
                continue;
            const int queue = dispute->CurrentQueue();
            auto letter = letterOfQueue.find(queue);
            if (letter == letterOfQueue.end())
                letter = letterOfQueue.emplace(queue, LetterForQueue(queue)).first;
            insert.reset();
            insert.bind(1, letter->second);
            insert.bind(2, dispute->AsInteger(QStringLiteral("UserBureauId")));
            insert.bind(3, dispute->KeyValue());
            insert.bind(4, queue);
            insert.step();
            waiting.emplace(dispute->KeyValue(), dispute.get());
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
        LetterGroup* group = nullptr;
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
                // The letter is recorded together with the moves it lets go on.
                item->RecordAlongWith = [](int printHistId) { TDispute::SaveWaitingMoves(printHistId); };
                run.groups.push_back({ item.get(), {} });
                group = &run.groups.back();
                run.items.push_back(std::move(item));
            }
            group->item->AddOwner(std::make_unique<TPrintQueItemOwner>(disputeId, QStringLiteral("DISPUTE")));
            group->disputes.push_back(waiting.at(disputeId));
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

    // The moves of each recorded letter were saved with it; the screen follows.
    for (const LetterGroup& group : run.groups) {
        if (group.item->PrintHistId == 0)
            continue;
        for (TDispute* dispute : group.disputes)
            dispute->WaitingMoveSaved();
    }
    for (QTreeWidget* list : QueueLists)
        list->viewport()->update();
    UpdateControls();
}
