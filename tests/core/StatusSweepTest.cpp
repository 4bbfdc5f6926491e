/*
 * Checks the status sweep over disputes and the texts built from due and over due counts. A table
 * of cases, each a stored row with the status and hold date the sweep should leave, runs through
 * SweepStatuses one case at a time. The same cases then run all together, with an update trigger
 * recording which rows were written. Further tests count one user's disputes after a sweep and
 * show that a failing rule undoes the whole sweep. Others run the sweep on a worker thread that
 * hands its text to a receiver and deletes itself.
 */
#include "core/data/uConsts.h"
#include "core/data/uDataStatus.h"
#include "core/data/uThreadUpdate.h"
#include "platform/db/Connection.h"
#include "platform/db/FieldValues.h"
#include "tests/core/DisputeFixture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using tsln::test::DisputeDatabase;
using tsln::test::DisputeRow;

namespace
{

// A fixed day so the cases do not depend on the clock; most due dates below are measured from it.
const QDate Today(2026, 3, 10);
// Far enough before Today that a dispute due then is over due.
const QString LongAgo = QStringLiteral("2026-02-01 10:00:00");

struct SweepCase {
    const char* name;
    DisputeRow row;
    int status;
    QString dateHoldDue;
    bool byDueDateAlone = true; // false: the sweep keeps a status the due date alone would not give
};

// Due at or before the midnight that starts Today is due, and at or before the midnight three days
// earlier is over due, so one second after that midnight is still due. Date-only, T-separated and
// millisecond forms parse alike. An over due row moved into the last three days drops back to due,
// but one moved into the future stays over due. An ended hold is cleared to the status its due
// date gives, a running hold is kept, and resolved rows are left alone.
const SweepCase SweepCases[] = {
    { "DueLaterToday", { .queue = 2, .dateDue = "2026-03-10 10:00:00" }, StatusOnTrack, "" },
    { "DueAtMidnightToday", { .queue = 2, .dateDue = "2026-03-10 00:00:00" }, StatusDue, "" },
    { "DueTodayAsDateOnly", { .queue = 2, .dateDue = "2026-03-10" }, StatusDue, "" },
    { "DueYesterday", { .queue = 2, .dateDue = "2026-03-09 09:00:00" }, StatusDue, "" },
    { "JustUnderThreeDaysPast", { .queue = 2, .dateDue = "2026-03-07 00:00:01" }, StatusDue, "" },
    { "ThreeDaysPastAtMidnight", { .queue = 2, .dateDue = "2026-03-07 00:00:00" }, StatusOverDue, "" },
    { "OverDueStaysOverDue", { .queue = 3, .status = StatusOverDue, .dateDue = LongAgo }, StatusOverDue, "" },
    { "DueStaysDue", { .queue = 2, .status = StatusDue, .dateDue = "2026-03-09 09:00:00" }, StatusDue, "" },
    { "OverDueMovedBackWithinThreeDays",
        { .queue = 3, .status = StatusOverDue, .dateDue = "2026-03-08 10:00:00" }, StatusDue, "" },
    { "OverDueMovedToTheFuture", { .queue = 3, .status = StatusOverDue, .dateDue = "2026-04-01 10:00:00" },
        StatusOverDue, "", false },
    { "DueWithTSeparator", { .queue = 2, .dateDue = "2026-03-10T00:00:00" }, StatusDue, "" },
    { "OverDueWithMilliseconds", { .queue = 2, .dateDue = "2026-03-07 00:00:00.000" }, StatusOverDue, "" },
    { "NoDueDate", { .queue = 1 }, StatusOnTrack, "" },
    { "HoldEnded", { .queue = 2, .status = StatusHold, .dateHoldDue = "2026-03-09 12:00:00" }, StatusOnTrack,
        "" },
    { "HoldEndedAndOverDue",
        { .queue = 2, .status = StatusHold, .dateDue = LongAgo, .dateHoldDue = "2026-03-10 00:00:00" },
        StatusOverDue, "" },
    { "HoldRunningPastItsDueDate",
        { .queue = 2, .status = StatusHold, .dateDue = LongAgo, .dateHoldDue = "2026-03-20 10:00:00" },
        StatusHold, "2026-03-20 10:00:00" },
    { "ResolvedLeftAlone",
        { .queue = 6,
            .status = StatusResolved,
            .resolved = ResolvedYes,
            .dateDue = LongAgo,
            .dateHoldDue = "2026-03-01 10:00:00",
            .dateComplete = "2026-02-20 10:00:00" },
        StatusResolved, "2026-03-01 10:00:00" },
};

void PrintTo(const SweepCase& c, std::ostream* os)
{
    *os << c.name;
}

class StatusSweep : public DisputeDatabase, public ::testing::WithParamInterface<SweepCase>
{
};

class StatusSweepWrites : public DisputeDatabase
{
};

TEST_P(StatusSweep, BringsTheStatusUpToDate)
{
    const SweepCase& c = GetParam();
    const int id = addDispute(c.row);

    TDataStatus(databaseFile()).SweepStatuses(Today);

    // The hold date is empty once the sweep clears a hold, and otherwise stays as stored.
    EXPECT_EQ(stored(id).status, c.status);
    EXPECT_EQ(stored(id).dateHoldDue, c.dateHoldDue);
    // Taking a hold off decides by the same rule.
    if (c.byDueDateAlone && c.row.status != StatusHold && c.row.status != StatusResolved) {
        const QDateTime due
            = c.row.dateDue.isEmpty() ? QDateTime() : tsln::db::parseStoredDateTime(c.row.dateDue);
        // For plain rows StatusByDueDate must agree with the sweep; holds, resolved rows and the
        // kept over due case are left out because the sweep decides those differently.
        EXPECT_EQ(StatusByDueDate(due, Today), c.status);
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, StatusSweep, ::testing::ValuesIn(SweepCases),
    [](const ::testing::TestParamInfo<SweepCase>& info) { return info.param.name; });

// The sweep runs at every start over every user's disputes: it writes the disputes whose status
// the day changes and leaves the others alone, so a second sweep on the same day writes nothing.
TEST_F(StatusSweepWrites, OnlyDisputesWhoseStatusChanges)
{
    QStringList expected;
    for (const SweepCase& c : SweepCases) {
        const int id = addDispute(c.row);
        // A row should be written only when its status or hold date differs from what was stored.
        if (c.status != c.row.status || c.dateHoldDue != c.row.dateHoldDue)
            expected << QString::number(id);
    }
    exec("CREATE TABLE WRITTEN (ID INTEGER)");
    // The trigger logs every updated row id, so writes that change nothing are still caught.
    exec("CREATE TRIGGER LOGWRITES AFTER UPDATE ON USERDISPUTEITEM "
         "BEGIN INSERT INTO WRITTEN VALUES (NEW.USERDISPUTEITEMID); END");
    // Distinct ids in ascending order joined by commas, matching the expected list built in
    // insertion order, which relies on ids growing as rows are added.
    const QString written = "SELECT group_concat(ID) FROM (SELECT DISTINCT ID FROM WRITTEN ORDER BY ID)";

    TDataStatus status(databaseFile());
    status.SweepStatuses(Today);
    EXPECT_EQ(scalar(written).toString(), expected.join(','));

    exec("DELETE FROM WRITTEN");
    status.SweepStatuses(Today);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM WRITTEN").toInt(), 0);
}

TEST(StatusText, ListsDueBeforeOverDue)
{
    // The inputs are label=count pairs. Their order does not matter, and the label keeps its case
    // in the text. An unknown label or an empty list gives the default title.
    const struct {
        QStringList counts;
        const char* text;
    } cases[] = {
        { {}, "Credit Improvement Center" },
        { { "Due=2" }, "2 Due" },
        { { "Due=3", "Over Due=1" }, "3 Due and 1 Over Due" },
        { { "Over Due=1", "Due=3" }, "3 Due and 1 Over Due" },
        { { "Over Due=2" }, "2 Over Due" },
        { { "OVER DUE=4" }, "4 OVER DUE" },
        { { "Late=2" }, "Credit Improvement Center" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counts.join(", ").toStdString());
        EXPECT_EQ(StatusTextOf(c.counts), c.text);
    }
}

class StatusCount : public DisputeDatabase
{
protected:
    // Three due and one over due on Today, plus disputes that must not count.
    void addMixedDisputes(int otherUser)
    {
        // Yesterday morning, two days ago in the evening and midnight Today: all due, none three
        // days old.
        for (const char* due : { "2026-03-09 09:00:00", "2026-03-08 18:00:00", "2026-03-10 00:00:00" })
            addDispute({ .queue = 2, .dateDue = due });
        // Nine days past, so over due.
        addDispute({ .queue = 3, .dateDue = "2026-03-01 09:00:00" });
        // A running hold is not counted though its due date is long past.
        addDispute(
            { .queue = 2, .status = StatusHold, .dateDue = LongAgo, .dateHoldDue = "2026-04-01 09:00:00" });
        // Due later Today, so on track and not counted.
        addDispute({ .queue = 2, .dateDue = "2026-03-10 11:00:00" });
        // Over due, but counted only for the other user.
        addDispute({ .queue = 2, .dateDue = LongAgo, .userId = otherUser });
    }

    int addOtherUser() const
    {
        exec("INSERT INTO [USER] (FIRSTNAME, LASTNAME) VALUES ('Lee', 'Other')");
        return scalar("SELECT MAX(USERID) FROM [USER]").toInt();
    }
};

TEST_F(StatusCount, CountsTheUsersDueAndOverDueDisputes)
{
    const int other = addOtherUser();
    addMixedDisputes(other);

    // GetDisputeStatus sweeps first and then counts, so these rows need no status stored
    // beforehand.
    EXPECT_EQ(StatusTextOf(GetDisputeStatus(databaseFile(), userId(), Today)), "3 Due and 1 Over Due");
    EXPECT_EQ(RecountStatusText(connection(), other), "1 Over Due");
    EXPECT_TRUE(CountDisputeStatus(connection(), 0).isEmpty());
}

TEST_F(StatusCount, NoUserStillSweeps)
{
    const int id = addDispute({ .queue = 2, .dateDue = "2026-03-09 09:00:00" });
    // With no user nothing is counted, yet the row below shows the sweep still ran.
    EXPECT_TRUE(GetDisputeStatus(databaseFile(), 0, Today).isEmpty());
    EXPECT_EQ(stored(id).status, StatusDue);
}

TEST_F(StatusCount, AFailingRuleLeavesNoRuleApplied)
{
    const int hold = addDispute({ .queue = 2, .status = StatusHold, .dateHoldDue = "2026-03-01 10:00:00" });
    const int due = addDispute({ .queue = 2, .dateDue = "2026-03-09 09:00:00" });
    addDispute({ .queue = 2, .dateDue = LongAgo });
    // The trigger refuses any update that sets status 3, the over due status counted elsewhere in
    // these tests, so the rule for the long-past row fails.
    exec("CREATE TRIGGER NOOVERDUE BEFORE UPDATE OF STATUSID ON USERDISPUTEITEM WHEN NEW.STATUSID = 3 "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");

    EXPECT_THROW(GetDisputeStatus(databaseFile(), userId(), Today), std::exception);
    // The ended hold and the due row, which would otherwise change, keep their stored values: the
    // sweep's writes are undone together.
    EXPECT_EQ(stored(hold).status, StatusHold);
    EXPECT_EQ(stored(hold).dateHoldDue, "2026-03-01 10:00:00");
    EXPECT_EQ(stored(due).status, StatusOnTrack);
}

// Waits for the worker without a fixed sleep: events are processed until the condition holds.
bool waitUntil(const std::function<bool()>& condition)
{
    // Twenty seconds at most; qWait processes events, which the worker needs in order to deliver
    // its text and delete itself.
    QDeadlineTimer deadline(20000);
    while (!condition() && !deadline.hasExpired())
        QTest::qWait(5);
    // Checked once more so a condition met just at the deadline still counts.
    return condition();
}

class StatusThread : public DisputeDatabase
{
protected:
    // Dates far from any day the tests run on, so the thread may sweep with the real today.
    void addDisputesDueLongAgo()
    {
        // One date far in the past becomes over due and one far in the future stays on track, so
        // the text is 1 Over Due on any day the tests run.
        addDispute({ .queue = 2, .dateDue = "2001-01-10 09:00:00" });
        addDispute({ .queue = 2, .dateDue = "2100-01-10 09:00:00" });
    }
};

TEST_F(StatusThread, HandsTheTextToTheReceiverAndFreesItself)
{
    addDisputesDueLongAgo();
    QObject receiver;
    QString text;
    QPointer<TThreadUpdate> thread = StartStatusThread(
        userId(), &receiver, [&](const QString& t) { text = t; }); // the data module's file

    // A null QPointer means the thread object has deleted itself.
    ASSERT_TRUE(waitUntil([&] { return !text.isEmpty() && thread.isNull(); }));
    EXPECT_EQ(text, "1 Over Due");
}

TEST_F(StatusThread, AReceiverDestroyedFirstGetsNothing)
{
    addDisputesDueLongAgo();
    auto receiver = std::make_unique<QObject>();
    bool called = false;
    QPointer<TThreadUpdate> thread = StartStatusThread(
        userId(), receiver.get(), [&](const QString&) { called = true; }, databaseFile());
    // Destroying the receiver before the result arrives must drop the callback but not the sweep's
    // writes.
    receiver.reset();

    ASSERT_TRUE(waitUntil([&] { return thread.isNull(); }));
    QTest::qWait(20);
    EXPECT_FALSE(called);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERDISPUTEITEM WHERE STATUSID = 3").toInt(), 1);
}

TEST_F(StatusThread, AnUnreadableDatabaseLeavesThePanelAsItWas)
{
    const QString garbage = QDir(QFileInfo(databaseFile()).path()).filePath("garbage.db");
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(8192, 'x'));
    file.close();
    const QString missing = QDir(QFileInfo(databaseFile()).path()).filePath("missing.db");

    for (const QString& path : { garbage, missing }) {
        SCOPED_TRACE(path.toStdString());
        QObject receiver;
        bool called = false;
        QPointer<TThreadUpdate> thread = StartStatusThread(
            userId(), &receiver, [&](const QString&) { called = true; }, path);
        ASSERT_TRUE(waitUntil([&] { return thread.isNull(); }));
        QTest::qWait(20);
        EXPECT_FALSE(called);
    }
    // Opening a missing path must not create the file.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(StatusThread, TheWindowCanWriteWhileTheSweepRuns)
{
    addDisputesDueLongAgo();
    const int id = addDispute({ .queue = 1 });
    QObject receiver;
    QString text;

    // The window holds the write lock when the sweep starts; the sweep waits for it.
    exec("BEGIN IMMEDIATE");
    exec(QStringLiteral(
        "UPDATE USERDISPUTEITEM SET ACCTNAME = 'Written by the window' WHERE USERDISPUTEITEMID = %1")
             .arg(id));
    // Started while the lock is held, so the sweep must wait rather than fail.
    QPointer<TThreadUpdate> thread = StartStatusThread(
        userId(), &receiver, [&](const QString& t) { text = t; }, databaseFile());
    exec("COMMIT");
    // And writes again while the sweep may be writing.
    for (int i = 0; i < 20; ++i)
        exec(QStringLiteral("UPDATE USERDISPUTEITEM SET QUEUEID = %1 WHERE USERDISPUTEITEMID = %2")
                 .arg(1 + i % 5)
                 .arg(id));

    ASSERT_TRUE(waitUntil([&] { return !text.isEmpty() && thread.isNull(); }));
    EXPECT_EQ(text, "1 Over Due");
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT ACCTNAME FROM USERDISPUTEITEM WHERE USERDISPUTEITEMID = %1").arg(id)),
        "Written by the window");
    // The last of the twenty updates sets the queue to 1 + 19 % 5 = 5, so none of the window's
    // writes were lost to the sweep.
    EXPECT_EQ(stored(id).queue, 5);
}

TEST_F(StatusThread, DestroyingARunningThreadJoinsIt)
{
    addDisputesDueLongAgo();
    // The window holds the write lock, so the sweep is still waiting when its thread is destroyed.
    exec("BEGIN IMMEDIATE");
    {
        // On the stack, so leaving the block runs the destructor while the sweep still waits for
        // the lock.
        TThreadUpdate thread(userId(), databaseFile());
        thread.start();
        // Releasing the lock lets the waiting sweep finish before the destructor returns.
        exec("COMMIT");
    }
    // The destructor waited for the sweep to end.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERDISPUTEITEM WHERE STATUSID = 3").toInt(), 1);
}

} // namespace
