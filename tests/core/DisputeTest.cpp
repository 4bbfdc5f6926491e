/*
 * Tests how a dispute moves between queues (next, skip, back, putting on or taking off hold,
 * resolving) against the fixture's database, and how it shows in a queue list. A table of MoveCase
 * entries, some built by offHold and savedOnTrack, drives one parameterized test. Each case
 * inserts its row, loads it as a TDispute, may first run a Next by mail so a letter waits, sets
 * DemonstrationMode and queues the user's answers, then runs the move through runMove. It then
 * compares the returned value or the thrown text, the row read back, the in-memory queue and
 * printing flag, the history titles and the questions shown. Further tests cover a save that
 * fails, the texts of a list row for each kind of queue, and which state picture a dispute picks.
 */
#include "core/data/uConsts.h"
#include "core/data/uTSLNObjects.h"
#include "tests/core/DisputeFixture.h"

#include <QPixmap>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using tsln::test::DisputeDatabase;
using tsln::test::DisputeRow;
using tsln::test::StoredDispute;
using tsln::ui::Answer;

namespace
{

// The fixture's clock stands at 2026-01-31 14:30:00: a month ahead is clamped to February's end.
const QString NowText = QStringLiteral("2026-01-31 14:30:00");
// Saved moves that set a new due or hold date expect this value. Resolving clears those dates and
// takes NowText as the completion instead.
const QString MonthAhead = QStringLiteral("2026-02-28 14:30:00");
// Eleven days before the fixture's clock, so a row holding it is past due. Saved moves replace it
// with MonthAhead; moves that wait or are refused leave it as stored.
const QString OldDue = QStringLiteral("2026-01-20 08:00:00");
// A resolved row's completion date. It is kept when a move is refused, and the list shows it as
// 12/01/25.
const QString Completed = QStringLiteral("2025-12-01 10:00:00");

// Each value maps to one TDispute call in runMove. Next and Skip both call MoveToNextQueue, with
// true and false.
enum class Move { Next, Skip, Back, ToggleHold, Resolve };

// One move and everything it is expected to leave behind. Every expectation has a default, so a
// case's designated initializers name only what differs, in declaration order.
struct MoveCase {
    const char* name;
    DisputeRow row;
    Move move;
    std::vector<Answer> answers = {};
    bool waiting = false; // a Next on the bureau written to by mail ran before: the letter waits
    // Copied into the global DemonstrationMode before the move runs.
    bool demonstration = false;

    std::optional<int> result = {}; // none: the move is refused
    // The exception text of a refused move; it stays empty when the move returns.
    QString refusal = {};
    // The row as stored(id) reads it back from the database, compared whole. The cases use the
    // order queue, status, resolved, due date, hold due date, completion date.
    StoredDispute stored = {};
    // The in-memory queue, which can run ahead of the stored one. For example, NextByMail keeps
    // queue 1 stored while CurrentQueue reports 2 until the letter is printed.
    int currentQueue = 0;
    bool needsPrinting = false;
    // History titles written for the dispute.
    QStringList history = {};
    // The question texts shown to the user, in order. Each is answered from answers.
    QStringList questions = {};
};

// Lets gtest print a failing parameter by its case name rather than by its bytes.
void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << c.name;
}

// Four distinct pictures, as the queue lists hold them.
QList<QIcon> stateImages()
{
    // The pixmap sizes 4 to 7 give four different icons, so comparing cacheKey tells which entry a
    // list row took.
    QList<QIcon> images;
    for (int size = 4; size < 8; ++size)
        images << QIcon(QPixmap(size, size));
    return images;
}

// Returns the move's own result. A refusal is thrown and passes through to the caller, which turns
// it into the refusal text.
int runMove(TDispute& dispute, Move move)
{
    switch (move) {
    case Move::Next:
        return dispute.MoveToNextQueue(true);
    case Move::Skip:
        return dispute.MoveToNextQueue(false);
    case Move::Back:
        return dispute.MoveToPreviousQueue();
    case Move::ToggleHold:
        return dispute.ToggleHold();
    case Move::Resolve:
        return dispute.Resolve();
    }
    // Reached only by a Move value that the switch does not list.
    return -1;
}

// Taking the hold off a dispute in the third queue decides its status by the due date alone.
MoveCase offHold(const char* name, const char* due, int status)
{
    // The due date is stored unchanged and the hold date is cleared. With the clock at 2026-01-31
    // 14:30, these cases expect 10:00 that day to give OnTrack, midnight that day or 16:00 the day
    // before to give Due, and midnight three days earlier to give OverDue.
    const QString dateDue = QString::fromLatin1(due);
    // The third queue is kept both in memory and in the row, and the only history written is the
    // off-hold title.
    return { .name = name,
        .row = { .queue = 3, .status = StatusHold, .dateDue = dateDue, .dateHoldDue = "2026-02-10 09:00:00" },
        .move = Move::ToggleHold,
        .result = status,
        .stored = { 3, status, 1, dateDue, "", "" },
        .currentQueue = 3,
        .history = { "Dispute Taken off Hold" } };
}

