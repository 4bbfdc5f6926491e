// The merge engine on the one-page dispute letter the program prints most: 25 fields, four
// conditions and an item table whose rows hold four fields and a condition.
//
//   BM_CompileAndMerge/N   a fresh engine reads, compiles and merges the letter with N item rows
//                          (the process's kept compiled templates forgotten first)
//   BM_FreshEngine/N       a fresh engine merges a template compiled before, as the program runs it
//                          for every letter after the first
//   BM_MergeCompiled/N     one engine merges the same template again (a print queue of bureaus)
//
// Counters: allocs (heap allocations per letter), out (bytes of the letter), peak (the most heap
// the merge held at once above what was live before it, as a multiple of the letter's size).
// `--probe N` with N of 10,000 rows or more also prints "resident": the most memory the system
// held for the process during the merge above what it held before, as a multiple of the letter's
// size. It counts what the heap figure cannot see (room the system grows in place) and only the
// pages written of a block reserved whole.
//
// Instruction counts are the stable figure on a shared machine. Each probe below runs one merge
// and nothing else, so callgrind can count it alone:
//   valgrind --tool=callgrind --toggle-collect='*probe*' build/bench/merge_letter_bench --probe 5
//   callgrind_annotate --inclusive=yes callgrind.out.<pid> | grep probe
// The cost of a further row is (rows 1000 - rows 5) / 995.

#include "bench/TemplateFile.h"
#include "merge/mgmemdataset.h"
#include "merge/mgrtf.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <new>
#include <string>
#include <unistd.h>

// ----- heap accounting: every allocation of the program passes here -----

namespace
{

std::atomic<int64_t> g_allocations { 0 };
std::atomic<int64_t> g_live { 0 };
std::atomic<int64_t> g_peak { 0 };

// Each block carries its size in front, so a release knows what it gives back.
constexpr size_t kHeader = alignof(std::max_align_t);

void* allocate(size_t size)
{
    void* block = std::malloc(size + kHeader);
    if (!block)
        throw std::bad_alloc();
    std::memcpy(block, &size, sizeof size);
    ++g_allocations;
    const int64_t live = g_live += static_cast<int64_t>(size);
    int64_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) { }
    return static_cast<char*>(block) + kHeader;
}

void release(void* p) noexcept
{
    if (!p)
        return;
    char* block = static_cast<char*>(p) - kHeader;
    size_t size;
    std::memcpy(&size, block, sizeof size);
    g_live -= static_cast<int64_t>(size);
    std::free(block);
}

} // namespace

void* operator new(size_t size)
{
    return allocate(size);
}
void* operator new[](size_t size)
{
    return allocate(size);
}
void operator delete(void* p) noexcept
{
    release(p);
}
void operator delete[](void* p) noexcept
{
    release(p);
}
void operator delete(void* p, size_t) noexcept
{
    release(p);
}
void operator delete[](void* p, size_t) noexcept
{
    release(p);
}

