// The calls of a kept template are decoded once and shared by every engine that merges it; each
// engine runs them in place or from copies of its own, whose fields are looked up again in every
// merge. Merging again, with the same engine or a fresh one, on the same data or other data, must
// give what a first compile gives, byte for byte, errors included.

#include "MergeTestSupport.h"

#include "merge/mgmemdataset.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <memory>
#include <thread>

using namespace mg;
using namespace mgtest;

namespace
{

// The data of one merge. The second kind holds the same names in another order, a quantity as
// text and no price, so a lookup kept from an earlier merge would read the wrong field.
struct Data {
    std::unique_ptr<TMgMemDataSet> a, b, c;
    std::vector<TMgDataSet*> sets() { return { a.get(), b.get(), c.get() }; }
};

Data firstData()
{
    Data d;
    d.a = std::make_unique<TMgMemDataSet>("a",
        std::vector<TMgMemDataSet::Column> { { "NAME", TMgFieldType::ftString },
            { "N", TMgFieldType::ftInteger }, { "TOTAL", TMgFieldType::ftFloat } });
    d.a->AppendRow({ std::string("Ann"), int64_t { 3 }, 1234.5 });
    d.b = std::make_unique<TMgMemDataSet>("b",
        std::vector<TMgMemDataSet::Column> { { "ITEM", TMgFieldType::ftString },
            { "QTY", TMgFieldType::ftInteger }, { "PRICE", TMgFieldType::ftFloat } });
    d.b->AppendRow({ std::string("Card"), int64_t { 1 }, 10.25 });
    d.b->AppendRow({ std::string("Loan"), int64_t { 4 }, 900.0 });
    d.b->AppendRow({ std::string("Lease"), int64_t { 2 }, 31.5 });
    d.c = std::make_unique<TMgMemDataSet>(
        "c", std::vector<TMgMemDataSet::Column> { { "X", TMgFieldType::ftString } });
    d.c->AppendRow({ std::string("x1") });
    d.c->AppendRow({ std::string("x2") });
    d.a->First();
    d.b->First();
    d.c->First();
    return d;
}

Data otherData()
{
    Data d;
    d.a = std::make_unique<TMgMemDataSet>("a",
        std::vector<TMgMemDataSet::Column> { { "TOTAL", TMgFieldType::ftFloat },
            { "CITY", TMgFieldType::ftString }, { "N", TMgFieldType::ftFloat },
            { "name", TMgFieldType::ftString } });
    d.a->AppendRow({ 7.0, std::string("Lodz"), 12.0, std::string("Bob") });
    d.b = std::make_unique<TMgMemDataSet>("b",
        std::vector<TMgMemDataSet::Column> {
            { "QTY", TMgFieldType::ftString }, { "ITEM", TMgFieldType::ftString } });
    d.b->AppendRow({ std::string("5"), std::string("Bond") });
    d.b->AppendRow({ std::string("0"), std::string("Note") });
    d.c = std::make_unique<TMgMemDataSet>(
        "c", std::vector<TMgMemDataSet::Column> { { "X", TMgFieldType::ftString } });
    d.a->First();
    d.b->First();
    return d;
}

std::string mergeOrError(TMgRTF& rtf, const std::string& file, Data data)
{
    rtf.SetInFile(file);
    MemoryStream out;
    try {
        rtf.ExecuteToStream(data.sets(), out);
        return out.data();
    } catch (const std::exception& error) {
        return std::string("error: ") + error.what();
    }
}

// What a first compile gives, run record by record.
std::string compiledAnew(const std::string& file, Data data)
{
    TMgRTF::ForgetCompiledTemplates();
    TMgRTF rtf;
    rtf.SetTypedRun(false);
    return mergeOrError(rtf, file, std::move(data));
}

struct Case {
    const char* name;
    std::string body;
};

const Case kCases[] = {
    { "calls in a scan body", "\\\\SCAN(b)\\\\[\\\\UPPER(b.ITEM)\\\\ \\\\b.QTY*2\\\\]\\\\ENDSCAN\\\\" },
    { "calls as conditions and in branches",
        "\\\\IF(a.N>2)\\\\\\\\LOWER(a.NAME)\\\\\\\\ELSIF(UPPER(a.NAME)='BOB')\\\\bob\\\\ELSE\\\\"
        "\\\\a.N+1\\\\\\\\ENDIF\\\\" },
    { "conditions in every row",
        "\\\\SCAN(b)\\\\<\\\\IF(b.QTY>1)\\\\many \\\\b.ITEM\\\\\\\\ELSE\\\\one"
        "\\\\ENDIF\\\\>\\\\ENDSCAN\\\\" },
    { "totals",
        "\\\\SCAN(b),SUM(b.QTY,t)\\\\\\\\b.ITEM\\\\;\\\\ENDSCAN\\\\ total \\\\t\\\\ "
        "\\\\FCUR(t*a.TOTAL)\\\\" },
    { "nested scans",
        "\\\\SCAN(b)\\\\(\\\\SCAN(c)\\\\\\\\LOWER(c.X+b.ITEM)\\\\,\\\\ENDSCAN\\\\)\\\\ENDSCAN\\\\" },
    { "a call of a field only the first data has", "[\\\\FCUR(a.TOTAL+b.PRICE)\\\\]" },
    { "a tag of a field only the first data has", "[\\\\b.PRICE\\\\][\\\\a.CITY\\\\]" },
    { "fields by position", "[\\\\a.(0)\\\\][\\\\UPPER(a.(3))\\\\]" },
};

class KeptCalls : public ::testing::Test
{
protected:
    void TearDown() override { TMgRTF::ForgetCompiledTemplates(); }
    TempDir dir;
};

} // namespace