// A move that needs no letter is saved at once, a month ahead and on track whatever it was.
MoveCase savedOnTrack(const char* name, bool mail, Move move, int queue, int status)
{
    // Both the result and the stored queue are queue + 1; for example, queue 2 becomes 3. No
    // history title or question is expected.
    return { .name = name,
        .row = { .mail = mail, .queue = queue, .status = status, .dateDue = OldDue },
        .move = move,
        .result = queue + 1,
        .stored = { queue + 1, StatusOnTrack, 1, MonthAhead, "", "" },
        .currentQueue = queue + 1 };
}

// Cases where the letter waits (a Next by mail, or a resolve answered No then Yes to the statement
// question) leave the row as it was and set needsPrinting, while CurrentQueue moves on. Answering
// Cancel returns 0 and saves nothing.
const MoveCase MoveCases[] = {
    { .name = "NextByMailWaitsForTheLetter",
        .row = { .mail = true, .queue = 1 },
        .move = Move::Next,
        .result = 2,
        .stored = { 1, StatusOnTrack, 1, "", "", "" },
        .currentQueue = 2,
        .needsPrinting = true },
    savedOnTrack("NextNotByMailIsSavedOnTrack", false, Move::Next, 2, StatusDue),
    savedOnTrack("SkipByMailIsSavedOnTrack", true, Move::Skip, 4, StatusOverDue),
    savedOnTrack("SkipNotByMailIsSavedOnTrack", false, Move::Skip, 4, StatusDue),
    { .name = "NextFromStatementQueueResolves",
        .row = { .mail = true, .queue = 5, .status = StatusDue, .dateDue = OldDue },
        .move = Move::Next,
        .answers = { Answer::Yes },
        .result = 6,
        .stored = { 6, StatusResolved, ResolvedYes, "", "", NowText },
        .currentQueue = 6,
        .history = { "Dispute Resolved Favorably" },
        .questions = { DisputeText::ResolvedQuestion } },
    { .name = "NextFromStatementQueueCancelled",
        .row = { .queue = 5, .status = StatusDue, .dateDue = OldDue },
        .move = Move::Next,
        .answers = { Answer::Cancel },
        .result = 0,
        .stored = { 5, StatusDue, 1, OldDue, "", "" },
        .currentQueue = 5,
        .questions = { DisputeText::ResolvedQuestion } },
    { .name = "ResolveNoWithoutStatementIsSaved",
        .row = { .queue = 3, .dateDue = OldDue },
        .move = Move::Resolve,
        .answers = { Answer::No, Answer::No },
        .result = 6,
        .stored = { 6, StatusResolved, ResolvedNo, "", "", NowText },
        .currentQueue = 6,
        .history = { "Dispute Resolved Unfavorably" },
        .questions = { DisputeText::ResolvedQuestion, DisputeText::StatementQuestion } },
    { .name = "ResolveNoWithStatementWaits",
        .row = { .mail = true, .queue = 3, .dateDue = OldDue },
        .move = Move::Resolve,
        .answers = { Answer::No, Answer::Yes },
        .result = 6,
        .stored = { 3, StatusOnTrack, 1, OldDue, "", "" },
        .currentQueue = 6,
        .needsPrinting = true,
        .questions = { DisputeText::ResolvedQuestion, DisputeText::StatementQuestion } },
    { .name = "ResolveOnHoldClearsTheHoldDate",
        .row = { .queue = 2, .status = StatusHold, .dateDue = OldDue, .dateHoldDue = "2026-02-15 10:00:00" },
        .move = Move::Resolve,
        .answers = { Answer::Yes },
        .result = 6,
        .stored = { 6, StatusResolved, ResolvedYes, "", "", NowText },
        .currentQueue = 6,
        .history = { "Dispute Resolved Favorably" },
        .questions = { DisputeText::ResolvedQuestion } },
    { .name = "BackFromResolvedReopens",
        .row = { .queue = 6, .status = StatusResolved, .resolved = ResolvedYes, .dateComplete = Completed },
        .move = Move::Back,
        .result = 5,
        .stored = { 5, StatusOnTrack, 1, MonthAhead, "", "" },
        .currentQueue = 5 },
    { .name = "BackAbandonsTheWaitingMove",
        .row = { .mail = true, .queue = 2, .dateDue = OldDue },
        .move = Move::Back,
        .waiting = true,
        .result = 2,
        .stored = { 2, StatusOnTrack, 1, MonthAhead, "", "" },
        .currentQueue = 2 },
    { .name = "BackFromFirstQueueRefused",
        .row = { .queue = 1 },
        .move = Move::Back,
        .refusal = DisputeText::InFirstQueue,
        .stored = { 1, StatusOnTrack, 1, "", "", "" },
        .currentQueue = 1 },
    { .name = "NextWhileWaitingRefused",
        .row = { .mail = true, .queue = 1 },
        .move = Move::Next,
        .waiting = true,
        .refusal = DisputeText::NotPrinted,
        .stored = { 1, StatusOnTrack, 1, "", "", "" },
        .currentQueue = 2,
        .needsPrinting = true },
    { .name = "NextWhileWaitingInDemonstrationMovesOn",
        .row = { .mail = true, .queue = 1 },
        .move = Move::Next,
        .waiting = true,
        .demonstration = true,
        .result = 3,
        .stored = { 1, StatusOnTrack, 1, "", "", "" },
        .currentQueue = 3,
        .needsPrinting = true },
    { .name = "NextFromResolvedRefused",
        .row = { .queue = 6, .status = StatusResolved, .resolved = ResolvedYes, .dateComplete = Completed },
        .move = Move::Next,
        .refusal = DisputeText::AlreadyResolved,
        .stored = { 6, StatusResolved, ResolvedYes, "", "", Completed },
        .currentQueue = 6 },
    { .name = "HoldSetsTheHoldDate",
        .row = { .queue = 2, .dateDue = OldDue },
        .move = Move::ToggleHold,
        .result = StatusHold,
        .stored = { 2, StatusHold, 1, OldDue, MonthAhead, "" },
        .currentQueue = 2,
        .history = { "Dispute Put on Hold" } },
    offHold("OffHoldDueLaterToday", "2026-01-31 10:00:00", StatusOnTrack),
    offHold("OffHoldDueAtMidnightToday", "2026-01-31 00:00:00", StatusDue),
    offHold("OffHoldDueYesterday", "2026-01-30 16:00:00", StatusDue),
    offHold("OffHoldDueThreeDaysAgoAtMidnight", "2026-01-28 00:00:00", StatusOverDue),
};

