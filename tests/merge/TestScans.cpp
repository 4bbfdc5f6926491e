// Scans: a stretch of the letter once per row, or while a condition holds.

#include "MergeTestSupport.h"

#include "merge/mgmemdataset.h"

using namespace mg;
using namespace mgtest;

namespace
{

class Scans : public ::testing::Test
{
protected:
    Scans()
    {
        consumer.AppendRow({ std::string("Jo") });
        for (const auto& [name, price] :
            std::vector<std::pair<const char*, double>> { { "x", 1.5 }, { "y", 2 }, { "z", 3 } })
            items.AppendRow({ std::string(name), price });
    }
    std::string merge(const std::string& body)
    {
        return mergeBody(rtf, dir, body, { &consumer, &items, &empty });
    }
    std::string error(const std::string& body)
    {
        return mergeError(rtf, dir, body, { &consumer, &items, &empty });
    }

    TempDir dir;
    TMgRTF rtf;
    TMgMemDataSet consumer { "CONSUMER", { { "NAME", TMgFieldType::ftString } } };
    TMgMemDataSet items { "ITEMS",
        { { "NAME", TMgFieldType::ftString }, { "PRICE", TMgFieldType::ftFloat } } };
    TMgMemDataSet empty { "NONE", { { "NAME", TMgFieldType::ftString } } };
};

struct Case {
    const char* body;
    const char* merged;
};

} // namespace

TEST_F(Scans, headerEntryBodyAndFooter)
{
    int before = 0, records = 0, eof = 0;
    rtf.OnScanBefore = [&](TMgScanInfo&) { ++before; };
    rtf.OnScanRecord = [&](TMgScanInfo&) { ++records; };
    rtf.OnScanEof = [&](TMgScanInfo& scan) {
        ++eof;
        EXPECT_EQ(scan.DataSet, &items);
    };
    EXPECT_EQ(merge("\\\\SCAN(b)\\\\H \\\\SCANENTRY\\\\[\\\\b.NAME\\\\]\\\\SCANFOOTER\\\\ F\\\\ENDSCAN\\\\."),
        "H [\\lang0 x][\\lang0 y][\\lang0 z] F.");
    EXPECT_EQ(before, 1);
    EXPECT_EQ(records, 3);
    EXPECT_EQ(eof, 1);
}

