// The letter merge on a one-page dispute letter from its SQLite view, on a database built by the
// project's loader. Per letter, with the consumer's disputed items listed by a scan:
//   BM_MergeLetter/N       the whole letter merge (window, LETTER row, view, engine) with N items
//   BM_EngineOverView/N    only opening the view and the engine's run over it, N items
// The cost of one more item row is the slope between two sizes: (time(200) - time(50)) / 150.

#include "core/data/uConsts.h"
#include "core/data/uData.h"
#include "core/data/uMy.h"
#include "letters/MergeDataSet.h"
#include "letters/PictureDecoder.h"
#include "letters/uPrintMerge.h"
#include "merge/mgrtf.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseLoader.h"
#include "platform/db/Query.h"
#include "platform/db/Statement.h"
#include "platform/sys/ProgramFolder.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{

// The letter template: the merge fields name columns of alias a, the SCAN/ENDSCAN block repeats
// the table row once per disputed item, and the IF around MIDDLENAME calls the IsEmpty function
// that BM_EngineOverView registers by name.
const QByteArray kLetter
    = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}\r\n"
      "\\paperw12240\\paperh15840\\margl1440\\margr1440\\pard\\f0\\fs24\r\n"
      "\\\\a.FIRSTNAME\\\\ \\\\a.LASTNAME\\\\\\par\r\n\\par\r\n\\\\a.DSPBUREAUNAME\\\\\\par\r\n\\par\r\n"
      "Re: Request for investigation, born \\\\FDTM(a.BIRTHDAY,'mm/dd/yyyy')\\\\\\par\r\n\\par\r\n"
      "Dear \\\\a.DSPBUREAUNAME\\\\,\\par\r\n\\par\r\n"
      "\\\\IF(IsEmpty(a.MIDDLENAME))\\\\\\\\ELSE\\\\(\\\\a.MIDDLENAME\\\\)\\\\ENDIF\\\\"
      "I dispute the following items on my credit report:\\par\r\n\\par\r\n"
      "\\\\SCAN(a)\\\\\\trowd\\trgaph108\\cellx4600\\cellx9300\r\n"
      "\\pard\\intbl \\\\a.ACCTNAME\\\\\\cell \\\\a.ACCTNO\\\\\\cell\\row\r\n\\\\ENDSCAN\\\\\\pard\\par\r\n"
      "Under the Fair Credit Reporting Act you must investigate these items within 30 days and send me "
      "the results at the address above. Please remove every item you cannot verify.\\par\r\n\\par\r\n"
      "Sincerely,\\par\r\n}";

// A program folder with a fresh database: one consumer and one bureau per item count, each bureau
// with that many disputed items, and the letter's view.
class Bench
{
public:
    Bench()
    {
        // Program-folder lookups are pointed at the temporary folder, so the database and
        // ToolTips.xml are found there instead of in the installed folder.
        tsln::sys::setProgramFolderOverride(m_dir.path());
        QFile::copy(
            QStringLiteral(TSLN_SOURCE_DIR "/resources/ToolTips.xml"), m_dir.filePath("ToolTips.xml"));
        InitializeMy();
        // Every message box is answered Ok at once, so no dialog stops a benchmark.
        tsln::ui::setMessageAnswerer([](const tsln::ui::ShownMessage&) { return tsln::ui::Answer::Ok; });
        const QString db = m_dir.filePath(QStringLiteral("TSLN.MDB"));
        tsln::db::createDatabase(db, QStringLiteral(TSLN_SOURCE_DIR "/resources/db"));
        Data = new TData;
        Data->Connect(db);
        auto& c = Data->DatabaseConnection();
        c.exec(QStringLiteral(
            "INSERT INTO [USER] (FIRSTNAME, LASTNAME, BDATE) VALUES ('Ann', 'Lee', '1980-07-04')"));
        // Later bureau and item rows belong to this consumer through CurrentUserId.
        CurrentUserId = int(c.lastInsertRowId());
        // The view that the letter's DATASET names: one row per disputed item, joined to its
        // bureau and consumer, so filtering on USERBUREAUID selects one bureau's items.
        c.exec(QStringLiteral("CREATE VIEW BENCHDISPUTELETTER AS SELECT U.FIRSTNAME, U.MIDDLENAME, "
                              "U.LASTNAME, date(U.BDATE) AS BIRTHDAY, "
                              "B.USERBUREAUID, B.DSPBUREAUNAME, D.ACCTNAME, D.ACCTNO FROM [USER] U "
                              "JOIN USERBUREAU B ON B.USERID = U.USERID JOIN USERDISPUTEITEM D ON "
                              "D.USERBUREAUID = B.USERBUREAUID"));
        // OR IGNORE leaves any BIRTHDAY entry the schema already has as it is.
        c.exec(QStringLiteral(
            "INSERT OR IGNORE INTO COLUMNTYPES (COLUMNNAME, TYPENAME) VALUES ('BIRTHDAY', 'DATETIME')"));
        tsln::db::Statement letter(c,
            QStringLiteral("INSERT INTO LETTER (TITLE, DATASET, BODY, REQUIREDFIELDS, PRINTITEMTYPE) "
                           "VALUES ('Dispute Letter', 'BENCHDISPUTELETTER', ?1, 'FIRSTNAME=Your first name', "
                           "'DISPUTE')"));
        // The template goes into BODY as parameter ?1.
        letter.bind(1, kLetter);
        letter.step();
        m_letterId = int(c.lastInsertRowId());
    }