namespace
{

using namespace mg;

// ----- the letter -----

std::string disputeLetter()
{
    std::string rtf
        = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
          "{\\f1\\fswiss\\fcharset0 Arial;}}\r\n{\\colortbl ;\\red0\\green0\\blue128;}\r\n"
          "{\\stylesheet{\\s0 Normal;}{\\s1\\b\\fs28 Heading;}}\r\n{\\info{\\title Dispute letter}}\r\n"
          "\\paperw12240\\paperh15840\\margl1440\\margr1440\\viewkind4\\uc1\\pard\\f0\\fs24\r\n";
    // The sender: 11 fields, one condition.
    rtf += "\\\\a.FIRSTNAME\\\\ \\\\IF(a.MIDDLENAME<>'')\\\\\\\\a.MIDDLENAME\\\\ \\\\ENDIF\\\\"
           "\\\\a.{\\b LAST}NAME\\\\\\par\r\n"
           "\\\\a.ADDRESS\\\\\\par\r\n\\\\a.CITY\\\\, \\\\a.STATE\\\\ \\\\a.ZIP\\\\\\par\r\n"
           "\\\\a.PHONE\\\\\\par\r\n\\\\a.EMAIL\\\\\\par\r\n\\par\r\n"
           "\\\\FDTM(a.LETTERDATE,'mmmm d, yyyy')\\\\\\par\r\n\\par\r\n";
    // The bureau: 3 fields.
    rtf += "\\\\a.BUREAU\\\\\\par\r\n\\\\a.BUREAUADDRESS\\\\\\par\r\n\\\\a.BUREAUCITY\\\\\\par\r\n\\par\r\n";
    // The subject and the opening: 6 fields, one condition in a paragraph of its own.
    rtf += "{\\b Re: Request for investigation, SSN \\\\a.SSN\\\\, born "
           "\\\\FDTM(a.BIRTHDATE,'mm/dd/yyyy')\\\\, case \\\\a.CASENUMBER\\\\}\\par\r\n"
           "\\par\r\nDear \\\\a.BUREAU\\\\,\\par\r\n\\par\r\n"
           "\\\\IF(a.PREVIOUSLETTER)\\\\\\par\r\n"
           "I wrote to you on \\\\FDTM(a.PREVIOUSDATE,'mmmm d, yyyy')\\\\ about the items below and have had "
           "no "
           "answer within the 30 days the law allows.\\par\r\n"
           "\\\\ELSE\\\\\\par\r\n"
           "I am writing to dispute items on my credit report.\\par\r\n"
           "\\\\ENDIF\\\\\\par\r\n"
           "I, \\\\a.FIRSTNAME\\\\ \\\\a.LASTNAME\\\\, dispute the following \\\\a.ITEMCOUNT\\\\ items on my "
           "credit report dated \\\\FDTM(a.REPORTDATE,'mmmm d, yyyy')\\\\:\\par\r\n\\par\r\n";
    // The item table: a row of four fields and a condition per disputed item.
    rtf += "\\\\SCAN(b),SUM(b.BALANCE,total)\\\\\\par\r\n"
           "\\trowd\\trgaph108\\cellx2600\\cellx4600\\cellx6200\\cellx9300\r\n"
           "\\pard\\intbl \\\\b.CREDITOR\\\\\\cell \\\\b.ACCOUNT\\\\\\cell \\qr "
           "\\\\FCUR(b.BALANCE)\\\\\\cell "
           "\\ql \\\\IF(b.BALANCE>0)\\\\\\\\b.REASON\\\\\\\\ELSE\\\\Closed\\\\ENDIF\\\\\\cell\\row\r\n"
           "\\\\ENDSCAN\\\\\\par\r\n";
    // The closing: 3 fields, two conditions.
    rtf += "\\pard\\par\r\nThe disputed balances total \\\\FCUR(total)\\\\. "
           "\\\\IF(total>1000)\\\\Items of this size weigh heavily on my credit score. \\\\ENDIF\\\\"
           "Under the Fair Credit Reporting Act you must investigate these items within 30 days and send me "
           "the results at the address above. Please remove every item you cannot verify, and send a "
           "corrected copy of my report to everyone who has received it in the last six months.\\par\r\n"
           "\\par\r\nI enclose a copy of my driver's license and of a utility bill as proof of my identity "
           "and address. If you need anything more to complete your investigation, please write to me at "
           "the address above or call me at the number given there.\\par\r\n"
           "\\par\r\nFor each item above, I ask you to tell me the name, address and telephone number of "
           "every person or company you contacted in your investigation, and to describe how you checked "
           "the information. If the creditor cannot show a contract bearing my signature, or a record of "
           "the payments it claims I missed, the item cannot be verified and must be deleted. Please do "
           "not treat this letter as frivolous: each item is explained in the table, and I have kept "
           "copies of everything I send.\\par\r\n"
           "\\par\r\nOnce you have finished, please send me a free copy of my updated report and a notice "
           "of the results for every item, as the law requires. If an item is changed or deleted, it "
           "must not be put back on my report unless the creditor certifies that it is complete and "
           "accurate, and you must tell me in writing within five business days if that happens. I also "
           "ask that you add a statement of this dispute to my file for any item that stays.\\par\r\n"
           "\\par\r\nI understand that you may pass this dispute to the creditors who reported the items, "
           "and I ask that you send them every document I enclose, not only a code that summarises my "
           "complaint. Where a creditor answers that an item is correct, please send me its answer and "
           "the documents it relied on, so that I can take the matter up with it directly. Where a "
           "creditor does not answer within the time the law allows, the item must be removed. I keep a "
           "record of this letter, of its date of delivery and of every answer I receive, and I will "
           "not hesitate to bring the matter before the authorities that oversee credit reporting if the "
           "items are not investigated as the law requires.\\par\r\n"
           "\\\\IF(a.ITEMCOUNT>3)\\\\\\par\r\n"
           "As more than three items are in dispute, please answer for each of them separately.\\par\r\n"
           "\\\\ENDIF\\\\\\par\r\n"
           "\\par\r\nSincerely,\\par\r\n\\par\r\n\\par\r\n\\\\UPPER(a.FIRSTNAME+' '+a.LASTNAME)\\\\\\par\r\n"
           "{\\i\\fs20 Enclosures: identification, proof of address. Account reference "
           "\\\\a.CASENUMBER\\\\.}\\par\r\n}";
    return rtf;
}

std::unique_ptr<TMgMemDataSet> consumer()
{
    auto data = std::make_unique<TMgMemDataSet>("CONSUMER",
        std::vector<TMgMemDataSet::Column> {
            { "FIRSTNAME", TMgFieldType::ftString },
            { "MIDDLENAME", TMgFieldType::ftString },
            { "LASTNAME", TMgFieldType::ftString },
            { "ADDRESS", TMgFieldType::ftString },
            { "CITY", TMgFieldType::ftString },
            { "STATE", TMgFieldType::ftString },
            { "ZIP", TMgFieldType::ftString },
            { "PHONE", TMgFieldType::ftString },
            { "EMAIL", TMgFieldType::ftString },
            { "LETTERDATE", TMgFieldType::ftDate },
            { "BUREAU", TMgFieldType::ftString },
            { "BUREAUADDRESS", TMgFieldType::ftString },
            { "BUREAUCITY", TMgFieldType::ftString },
            { "SSN", TMgFieldType::ftString },
            { "BIRTHDATE", TMgFieldType::ftDate },
            { "CASENUMBER", TMgFieldType::ftString },
            { "PREVIOUSLETTER", TMgFieldType::ftBoolean },
            { "PREVIOUSDATE", TMgFieldType::ftDate },
            { "REPORTDATE", TMgFieldType::ftDate },
            { "ITEMCOUNT", TMgFieldType::ftInteger },
        });
    data->AppendRow({ std::string("Ren\xC3\xA9"
                                  "e"),
        std::string("A."), std::string("O'Brien"), std::string("12 Main St. Apt 3"),
        std::string("Springfield"), std::string("IL"), std::string("62701"), std::string("(217) 555-0147"),
        std::string("renee@example.org"), 46000.0, std::string("Equifax"), std::string("P.O. Box 740256"),
        std::string("Atlanta, GA 30374"), std::string("123-45-6789"), 29406.0, std::string("D-2026-0042"),
        true, 45950.0, 45200.0, int64_t { 5 } });
    data->First();
    return data;
}

std::unique_ptr<TMgMemDataSet> disputedItems(int64_t rows)
{
    auto data = std::make_unique<TMgMemDataSet>("ITEMS",
        std::vector<TMgMemDataSet::Column> { { "CREDITOR", TMgFieldType::ftString },
            { "ACCOUNT", TMgFieldType::ftString }, { "BALANCE", TMgFieldType::ftCurrency },
            { "REASON", TMgFieldType::ftString } });
    for (int64_t r = 0; r < rows; ++r)
        data->AppendRow({ "Creditor {" + std::to_string(r) + "}", "4417-" + std::to_string(1000 + r),
            r % 4 == 3 ? 0.0 : 1234.05 * static_cast<double>(r + 1), std::string("Not my account") });
    return data;
}

struct Letter {
    TemplateFile File { disputeLetter() };
    std::unique_ptr<TMgMemDataSet> Consumer = consumer();
    std::unique_ptr<TMgMemDataSet> Items;
    explicit Letter(int64_t rows)
        : Items(disputedItems(rows))
    {
    }
    std::vector<TMgDataSet*> dataSets() { return { Consumer.get(), Items.get() }; }
};

struct Measure {
    int64_t Allocations = 0;
    int64_t Peak = 0; // above what was live before the merge
    int64_t Out = 0;
    int64_t ResidentPeak = -1; // resident bytes above those before the merge; -1 where unknown
};

// Resident memory as the system counts it: the pages the process has touched. Heap bytes count a
// reserved block whole; the system backs only the pages written, and a block grown in place by
// the system is not counted twice.
int64_t statusBytes(const char* key)
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    int64_t kib = -1;
    const size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, key, keyLength) == 0) {
            kib = std::atoll(line + keyLength);
            break;
        }
    }
    std::fclose(status);
    return kib < 0 ? -1 : kib * 1024;
}

