#include "tests/core/DisputeFixture.h"

#include "core/data/uConsts.h"
#include "core/data/ErrorReporting.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/KillAtRowChange.h"

#include <QProcess>

using namespace tsln;

namespace
{

const char* const DatabaseEnv = "TSLN_TEST_KILL_DATABASE";
const char* const DisputeEnv = "TSLN_TEST_KILL_DISPUTE";
const char* const UserEnv = "TSLN_TEST_KILL_USER";
const char* const KillAtEnv = "TSLN_TEST_KILL_AT_ROW";

// The saving side: puts the dispute on hold and takes it off again, each move with its history
// row, until it is killed at the row change the test chose.
TSLN_CHILD_ENTRY(DisputeMovesUntilKilled)
{
    TData data;
    Data = &data;
    data.Connect(qEnvironmentVariable(DatabaseEnv));
    CurrentUserId = qEnvironmentVariableIntValue(UserEnv);
    ui::setMessageAnswerer([](const ui::ShownMessage&) { return ui::Answer::Ok; });
    SetErrorDialogSeam([](const QString&, const QString&) {});

    db::Query query(&data.DatabaseConnection());
    query.SetSQL({ QStringLiteral("select UserDisputeItemId, AcctName, DateComplete, DateDue, DateEntered, "
                                  "dspBureauName, QueueId, QueueTitle, ResolvedId, ResolvedTitle, StatusId, "
                                  "StatusTitle, UserBureauId, DateHoldDue,BureauId,RPTMail "
                                  "from TitledUserDisputeItem Where UserDisputeItemId = :ID") });
    query.ParamByName(QStringLiteral("ID"))->SetAsInteger(qEnvironmentVariableIntValue(DisputeEnv));
    query.Open();
    TDispute dispute(query);
    test::killAtRowChange(data.DatabaseConnection().handle(), qEnvironmentVariableIntValue(KillAtEnv));
    for (int move = 0; move < 100; ++move)
        dispute.ToggleHold();
    return 0;
}

class DisputeKill : public test::DisputeDatabase
{
};

// Killed at any row change while it saves moves, the program leaves each move with its history row
// or leaves neither: the count of hold and off-hold rows always matches the stored status.
TEST_F(DisputeKill, AKilledSaveLeavesEveryMoveWithItsHistoryOrNeither)
{
    const int id = addDispute({ .queue = 2, .status = StatusOnTrack, .dateDue = "2026-03-01 09:00:00" });
    // Each move changes two rows, the dispute and then its history: odd numbers kill the program
    // in a dispute's write, even numbers in a history row's.
    for (int killAtRow = 1; killAtRow <= 8; ++killAtRow) {
        SCOPED_TRACE(killAtRow);
        QProcess program;
        test::startChild(program, QStringLiteral("DisputeMovesUntilKilled"),
            { { DatabaseEnv, databaseFile() }, { DisputeEnv, QString::number(id) },
                { UserEnv, QString::number(userId()) }, { KillAtEnv, QString::number(killAtRow) } });
        ASSERT_TRUE(program.waitForFinished(60000));
        ASSERT_EQ(program.exitStatus(), QProcess::CrashExit) << program.readAll().toStdString();

        const QStringList titles = historyTitles(id);
        const auto holds = titles.count(QStringLiteral("Dispute Put on Hold"));
        const auto offs = titles.count(QStringLiteral("Dispute Taken off Hold"));
        const bool onHold = stored(id).status == StatusHold;
        EXPECT_EQ(holds, offs + (onHold ? 1 : 0))
            << "on hold: " << onHold << ", history: " << titles.join(", ").toStdString();
    }
}

} // namespace
