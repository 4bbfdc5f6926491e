// Golden letters: every folder of the fixtures holds a template, optionally the data of the
// consumer (data.tsv, the first data set, alias a) and of the disputed items (items.tsv, the
// second, alias b), and the letter it must merge to.

#include "MergeTestSupport.h"

#include "merge/format/mgdatetext.h"
#include "merge/mgmemdataset.h"

#include <algorithm>
#include <map>

using namespace mg;
using namespace mgtest;

namespace
{

// Splits on each tab, keeping empty cells. For example, "a\t\tb" gives "a", "", "b", and a line
// with no tab gives one cell.
std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> cells;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        // When no tab is left, npos as the length takes the rest of the line.
        cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return cells;
        start = tab + 1;
    }
}

// A header line of NAME:type columns, then one line per row; an empty cell is NULL.
std::unique_ptr<TMgMemDataSet> readData(const std::filesystem::path& file, const std::string& name)
{
    // The only type words a header may use; types.at throws std::out_of_range on any other word.
    static const std::map<std::string, TMgFieldType> types = { { "string", TMgFieldType::ftString },
        { "float", TMgFieldType::ftFloat }, { "integer", TMgFieldType::ftInteger },
        { "boolean", TMgFieldType::ftBoolean }, { "date", TMgFieldType::ftDate } };
    std::istringstream in(readFile(file));
    std::string line;
    // The first line is the header, and every later line is a row.
    std::getline(in, line);
    std::vector<TMgMemDataSet::Column> columns;
    for (const std::string& cell : splitTabs(line)) {
        // Splitting at the last colon lets a column name hold colons itself.
        const size_t colon = cell.rfind(':');
        columns.push_back({ cell.substr(0, colon), types.at(cell.substr(colon + 1)) });
    }
    auto data = std::make_unique<TMgMemDataSet>(name, columns);
    while (std::getline(in, line)) {
        // Blank lines are skipped, so a trailing newline adds no row.
        if (line.empty())
            continue;
        std::vector<TMgMemCell> row;
        const std::vector<std::string> cells = splitTabs(line);
        for (size_t i = 0; i < columns.size(); ++i) {
            // A row with fewer cells than the header throws std::out_of_range; extra cells are
            // ignored.
            const std::string& text = cells.at(i);
            if (text.empty()) {
                // A default-built cell stands for NULL.
                row.emplace_back();
                continue;
            }
            switch (columns[i].Type) {
            case TMgFieldType::ftFloat:
                row.emplace_back(std::stod(text));
                break;
            case TMgFieldType::ftInteger:
                row.emplace_back(static_cast<int64_t>(std::stoll(text)));
                break;
            case TMgFieldType::ftBoolean:
                // Only the exact text "true" is true, so "TRUE" or "1" read as false.
                row.emplace_back(text == "true");
                break;
            case TMgFieldType::ftDate:
                // Dates are read by fixed position as yyyy-mm-dd. For example, "2024-03-05" gives
                // year 0-4, month 5-7 and day 8-10.
                row.emplace_back(EncodeDate(std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)),
                    std::stoi(text.substr(8, 2))));
                break;
            default:
                // String columns, and any other type, keep the cell text as it is.
                row.emplace_back(text);
                break;
            }
        }
        data->AppendRow(std::move(row));
    }
    return data;
}

} // namespace

TEST(GoldenLetters, everyTemplateMergesToItsExpectedLetter)
{
    const std::filesystem::path root = std::filesystem::path(TSLN_FIXTURES_DIR) / "merge";
    std::vector<std::filesystem::path> cases;
    for (const auto& entry : std::filesystem::directory_iterator(root))
        if (entry.is_directory() && std::filesystem::exists(entry.path() / "template.rtf"))
            cases.push_back(entry.path());
    // Sorting gives a fixed order, which directory_iterator does not promise.
    std::sort(cases.begin(), cases.end());
    // An empty fixtures folder would otherwise pass with nothing tested.
    ASSERT_FALSE(cases.empty());
    for (const auto& folder : cases) {
        SCOPED_TRACE(folder.filename().string());
        TempDir dir;
        TMgRTF rtf;
        std::vector<std::unique_ptr<TMgMemDataSet>> data;
        std::vector<TMgDataSet*> dataSets;
        for (const auto& [file, name] :
            { std::pair { "data.tsv", "CONSUMER" }, std::pair { "items.tsv", "ITEMS" } }) {
            // Items are read only when the consumer file exists, so the ITEMS data set is always
            // the second one.
            if (!std::filesystem::exists(folder / file))
                break;
            data.push_back(readData(folder / file, name));
            dataSets.push_back(data.back().get());
        }
        const std::string merged = mergeText(rtf, dir, readFile(folder / "template.rtf"), dataSets);
        // With no expected letter, the merge is saved beside the template, and the case fails
        // instead of passing silently.
        if (!std::filesystem::exists(folder / "expected.rtf")) {
            writeFile(folder / "actual.rtf", merged);
            ADD_FAILURE() << "no expected letter; the merge was written to actual.rtf";
            continue;
        }
        EXPECT_EQ(merged, readFile(folder / "expected.rtf"));
        // The merged letter must also close every group it opens, whatever the expected file
        // holds.
        EXPECT_EQ(braceBalance(merged), 0);
    }
}