TEST_F(Scans, eventsOverNoneOneAndThreeRows)
{
    const struct {
        const char* body;
        const char* merged;
        int before, records, eof;
    } cases[] = {
        { "\\\\SCAN(c)\\\\H\\\\SCANENTRY\\\\[\\\\c.NAME\\\\]\\\\SCANFOOTER\\\\F\\\\ENDSCAN\\\\", "H[ ]F", 1,
            1, 1 },
        { "\\\\SCAN(c),noeof\\\\H\\\\SCANENTRY\\\\[\\\\c.NAME\\\\]\\\\SCANFOOTER\\\\F\\\\ENDSCAN\\\\", "", 1,
            0, 1 },
        { "\\\\SCAN(a),noeof\\\\H\\\\SCANENTRY\\\\[\\\\a.NAME\\\\]\\\\SCANFOOTER\\\\F\\\\ENDSCAN\\\\",
            "H[\\lang0 Jo]F", 1, 1, 1 },
        { "\\\\SCAN(b),page\\\\H\\\\SCANENTRY\\\\[\\\\b.NAME\\\\]\\\\SCANFOOTER\\\\F\\\\ENDSCAN\\\\",
            "H[\\lang0 x]\\page [\\lang0 y]\\page [\\lang0 z]F", 1, 3, 1 },
        // The inner scan runs again on every pass of the outer one.
        { "\\\\SCAN(b)\\\\\\\\SCAN(a)\\\\.\\\\ENDSCAN\\\\\\\\ENDSCAN\\\\", "...", 4, 6, 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        int before = 0, records = 0, eof = 0;
        rtf.OnScanBefore = [&](TMgScanInfo&) { ++before; };
        rtf.OnScanRecord = [&](TMgScanInfo&) { ++records; };
        rtf.OnScanEof = [&](TMgScanInfo&) { ++eof; };
        EXPECT_EQ(merge(c.body), c.merged);
        EXPECT_EQ(before, c.before);
        EXPECT_EQ(records, c.records);
        EXPECT_EQ(eof, c.eof);
    }
}

// A scan inside a group that opens after its tag and closes after its end: each pass of the outer
// scan closes what it opened, whatever the inner scan does with its own group.
TEST_F(Scans, aNestedScanInAGroupLeavesEachPassClosed)
{
    for (const Case& c : std::vector<Case> {
             { "\\\\SCAN(b)\\\\{\\\\SCAN(c),noeof\\\\{<\\\\c.NAME\\\\>\\\\ENDSCAN\\\\}|\\\\ENDSCAN\\\\}",
                 "{{}|}{{}|}{{}|}" },
             { "\\\\SCAN(b)\\\\{\\\\SCAN(c)\\\\{<\\\\c.NAME\\\\>\\\\ENDSCAN\\\\}|\\\\ENDSCAN\\\\}",
                 "{{< >}|}{{< >}|}{{< >}|}" },
             { "\\\\SCAN(b)\\\\{\\\\SCAN(a)\\\\{<\\\\a.NAME\\\\>\\\\ENDSCAN\\\\}|\\\\ENDSCAN\\\\}",
                 "{{<\\lang0 Jo>}|}{{<\\lang0 Jo>}|}{{<\\lang0 Jo>}|}" },
         }) {
        SCOPED_TRACE(c.body);
        for (const bool typed : { true, false }) {
            rtf.SetTypedRun(typed);
            EXPECT_EQ(merge(c.body), c.merged);
        }
    }
}

TEST_F(Scans, bodiesByRowsAndConditions)
{
    for (const Case& c :
        std::vector<Case> {
            { "\\\\SCAN(ITEMS)\\\\<\\\\b.NAME\\\\>\\\\ENDSCAN\\\\", "<\\lang0 x><\\lang0 y><\\lang0 z>" },
            { "\\\\SCAN(c)\\\\[\\\\c.NAME\\\\]\\\\ENDSCAN\\\\", "[ ]" },
            { "\\\\SCAN(c),noeof\\\\[\\\\c.NAME\\\\]\\\\ENDSCAN\\\\", "" },
            { "\\\\SCAN(b),PAGE\\\\x\\\\ENDSCAN\\\\", "x\\page x\\page x" },
            { "\\\\VAR(i)\\\\\\\\SET(i,0)\\\\\\\\SCAN(),while(i<3)\\\\\\\\SET(i,i+1)\\\\<\\\\i\\\\>"
              "\\\\ENDSCAN\\\\",
                "<\\lang0 1><\\lang0 2><\\lang0 3>" },
            { "\\\\VAR(i)\\\\\\\\SET(i,5)\\\\\\\\SCAN(),while(i<3),noeof\\\\<\\\\i\\\\>\\\\ENDSCAN\\\\", "" },
            // Without noeof the body runs once before the condition is first tested.
            { "\\\\VAR(i)\\\\\\\\SET(i,5)\\\\\\\\SCAN(),while(i<3)\\\\\\\\SET(i,i+1)\\\\<\\\\i\\\\>"
              "\\\\ENDSCAN\\\\",
                "<\\lang0 6>" },
            { "\\\\SCAN(b)\\\\\\\\IF(b.PRICE>1.8)\\\\\\\\b.NAME\\\\\\\\ENDIF\\\\\\\\ENDSCAN\\\\",
                "\\lang0 y\\lang0 z" },
            { "\\\\SCAN(b)\\\\(\\\\SCAN(a)\\\\\\\\b.NAME\\\\\\\\a.NAME\\\\\\\\ENDSCAN\\\\)\\\\ENDSCAN\\\\",
                "(\\lang0 x\\lang0 Jo)(\\lang0 y\\lang0 Jo)(\\lang0 z\\lang0 Jo)" },
            // Nested over one data set, the inner scan leaves the rows at their end for both.
            { "\\\\SCAN(b)\\\\(\\\\SCAN(b)\\\\\\\\b.NAME\\\\\\\\ENDSCAN\\\\)\\\\ENDSCAN\\\\",
                "(\\lang0 x\\lang0 y\\lang0 z)" },
        }) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(merge(c.body), c.merged);
    }
}

