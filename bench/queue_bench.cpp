// The dispute queue screen on the generated database (bench/BigDatabase.h): one user's 10,000
// disputes loaded into their queues. Run: build/bench/queue_bench (TSLN_BENCH_DATABASE: below)
//   BM_PrepareQueueScreen   the screen created and prepared: disputes read, the bureau filter
//                           filled, the six lists filled (heap_bytes: memory the open screen holds)
//   BM_FilterQueues         the lists filled again for a change of the bureau filter
// Figures before and after the changes: bench/queue_figures.md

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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    QString database = qEnvironmentVariable("TSLN_BENCH_DATABASE");
    if (database.isEmpty())
        database = tsln::bench::sharedBigDatabase();
    else if (!QFile::exists(database))
        QFile::copy(tsln::bench::generateBigDatabase(), database);
    data.Connect(database);
    CurrentUserId = tsln::bench::firstUserId();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Data = nullptr;
    return 0;
}
