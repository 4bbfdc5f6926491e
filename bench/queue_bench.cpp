// The dispute queue screen on the generated database (bench/BigDatabase.h): one user's 10,000
// disputes loaded into their queues. Run: build/bench/queue_bench (TSLN_BENCH_DATABASE: below)
//   BM_PrepareQueueScreen   the screen created and prepared: disputes read, the bureau filter
//                           filled, the six lists filled (heap_bytes: memory the open screen holds)
//   BM_FilterQueues         the lists filled again for a change of the bureau filter
//   BM_SaveWaitingMoves     one printed letter's moves saved for 1k, 10k and 100k disputes (rows
//                           added for the run and rolled back, so the database stays as it was)
//   BM_SaveOneLetterAmongDisputes  a letter of three disputes saved with its moves, for one user
//                           with 1k, 10k and 100k disputes
// Figures before and after the changes: bench/queue_figures.md
//
// The probes measure one step on a database of one user with N disputes, made once beforehand:
//   build/bench/queue_bench --save-db 10000 /tmp/queue10k.db
//   valgrind --tool=callgrind --toggle-collect='*probe*' build/bench/queue_bench --probe-screen /tmp/queue10k.db
//   callgrind_annotate --inclusive=yes callgrind.out.<pid> | grep probe
// --probe-screen: the screen created, prepared and painted (heap_bytes: what it holds then);
// --probe-next: one Next press on the first dispute of the follow-up queue.

#include "bench/BigDatabase.h"
#include "core/data/uConsts.h"
#include "core/data/uData.h"
#include "core/data/uMy.h"
#include "core/data/uTSLNObjects.h"
#include "core/data/uTSLNActionDoc.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/sys/ProgramFolder.h"
#include "platform/ui/MessageBox.h"
#include "records/uBrwsUserQueue.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>

#include <memory>

namespace
{

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

int loadedRows(const TfrmBrwsUserQueue& screen)
{
    int rows = 0;
    for (int queue = 1; queue <= TfrmBrwsUserQueue::QueueCount; ++queue)
        rows += screen.QueueList(queue)->topLevelItemCount();
    return rows;
}

void BM_PrepareQueueScreen(benchmark::State& state)
{
    size_t heap = 0;
    int rows = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        std::unique_ptr<TfrmBrwsUserQueue> screen(CreateForm<TfrmBrwsUserQueue>());
        screen->PrepareWindow();
        heap = heapInUse() - before;
        rows = loadedRows(*screen);
    }
    state.counters["rows"] = rows;
    state.counters["heap_bytes"] = double(heap);
}
BENCHMARK(BM_PrepareQueueScreen)->Unit(benchmark::kMillisecond);

void BM_FilterQueues(benchmark::State& state)
{
    std::unique_ptr<TfrmBrwsUserQueue> screen(CreateForm<TfrmBrwsUserQueue>());
    screen->PrepareWindow();
    QComboBox* filter = screen->cmbxBureauId;
    int index = 0;
    for (auto _ : state) {
        index = (index + 1) % filter->count(); // each bureau in turn, then all of them
        filter->setCurrentIndex(index);
    }
    state.counters["bureaus"] = filter->count() - 1;
}
BENCHMARK(BM_FilterQueues)->Unit(benchmark::kMillisecond);

// Disputes of the first user moving from the first queue to the second, each waiting for the one
// printed letter that covers them all.
int addWaitingDisputes(tsln::db::Connection& connection, int count)
{
    const auto run = [&connection](const QString& sql, const QVariantList& values = {}) {
        tsln::db::Statement statement(connection, sql);
        for (int i = 0; i < values.size(); ++i)
            statement.bind(i + 1, values.at(i));
        statement.step();
    };
    run(QStringLiteral("CREATE TEMP TABLE BENCHKEYS (ID INTEGER PRIMARY KEY)"));
    run(QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < ?2) "
                       "INSERT INTO USERDISPUTEITEM (USERID, ACCTNAME, QUEUEID, STATUSID) "
                       "SELECT ?1, 'Bench ' || I, 1, 1 FROM N"),
        { tsln::bench::firstUserId(), count });
    run(QStringLiteral("INSERT INTO BENCHKEYS SELECT USERDISPUTEITEMID FROM USERDISPUTEITEM "
                       "ORDER BY USERDISPUTEITEMID DESC LIMIT ?1"),
        { count });
    run(QStringLiteral("INSERT INTO WAITINGMOVE (USERDISPUTEITEMID, CURRENTQID, STATUSID, QUEUEID, RESOLVEDID, "
                       "DATEDUE) SELECT ID, 2, 1, 1, 1, '2026-04-10 09:00:00' FROM BENCHKEYS"));
    run(QStringLiteral("INSERT INTO USERPRINTHIST (USERID, TITLE, ITEMTYPE) VALUES (?1, 'Bench', 'DISPUTE')"),
        { tsln::bench::firstUserId() });
    const int hist = int(connection.lastInsertRowId());
    run(QStringLiteral("INSERT INTO USERPRINTHISTITEM SELECT ?1, ID, 'DISPUTE' FROM BENCHKEYS"), { hist });
    run(QStringLiteral("DROP TABLE BENCHKEYS"));
    return hist;
}