TEST_F(KeptCalls, mergingAgainGivesWhatAFirstCompileGives)
{
    const std::string file = dir.file("letter.rtf");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        writeFile(file, "{\\rtf1 " + c.body + "}");
        const std::string first = compiledAnew(file, firstData());
        const std::string other = compiledAnew(file, otherData());
        ASSERT_NE(first, other);

        TMgRTF::ForgetCompiledTemplates();
        TMgRTF engine;
        EXPECT_EQ(mergeOrError(engine, file, firstData()), first);
        EXPECT_EQ(mergeOrError(engine, file, firstData()), first);
        // Other data sets between two merges of the kept form, and back.
        EXPECT_EQ(mergeOrError(engine, file, otherData()), other);
        EXPECT_EQ(mergeOrError(engine, file, firstData()), first);
        // A fresh engine on the kept form, on either data.
        TMgRTF fresh;
        EXPECT_EQ(mergeOrError(fresh, file, otherData()), other);
        EXPECT_EQ(mergeOrError(fresh, file, firstData()), first);
        // Record by record on the kept form, after the engine ran it decoded.
        engine.SetTypedRun(false);
        EXPECT_EQ(mergeOrError(engine, file, otherData()), other);
        engine.SetTypedRun(true);
        EXPECT_EQ(mergeOrError(engine, file, otherData()), other);
    }
}

// A data set reopened between two merges answers new field objects at other places: the second
// merge must not read through the first one's.
TEST_F(KeptCalls, aDataSetReopenedBetweenMergesIsReadAnew)
{
    const std::string file = dir.file("letter.rtf");
    writeFile(file, "{\\rtf1 \\\\a.NAME\\\\ \\\\UPPER(a.NAME)\\\\ \\\\IF(a.N>2)\\\\big\\\\ENDIF\\\\}");
    TMgRTF::ForgetCompiledTemplates();
    TMgRTF engine;
    Data data = firstData();
    MemoryStream out;
    engine.SetInFile(file);
    engine.ExecuteToStream(data.sets(), out);
    EXPECT_EQ(out.data(), "{\\rtf1 \\lang0 Ann \\lang0 ANN big}");
    data.a = std::make_unique<TMgMemDataSet>("a",
        std::vector<TMgMemDataSet::Column> {
            { "N", TMgFieldType::ftInteger }, { "NAME", TMgFieldType::ftString } });
    data.a->AppendRow({ int64_t { 1 }, std::string("Cy") });
    data.a->First();
    engine.ExecuteToStream(data.sets(), out);
    EXPECT_EQ(out.data(), "{\\rtf1 \\lang0 Cy \\lang0 CY }");
}

