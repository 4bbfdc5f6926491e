// The program's database work on a generated database of 10 users with 10,000 disputes each
// (bench/BigDatabase.h). Run: build/bench/db_bench
//   BM_StatusSweep            the start-up status sweep when little changed (rows_written: rows
//                             the sweep wrote per run)
//   BM_StatusSweepNextDay     the sweep on each following day: the disputes that day makes due or
//                             over due are written
//   BM_StatusCount            the status bar's count of one user's due and over-due disputes
//   BM_OpenDisputeList/N      a list of N disputes opened and its first screen of cells read
//                             (heap_bytes: memory the open list holds)
//   BM_CountDisputeList/N     a list of N disputes opened and its RecordCount asked
//   BM_OpenSortedDisputeList  one user's disputes by due date opened and its first screen read
//   BM_DeleteRuleCount        the rule that keeps a bureau with disputes from being deleted
//   BM_OpenAfterKilledRun     opening the database and its first query after a run that was
//                             killed while writing (wal_bytes: the log left on disk after the open)
//
// Instruction counts are the stable figure on a shared machine. The probes open one list of N rows
// and read its first screen, nothing else inside; the database is generated once beforehand:
//   build/bench/db_bench --save-db /tmp/big.db
//   valgrind --tool=callgrind --toggle-collect='*probe*' build/bench/db_bench --probe-open 10000 /tmp/big.db
//   callgrind_annotate --inclusive=yes callgrind.out.<pid> | grep probe
// probeFirstOpen is the first list of a run, probeOpenList one opened again as the benchmark does,
// probeCount its RecordCount asked afterwards.
// --probe-sorted <path> opens the first user's disputes by due date (probeSortedList), on the
// one-user databases of queue_bench --save-db as on this one.

#include "bench/BigDatabase.h"
#include "core/data/uDataStatus.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cstdio>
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

// A grid shows about forty rows: their cells are what a list reads at first. The grid shows rows
// as they are read and does not count them (every list here has more than forty).
void readFirstScreen(Query& query)
{
    for (int row = 0; row < 40; ++row)
        for (int i = 0; i < query.FieldCount(); ++i)
            benchmark::DoNotOptimize(query.Fields(i)->TextAt(row));
}

// The disputes of the first user (10,000) or of everyone (100,000).
void setDisputeList(Query& query, qint64 rows)
{
    const bool oneUser = rows == tsln::bench::BenchDisputesPerUser;
    query.SetSQL({ QStringLiteral("SELECT * FROM TITLEDUSERDISPUTEITEM"),
        oneUser ? QStringLiteral("WHERE USERID = :USERID") : QString(),
        QStringLiteral("ORDER BY USERDISPUTEITEMID") });
    if (oneUser)
        query.ParamByName(QStringLiteral("USERID"))->SetAsInteger(tsln::bench::firstUserId());
}

// A user's disputes in the queue screen's order, as a list sorted by due date opens them.
void setSortedDisputeList(Query& query)
{
    query.SetSQL({ QStringLiteral("SELECT * FROM TITLEDUSERDISPUTEITEM WHERE USERID = :USERID"),
        QStringLiteral("ORDER BY DATEDUE, DATEENTERED") });
    query.ParamByName(QStringLiteral("USERID"))->SetAsInteger(tsln::bench::firstUserId());
}

void BM_OpenDisputeList(benchmark::State& state)
{
    auto connection = Connection::openExisting(sharedBigDatabase());
    Query query(connection.get());
    setDisputeList(query, state.range(0));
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

// What a caller that asks a freshly opened list for its RecordCount pays.
void BM_CountDisputeList(benchmark::State& state)
{
    auto connection = Connection::openExisting(sharedBigDatabase());
    Query query(connection.get());
    setDisputeList(query, state.range(0));
    for (auto _ : state) {
        query.Open();
        if (query.RecordCount() != state.range(0))
            state.SkipWithError("unexpected row count");
        state.PauseTiming();
        query.Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CountDisputeList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_OpenSortedDisputeList(benchmark::State& state)
{
    auto connection = Connection::openExisting(sharedBigDatabase());
    Query query(connection.get());
    setSortedDisputeList(query);
    for (auto _ : state) {
        query.Open();
        readFirstScreen(query);
        state.PauseTiming();
        query.Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenSortedDisputeList)->Unit(benchmark::kMillisecond);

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

// noipa: identical probes must not be folded into one.
[[gnu::noipa]] void probeFirstOpen(Query& query)
{
    query.Open();
    readFirstScreen(query);
}

[[gnu::noipa]] void probeOpenList(Query& query)
{
    query.Open();
    readFirstScreen(query);
}

[[gnu::noipa]] int probeCount(Query& query)
{
    return query.RecordCount();
}

[[gnu::noipa]] void probeSortedList(Query& query)
{
    query.Open();
    readFirstScreen(query);
}

int probeSorted(const QString& path)
{
    auto connection = Connection::openExisting(path);
    Query query(connection.get());
    setSortedDisputeList(query);
    // The first open of a run opens the reader connection: the probe is the second.
    query.Open();
    query.Close();
    probeSortedList(query);
    std::printf("first due %s\n", qPrintable(query.FieldByName(QStringLiteral("DATEDUE"))->AsString()));
    return 0;
}

int probeOpen(qint64 rows, const QString& path)
{
    auto connection = Connection::openExisting(path);
    Query query(connection.get());
    setDisputeList(query, rows);
    probeFirstOpen(query);
    query.Close();
    const size_t before = heapInUse();
    probeOpenList(query);
    const size_t held = heapInUse() - before;
    const int count = probeCount(query);
    std::printf("rows %d heap_bytes %zu\n", count, held);
    return count == rows ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("--save-db"))
        return QFile::copy(tsln::bench::generateBigDatabase(), args[2]) ? 0 : 1;
    if (args.size() == 4 && args[1] == QStringLiteral("--probe-open"))
        return probeOpen(args[2].toLongLong(), args[3]);
    if (args.size() == 3 && args[1] == QStringLiteral("--probe-sorted"))
        return probeSorted(args[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