    // The bureau whose letter lists n items (made on first use).
    int bureauWithItems(int n)
    {
        auto& c = Data->DatabaseConnection();
        // Each call inserts a new bureau, so each benchmark size gets its own bureau and the items
        // of other sizes never join its letter.
        tsln::db::Statement bureau(
            c, QStringLiteral("INSERT INTO USERBUREAU (USERID, DSPBUREAUNAME) VALUES (?1, 'Equifax')"));
        bureau.bind(1, CurrentUserId);
        bureau.step();
        const int id = int(c.lastInsertRowId());
        tsln::db::Statement item(c,
            QStringLiteral("INSERT INTO USERDISPUTEITEM (USERID, USERBUREAUID, ACCTNAME, ACCTNO) "
                           "VALUES (?1, ?2, 'First Bank of Springfield', ?3)"));
        for (int i = 0; i < n; ++i) {
            // The one statement is reset before each bind, so it is reused for every item; the
            // account numbers run 4417-0, 4417-1 and so on.
            item.reset();
            item.bind(1, CurrentUserId);
            item.bind(2, id);
            item.bind(3, QStringLiteral("4417-%1").arg(i));
            item.step();
        }
        return id;
    }

    int letterId() const { return m_letterId; }

private:
    QTemporaryDir m_dir;
    int m_letterId = 0;
};

Bench& bench()
{
    // Built on first use, which comes before any timed loop, so the database setup is never
    // counted in a timing.
    static Bench b;
    return b;
}

void BM_MergeLetter(benchmark::State& state)
{
    // The filter keeps only this bureau's rows of the view, so the letter lists exactly
    // state.range(0) items.
    const QString where = QStringLiteral("USERBUREAUID=%1").arg(bench().bureauWithItems(int(state.range(0))));
    QByteArray merged;
    for (auto _ : state) {
        MergeLetter(bench().letterId(), where, QStringLiteral("Equifax"), merged);
        benchmark::DoNotOptimize(merged.data());
    }
    // An empty result after the loop is taken to mean the merge refused the letter.
    if (merged.isEmpty())
        state.SkipWithError("the letter was refused");
    // Size of the last merged letter, reported alongside the timing.
    state.counters["bytes"] = double(merged.size());
}
BENCHMARK(BM_MergeLetter)->Arg(1)->Arg(5)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_EngineOverView(benchmark::State& state)
{
    const int bureau = bench().bureauWithItems(int(state.range(0)));
    // The engine reads its template from a file, so kLetter is written to one before the engine is
    // set up.
    const QString file = QDir::temp().filePath(QStringLiteral("tsln-bench-letter.rtf"));
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(kLetter);
    out.close();
    // The engine is configured once, outside the loop; each iteration pays only for opening the
    // view and the merge.
    mg::TMgRTF rtf;
    rtf.SetInFile(file.toStdString());
    rtf.SetCharset(0);
    rtf.SetOptions({ mg::TMgRTFOption::eoGraphicsBinary, mg::TMgRTFOption::eoClearMissedFields,
        mg::TMgRTFOption::eoDotAsColon });
    auto udfs = std::make_shared<mg::TMgUDFList>();
    // IsEmpty takes exactly one argument, and the template's IF calls it.
    udfs->AddFunction("IsEmpty", 1, 1, mg::TMgUDFResultType::udfrTMgReportVariable,
        &TfrmPrintMerge::RTFMergeUDFFunctions0Calculate);
    rtf.SetUDFList(udfs);
    size_t size = 0;
    for (auto _ : state) {
        // A fresh query each iteration over the same SQL that MergeDataSetSql builds for a letter,
        // so opening the view is part of each timing.
        tsln::db::Query query(&Data->DatabaseConnection());
        query.SetName(QStringLiteral("DataSet"));
        query.SetSQL(MergeDataSetSql(
            QStringLiteral("BENCHDISPUTELETTER"), QStringLiteral("USERBUREAUID=%1").arg(bureau)));
        query.Open();
        tsln::letters::MergeDataSet data(query);
        mg::MemoryStream merged;
        rtf.ExecuteToStream({ &data }, merged);
        size = merged.data().size();
    }
    // The template file is deleted only after the loop, because the engine reads it on every run.
    QFile::remove(file);
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_EngineOverView)->Arg(1)->Arg(5)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, so the widgets the merge uses need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