// An engine done with a kept form hands its calls on to the next engine that merges it, which
// must read its own data through them: engines made and let go one after another, on two
// templates in turn and on either data, give what a first compile gives.
TEST_F(KeptCalls, callsHandedOnFromEngineToEngineReadTheirOwnData)
{
    const std::string fileA = dir.file("a.rtf");
    const std::string fileB = dir.file("b.rtf");
    std::string bodyA, bodyB;
    for (size_t i = 0; i < std::size(kCases); ++i)
        (i % 2 == 0 ? bodyA : bodyB) += std::string(kCases[i].body) + "\\par\r\n";
    bodyB += "\\\\SCAN(b),SUM(b.QTY,t)\\\\\\\\IF(b.QTY>1)\\\\+\\\\ELSE\\\\-"
             "\\\\ENDIF\\\\\\\\ENDSCAN\\\\\\\\t\\\\";
    writeFile(fileA, "{\\rtf1 " + bodyA + "}");
    writeFile(fileB, "{\\rtf1 " + bodyB + "}");
    const std::string expected[2][2] = {
        { compiledAnew(fileA, firstData()), compiledAnew(fileA, otherData()) },
        { compiledAnew(fileB, firstData()), compiledAnew(fileB, otherData()) },
    };
    TMgRTF::ForgetCompiledTemplates();
    TMgRTF switching; // hands its calls on whenever it goes from one template to the other
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE("merge " + std::to_string(i));
        const int which = (i / 2) % 2;
        const int kind = i % 3 == 0 ? 1 : 0;
        const std::string& file = which == 0 ? fileA : fileB;
        {
            TMgRTF engine;
            EXPECT_EQ(
                mergeOrError(engine, file, kind == 0 ? firstData() : otherData()), expected[which][kind]);
        }
        EXPECT_EQ(
            mergeOrError(switching, file, kind == 0 ? otherData() : firstData()), expected[which][1 - kind]);
    }
}

// An engine done with a kept form hands the room of its runs on with its calls, its document
// tables and blocks among it: engines on templates of other tables and as many blocks, fresh ones
// and one going from template to template, fill that room with their own template's and give
// what a first compile gives.
TEST_F(KeptCalls, roomHandedOnIsFilledWithEachTemplatesTablesAndBlocks)
{
    const std::string letters[] = {
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}{\\f1 Arial;}}{\\colortbl ;\\red1\\green2\\blue3;}"
        "\\\\IF(a.N>2)\\\\{\\b big}\\\\ELSE\\\\small\\\\ENDIF\\\\ \\\\a.NAME\\\\}",
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}{\\colortbl ;\\red9\\green9\\blue9;\\red0\\green0"
        "\\blue0;}\\\\IF(a.N<2)\\\\{\\i low}\\\\ELSE\\\\{high}}\\\\ENDIF\\\\ \\\\a.TOTAL\\\\}",
        "{\\rtf1\\ansi \\\\SCAN(b)\\\\{\\\\b.ITEM\\\\}\\\\ENDSCAN\\\\ "
        "\\\\IF(a.N=3)\\\\{three\\\\ENDIF\\\\}",
    };
    std::vector<std::string> files;
    std::vector<std::array<std::string, 2>> expected;
    for (size_t i = 0; i < std::size(letters); ++i) {
        files.push_back(dir.file("letter" + std::to_string(i) + ".rtf"));
        writeFile(files.back(), letters[i]);
        expected.push_back({ compiledAnew(files.back(), firstData()), compiledAnew(files.back(), otherData()) });
    }
    TMgRTF::ForgetCompiledTemplates();
    TMgRTF switching;
    for (size_t i = 0; i < 4 * files.size(); ++i) {
        const size_t which = i % files.size();
        const size_t kind = (i / files.size()) % 2;
        SCOPED_TRACE("merge " + std::to_string(i));
        {
            TMgRTF engine;
            EXPECT_EQ(mergeOrError(engine, files[which], kind == 0 ? firstData() : otherData()),
                expected[which][kind]);
        }
        EXPECT_EQ(mergeOrError(switching, files[which], kind == 0 ? otherData() : firstData()),
            expected[which][1 - kind]);
    }
}