// Starts the system's high-water mark of resident memory again from the present; false where the
// system cannot.
bool resetResidentPeak()
{
    std::FILE* clear = std::fopen("/proc/self/clear_refs", "w");
    if (!clear)
        return false;
    const bool written = std::fputs("5", clear) >= 0;
    return std::fclose(clear) == 0 && written;
}

// Resident memory is read only for letters of megabytes: below, a page is a large part of the
// letter, and the system's figures would be read inside what callgrind counts of a probe.
bool g_readResident = false;

Measure mergeMeasured(TMgRTF& rtf, Letter& letter)
{
    MemoryStream out;
    if (g_readResident)
        malloc_trim(0);
    const bool resident = g_readResident && resetResidentPeak();
    const int64_t residentBefore = resident ? statusBytes("VmRSS:") : -1;
    const int64_t allocations = g_allocations.load();
    const int64_t before = g_live.load();
    g_peak = before;
    rtf.ExecuteToStream(letter.dataSets(), out);
    Measure m;
    m.Allocations = g_allocations.load() - allocations;
    m.Peak = g_peak.load() - before;
    m.Out = out.size();
    const int64_t residentPeak = resident ? statusBytes("VmHWM:") : -1;
    if (residentBefore >= 0 && residentPeak >= 0)
        m.ResidentPeak = residentPeak - residentBefore;
    return m;
}