TEST_F(Scans, aScanPositionsItsDataSetBeforeTheNoeofTest)
{
    // The first scan leaves the items at their end; the next ones still show every row.
    for (const Case& c : std::vector<Case> {
             { "\\\\SCAN(b)\\\\\\\\ENDSCAN\\\\\\\\SCAN(b),noeof\\\\<\\\\b.NAME\\\\>\\\\ENDSCAN\\\\",
                 "<\\lang0 x><\\lang0 y><\\lang0 z>" },
             { "\\\\SCAN(b)\\\\\\\\ENDSCAN\\\\\\\\SCAN(b),NOEOF\\\\(\\\\b.NAME\\\\)\\\\ENDSCAN\\\\"
               "\\\\SCAN(b),noeof\\\\[\\\\b.NAME\\\\]\\\\ENDSCAN\\\\",
                 "(\\lang0 x)(\\lang0 y)(\\lang0 z)[\\lang0 x][\\lang0 y][\\lang0 z]" },
         }) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(merge(c.body), c.merged);
    }
}

TEST_F(Scans, theScansOfARunStopAtOneBoundOverAllTheirPasses)
{
    // Nested scans count every pass of each, so they cannot multiply the work past the bound.
    const struct {
        const char* body;
        const char* error;
    } cases[] = {
        { "\\\\SCAN(),while(TRUE)\\\\x\\\\ENDSCAN\\\\",
            "Scans stopped after 10000 passes in one run, the last in while(TRUE)" },
        { "\\\\VAR(i)\\\\\\\\VAR(j)\\\\\\\\SET(i,0)\\\\\\\\SCAN(),while(i<200)\\\\\\\\SET(i,i+1)\\\\\\\\SET("
          "j,0)\\\\"
          "\\\\SCAN(),while(j<200)\\\\\\\\SET(j,j+1)\\\\\\\\ENDSCAN\\\\\\\\ENDSCAN\\\\",
            "Scans stopped after 10000 passes in one run, the last in while(j<200)" },
        // The rows of the inner scan are bounded by the data; the endless loop around it stops.
        { "\\\\SCAN(),while(TRUE)\\\\\\\\SCAN(b)\\\\x\\\\ENDSCAN\\\\\\\\ENDSCAN\\\\",
            "Scans stopped after 10000 passes in one run, the last in while(TRUE)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        int loopPasses = 0;
        rtf.OnScanRecord = [&](TMgScanInfo& scan) { loopPasses += scan.DataSet == nullptr; };
        EXPECT_EQ(error(c.body), c.error);
        EXPECT_LT(loopPasses, kMgMaxRunPasses);
        EXPECT_FALSE(rtf.LastRunSucceeded());
    }
}

TEST_F(Scans, aScanOverMoreRowsThanTheLoopBoundShowsEveryRow)
{
    // A long letter is no template mistake: a pass per row counts against the rows' bound.
    TMgMemDataSet lines { "LINES", { { "N", TMgFieldType::ftInteger } } };
    const int rows = kMgMaxRunPasses * 3;
    for (int row = 0; row < rows; ++row)
        lines.AppendRow({ int64_t(row) });
    const std::string merged
        = mergeBody(rtf, dir, "\\\\SCAN(c)\\\\.\\\\ENDSCAN\\\\", { &consumer, &items, &lines });
    EXPECT_TRUE(rtf.LastRunSucceeded());
    EXPECT_EQ(std::count(merged.begin(), merged.end(), '.'), rows);
}

TEST_F(Scans, aRunStopsBeforeItsOutputPassesTheBound)
{
    // Each pass writes 64 KB of text, so the output bound comes before the pass bound.
    const std::string body = "\\\\SCAN(),while(TRUE)\\\\" + std::string(65536, 'x') + "\\\\ENDSCAN\\\\";
    EXPECT_EQ(error(body), "The merged letter would exceed 64 MB: the template repeats without end");
    EXPECT_TRUE(dir.workFiles().empty());
}

TEST_F(Scans, aScanWithAliasAndConditionStartsOnTheCurrentRow)
{
    for (const Case& c : std::vector<Case> {
             { "\\\\NEXT(b)\\\\\\\\SCAN(b),while(b.PRICE<2.5)\\\\<\\\\b.NAME\\\\>\\\\ENDSCAN\\\\",
                 "<\\lang0 y>" },
             { "\\\\SCAN(b),while(b.PRICE<9)\\\\<\\\\b.NAME\\\\>\\\\ENDSCAN\\\\",
                 "<\\lang0 x><\\lang0 y><\\lang0 z>" },
         }) {
        SCOPED_TRACE(c.body);
        items.First();
        EXPECT_EQ(merge(c.body), c.merged);
    }
}

TEST_F(Scans, aggregatesStartAtTheFirstPass)
{
    for (const Case& c : std::vector<Case> {
             { "\\\\SCAN(b),SUM(b.PRICE,total)\\\\\\\\ENDSCAN\\\\=\\\\total\\\\", "=\\lang0 6.5" },
             { "\\\\SCAN(b)\\\\\\\\ENDSCAN,CTN(b.PRICE,n)\\\\=\\\\n\\\\", "=\\lang0 3" },
             { "\\\\SCAN(b),SUM(b.PRICE,t)\\\\\\\\ENDSCAN\\\\\\\\SCAN(b),SUM(b.PRICE,t)\\\\\\\\ENDSCAN\\\\="
               "\\\\t\\\\",
                 "=\\lang0 6.5" },
             { "\\\\SCAN(b),SUM(b.PRICE,t)\\\\\\\\ENDSCAN\\\\\\\\SCAN(b),SUM(b.PRICE,t,NORESET)"
               "\\\\\\\\ENDSCAN\\\\="
               "\\\\t\\\\",
                 "=\\lang0 13" },
             { "\\\\SCAN(c),noeof,SUM(c.NAME,none)\\\\\\\\ENDSCAN\\\\=\\\\none\\\\", "=\\lang0 0" },
             // Every item past the scan's options counts, however many and wherever the options stand.
             { "\\\\SCAN(b),CTN(b.PRICE,n1),noeof,SUM(b.PRICE,t1),CTN(b.PRICE,n2),NOEOF,SUM(b.PRICE,t2),"
               "CTN(b.PRICE,n3),SUM(b.PRICE,t3)\\\\\\\\ENDSCAN\\\\=\\\\n1\\\\,\\\\t1\\\\,\\\\n2\\\\,\\\\t2\\\\,"
               "\\\\n3\\\\,\\\\t3\\\\",
                 "=\\lang0 3,\\lang0 6.5,\\lang0 3,\\lang0 6.5,\\lang0 3,\\lang0 6.5" },
             // An inner scan starts again on every pass of the outer one; NORESET keeps counting.
             { "\\\\SCAN(b)\\\\\\\\SCAN(a),CTS(a.NAME,t)\\\\\\\\ENDSCAN\\\\\\\\ENDSCAN\\\\=\\\\t\\\\",
                 "=\\lang0 1" },
             { "\\\\SCAN(b)\\\\\\\\SCAN(a),CTS(a.NAME,t,noreset)\\\\\\\\ENDSCAN\\\\\\\\ENDSCAN\\\\=\\\\t\\\\",
                 "=\\lang0 3" },
         }) {
        SCOPED_TRACE(c.body);
        rtf.VarList().Clear();
        EXPECT_EQ(merge(c.body), c.merged);
    }
}

TEST_F(Scans, groupsOpenedByAPassAreClosedBeforeTheNext)
{
    EXPECT_EQ(merge("\\\\SCAN(b)\\\\{\\b \\\\b.NAME\\\\\\\\ENDSCAN\\\\}"),
        "{\\b \\lang0 x}{\\b \\lang0 y}{\\b \\lang0 z}");
    // A table row per item: the scan opens in one row and ends in the next paragraph.
    const std::string row = "\\trowd\\cellx1000\\cellx2000\\pard\\intbl \\\\b.NAME\\\\\\cell "
                            "\\\\FNUM(b.PRICE,2)\\\\\\cell\\row ";
    EXPECT_EQ(merge("\\\\SCAN(b)\\\\\\par " + row + "\\\\ENDSCAN\\\\\\par\\pard end"),
        "\\trowd\\cellx1000\\cellx2000\\pard\\intbl \\lang0 x\\cell \\lang0 1.50\\cell\\row "
        "\\trowd\\cellx1000\\cellx2000\\pard\\intbl \\lang0 y\\cell \\lang0 2.00\\cell\\row "
        "\\trowd\\cellx1000\\cellx2000\\pard\\intbl \\lang0 z\\cell \\lang0 3.00\\cell\\row \\pard end");
    // A scan that shows nothing leaves the braces its text would have opened or closed.
    EXPECT_EQ(merge("\\\\SCAN(c),noeof\\\\{\\b \\\\c.NAME\\\\\\\\ENDSCAN\\\\}"), "{}");
}

TEST_F(Scans, bookmarksChooseTheRows)
{
    std::vector<TMgBookmark> marks;
    items.Last();
    marks.push_back(items.GetBookmark());
    items.First();
    marks.push_back(items.GetBookmark());
    rtf.OnScanBefore = [&](TMgScanInfo& scan) {
        scan.UseBookmarks = true;
        scan.Bookmarks = &marks;
    };
    EXPECT_EQ(merge("\\\\SCAN(b)\\\\\\\\b.NAME\\\\\\\\ENDSCAN\\\\"), "\\lang0 z\\lang0 x");
}

TEST_F(Scans, misplacedOrBrokenCommandsAreRefused)
{
    for (const Case& c : std::vector<Case> {
             { "\\\\SCAN(q)\\\\\\\\ENDSCAN\\\\", "Scan Alias not found: q" },
             { "\\\\SCAN()\\\\\\\\ENDSCAN\\\\",
                 "Either \"scan\" with DataSet or \"while\" function must be present in command SCAN()" },
             { "\\\\SCAN(b),while(1=1),while(1=1)\\\\\\\\ENDSCAN\\\\",
                 "More than one \"while\" function is not allowed in command SCAN(b),while(1=1),while(1=1)" },
             { "\\\\SCAN(b)\\\\", "Nesting error - endscan expected, but end of document found" },
             { "\\\\ENDSCAN\\\\", "Error: Endscan must be after scan: ENDSCAN" },
             { "\\\\SCANENTRY\\\\", "Error: Scanentry must be after scan: SCANENTRY" },
             { "\\\\SCANFOOTER\\\\", "Error: Scanfooter must be after Scan: SCANFOOTER" },
             { "\\\\SCAN(b)\\\\\\\\SCANENTRY\\\\\\\\SCANENTRY\\\\\\\\ENDSCAN\\\\",
                 "Error: Scanentry already exists for scan block: SCANENTRY" },
             { "\\\\SCAN(b)\\\\\\\\SCANFOOTER\\\\\\\\SCANENTRY\\\\\\\\ENDSCAN\\\\",
                 "Error: Scanentry not allowed after scanfooter: SCANENTRY" },
             { "\\\\SCAN(b)\\\\\\\\SCANFOOTER\\\\\\\\SCANFOOTER\\\\\\\\ENDSCAN\\\\",
                 "Error: Scanfooter already exists for scan block: SCANFOOTER" },
             { "\\\\SCAN(b)\\\\\\\\IF(1=1)\\\\\\\\ENDSCAN\\\\", "Error: Endscan is not expected: ENDSCAN" },
             { "\\\\SCAN(b),x+1\\\\\\\\ENDSCAN\\\\",
                 "Cannot process expression x+1 in scan command SCAN(b),x+1" },
             { "\\\\SCAN(b),FNUM(SUM(b.PRICE,t))\\\\\\\\ENDSCAN\\\\",
                 "Format function FNUM(SUM(b.PRICE,t)) not allowed in scan command "
                 "SCAN(b),FNUM(SUM(b.PRICE,t))" },
             { "\\\\SCAN(b),NOPE(1)\\\\\\\\ENDSCAN\\\\", "Function not found: NOPE(1)" },
             { "\\\\SCAN(b),VAR(v1),VAR(v2),noeof,VAR(v3),VAR(v4),NOPE(5)\\\\\\\\ENDSCAN\\\\",
                 "Function not found: NOPE(5)" },
             // An item left open is read to the tag's end, with the comma the splitter adds.
             { "\\\\SCAN(b),SUM(b.PRICE,t\\\\\\\\ENDSCAN\\\\",
                 "Cannot process expression SUM(b.PRICE,t, in scan command SCAN(b),SUM(b.PRICE,t" },
             { "\\\\SCAN(b),SUM(b.PRICE,1)\\\\\\\\ENDSCAN\\\\",
                 "Illegal function use: 1 - report variable expected as second argument in expression "
                 "SUM(b.PRICE,1)" },
             { "\\\\SCAN(b),SUM(b.PRICE,t,more)\\\\\\\\ENDSCAN\\\\",
                 "Illegal function use: MORE - symbol \")\" or keyword \"NORESET\" expected as third "
                 "argument in "
                 "expression SUM(b.PRICE,t,more)" },
             { "\\\\SCAN(b),VAR(a.NAME)\\\\\\\\ENDSCAN\\\\",
                 "Illegal function use: a.NAME - report variable expected as argument in expression "
                 "VAR(a.NAME)" },
         }) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(error(c.body), c.merged);
    }
}