// Engines on several threads share one kept form; each merges its own data.
TEST_F(KeptCalls, enginesOnTwoThreadsShareAKeptForm)
{
    const std::string file = dir.file("letter.rtf");
    std::string body;
    for (const Case& c : kCases)
        body += c.body + "\\par\r\n";
    writeFile(file, "{\\rtf1 " + body + "}");
    const std::string first = compiledAnew(file, firstData());
    const std::string other = compiledAnew(file, otherData());
    {
        TMgRTF compiling;
        ASSERT_EQ(mergeOrError(compiling, file, firstData()), first);
    }
    const auto kept = [&] {
        TMgRTF probe;
        mergeOrError(probe, file, firstData());
        return probe.CompiledForm();
    }();
    std::string results[2];
    auto work = [&](int which) {
        TMgRTF engine;
        std::string& result = results[which];
        for (int i = 0; i < 20 && result.empty(); ++i) {
            const bool firstKind = (i + which) % 2 == 0;
            const std::string merged = mergeOrError(engine, file, firstKind ? firstData() : otherData());
            if (merged != (firstKind ? first : other))
                result = "merge " + std::to_string(i) + " differs: " + merged;
            if (engine.CompiledForm()->Program != kept->Program)
                result = "merge " + std::to_string(i) + " compiled anew";
        }
    };
    std::thread one(work, 0);
    std::thread two(work, 1);
    one.join();
    two.join();
    EXPECT_EQ(results[0], "");
    EXPECT_EQ(results[1], "");
}

// The engine reads each template into the room of the one before: a template rewritten between
// two merges, longer, shorter or as long, is merged as it now stands.
TEST_F(KeptCalls, aTemplateRewrittenBetweenMergesIsReadAsItNowStands)
{
    const std::string file = dir.file("letter.rtf");
    const std::string templates[] = {
        "{\\rtf1 [\\\\a.NAME\\\\] \\\\UPPER(a.NAME)\\\\}",
        "{\\rtf1 <\\\\a.N\\\\>}",
        "{\\rtf1 <\\\\a.N*2\\\\>}",
        "{\\rtf1 (\\\\a.N*3\\\\)}",
        "{\\rtf1 [\\\\a.NAME\\\\] \\\\UPPER(a.NAME)\\\\}",
    };
    TMgRTF engine;
    for (const std::string& text : templates) {
        SCOPED_TRACE(text);
        writeFile(file, text);
        const std::string expected = compiledAnew(file, firstData());
        EXPECT_EQ(mergeOrError(engine, file, firstData()), expected);
    }
}

