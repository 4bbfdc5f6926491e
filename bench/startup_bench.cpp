// Start-up to the drawn main window on the generated database (bench/BigDatabase.h), against an
// empty Qt program. Each start is a process of its own: this program run with --start=empty,
// --start=label or --start=program, which reports its times from the start of main.
// Run: build/bench/startup_bench
//   BM_StartUp/0   an empty Qt program: its window drawn
//   BM_StartUp/1   the program: its main window drawn (status_ms: until the status bar shows the
//                  counts of the start-up sweep)
//   BM_StartUp/2   an empty Qt program whose window shows one label: the fonts any text costs
//   BM_StartUp/3   the program after a killed run left a long write-ahead log (LongLogBytes) beside
//                  the database (status_ms: until the database is open and the status panel
//                  leaves its "opening" text)
// Instructions to the drawn window (the stable figure): --prepare=DIR, then for each start
//   XDG_CONFIG_HOME=DIR/config QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind
//     --separate-threads=yes build/bench/startup_bench --start=program --exit-at-window
// and read the main thread's total (the file ending in -01). --exit-at-window leaves the process
// as soon as the first paint is done, so neither the sweep's wait nor the shutdown is counted.
// --prepare-long-log=DIR leaves the same home with a long log left by a killed writer; the first
// start reads it back in, so prepare again before each start to be counted.

#include "app/FormRegistration.h"
#include "bench/BigDatabase.h"
#include "core/main/MainStatusBar.h"
#include "core/data/uData.h"
#include "core/main/uMain.h"
#include "core/data/uMy.h"
#include "core/data/uTSLNActionDoc.h"
#include "platform/db/Connection.h"
#include "platform/sys/ProgramFolder.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

QElapsedTimer sinceMain;
bool exitAtWindow = false;