// The database fixture together with gtest's parameter interface, so each MoveCase runs on a fresh
// database.
class DisputeMove : public DisputeDatabase, public ::testing::WithParamInterface<MoveCase>
{
};

TEST_P(DisputeMove, StoresAndShowsTheMove)
{
    const MoveCase& c = GetParam();
    const int id = addDispute(c.row);
    std::unique_ptr<TDispute> dispute = loadDispute(id);
    // The earlier Next has to report the following queue. Otherwise the case would start from a
    // state other than a waiting letter.
    if (c.waiting) {
        ASSERT_EQ(dispute->MoveToNextQueue(true), c.row.queue + 1);
    }
    // Set on every case, so a demonstration case does not carry over into the cases after it.
    DemonstrationMode = c.demonstration;
    answer(c.answers);

    std::optional<int> result;
    QString refusal;
    // A refusal leaves result empty, so it compares equal only to a case with no result.
    try {
        result = runMove(*dispute, c.move);
    } catch (const std::exception& e) {
        refusal = QString::fromUtf8(e.what());
    }

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(refusal, c.refusal);
    // Read from the database, so this checks what was saved rather than what is held in memory.
    EXPECT_EQ(stored(id), c.stored);
    EXPECT_EQ(dispute->CurrentQueue(), c.currentQueue);
    EXPECT_EQ(dispute->NeedsPrinting(), c.needsPrinting);
    EXPECT_EQ(historyTitles(id), c.history);
    EXPECT_EQ(shownTexts(), c.questions);
}

// The case name becomes the test name, so each name must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(Moves, DisputeMove, ::testing::ValuesIn(MoveCases),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