// An engine merging the same kept form again takes its last run's blocks and sets them as the kept
// form has them: a run that failed half-way through nested blocks, or a run of another template
// with other blocks in between, must leave nothing of its own in the next merge.
TEST_F(KeptCalls, blocksOfAFailedOrOtherRunLeaveNothingInTheNextMerge)
{
    const std::string file = dir.file("letter.rtf");
    const std::string other = dir.file("other.rtf");
    // The second data's rows divide by 0 in the middle of the scan.
    writeFile(file,
        "{\\rtf1 \\\\SCAN(b),SUM(b.QTY,t)\\\\[\\\\SCAN(c)\\\\\\\\c.X\\\\\\\\ENDSCAN\\\\"
        "\\\\IF(b.QTY>1)\\\\+\\\\ELSE\\\\-\\\\ENDIF\\\\\\\\100/b.QTY\\\\]\\\\ENDSCAN\\\\ "
        "\\\\t\\\\}");
    // The same blocks in another order, at other places.
    writeFile(other,
        "{\\rtf1 \\\\IF(a.N>2)\\\\big\\\\ELSE\\\\small\\\\ENDIF\\\\ \\\\SCAN(c)\\\\(\\\\c.X\\\\"
        "\\\\SCAN(b)\\\\\\\\b.ITEM\\\\,\\\\ENDSCAN\\\\)\\\\ENDSCAN\\\\}");
    const std::string first = compiledAnew(file, firstData());
    const std::string failed = compiledAnew(file, otherData());
    const std::string otherFirst = compiledAnew(other, firstData());
    ASSERT_EQ(failed.rfind("error: ", 0), 0u) << failed;
    ASSERT_EQ(first.find("error"), std::string::npos) << first;

    TMgRTF::ForgetCompiledTemplates();
    TMgRTF engine;
    const struct {
        const std::string* file;
        Data (*data)();
        const std::string* expected;
    } steps[] = {
        { &file, firstData, &first },
        { &file, otherData, &failed },
        { &file, firstData, &first },
        { &other, firstData, &otherFirst },
        { &file, firstData, &first },
        { &file, otherData, &failed },
        { &other, firstData, &otherFirst },
        { &file, firstData, &first },
    };
    int n = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(n++);
        EXPECT_EQ(mergeOrError(engine, *step.file, step.data()), *step.expected);
    }
}

// Calls that write nothing (conditions, totals and the tests of a scan) run on every row without a
// result handed over once they have run the general way: what they leave (a branch taken, a total,
// a scan ended) must be what the record-by-record run leaves, in the first merge and every merge
// after it, on either data.
TEST_F(KeptCalls, callsThatWriteNothingLeaveWhatTheGeneralRunLeaves)
{
    const Case cases[] = {
        { "totals of a field, a count and an expression",
            "\\\\SCAN(b),SUM(b.QTY,t),CTN(b.ITEM,n),SUM(b.QTY*2,d)\\\\.\\\\ENDSCAN\\\\[\\\\t\\\\ \\\\n\\\\ "
            "\\\\d\\\\]" },
        { "a total in the footer",
            "\\\\SCAN(b)\\\\\\\\b.ITEM\\\\\\\\SCANFOOTER,SUM(b.QTY,t)\\\\ \\\\t\\\\\\\\ENDSCAN\\\\" },
        { "a total of a nested scan",
            "\\\\SCAN(b)\\\\\\\\SCAN(c),CTN(c.X,k)\\\\\\\\ENDSCAN\\\\\\\\k\\\\;\\\\ENDSCAN\\\\" },
        { "conditions of every shape on a row",
            "\\\\SCAN(b)\\\\\\\\IF(b.QTY>1)\\\\a\\\\ELSIF(b.QTY*3=6)\\\\b\\\\ELSIF(!(b.QTY<>1) && TRUE)\\\\c"
            "\\\\ELSIF(UPPER(b.ITEM)='BOND')\\\\d\\\\ELSE\\\\e\\\\ENDIF\\\\\\\\ENDSCAN\\\\" },
        { "a condition on a total",
            "\\\\SCAN(b),SUM(b.QTY,t)\\\\\\\\IF(t>2)\\\\+\\\\ELSE\\\\-\\\\ENDIF\\\\\\\\ENDSCAN\\\\" },
        { "a scan that ends on its test",
            "\\\\SCAN(b),while(b.QTY<3),CTN(b.QTY,n)\\\\\\\\b.ITEM\\\\,\\\\ENDSCAN\\\\"
            "\\\\n\\\\" },
        { "a total of a field the other data holds as text",
            "\\\\SCAN(b),SUM(b.QTY,t)\\\\\\\\ENDSCAN\\\\\\\\t\\\\\\\\IF(b.QTY>0)\\\\p\\\\ENDIF\\\\" },
        { "a total and a comparison of a field the other data lacks",
            "\\\\SCAN(b),SUM(b.PRICE,p)\\\\\\\\IF(b.PRICE>100)"
            "\\\\dear\\\\ENDIF\\\\\\\\ENDSCAN\\\\\\\\p\\\\" },
    };
    const std::string file = dir.file("letter.rtf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file, "{\\rtf1 " + c.body + "}");
        const std::string first = compiledAnew(file, firstData());
        const std::string other = compiledAnew(file, otherData());

        TMgRTF::ForgetCompiledTemplates();
        TMgRTF engine;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(mergeOrError(engine, file, firstData()), first) << "merge " << i;
            EXPECT_EQ(mergeOrError(engine, file, otherData()), other) << "merge " << i;
        }
        TMgRTF fresh;
        EXPECT_EQ(mergeOrError(fresh, file, otherData()), other);
        EXPECT_EQ(mergeOrError(fresh, file, firstData()), first);
    }
}