void BM_SaveWaitingMoves(benchmark::State& state)
{
    tsln::db::Connection& connection = Data->DatabaseConnection();
    tsln::db::Transaction added(connection); // rolled back at the end
    const int hist = addWaitingDisputes(connection, int(state.range(0)));
    for (auto _ : state) {
        tsln::db::Transaction save(connection); // a savepoint, rolled back for the next round
        TDispute::SaveWaitingMoves(hist);
    }
    state.counters["disputes"] = double(state.range(0));
}
BENCHMARK(BM_SaveWaitingMoves)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The database the benchmarks run on, connected again after one that runs on a database of its own.
QString benchDatabase;

// Print Pending's usual letter: three disputes, recorded with their moves, for a user with N
// disputes in all. The save must not grow with the disputes the letter does not cover.
void BM_SaveOneLetterAmongDisputes(benchmark::State& state)
{
    static QMap<int, QString> generated; // benchmark runs the function more than once
    const int disputes = int(state.range(0));
    if (!generated.contains(disputes))
        generated.insert(disputes, tsln::bench::generateOneUserDatabase(disputes));
    Data->Connect(generated.value(disputes));
    {
        tsln::db::Connection& connection = Data->DatabaseConnection();
        tsln::db::Transaction added(connection); // rolled back at the end
        const int hist = addWaitingDisputes(connection, 3);
        for (auto _ : state) {
            tsln::db::Transaction save(connection); // a savepoint, rolled back for the next round
            TDispute::SaveWaitingMoves(hist);
        }
    }
    Data->Connect(benchDatabase);
    state.counters["disputes"] = double(disputes);
}
BENCHMARK(BM_SaveOneLetterAmongDisputes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// noipa: the probes must stay functions of their own for --toggle-collect.
[[gnu::noipa]] std::unique_ptr<TfrmBrwsUserQueue> probeQueueScreen()
{
    std::unique_ptr<TfrmBrwsUserQueue> screen(CreateForm<TfrmBrwsUserQueue>());
    screen->PrepareWindow();
    screen->resize(640, 560);
    // Drawing asks the lists for the rows they show.
    benchmark::DoNotOptimize(screen->grab());
    return screen;
}

[[gnu::noipa]] void probeNextPress(TfrmBrwsUserQueue& screen)
{
    screen.actNext->trigger();
}

int probeScreen(bool nextPress)
{
    const size_t before = heapInUse();
    std::unique_ptr<TfrmBrwsUserQueue> screen = probeQueueScreen();
    std::printf("rows %d heap_bytes %zu\n", loadedRows(*screen), heapInUse() - before);
    if (!nextPress)
        return 0;
    QTreeWidget* followUp = screen->QueueList(2);
    if (followUp->topLevelItemCount() == 0)
        return 1;
    followUp->setCurrentItem(followUp->topLevelItem(0));
    probeNextPress(*screen);
    std::printf("waiting moves %d\n", screen->CountNeedsPrinting());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QStringLiteral("--save-db"))
        return QFile::copy(tsln::bench::generateOneUserDatabase(args[2].toInt()), args[3]) ? 0 : 1;
    QTemporaryDir folder;
    tsln::sys::setProgramFolderOverride(folder.path());
    QFile::copy(QStringLiteral(TSLN_SOURCE_DIR "/resources/ToolTips.xml"),
        folder.filePath(QStringLiteral("ToolTips.xml")));
    // No box may wait for an answer in a measured run.
    tsln::ui::setMessageAnswerer([](const tsln::ui::ShownMessage&) { return tsln::ui::Answer::Ok; });
    InitializeMy();
    InitializeActionDocList();
    TData data;
    Data = &data;
    // TSLN_BENCH_DATABASE keeps the generated database in a file for later runs (a run under
    // callgrind then measures the screen, not the generation).
    const bool probe = args.size() == 3 && args[1].startsWith(QStringLiteral("--probe-"));
    QString database = probe ? args[2] : qEnvironmentVariable("TSLN_BENCH_DATABASE");
    if (database.isEmpty())
        database = tsln::bench::sharedBigDatabase();
    else if (!QFile::exists(database))
        QFile::copy(tsln::bench::generateBigDatabase(), database);
    data.Connect(database);
    benchDatabase = database;
    CurrentUserId = tsln::bench::firstUserId();
    if (probe) {
        const int result = probeScreen(args[1] == QStringLiteral("--probe-next"));
        Data = nullptr;
        return result;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Data = nullptr;
    return 0;
}
