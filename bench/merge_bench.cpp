// The merge engine on a one-page dispute letter: compile and merge per letter, against
// in-memory data sets (the consumer and the disputed items, shown in a table by a scan).
//   BM_DisputeLetter           one letter with five disputed items
//   BM_DisputeLetters1000Rows  a batch: one letter for each of 1,000 consumers
//   BM_DisputeItems1000Rows    one letter whose item table has 1,000 rows
//   BM_NestedConditions/N      compile and merge a template of IF blocks nested N deep; "per level"
//                              is the time per level, which stays flat as N grows when nesting
//                              costs linear time. Instruction counts of one merge:
//     valgrind --tool=callgrind --toggle-collect='*mergeNested*' build/bench/merge_bench
//       --benchmark_filter='BM_NestedConditions/1000$'
//   and the inclusive cost of mergeNested divided by its calls.

#include "merge/mgmemdataset.h"
#include "merge/mgrtf.h"
#include "bench/TemplateFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{

using namespace mg;

std::string disputeLetter()
{
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
           "{\\f1\\fswiss\\fcharset0 Arial;}}\r\n{\\colortbl ;\\red0\\green0\\blue128;}\r\n"
           "{\\stylesheet{\\s0 Normal;}{\\s1\\b\\fs28 Heading;}}\r\n{\\info{\\title Dispute letter}}\r\n"
           "\\paperw12240\\paperh15840\\margl1440\\margr1440\\viewkind4\\uc1\\pard\\f0\\fs24\r\n"
           "\\\\a.FIRSTNAME\\\\ \\\\a.{\\b LAST}NAME\\\\\\par\r\n\\\\a.ADDRESS\\\\\\par\r\n"
           "\\\\a.CITY\\\\, \\\\a.STATE\\\\ \\\\a.ZIP\\\\\\par\r\n\\par\r\n"
           "\\\\a.BUREAU\\\\\\par\r\n\\\\a.BUREAUADDRESS\\\\\\par\r\n\\\\a.BUREAUCITY\\\\\\par\r\n\\par\r\n"
           "Re: Request for investigation, SSN \\\\a.SSN\\\\, born "
           "\\\\FDTM(a.BIRTHDATE,'mm/dd/yyyy')\\\\\\par\r\n"
           "\\par\r\nDear \\\\a.BUREAU\\\\,\\par\r\n\\par\r\n"
           "I, \\\\a.FIRSTNAME\\\\ \\\\a.LASTNAME\\\\, dispute the following \\\\a.ITEMCOUNT\\\\ items on my "
           "credit report dated \\\\FDTM(a.REPORTDATE,'mmmm d, yyyy')\\\\:\\par\r\n\\par\r\n"
           "\\\\SCAN(b),SUM(b.BALANCE,total)\\\\\\par\r\n"
           "\\trowd\\trgaph108\\cellx2600\\cellx4600\\cellx6200\\cellx9300\r\n"
           "\\pard\\intbl \\\\b.CREDITOR\\\\\\cell \\\\b.ACCOUNT\\\\\\cell \\qr "
           "\\\\FCUR(b.BALANCE)\\\\\\cell "
           "\\ql \\\\IF(b.BALANCE>0)\\\\\\\\b.REASON\\\\\\\\ELSE\\\\Closed\\\\ENDIF\\\\\\cell\\row\r\n"
           "\\\\ENDSCAN\\\\\\par\r\n"
           "\\pard\\par\r\nThe disputed balances total \\\\FCUR(total)\\\\. Under the Fair Credit Reporting "
           "Act "
           "you must investigate these items within 30 days and send me the results at the address above. "
           "Please remove every item you cannot verify.\\par\r\n"
           "\\par\r\nSincerely,\\par\r\n\\par\r\n\\\\UPPER(a.FIRSTNAME+' '+a.LASTNAME)\\\\\\par\r\n}";
}