namespace
{

// Rows whose totals and comparisons take every way a row can: amounts a little off their
// ten-thousandths that add up over many rows, ties of the money rounding, zeros of both signs,
// huge and tiny numbers and nulls; then, where asked, a text in a number field in the middle or
// non-finite numbers at the end.
enum class Extra { None, Text, NonFinite };

std::unique_ptr<TMgMemDataSet> amounts(Extra extra)
{
    auto b = std::make_unique<TMgMemDataSet>("b",
        std::vector<TMgMemDataSet::Column> { { "AMOUNT", TMgFieldType::ftCurrency },
            { "RATE", TMgFieldType::ftFloat }, { "COUNT", TMgFieldType::ftInteger } });
    for (int r = 0; r < 400; ++r)
        b->AppendRow({ r % 4 == 3 ? 0.0 : 1234.05 * (r + 1), 0.1 * (r % 7) - 0.3, int64_t { r % 5 } });
    const std::vector<std::vector<TMgMemCell>> edges = {
        { 1.23455, 1.0 / 3.0, int64_t { -2 } },
        { -1.23465, -0.0, int64_t { 0 } },
        { -0.00004, 0.5, int64_t { 1 } },
        { 0.00005, 99999999999.9999, int64_t { 2 } },
        { 99999999999.99995, 1e-310, int64_t { 3 } },
        { 3702.1499999999996, 1e300, int64_t { 4 } },
        { std::nullopt, std::nullopt, std::nullopt },
        { 1e15, 2.5, int64_t { 9 } },
        { -987654321.12345, -2.5, int64_t { 6 } },
    };
    for (const auto& row : edges)
        b->AppendRow(row);
    if (extra == Extra::Text)
        b->AppendRow({ std::string("St. Louis"), std::string("12.5"), int64_t { 1 } });
    for (int r = 0; r < 50; ++r)
        b->AppendRow({ -0.35 * (r + 1), 0.25 * r, int64_t { r } });
    if (extra == Extra::NonFinite) {
        b->AppendRow({ 1.0, std::numeric_limits<double>::infinity(), int64_t { 1 } });
        b->AppendRow({ std::numeric_limits<double>::quiet_NaN(), -1.0, int64_t { 2 } });
        b->AppendRow({ 2.0, std::numeric_limits<double>::quiet_NaN(), int64_t { 3 } });
    }
    b->First();
    return b;
}

struct RowReport {
    const char* name;
    std::string trueValue = "True";
    std::string falseValue = "False";
    char separator = '.';
};

std::string mergeRows(TMgRTF& rtf, const std::string& file, const RowReport& report, Extra extra)
{
    rtf.SetTrueValue(report.trueValue);
    rtf.SetFalseValue(report.falseValue);
    TMgLocale locale;
    locale.DecimalSeparator = report.separator;
    locale.ThousandSeparator = report.separator == ',' ? '.' : ',';
    rtf.SetFormatSettings(locale);
    rtf.SetInFile(file);
    std::unique_ptr<TMgMemDataSet> b = amounts(extra);
    MemoryStream out;
    try {
        rtf.ExecuteToStream({ b.get() }, out);
        return out.data();
    } catch (const std::exception& error) {
        return std::string("error: ") + error.what();
    }
}

} // namespace

