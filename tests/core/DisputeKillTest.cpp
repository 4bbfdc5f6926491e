#include "tests/core/DisputeFixture.h"

#include "core/uConsts.h"
#include "core/uError.h"
#include "platform/db/Query.h"
#include "tests/support/ChildProcess.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>

using namespace tsln;

namespace
{

const char* const DatabaseEnv = "TSLN_TEST_KILL_DATABASE";
const char* const DisputeEnv = "TSLN_TEST_KILL_DISPUTE";
const char* const UserEnv = "TSLN_TEST_KILL_USER";

// The saving side: puts the dispute on hold and takes it off again, each move with its history
// row, and reports each saved move on its standard output until it is killed.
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
    for (int move = 1; move < 100000; ++move) {
        dispute.ToggleHold();
        std::printf("saved %d\n", move);
        std::fflush(stdout);
    }
    return 0;
}

class DisputeKill : public test::DisputeDatabase
{
};

// Killed at any moment while it saves, the program leaves each move with its history row or
// leaves neither: the count of hold and off-hold rows always matches the stored status.
TEST_F(DisputeKill, AKilledSaveLeavesEveryMoveWithItsHistoryOrNeither)
{
    const int id = addDispute({ .queue = 2, .status = StatusOnTrack, .dateDue = "2026-03-01 09:00:00" });
    for (const int movesBeforeKill : { 1, 2, 3, 5, 8, 13, 21, 34 }) {
        SCOPED_TRACE(movesBeforeKill);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(DatabaseEnv, databaseFile());
        environment.insert(DisputeEnv, QString::number(id));
        environment.insert(UserEnv, QString::number(userId()));
        program.setProcessEnvironment(environment);
        program.start(
            QCoreApplication::applicationFilePath(), test::childArguments("DisputeMovesUntilKilled"));
        ASSERT_TRUE(program.waitForStarted());

        int saved = 0;
        while (saved < movesBeforeKill) {
            if (!program.canReadLine() && !program.waitForReadyRead(30000))
                break;
            while (program.canReadLine() && saved < movesBeforeKill)
                if (program.readLine().startsWith("saved"))
                    ++saved;
        }
        ASSERT_EQ(saved, movesBeforeKill) << program.readAllStandardError().toStdString();
        program.kill();
        ASSERT_TRUE(program.waitForFinished(30000));

        const QStringList titles = historyTitles(id);
        const auto holds = titles.count(QStringLiteral("Dispute Put on Hold"));
        const auto offs = titles.count(QStringLiteral("Dispute Taken off Hold"));
        const bool onHold = stored(id).status == StatusHold;
        EXPECT_EQ(holds, offs + (onHold ? 1 : 0))
            << "on hold: " << onHold << ", history: " << titles.join(", ").toStdString();
        EXPECT_GE(holds + offs, movesBeforeKill);
    }
}

} // namespace