namespace
{

// Counts the field lookups of a run.
class CountingReport : public TMgRTF
{
public:
    bool FindDataSetField(
        const std::string_view& alias, const std::string_view& name, int& dataSetIndex, int& fieldIndex) override
    {
        ++lookups;
        return TMgRTF::FindDataSetField(alias, name, dataSetIndex, fieldIndex);
    }
    int lookups = 0;
};

} // namespace

TEST_F(Scans, aFieldInABodyIsLookedUpOnce)
{
    CountingReport report;
    EXPECT_EQ(mergeBody(report, dir, "\\\\SCAN(b)\\\\\\\\b.NAME\\\\\\\\UPPER(b.NAME)\\\\\\\\ENDSCAN\\\\",
                  { &consumer, &items }),
        "\\lang0 x\\lang0 X\\lang0 y\\lang0 Y\\lang0 z\\lang0 Z");
    EXPECT_EQ(report.lookups, 2);
}

namespace
{

// A detail set reopened for every master row, as a master/detail letter does in its scan events:
// each opening answers new field objects; the old ones stay alive but no longer hold the row.
class ReopenedDetail : public TMgDataSet
{
public:
    void reopen(const std::string& value)
    {
        if (!m_openings.empty())
            m_openings.back()->Value = "stale";
        m_openings.push_back(std::make_unique<Text>(value));
    }
    std::string Name() const override { return "DETAIL"; }
    int FieldCount() const override { return 1; }
    TMgField* Fields(int index) override { return index == 0 ? m_openings.back().get() : nullptr; }
    TMgField* FindField(const std::string& name) override
    {
        return UpperText(name) == "NAME" ? m_openings.back().get() : nullptr;
    }
    void First() override { }
    void Next() override { }
    void Prior() override { }
    void Last() override { }
    bool Bof() const override { return false; }
    bool Eof() const override { return false; }
    bool IsEmpty() const override { return false; }

private:
    struct Text : TMgField {
        explicit Text(std::string value)
            : Value(std::move(value))
        {
        }
        std::string FieldName() const override { return "NAME"; }
        TMgFieldType DataType() const override { return TMgFieldType::ftString; }
        bool IsNull() const override { return false; }
        std::string AsString() const override { return Value; }
        double AsFloat() const override { return 0; }
        int64_t AsInteger() const override { return 0; }
        bool AsBoolean() const override { return false; }
        double AsDateTime() const override { return 0; }
        std::string AsBytes() const override { return Value; }
        std::string Value;
    };
    std::vector<std::unique_ptr<Text>> m_openings;
};

} // namespace