// Totals of a field and conditions comparing a number field with a number run on every row as one
// typed step of the decoded program: the totals, the branches taken and the errors must be those
// of the record-by-record run, over rows of every kind, under every true/false text and separator.
TEST_F(KeptCalls, totalsAndComparisonsOnRowsGiveWhatTheRecordByRecordRunGives)
{
    const Case cases[] = {
        { "running totals of amounts and counts",
            "\\\\SCAN(b),SUM(b.AMOUNT,t),CTN(b.RATE,n),SUM(b.COUNT,c)\\\\[\\\\t\\\\|\\\\n\\\\|\\\\c\\\\]"
            "\\\\ENDSCAN\\\\ \\\\t\\\\ \\\\FCUR(t)\\\\" },
        { "comparisons of every operator, either side",
            "\\\\SCAN(b)\\\\\\\\IF(b.AMOUNT>0)\\\\a\\\\ELSIF(0.5<=b.RATE)\\\\b\\\\ELSIF(b.COUNT=2)\\\\c"
            "\\\\ELSIF(b.AMOUNT<>-1.2347)\\\\d\\\\ELSIF(b.RATE<0)\\\\e\\\\ELSIF(3>=b.COUNT)\\\\f"
            "\\\\ELSE\\\\g\\\\ENDIF\\\\\\\\ENDSCAN\\\\" },
        { "a total and a comparison on each row, as the letters have them",
            "\\\\SCAN(b),SUM(b.AMOUNT,total)\\\\\\\\IF(b.AMOUNT>0)\\\\\\\\FCUR(b.AMOUNT)\\\\\\\\ELSE\\\\"
            "closed\\\\ENDIF\\\\;\\\\ENDSCAN\\\\\\\\FCUR(total)\\\\ \\\\IF(total>1000)\\\\big\\\\ENDIF\\\\" },
        { "a scan that ends on a comparison",
            "\\\\SCAN(b),while(b.COUNT<4),SUM(b.RATE,r)\\\\.\\\\ENDSCAN\\\\\\\\r\\\\" },
        { "a literal with decimals",
            "\\\\SCAN(b)\\\\\\\\IF(b.RATE>0.25)\\\\+\\\\ELSE\\\\-\\\\ENDIF\\\\\\\\ENDSCAN\\\\" },
    };
    const RowReport reports[] = {
        { "the usual texts" },
        { "own texts", "Ja", "Nein" },
        { "a false text that reads true", "X", "true" },
        { "equal texts", "Y", "Y" },
        { "a decimal comma", "True", "False", ',' },
    };
    const std::string file = dir.file("letter.rtf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file, "{\\rtf1 " + c.body + "}");
        for (const RowReport& report : reports) {
            SCOPED_TRACE(report.name);
            for (const Extra extra : { Extra::None, Extra::Text, Extra::NonFinite }) {
                SCOPED_TRACE(static_cast<int>(extra));
                TMgRTF::ForgetCompiledTemplates();
                TMgRTF general;
                general.SetTypedRun(false);
                const std::string expected = mergeRows(general, file, report, extra);
                TMgRTF engine;
                EXPECT_EQ(mergeRows(engine, file, report, extra), expected);
                EXPECT_EQ(mergeRows(engine, file, report, extra), expected);
                TMgRTF fresh;
                EXPECT_EQ(mergeRows(fresh, file, report, extra), expected);
            }
        }
    }
}

