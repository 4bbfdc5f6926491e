// The dispute queue screen on the generated database (bench/BigDatabase.h): one user's 10,000
// disputes loaded into their queues. Run: build/bench/queue_bench (TSLN_BENCH_DATABASE: below)
//   BM_PrepareQueueScreen   the screen created and prepared: disputes read, the bureau filter
//                           filled, the six lists filled (heap_bytes: memory the open screen holds)
//   BM_FilterQueues         the lists filled again for a change of the bureau filter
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
#include "core/data/uTSLNActionDoc.h"
#include "platform/sys/ProgramFolder.h"
#include "platform/ui/MessageBox.h"
#include "records/uBrwsUserQueue.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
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
