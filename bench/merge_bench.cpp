// The merge engine on a one-page dispute letter: compile and merge per letter, against an
// in-memory consumer record (one row, and a batch of 1,000 consumers merged one after another).

#include "merge/mgmemdataset.h"
#include "merge/mgrtf.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace mg;

const char* kItemFields[] = {"CREDITOR", "ACCOUNT", "BALANCE", "REASON"};

std::string itemRow(int n)
{
    const std::string item = "ITEM" + std::to_string(n) + "_";
    return "\\trowd\\trgaph108\\cellx2600\\cellx4600\\cellx6200\\cellx9300\r\n"
           "\\pard\\intbl \\\\a." + item + "CREDITOR\\\\\\cell \\\\a." + item + "ACCOUNT\\\\\\cell "
           "\\qr \\\\FCUR(a." + item + "BALANCE)\\\\\\cell \\ql \\\\a." + item + "REASON\\\\\\cell\\row\r\n";
}

std::string disputeLetter()
{
    std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
        "{\\f1\\fswiss\\fcharset0 Arial;}}\r\n{\\colortbl ;\\red0\\green0\\blue128;}\r\n"
        "{\\stylesheet{\\s0 Normal;}{\\s1\\b\\fs28 Heading;}}\r\n{\\info{\\title Dispute letter}}\r\n"
        "\\paperw12240\\paperh15840\\margl1440\\margr1440\\viewkind4\\uc1\\pard\\f0\\fs24\r\n"
        "\\\\a.FIRSTNAME\\\\ \\\\a.{\\b LAST}NAME\\\\\\par\r\n\\\\a.ADDRESS\\\\\\par\r\n"
        "\\\\a.CITY\\\\, \\\\a.STATE\\\\ \\\\a.ZIP\\\\\\par\r\n\\par\r\n"
        "\\\\a.BUREAU\\\\\\par\r\n\\\\a.BUREAUADDRESS\\\\\\par\r\n\\\\a.BUREAUCITY\\\\\\par\r\n\\par\r\n"
        "Re: Request for investigation, SSN \\\\a.SSN\\\\, born \\\\FDTM(a.BIRTHDATE,'mm/dd/yyyy')\\\\\\par\r\n\\par\r\n"
        "Dear \\\\a.BUREAU\\\\,\\par\r\n\\par\r\n"
        "I, \\\\a.FIRSTNAME\\\\ \\\\a.LASTNAME\\\\, dispute the following \\\\a.ITEMCOUNT\\\\ items on my credit "
        "report dated \\\\FDTM(a.REPORTDATE,'mmmm d, yyyy')\\\\, which total \\\\FCUR(a.TOTAL)\\\\:\\par\r\n\\par\r\n";
    for (int n = 1; n <= 5; ++n)
        rtf += itemRow(n);
    rtf += "\\pard\\par\r\nUnder the Fair Credit Reporting Act you must investigate these items within 30 days "
           "and send me the results at the address above. Please remove every item you cannot verify.\\par\r\n"
           "\\par\r\nSincerely,\\par\r\n\\par\r\n\\\\UPPER(a.FIRSTNAME+' '+a.LASTNAME)\\\\\\par\r\n}";
    return rtf;
}

std::unique_ptr<TMgMemDataSet> consumers(int rows)
{
    std::vector<TMgMemDataSet::Column> columns = {
        {"FIRSTNAME", TMgFieldType::ftString},  {"LASTNAME", TMgFieldType::ftString},
        {"ADDRESS", TMgFieldType::ftString},    {"CITY", TMgFieldType::ftString},
        {"STATE", TMgFieldType::ftString},      {"ZIP", TMgFieldType::ftString},
        {"BUREAU", TMgFieldType::ftString},     {"BUREAUADDRESS", TMgFieldType::ftString},
        {"BUREAUCITY", TMgFieldType::ftString}, {"SSN", TMgFieldType::ftString},
        {"BIRTHDATE", TMgFieldType::ftDate},    {"REPORTDATE", TMgFieldType::ftDate},
        {"ITEMCOUNT", TMgFieldType::ftInteger}, {"TOTAL", TMgFieldType::ftCurrency},
    };
    for (int n = 1; n <= 5; ++n)
        for (const char* field : kItemFields)
            columns.push_back({"ITEM" + std::to_string(n) + "_" + field,
                               std::string(field) == "BALANCE" ? TMgFieldType::ftCurrency : TMgFieldType::ftString});
    auto data = std::make_unique<TMgMemDataSet>("CONSUMER", columns);
    for (int r = 0; r < rows; ++r) {
        std::vector<TMgMemCell> row = {
            std::string("Ren\xE9" "e"), "O'Brien-" + std::to_string(r), std::string("12 Main St. Apt 3"),
            std::string("Springfield"), std::string("IL"), std::string("62701"), std::string("Equifax"),
            std::string("P.O. Box 740256"), std::string("Atlanta, GA 30374"), std::string("123-45-6789"),
            29406.0, 45200.0, int64_t{5}, 6170.25};
        for (int n = 1; n <= 5; ++n) {
            row.emplace_back("Creditor {" + std::to_string(n) + "}");
            row.emplace_back("4417-" + std::to_string(1000 + n * 7 + r));
            row.emplace_back(1234.05 * n);
            row.emplace_back(std::string("Not my account"));
        }
        data->AppendRow(std::move(row));
    }
    return data;
}

// The template in a temporary file for the life of the benchmark.
class TemplateFile {
public:
    TemplateFile()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tsln-bench-XXXXXX").string();
        m_dir = ::mkdtemp(pattern.data());
        m_name = (m_dir / "letter.rtf").string();
        std::ofstream(m_name, std::ios::binary) << disputeLetter();
    }
    ~TemplateFile()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    const std::string& name() const { return m_name; }

private:
    std::filesystem::path m_dir;
    std::string m_name;
};

// Merges one letter per consumer row, all rows per iteration.
void mergeLetters(benchmark::State& state, int rows)
{
    TemplateFile file;
    auto data = consumers(rows);
    TMgRTF rtf;
    rtf.SetInFile(file.name());
    MemoryStream out;
    int64_t bytes = 0;
    int64_t letters = 0;
    for (auto _ : state) {
        for (data->First(); !data->Eof(); data->Next()) {
            rtf.ExecuteToStream({data.get()}, out);
            bytes += out.size();
            ++letters;
        }
    }
    state.SetItemsProcessed(letters);
    state.SetBytesProcessed(bytes);
    state.counters["letters/s"] = benchmark::Counter(static_cast<double>(letters), benchmark::Counter::kIsRate);
}

void BM_DisputeLetter(benchmark::State& state)
{
    mergeLetters(state, 1);
}
BENCHMARK(BM_DisputeLetter);

void BM_DisputeLetters1000Rows(benchmark::State& state)
{
    mergeLetters(state, 1000);
}
BENCHMARK(BM_DisputeLetters1000Rows)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