// A kept call has its fields found before its first run, so a call run once in a letter takes the
// short form at once where its shape allows. What each gives must be what the general run of a
// first compile gives: comparisons of every kind of field and literal, variables set, unset, of
// text and missing, and shapes the short form leaves alone, under every true and false text.
TEST_F(KeptCalls, callsRunOnceGiveWhatTheGeneralRunGives)
{
    const std::string body
        = "\\\\VAR(n)\\\\\\\\SET(n,5)\\\\\\\\VAR(s)\\\\\\\\SET(s,'x')\\\\"
          "[\\\\IF(a.N>2)\\\\1\\\\ENDIF\\\\][\\\\IF(2.5<a.TOTAL)\\\\2\\\\ENDIF\\\\]"
          "[\\\\IF(a.TOTAL=1234.5)\\\\3\\\\ENDIF\\\\][\\\\IF(a.N<>a.TOTAL)\\\\4\\\\ENDIF\\\\]"
          "[\\\\IF(n>=5)\\\\5\\\\ENDIF\\\\][\\\\IF(n*2+a.N>12)\\\\6\\\\ENDIF\\\\]"
          "[\\\\IF(!(a.N<1)&&n<9)\\\\7\\\\ENDIF\\\\][\\\\IF(a.N>2||a.TOTAL<0)\\\\8\\\\ENDIF\\\\]"
          "[\\\\IF(a.N=3)\\\\9\\\\ELSIF(a.N/4>2)\\\\10\\\\ENDIF\\\\][\\\\a.N*2\\\\]"
          "[\\\\a.TOTAL/3\\\\][\\\\a.N>2\\\\][\\\\-a.TOTAL\\\\][\\\\FCUR(a.TOTAL+n)\\\\]";
    const std::string tails[] = {
        "",
        "[\\\\IF(s>2)\\\\11\\\\ENDIF\\\\]",
        "[\\\\IF(missing>2)\\\\12\\\\ENDIF\\\\]",
        "[\\\\IF(a.N/0>1)\\\\13\\\\ENDIF\\\\]",
        "[\\\\IF(a.NAME>2)\\\\14\\\\ENDIF\\\\]",
        "[\\\\IF(a.NOFIELD>2)\\\\15\\\\ENDIF\\\\]",
    };
    const std::pair<std::string, std::string> texts[]
        = { { "True", "False" }, { "Ja", "Nein" }, { "X", "true" }, { "Y", "Y" } };
    const std::string file = dir.file("letter.rtf");
    for (const std::string& tail : tails) {
        SCOPED_TRACE(tail);
        writeFile(file, "{\\rtf1 " + body + tail + "}");
        for (const auto& truthTexts : texts) {
            SCOPED_TRACE(truthTexts.first + "/" + truthTexts.second);
            auto merge = [&](TMgRTF& rtf, Data data) {
                rtf.SetTrueValue(truthTexts.first);
                rtf.SetFalseValue(truthTexts.second);
                return mergeOrError(rtf, file, std::move(data));
            };
            TMgRTF::ForgetCompiledTemplates();
            TMgRTF general;
            general.SetTypedRun(false);
            const std::string first = merge(general, firstData());
            const std::string other = merge(general, otherData());
            TMgRTF::ForgetCompiledTemplates();
            TMgRTF engine;
            EXPECT_EQ(merge(engine, firstData()), first);
            EXPECT_EQ(merge(engine, otherData()), other);
            EXPECT_EQ(merge(engine, firstData()), first);
            TMgRTF fresh;
            EXPECT_EQ(merge(fresh, otherData()), other);
        }
    }
}