void report(benchmark::State& state, const Measure& m)
{
    state.counters["allocs"] = static_cast<double>(m.Allocations);
    state.counters["out"] = static_cast<double>(m.Out);
    state.counters["peak"] = static_cast<double>(m.Peak) / static_cast<double>(std::max<int64_t>(1, m.Out));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * m.Out);
}

void BM_CompileAndMerge(benchmark::State& state)
{
    Letter letter(state.range(0));
    Measure m;
    for (auto _ : state) {
        TMgRTF::ForgetCompiledTemplates();
        TMgRTF rtf;
        rtf.SetInFile(letter.File.name());
        m = mergeMeasured(rtf, letter);
    }
    report(state, m);
}
BENCHMARK(BM_CompileAndMerge)->Arg(1)->Arg(5)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_FreshEngine(benchmark::State& state)
{
    Letter letter(state.range(0));
    {
        TMgRTF first;
        first.SetInFile(letter.File.name());
        mergeMeasured(first, letter);
    }
    Measure m;
    for (auto _ : state) {
        TMgRTF rtf;
        rtf.SetInFile(letter.File.name());
        m = mergeMeasured(rtf, letter);
    }
    report(state, m);
}
BENCHMARK(BM_FreshEngine)->Arg(1)->Arg(5)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_MergeCompiled(benchmark::State& state)
{
    Letter letter(state.range(0));
    TMgRTF rtf;
    rtf.SetInFile(letter.File.name());
    mergeMeasured(rtf, letter);
    Measure m;
    for (auto _ : state)
        m = mergeMeasured(rtf, letter);
    report(state, m);
}
BENCHMARK(BM_MergeCompiled)->Arg(1)->Arg(5)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// ----- probes for callgrind: one merge each, nothing else inside -----

[[gnu::noinline]] Measure probeCompileAndMerge(Letter& letter)
{
    TMgRTF::ForgetCompiledTemplates();
    TMgRTF rtf;
    rtf.SetInFile(letter.File.name());
    return mergeMeasured(rtf, letter);
}

[[gnu::noinline]] Measure probeFreshEngine(Letter& letter)
{
    TMgRTF rtf;
    rtf.SetInFile(letter.File.name());
    return mergeMeasured(rtf, letter);
}

[[gnu::noinline]] Measure probeMergeCompiled(TMgRTF& rtf, Letter& letter)
{
    return mergeMeasured(rtf, letter);
}

void printMeasure(const char* probe, int64_t rows, const Measure& m)
{
    const auto ratio
        = [&m](int64_t bytes) { return static_cast<double>(bytes) / static_cast<double>(m.Out); };
    std::printf("%-22s %8lld %10lld %10lld %8.2f", probe, static_cast<long long>(rows),
        static_cast<long long>(m.Allocations), static_cast<long long>(m.Out), ratio(m.Peak));
    if (m.ResidentPeak >= 0)
        std::printf(" %9.2f\n", ratio(m.ResidentPeak));
    else
        std::printf(" %9s\n", "-");
}

int runProbes(int64_t rows)
{
    g_readResident = rows >= 10000;
    std::printf("%-22s %8s %10s %10s %8s %9s\n", "probe", "rows", "allocs", "out", "peak", "resident");
    {
        Letter letter(rows);
        const Measure fresh = probeCompileAndMerge(letter);
        if (std::getenv("TSLN_BENCH_DUMP")) {
            TMgRTF rtf;
            rtf.SetInFile(letter.File.name());
            MemoryStream out;
            rtf.ExecuteToStream(letter.dataSets(), out);
            std::fwrite(out.data().data(), 1, out.data().size(), stderr);
        }
        printMeasure("compile+merge", rows, fresh);
        printMeasure("fresh engine, kept", rows, probeFreshEngine(letter));
        TMgRTF rtf;
        rtf.SetInFile(letter.File.name());
        mergeMeasured(rtf, letter);
        printMeasure("merge compiled", rows, probeMergeCompiled(rtf, letter));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--probe") == 0)
        return runProbes(std::atoll(argv[2]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