// A move whose save fails writes no history and says so; the next successful save writes it all.
TEST_F(DisputeDatabase, NoHistoryWithoutTheSave)
{
    // Each case makes the same move while writes fail, then saves again once they are allowed.
    const struct {
        const char* name;
        DisputeRow row;
        Move move;
        std::vector<Answer> answers;
        int result;
        // The Next case here is not by mail, so the retry saves queue 2 at once.
        StoredDispute saved; // after the retry
    } cases[] = {
        { "Hold", { .queue = 2, .dateDue = OldDue }, Move::ToggleHold, {}, StatusHold,
            { 2, StatusHold, 1, OldDue, MonthAhead, "" } },
        { "OffHold", { .queue = 2, .status = StatusHold, .dateDue = OldDue, .dateHoldDue = OldDue },
            Move::ToggleHold, {}, StatusOverDue, { 2, StatusOverDue, 1, OldDue, "", "" } },
        { "Resolve", { .queue = 3, .dateDue = OldDue }, Move::Resolve, { Answer::Yes }, 6,
            { 6, StatusResolved, ResolvedYes, "", "", NowText } },
        { "Next", { .queue = 1 }, Move::Next, {}, 2, { 2, StatusOnTrack, 1, MonthAhead, "", "" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int id = addDispute(c.row);
        // The row before the move; a failed save must leave it exactly like this.
        const StoredDispute before = stored(id);
        auto dispute = loadDispute(id);
        answer(c.answers);
        // Clears texts shown by earlier rounds, so the check below sees only this move's messages.
        forgetShown();
        // The move still returns its normal result even though its save cannot be written.
        failDisputeWrites();

        EXPECT_EQ(runMove(*dispute, c.move), c.result);
        EXPECT_EQ(stored(id), before);
        EXPECT_TRUE(historyTitles(id).isEmpty());
        EXPECT_TRUE(shownTexts().contains(DisputeText::UpdateFailed));

        allowDisputeWrites();
        // Saving again once writes are allowed stores the changes the failed move kept in memory.
        EXPECT_TRUE(dispute->Update());
        EXPECT_EQ(stored(id), c.saved);
    }
}

// The first queue's date column shows the entry date: an empty entry date appears as 12/30/99, and
// a due date is ignored. Middle queues show the due date. A resolved row shows its completion
// date, then the account name, then the outcome word.
TEST_F(DisputeDatabase, ListRowFollowsTheShownQueue)
{
    const struct {
        const char* name;
        DisputeRow row;
        QStringList texts;
    } cases[] = {
        { "FirstQueue", { .queue = 1, .dateDue = OldDue },
            { "Hometown Data", "11/03/25", "First Card Services" } },
        { "FirstQueueNoDateEntered", { .queue = 1, .dateEntered = "" },
            { "Hometown Data", "12/30/99", "First Card Services" } },
        { "MiddleQueue", { .queue = 4, .dateDue = OldDue },
            { "Hometown Data", "01/20/26", "First Card Services" } },
        { "Resolved",
            { .queue = 6, .status = StatusResolved, .resolved = ResolvedNo, .dateComplete = Completed },
            { "12/01/25", "First Card Services", "Unfavorably" } },
    };
    QTreeWidget list;
    list.setColumnCount(3);
    const QList<QIcon> images = stateImages();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dispute = loadDispute(addDispute(c.row));
        EXPECT_EQ(dispute->ListTexts(), c.texts);

        // Owned by the list, so it is deleted together with the list.
        auto* item = new QTreeWidgetItem(&list);
        dispute->FillListItem(*item, images);
        EXPECT_EQ(item->text(0), c.texts[0]);
        EXPECT_EQ(item->text(2), c.texts[2]);
        // The row gives back the very dispute that filled it.
        EXPECT_EQ(TDispute::FromListItem(*item), dispute.get());
        // Every case here has no state picture to show, so the icon stays empty.
        EXPECT_TRUE(item->icon(0).isNull());
    }
}

// An index of -1 means no picture. A letter waiting for printing (index 2) is chosen over the
// overdue picture (index 3).
TEST_F(DisputeDatabase, StateImageShowsWaitingBeforeStatus)
{
    const struct {
        const char* name;
        DisputeRow row;
        bool waiting;
        int image;
    } cases[] = {
        { "OnTrack", { .queue = 2 }, false, -1 },
        { "Hold", { .queue = 2, .status = StatusHold }, false, 0 },
        { "Due", { .queue = 2, .status = StatusDue }, false, 1 },
        { "OverDue", { .queue = 2, .status = StatusOverDue }, false, 3 },
        { "Resolved", { .queue = 6, .status = StatusResolved }, false, -1 },
        { "WaitingAndOverDue", { .mail = true, .queue = 2, .status = StatusOverDue }, true, 2 },
    };
    const QList<QIcon> images = stateImages();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dispute = loadDispute(addDispute(c.row));
        // The Next by mail leaves the letter waiting, as the case requires.
        if (c.waiting)
            dispute->MoveToNextQueue(true);
        EXPECT_EQ(dispute->StateImageIndex(), c.image);

        QTreeWidgetItem item;
        dispute->FillListItem(item, images);
        // When there is no picture the icon stays empty. Otherwise it is the exact QIcon from the
        // list, matched by its cacheKey.
        if (c.image < 0)
            EXPECT_TRUE(item.icon(0).isNull());
        else
            EXPECT_EQ(item.icon(0).cacheKey(), images[c.image].cacheKey());
    }
}

} // namespace