TEST_F(Scans, aDataSetReopenedByAScanEventIsReadAfresh)
{
    ReopenedDetail detail;
    detail.reopen("none");
    rtf.OnScanRecord = [&](TMgScanInfo&) { detail.reopen("of " + items.FindField("NAME")->AsString()); };
    const std::string body = "\\\\SCAN(b)\\\\[\\\\c.NAME\\\\]\\\\ENDSCAN\\\\";
    // The same letter merged again runs its kept form, as the program's letters after the first do.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(mergeBody(rtf, dir, body, { &consumer, &items, &detail }),
            "[\\lang0 of x][\\lang0 of y][\\lang0 of z]");
    }
}

// Every pass closes the groups its text left open: what is open is counted over the scan's records
// (text, tags, calls, blocks and nested scans), escaped braces and braces in codes included.
TEST_F(Scans, eachPassClosesTheGroupsItsRecordsOpened)
{
    for (const Case& c : std::vector<Case> {
             { "\\\\SCAN(b)\\\\{\\i \\\\b.NAME\\\\ {\\b x}\\\\ENDSCAN\\\\}",
                 "{\\i \\lang0 x {\\b x}}{\\i \\lang0 y {\\b x}}{\\i \\lang0 z {\\b x}}" },
             { "\\\\SCAN(b)\\\\\\{\\\\b.NAME\\\\\\}{\\\\ENDSCAN\\\\}",
                 "\\{\\lang0 x\\}{}\\{\\lang0 y\\}{}\\{\\lang0 z\\}{}" },
             { "\\\\SCAN(b)\\\\{H\\\\SCANENTRY\\\\{\\\\b.NAME\\\\\\\\SCANFOOTER\\\\}F\\\\ENDSCAN\\\\}",
                 "{H{\\lang0 x}{\\lang0 y}{\\lang0 z}F}" },
             { "\\\\SCAN(b)\\\\\\\\b.{\\b NAME}\\\\{\\\\ENDSCAN\\\\}",
                 "\\lang0 x{\\b }{}\\lang0 y{\\b }{}\\lang0 z{\\b }{}" },
             { "\\\\SCAN(b)\\\\{\\\\UPPER(b.NAME)\\\\\\\\IF(b.PRICE>2)\\\\{\\\\ELSE\\\\}\\\\ENDIF\\\\"
               "\\\\ENDSCAN\\\\}",
                 "{\\lang0 X{}}{\\lang0 Y{}}{\\lang0 Z{}}" },
             { "\\\\SCAN(a)\\\\{\\\\SCAN(b)\\\\{\\\\b.NAME\\\\\\\\ENDSCAN\\\\}\\\\ENDSCAN\\\\}",
                 "{{\\lang0 x}{\\lang0 y}{\\lang0 z}}" },
         }) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(merge(c.body), c.merged);
    }
}