// Reports the first paint of the window, then (for the program) the status text of the sweep.
class DrawnWatch : public QObject
{
public:
    DrawnWatch(QWidget* window, TStatusPanels* status)
        : m_status(status)
        , m_firstText(status ? status->PanelText(1) : QString())
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_drawn) {
            m_drawn = true;
            std::printf("window %.3f\n", sinceMain.nsecsElapsed() / 1e6);
            std::fflush(stdout);
            // Once the whole window is drawn (the children paint in the same pass).
            if (exitAtWindow)
                QMetaObject::invokeMethod(
                    this, [] { std::_Exit(0); }, Qt::QueuedConnection);
            QTimer::singleShot(0, this, [this] { waitForStatus(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void waitForStatus()
    {
        if (!m_status || m_status->PanelText(1) != m_firstText || sinceMain.elapsed() > 10000) {
            std::printf("status %.3f\n", sinceMain.nsecsElapsed() / 1e6);
            std::fflush(stdout);
            QCoreApplication::quit();
            return;
        }
        QTimer::singleShot(1, this, [this] { waitForStatus(); });
    }

    TStatusPanels* m_status;
    QString m_firstText;
    bool m_drawn = false;
};

int startEmpty(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(800, 600);
    DrawnWatch watch(&window, nullptr);
    window.show();
    return app.exec();
}

// The floor of any window with text: the first text loads the fonts.
int startLabel(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(800, 600);
    window.setCentralWidget(new QLabel(QStringLiteral("Tessaline"), &window));
    DrawnWatch watch(&window, nullptr);
    window.show();
    return app.exec();
}

// The program block of app/main.cpp.
int startProgram(int argc, char** argv)
{
    tsln::ui::Application app(argc, argv);
    // The benchmark lives outside the program folder that holds the pictures and pages.
    tsln::sys::setProgramFolderOverride(QStringLiteral(TSLN_PROGRAM_DIR));
    // A box would wait for a user: it is answered at once and named on stderr.
    tsln::ui::setMessageAnswerer([](const tsln::ui::ShownMessage& message) {
        std::fprintf(stderr, "message: %s\n", qPrintable(message.text));
        return tsln::ui::Answer::No;
    });
    InitializeActionDocList();
    InitializeMy();
    RegisterProgramForms();
    Data = new TData(&app);
    Data->DataModuleCreate();
    TfrmMain window;
    tsln::ui::guarded([&window] { window.FormCreate(); });
    DrawnWatch watch(&window, window.StatusBar);
    window.show();
    return app.exec();
}

// The generated database as the program finds it: TSLN.MDB in the folder of the DBPath setting,
// with the first user chosen. The program's settings live in <home>/config.
void prepareHome(const QString& home)
{
    const QString folder = QDir(home).filePath(QStringLiteral("data"));
    QDir().mkpath(folder);
    QFile::rename(tsln::bench::generateBigDatabase(), QDir(folder).filePath(QStringLiteral("TSLN.MDB")));
    QDir().mkpath(QDir(home).filePath(QStringLiteral("config/Torvane")));
    QFile settings(QDir(home).filePath(QStringLiteral("config/Torvane/Tessaline.conf")));
    if (settings.open(QIODevice::WriteOnly))
        settings.write("[General]\nDBPath=" + QFile::encodeName(folder) + "\n");
    settings.close();
    // The current user is a setting of the database itself.
    tsln::db::Connection::openExisting(QDir(folder).filePath(QStringLiteral("TSLN.MDB")))
        ->exec(QStringLiteral("INSERT INTO SYSINFO (APPID, USERID, INFOKEY, INFOVALUE) "
                              "VALUES (0, 0, 'CurrentUserId', '1')"));
}

QString databaseOf(const QString& home)
{
    return QDir(home).filePath(QStringLiteral("data/TSLN.MDB"));
}

// What a run killed in the middle of its work leaves: a log of LongLogBytes that was never
// checkpointed (this process writes it, then dies at once).
constexpr qint64 LongLogBytes = 270LL * 1024 * 1024;

[[noreturn]] void writeLongLogAndDie(const QString& database)
{
    const auto connection = tsln::db::Connection::openExisting(database);
    connection->exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    for (int item = 0; QFileInfo(database + QStringLiteral("-wal")).size() < LongLogBytes; item += 10000) {
        connection->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
            "INSERT INTO USERHISTORY (USERID, ITEMID, TYPE, TITLE, DESCR, ITEMDATE) "
            "SELECT 1, %1 + i, 'Note', 'Written before the kill', hex(randomblob(500)), '2026-03-01 10:00:00' "
            "FROM n")
                             .arg(item));
    }
    std::raise(SIGKILL);
    std::abort();
}

void prepareLongLogHome(const QString& home)
{
    prepareHome(home);
    QProcess writer;
    writer.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--write-long-log=") + databaseOf(home) });
    writer.waitForFinished(-1);
}

struct ProgramSetup {
    QTemporaryDir home;
    ProgramSetup() { prepareHome(home.path()); }
};

// The files of the killed run are kept, so that every start finds them as the run left them.
struct LongLogSetup {
    QTemporaryDir home;
    QString database;
    LongLogSetup()
        : database(databaseOf(home.path()))
    {
        prepareLongLogHome(home.path());
        for (const QString& file : { database, database + QStringLiteral("-wal") })
            QFile::copy(file, file + QStringLiteral(".killed"));
    }
    void restore() const
    {
        QFile::remove(database + QStringLiteral("-shm"));
        for (const QString& file : { database, database + QStringLiteral("-wal") }) {
            QFile::remove(file);
            QFile::copy(file + QStringLiteral(".killed"), file);
        }
    }
};

void BM_StartUp(benchmark::State& state)
{
    const bool longLog = state.range(0) == 3;
    static ProgramSetup setup;
    static std::unique_ptr<LongLogSetup> longLogSetup;
    if (longLog && !longLogSetup)
        longLogSetup = std::make_unique<LongLogSetup>();
    const QString home = longLog ? longLogSetup->home.path() : setup.home.path();
    static const QString starts[] = { QStringLiteral("--start=empty"), QStringLiteral("--start=program"),
        QStringLiteral("--start=label"), QStringLiteral("--start=program") };
    double status = 0;
    for (auto _ : state) {
        if (longLog) {
            state.PauseTiming();
            longLogSetup->restore();
            state.ResumeTiming();
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), { starts[state.range(0)] });
        if (!child.waitForFinished(60000)) {
            state.SkipWithError("the start did not finish");
            break;
        }
        double window = 0;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            if (line.startsWith("window "))
                window = line.mid(7).toDouble();
            else if (line.startsWith("status "))
                status = line.mid(7).toDouble() - window;
        }
        if (window <= 0) {
            state.SkipWithError(child.readAllStandardError().left(200).constData());
            break;
        }
        state.SetIterationTime(window / 1000);
    }
    state.counters["status_ms"] = status;
}
BENCHMARK(BM_StartUp)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    sinceMain.start();
    for (int i = 1; i < argc; ++i)
        exitAtWindow = exitAtWindow || std::strcmp(argv[i], "--exit-at-window") == 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--start=empty") == 0)
            return startEmpty(argc, argv);
        if (std::strcmp(argv[i], "--start=program") == 0)
            return startProgram(argc, argv);
        if (std::strcmp(argv[i], "--start=label") == 0)
            return startLabel(argc, argv);
    }
    QCoreApplication app(argc, argv);
    // --prepare=DIR leaves a home there, to count a start's instructions by hand:
    //   XDG_CONFIG_HOME=DIR/config valgrind --tool=callgrind build/bench/startup_bench --start=program
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--prepare=", 10) == 0) {
            prepareHome(QString::fromLocal8Bit(argv[i] + 10));
            return 0;
        }
        if (std::strncmp(argv[i], "--prepare-long-log=", 19) == 0) {
            prepareLongLogHome(QString::fromLocal8Bit(argv[i] + 19));
            return 0;
        }
        if (std::strncmp(argv[i], "--write-long-log=", 17) == 0)
            writeLongLogAndDie(QString::fromLocal8Bit(argv[i] + 17));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
