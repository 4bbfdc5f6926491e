// The program's database work on a generated database of 10 users with 10,000 disputes each
// (bench/BigDatabase.h). Run: build/bench/db_bench
//   BM_StatusSweep            the start-up status sweep when little changed (rows_written: rows
//                             the sweep wrote per run)
//   BM_StatusSweepNextDay     the sweep on each following day: the disputes that day makes due or
//                             over due are written
//   BM_StatusCount            the status bar's count of one user's due and over-due disputes
//   BM_OpenDisputeList/N      a list of N disputes opened and its first screen of cells read
//                             (heap_bytes: memory the open list holds)
//   BM_DeleteRuleCount        the rule that keeps a bureau with disputes from being deleted
//   BM_OpenAfterKilledRun     opening the database and its first query after a run that was
//                             killed while writing (wal_bytes: the log left on disk after the open)

#include "bench/BigDatabase.h"
#include "core/uDataStatus.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

using tsln::bench::BenchToday;
using tsln::bench::sharedBigDatabase;
using tsln::db::Connection;
using tsln::db::Query;

namespace
{

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

void BM_StatusSweep(benchmark::State& state)
{
    TDataStatus status(sharedBigDatabase());
    status.SweepStatuses(BenchToday); // the day's changes: the runs that follow find little to do
    qint64 written = 0;
    for (auto _ : state) {
        const qint64 before = status.DatabaseConnection().totalChanges();
        status.SweepStatuses(BenchToday);
        written += status.DatabaseConnection().totalChanges() - before;
    }
    state.counters["rows_written"] = benchmark::Counter(double(written), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StatusSweep)->Unit(benchmark::kMillisecond);

void BM_StatusSweepNextDay(benchmark::State& state)
{
    TDataStatus status(tsln::bench::generateBigDatabase());
    status.SweepStatuses(BenchToday);
    qint64 written = 0;
    int day = 0;
    for (auto _ : state) {
        const qint64 before = status.DatabaseConnection().totalChanges();
        status.SweepStatuses(BenchToday.addDays(++day));
        written += status.DatabaseConnection().totalChanges() - before;
    }
    state.counters["rows_written"] = benchmark::Counter(double(written), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StatusSweepNextDay)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StatusCount(benchmark::State& state)
{
    auto connection = Connection::openExisting(sharedBigDatabase());
    for (auto _ : state)
        benchmark::DoNotOptimize(CountDisputeStatus(*connection, tsln::bench::firstUserId()));
}
BENCHMARK(BM_StatusCount)->Unit(benchmark::kMillisecond);

// A grid shows about forty rows: their cells are what a list reads at first.
void readFirstScreen(Query& query)
{
    const int rows = std::min(query.RecordCount(), 40);
    for (int row = 0; row < rows; ++row)
        for (int i = 0; i < query.FieldCount(); ++i)
            benchmark::DoNotOptimize(query.Fields(i)->TextAt(row));
}

void BM_OpenDisputeList(benchmark::State& state)
{
    auto connection = Connection::openExisting(sharedBigDatabase());
    const bool oneUser = state.range(0) == tsln::bench::BenchDisputesPerUser;
    Query query(connection.get());
    query.SetSQL({ QStringLiteral("SELECT * FROM TITLEDUSERDISPUTEITEM"),
        oneUser ? QStringLiteral("WHERE USERID = :USERID") : QString(),
        QStringLiteral("ORDER BY USERDISPUTEITEMID") });
    if (oneUser)
        query.ParamByName(QStringLiteral("USERID"))->SetAsInteger(tsln::bench::firstUserId());
    size_t held = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        query.Open();
        readFirstScreen(query);
        state.PauseTiming();
        held = heapInUse() - before;
        if (query.RecordCount() != state.range(0))
            state.SkipWithError("unexpected row count");
        query.Close();
        state.ResumeTiming();
    }
    state.counters["heap_bytes"] = double(held);
}
BENCHMARK(BM_OpenDisputeList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_DeleteRuleCount(benchmark::State& state)
{
    auto connection = Connection::openExisting(sharedBigDatabase());
    Query count(connection.get());
    count.SetSQL({ QStringLiteral("SELECT COUNT(*) FROM USERDISPUTEITEM WHERE USERBUREAUID = :KEY") });
    qint64 key = 1;
    for (auto _ : state) {
        count.ParamByName(QStringLiteral("KEY"))->SetAsInteger(key++ % 30 + 1);
        count.Open();
        benchmark::DoNotOptimize(count.Fields(0)->AsInteger());
        count.Close();
    }
}
BENCHMARK(BM_DeleteRuleCount)->Unit(benchmark::kMillisecond);

// A run of the program that rewrites every dispute and is killed before it closes the database.
void killedRun(const QString& path)
{
    const pid_t child = fork();
    if (child == 0) {
        auto connection = Connection::openExisting(path);
        for (int pass = 0; pass < 4; ++pass)
            connection->exec(QStringLiteral("UPDATE USERDISPUTEITEM SET NOTES = 'pass %1'").arg(pass));
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

void BM_OpenAfterKilledRun(benchmark::State& state)
{
    const QString path = tsln::bench::generateBigDatabase();
    const QString wal = path + QStringLiteral("-wal");
    double walBefore = 0, walAfter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        killedRun(path);
        walBefore = double(QFileInfo(wal).size());
        state.ResumeTiming();
        auto connection = Connection::openExisting(path);
        Query first(connection.get());
        first.SetSQL({ QStringLiteral("SELECT * FROM USERBRIEF WHERE USERID = 1") });
        first.Open();
        benchmark::DoNotOptimize(first.RecordCount());
        state.PauseTiming();
        walAfter = double(QFileInfo(wal).size());
        first.Close();
        connection.reset();
        state.ResumeTiming();
    }
    state.counters["wal_bytes_left_by_killed_run"] = walBefore;
    state.counters["wal_bytes"] = walAfter;
}
BENCHMARK(BM_OpenAfterKilledRun)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