std::unique_ptr<TMgMemDataSet> consumers(int rows)
{
    auto data = std::make_unique<TMgMemDataSet>("CONSUMER",
        std::vector<TMgMemDataSet::Column> {
            { "FIRSTNAME", TMgFieldType::ftString },
            { "LASTNAME", TMgFieldType::ftString },
            { "ADDRESS", TMgFieldType::ftString },
            { "CITY", TMgFieldType::ftString },
            { "STATE", TMgFieldType::ftString },
            { "ZIP", TMgFieldType::ftString },
            { "BUREAU", TMgFieldType::ftString },
            { "BUREAUADDRESS", TMgFieldType::ftString },
            { "BUREAUCITY", TMgFieldType::ftString },
            { "SSN", TMgFieldType::ftString },
            { "BIRTHDATE", TMgFieldType::ftDate },
            { "REPORTDATE", TMgFieldType::ftDate },
            { "ITEMCOUNT", TMgFieldType::ftInteger },
        });
    for (int r = 0; r < rows; ++r)
        data->AppendRow({ std::string("Ren\xE9"
                                      "e"),
            "O'Brien-" + std::to_string(r), std::string("12 Main St. Apt 3"), std::string("Springfield"),
            std::string("IL"), std::string("62701"), std::string("Equifax"), std::string("P.O. Box 740256"),
            std::string("Atlanta, GA 30374"), std::string("123-45-6789"), 29406.0, 45200.0, int64_t { 5 } });
    return data;
}

std::unique_ptr<TMgMemDataSet> disputedItems(int rows)
{
    auto data = std::make_unique<TMgMemDataSet>("ITEMS",
        std::vector<TMgMemDataSet::Column> { { "CREDITOR", TMgFieldType::ftString },
            { "ACCOUNT", TMgFieldType::ftString }, { "BALANCE", TMgFieldType::ftCurrency },
            { "REASON", TMgFieldType::ftString } });
    for (int r = 0; r < rows; ++r)
        data->AppendRow({ "Creditor {" + std::to_string(r) + "}", "4417-" + std::to_string(1000 + r),
            r % 4 == 3 ? 0.0 : 1234.05 * (r + 1), std::string("Not my account") });
    return data;
}

// Merges one letter per consumer row, all rows per iteration.
void mergeLetters(benchmark::State& state, int consumerRows, int itemRows)
{
    TemplateFile file(disputeLetter());
    auto people = consumers(consumerRows);
    auto items = disputedItems(itemRows);
    TMgRTF rtf;
    rtf.SetInFile(file.name());
    MemoryStream out;
    int64_t bytes = 0;
    int64_t letters = 0;
    for (auto _ : state) {
        for (people->First(); !people->Eof(); people->Next()) {
            rtf.ExecuteToStream({ people.get(), items.get() }, out);
            bytes += out.size();
            ++letters;
        }
    }
    state.SetItemsProcessed(letters);
    state.SetBytesProcessed(bytes);
    state.counters["letters/s"]
        = benchmark::Counter(static_cast<double>(letters), benchmark::Counter::kIsRate);
}

void BM_DisputeLetter(benchmark::State& state)
{
    mergeLetters(state, 1, 5);
}
BENCHMARK(BM_DisputeLetter);

void BM_DisputeLetters1000Rows(benchmark::State& state)
{
    mergeLetters(state, 1000, 5);
}
BENCHMARK(BM_DisputeLetters1000Rows)->Unit(benchmark::kMillisecond);

void BM_DisputeItems1000Rows(benchmark::State& state)
{
    mergeLetters(state, 1, 1000);
}
BENCHMARK(BM_DisputeItems1000Rows)->Unit(benchmark::kMillisecond);

// IF blocks nested depth deep, each opening a group, around one IF ... ELSE ... ENDIF.
std::string nestedConditions(int depth)
{
    std::string body = "{\\rtf1 ";
    for (int level = 0; level < depth; ++level)
        body += "\\\\IF(a.N>0)\\\\{";
    body += "\\\\IF(a.N>1)\\\\x\\\\ELSE\\\\y\\\\ENDIF\\\\";
    for (int level = 0; level < depth; ++level)
        body += "}\\\\ENDIF\\\\";
    return body + "}";
}

// One merge with nothing kept: a fresh engine compiles the template and runs it.
[[gnu::noinline]] size_t mergeNested(const std::string& name, TMgMemDataSet& row)
{
    TMgRTF::ForgetCompiledTemplates();
    TMgRTF rtf;
    rtf.SetInFile(name);
    MemoryStream out;
    rtf.ExecuteToStream({ &row }, out);
    return out.size();
}

void BM_NestedConditions(benchmark::State& state)
{
    const int depth = static_cast<int>(state.range(0));
    TemplateFile file(nestedConditions(depth));
    TMgMemDataSet row("Q", { { "N", TMgFieldType::ftInteger } });
    row.AppendRow({ int64_t { 1 } });
    for (auto _ : state)
        benchmark::DoNotOptimize(mergeNested(file.name(), row));
    state.counters["per level"] = benchmark::Counter(static_cast<double>(depth) * state.iterations(),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NestedConditions)->Arg(1000)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