// Blocks are made in a room that grows while the letter compiles: a letter with more blocks than
// the first room holds, merged again by the same engine and by a fresh one (each taking the kept
// form), gives every block its own number, nesting and condition, at one place through the run.
TEST_F(Scans, lettersWithBlocksAcrossChunksMergeAlike)
{
    for (const int pairs : { 7, 8, 9, 16, 17, 40 }) {
        std::string body, expected;
        for (int k = 0; k < pairs; ++k) {
            const std::string mark = std::to_string(k);
            // An IF and its ELSE are two blocks; every third condition is false.
            body += k % 3 == 2 ? "\\\\IF(a.NAME='')\\\\" : "\\\\IF(a.NAME<>'')\\\\";
            body += mark + "\\\\ELSE\\\\-" + mark + "\\\\ENDIF\\\\,";
            expected += (k % 3 == 2 ? "-" : "") + mark + ",";
        }
        body += "\\\\SCAN(b)\\\\\\\\IF(b.PRICE>1.9)\\\\[\\\\b.NAME\\\\]\\\\ENDIF\\\\\\\\ENDSCAN\\\\";
        expected += "[\\lang0 y][\\lang0 z]";
        const int scanNumber = 2 * pairs + 1;
        for (int round = 0; round < 3; ++round) {
            TMgRTF fresh;
            TMgRTF& engine = round == 2 ? fresh : rtf;
            std::vector<std::pair<int, int>> seen;
            const TMgScanInfo* first = nullptr;
            engine.OnScanRecord = [&](TMgScanInfo& scan) {
                seen.emplace_back(scan.Number, scan.Depth);
                if (!first)
                    first = &scan;
                EXPECT_EQ(first, &scan) << "the block moved between rows";
            };
            EXPECT_EQ(mergeBody(engine, dir, body, { &consumer, &items, &empty }), expected)
                << pairs << " pairs, round " << round;
            const std::vector<std::pair<int, int>> rows(3, { scanNumber, 1 });
            EXPECT_EQ(seen, rows) << pairs << " pairs, round " << round;
        }
    }
}
