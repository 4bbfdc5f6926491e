// Field lookups by alias and name keep the names they read from run to run, and the letter's
// tables and a scan's skipped braces are made where they are needed: each must answer exactly what
// reading every field in turn, writing every table through a stream and gathering every scan's
// braces up front answered.

#include "ForwardingField.h"
#include "MergeTestSupport.h"

#include "merge/mgmemdataset.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace mg;
using namespace mgtest;

namespace
{

// A data set that stands for one in-memory data set or another, as a query reopened on other
// columns does: with that one's fields stamp, or vouching for nothing as a data set without
// stamps does.
class ReopenedDataSet : public TMgDataSet
{
public:
    ReopenedDataSet(std::string name, TMgMemDataSet* inner, bool stamps)
        : m_name(std::move(name))
        , m_inner(inner)
        , m_stamps(stamps)
    {
    }
    void reopen(TMgMemDataSet* inner) { m_inner = inner; }

    std::string Name() const override { return m_name; }
    int FieldCount() const override { return m_inner->FieldCount(); }
    TMgField* Fields(int index) override { return m_inner->Fields(index); }
    TMgField* FindField(const std::string& name) override { return m_inner->FindField(name); }
    void First() override { m_inner->First(); }
    void Next() override { m_inner->Next(); }
    void Prior() override { m_inner->Prior(); }
    void Last() override { m_inner->Last(); }
    bool Bof() const override { return m_inner->Bof(); }
    bool Eof() const override { return m_inner->Eof(); }
    bool IsEmpty() const override { return m_inner->IsEmpty(); }
    uint64_t FieldsStamp() const override { return m_stamps ? m_inner->FieldsStamp() : 0; }

private:
    std::string m_name;
    TMgMemDataSet* m_inner;
    bool m_stamps;
};

// A stamped data set whose fields show where the data set keeps their names but for one, which
// only copies its name: a data set made of fields of two kinds.
class OneNameCopied : public ReopenedDataSet
{
public:
    OneNameCopied(std::string name, TMgMemDataSet* inner, int copied)
        : ReopenedDataSet(std::move(name), inner, true)
        , m_copied(copied)
        , m_copying(*inner->Fields(copied))
    {
    }
    TMgField* Fields(int index) override
    {
        return index == m_copied ? &m_copying : ReopenedDataSet::Fields(index);
    }

private:
    int m_copied;
    ForwardingField m_copying;
};

// Runs begun and ended without a template, and the letter's tables written both ways.
class LookupReport : public TMgRTF
{
public:
    void begin(const std::vector<TMgDataSet*>& dataSets) { setRunDataSets(dataSets); }
    void end() { clearRunDataSets(); }
    using TMgBaseRTFReport::putTableOf;
    using TMgBaseRTFReport::tableSizeOf;
    using TMgBaseRTFReport::writeTableOf;
};

std::unique_ptr<TMgMemDataSet> dataSet(const std::string& name, const std::vector<std::string>& fields)
{
    std::vector<TMgMemDataSet::Column> columns;
    for (const std::string& field : fields)
        columns.push_back({ field, TMgFieldType::ftString });
    return std::make_unique<TMgMemDataSet>(name, columns);
}

std::string upperAZ(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return text;
}

// The field every field read in turn names: "(n)" the field at n, else the first whose name is
// the same without regard to the case of A to Z; -1 for none.
int fieldByReading(TMgDataSet* ds, const std::string& name)
{
    if (!ds)
        return -1;
    if (name.size() >= 3 && name.front() == '(' && name.back() == ')') {
        const std::string digits = name.substr(1, name.size() - 2);
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        const int n = std::stoi(digits);
        return n < ds->FieldCount() ? n : -1;
    }
    for (int i = 0; i < ds->FieldCount(); ++i)
        if (upperAZ(ds->Fields(i)->FieldName()) == upperAZ(name))
            return i;
    return -1;
}

// Names of every length the lookup reads in its own way (under four, four to seven, eight, past
// eight, past sixteen bytes), names that differ only at their first or last byte, names equal
// but for case, and a letter outside A to Z.
const std::vector<std::string> kPeople { "ID", "Name", "name", "FIRSTNAME", "FirstName2", "ADDRESSLINE1",
    "ADDRESSLINE2", "A", "AB", "ABC", "ABCD", "ABCDEFGH", "ABCDEFGHI", "ABCDEFGHIJKLMNOPQ", "XBCDEFGH",
    "Caf\xC3\xA9", "NAME" };
const std::vector<std::string> kOrders { "ID", "TOTAL", "NAME" };

const std::vector<std::pair<std::string, std::string>> kLookups { { "a", "ID" }, { "a", "id" },
    { "A", "Name" }, { "a", "name" }, { "a", "NAME" }, { "a", "firstname" }, { "a", "FIRSTNAME2" },
    { "a", "addressline2" }, { "a", "ADDRESSLINE1" }, { "a", "ADDRESSLINE3" }, { "a", "a" }, { "a", "ab" },
    { "a", "Abc" }, { "a", "abcd" }, { "a", "abcdefgh" }, { "a", "ABCDEFGHi" }, { "a", "abcdefghijklmnopq" },
    { "a", "ABCDEFGHIJKLMNOPR" }, { "a", "xbcdefgh" }, { "a", "YBCDEFGH" }, { "a", "CAF\xC3\xA9" },
    { "a", "CAF\xC3\x89" }, { "a", "" }, { "a", "(0)" }, { "a", "(16)" }, { "a", "(17)" }, { "a", "(x)" },
    { "a", "()" }, { "a", "( 1)" }, { "people", "ABC" }, { " People ", "abc" }, { "b", "name" },
    { "ORDERS", "total" }, { "orders", "(2)" }, { "b", "FIRSTNAME" }, { "c", "ID" }, { "x", "ID" },
    { "nobody", "ID" } };

// Every lookup of the table, against what reading the run's data sets field by field answers.
void expectLookups(LookupReport& report, const std::vector<TMgDataSet*>& sets, const std::string& when)
{
    for (const auto& [alias, name] : kLookups) {
        SCOPED_TRACE(when + ": " + alias + "." + name);
        const int setIndex = report.DataSetIndexOfAlias(alias);
        TMgDataSet* ds = setIndex >= 0 && setIndex < static_cast<int>(sets.size()) ? sets[setIndex] : nullptr;
        const int expected = fieldByReading(ds, name);
        int foundSet = -1, foundField = -1;
        EXPECT_EQ(report.FindDataSetField(alias, name, foundSet, foundField), expected >= 0);
        EXPECT_EQ(foundField, expected);
        if (expected >= 0) {
            EXPECT_EQ(foundSet, setIndex);
        }
    }
}

} // namespace

TEST(FieldLookups, answerAsReadingEveryFieldInTurnRunAfterRun)
{
    auto people = dataSet("PEOPLE", kPeople);
    auto orders = dataSet("ORDERS", kOrders);
    LookupReport report;
    const std::vector<TMgDataSet*> sets { people.get(), orders.get() };
    for (int run = 0; run < 3; ++run) {
        report.begin(sets);
        expectLookups(report, sets, "run " + std::to_string(run));
        report.end();
    }
    // The data sets in the other order: the aliases and their names follow.
    const std::vector<TMgDataSet*> swapped { orders.get(), people.get() };
    report.begin(swapped);
    expectLookups(report, swapped, "swapped");
    report.end();
}

// Between runs a data set may be reopened with other fields, or be another object: the names it
// answers then are the ones found, whether it vouches for its fields with a stamp or not.
TEST(FieldLookups, followADataSetReopenedOnOtherFieldsBetweenRuns)
{
    auto people = dataSet("P", kPeople);
    std::vector<std::string> reordered(kPeople.rbegin(), kPeople.rend());
    auto backwards = dataSet("P", reordered);
    std::vector<std::string> renamed = kPeople;
    renamed[0] = "ABC"; // now the first of that name
    auto oneRenamed = dataSet("P", renamed);
    auto fewer = dataSet("P", { "NAME", "ID" });
    auto orders = dataSet("ORDERS", kOrders);
    for (const bool stamps : { true, false }) {
        SCOPED_TRACE(stamps ? "stamped" : "without stamps");
        ReopenedDataSet reopened("PEOPLE", people.get(), stamps);
        const std::vector<TMgDataSet*> sets { &reopened, orders.get() };
        LookupReport report;
        for (TMgMemDataSet* inner : { people.get(), backwards.get(), oneRenamed.get(), people.get(),
                 fewer.get(), fewer.get(), people.get() }) {
            reopened.reopen(inner);
            report.begin(sets);
            expectLookups(report, sets, std::to_string(inner->FieldCount()) + " fields");
            report.end();
        }
    }
}

TEST(FieldLookups, followADataSetReplacedByAnotherObject)
{
    auto orders = dataSet("ORDERS", kOrders);
    LookupReport report;
    auto people = dataSet("PEOPLE", kPeople);
    report.begin({ people.get(), orders.get() });
    expectLookups(report, { people.get(), orders.get() }, "first");
    report.end();
    // Made where the last one may have stood, with other fields.
    people.reset();
    people = dataSet("PEOPLE", { "NAME", "ABC", "ID" });
    report.begin({ people.get(), orders.get() });
    expectLookups(report, { people.get(), orders.get() }, "replaced");
    report.end();
    auto others = dataSet("PEOPLE", kOrders);
    report.begin({ others.get(), orders.get() });
    expectLookups(report, { others.get(), orders.get() }, "another");
    report.end();
}

// A data set that shows the names of some fields and copies others has all its names copied,
// whichever field copies, run after run and between a data set that shows every name.
TEST(FieldLookups, answerAlikeWhereSomeFieldsOnlyCopyTheirNames)
{
    auto people = dataSet("PEOPLE", kPeople);
    auto orders = dataSet("ORDERS", kOrders);
    const int last = static_cast<int>(kPeople.size()) - 1;
    for (const int copied : { 0, 1, last }) {
        SCOPED_TRACE("field " + std::to_string(copied) + " copies its name");
        OneNameCopied mixed("PEOPLE", people.get(), copied);
        LookupReport report;
        for (TMgDataSet* first : { static_cast<TMgDataSet*>(&mixed), static_cast<TMgDataSet*>(people.get()),
                 static_cast<TMgDataSet*>(&mixed), static_cast<TMgDataSet*>(&mixed) }) {
            const std::vector<TMgDataSet*> sets { first, orders.get() };
            report.begin(sets);
            expectLookups(report, sets, first == &mixed ? "mixed" : "shown");
            report.end();
        }
    }
}

// Within a run the names are read again once the data set's field count changed.
TEST(FieldLookups, readTheNamesAgainWhenTheFieldCountChangesWithinARun)
{
    auto people = dataSet("PEOPLE", kPeople);
    auto fewer = dataSet("PEOPLE", { "NAME", "ID" });
    auto orders = dataSet("ORDERS", kOrders);
    for (const bool stamps : { true, false }) {
        SCOPED_TRACE(stamps ? "stamped" : "without stamps");
        ReopenedDataSet reopened("PEOPLE", people.get(), stamps);
        const std::vector<TMgDataSet*> sets { &reopened, orders.get() };
        LookupReport report;
        report.begin(sets);
        expectLookups(report, sets, "before");
        reopened.reopen(fewer.get());
        expectLookups(report, sets, "after");
        report.end();
    }
}

// A data set of more than 32 fields keeps its names' table in room of its own, one of fewer in
// place: reopened across that size between runs and within one, stamped or not, every lookup
// answers as reading the fields in turn.
TEST(FieldLookups, answerAlikeForDataSetsOfFewAndManyFields)
{
    std::vector<std::string> names = kPeople;
    for (int i = static_cast<int>(names.size()); i < 40; ++i)
        names.push_back("F" + std::to_string(i));
    names.push_back("f20"); // equal but for case to one before it
    auto many = dataSet("P", names);
    std::vector<std::string> first32(names.begin(), names.begin() + 32);
    auto thirtyTwo = dataSet("P", first32);
    first32.push_back("F32");
    auto thirtyThree = dataSet("P", first32);
    auto orders = dataSet("ORDERS", kOrders);
    const std::vector<std::string> extra { "F20", "f20", "F31", "f32", "F39", "F40", "(40)", "(41)" };
    for (const bool stamps : { true, false }) {
        SCOPED_TRACE(stamps ? "stamped" : "without stamps");
        ReopenedDataSet reopened("PEOPLE", many.get(), stamps);
        const std::vector<TMgDataSet*> sets { &reopened, orders.get() };
        LookupReport report;
        for (TMgMemDataSet* inner :
            { many.get(), thirtyTwo.get(), thirtyThree.get(), many.get(), many.get(), thirtyTwo.get() }) {
            reopened.reopen(inner);
            report.begin(sets);
            const std::string when = std::to_string(inner->FieldCount()) + " fields";
            expectLookups(report, sets, when);
            for (const std::string& name : extra) {
                SCOPED_TRACE(when + ": a." + name);
                int foundSet = -1, foundField = -1;
                const int expected = fieldByReading(&reopened, name);
                EXPECT_EQ(report.FindDataSetField("a", name, foundSet, foundField), expected >= 0);
                EXPECT_EQ(foundField, expected);
            }
            // Reopened on the other side of the size within the run.
            reopened.reopen(inner == many.get() ? thirtyTwo.get() : many.get());
            expectLookups(report, sets, when + ", reopened");
            report.end();
        }
    }
}

// The tables put into the letter's room are the bytes written through a stream, of the size counted.
TEST(LetterTables, putAsTheyAreWrittenThroughAStream)
{
    TMgDocumentTables none;
    TMgDocumentTables read;
    read.edit().FontList = { "{\\f0\\fswiss\\fcharset0 Arial;}", "{\\f1\\froman\\fcharset0 Times New Roman;}" };
    read.edit().ColorList = { ";", "\\red1\\green2\\blue3;" };
    read.edit().StyleList = { "{\\s0 Normal;}", "", "{\\s1\\b Heading;}" };
    read.FontTableRead = read.ColorTableRead = read.StyleSheetRead = true;
    // Colours a run added to a template without a colour table follow the fonts.
    TMgDocumentTables added = read;
    added.ColorTableRead = false;
    TMgDocumentTables noColors = added;
    noColors.edit().ColorList.clear();
    const TMgRecordKind kinds[] = { TMgRecordKind::FontTableMark, TMgRecordKind::ColorTableMark,
        TMgRecordKind::StyleSheetMark, TMgRecordKind::InfoMark, TMgRecordKind::OpenMarker };
    const struct {
        const char* name;
        const TMgDocumentTables& tables;
    } cases[]
        = { { "none", none }, { "read", read }, { "added colours", added }, { "no colours", noColors } };
    for (const auto& c : cases) {
        LookupReport report;
        report.Tables() = c.tables;
        for (const TMgRecordKind kind : kinds) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(kind)));
            MemoryStream written;
            report.writeTableOf(kind, written);
            const size_t size = report.tableSizeOf(kind);
            std::string put(size + 1, '#');
            EXPECT_EQ(report.putTableOf(kind, put.data()), put.data() + size);
            EXPECT_EQ(put.back(), '#');
            put.pop_back();
            EXPECT_EQ(put, written.data());
        }
    }
}

namespace
{

std::unique_ptr<TMgMemDataSet> rows(const std::string& name, int count)
{
    auto data = std::make_unique<TMgMemDataSet>(
        name, std::vector<TMgMemDataSet::Column> { { "ITEM", TMgFieldType::ftString } });
    for (int r = 0; r < count; ++r)
        data->AppendRow({ "item" + std::to_string(r) });
    data->First();
    return data;
}

} // namespace

// A scan that shows nothing writes the braces its records would have left open or closed. They
// are gathered the first time a scan shows nothing, by whichever engine, and kept with the
// compiled form from then on: every merge gives what a fresh compile gives.
TEST(ScanSkipBraces, aScanShowingNothingLaterMergesAsAFreshCompile)
{
    TempDir dir;
    // balanced: the template's groups close, so the letter's must, however many rows show.
    const struct {
        std::string text;
        bool balanced;
    } templates[] = {
        { "{\\rtf1 x\\\\SCAN(b)\\\\{\\b \\\\b.ITEM\\\\}{\\i y\\\\ENDSCAN\\\\} z}", true },
        { "{\\rtf1 \\\\SCAN(a)\\\\{\\b \\\\a.ITEM\\\\ \\\\SCAN(b)\\\\{\\i \\\\b.ITEM\\\\ "
          "\\\\ENDSCAN\\\\}}\\\\ENDSCAN\\\\.}",
            true },
        // Escaped braces, which count for nothing.
        { "{\\rtf1 \\\\SCAN(b)\\\\{\\b yyyyyyyy\\{ \\\\b.ITEM\\\\ \\}yyyyyyyyyyyyyyy{\\i ~\\\\ENDSCAN\\\\}}"
          "yyy{}}",
            true },
        { "{\\rtf1 \\\\SCAN(b)\\\\\\par\r\n{\\b \\\\b.ITEM\\\\\\par\r\n\\\\SCANENTRY\\\\\\par\r\n}{\\i "
          "\\\\SCANFOOTER\\\\\\par\r\nf}\\\\ENDSCAN\\\\\\par\r\n end}",
            false },
        { "{\\rtf1 \\\\IF(1=2)\\\\{\\b \\\\SCAN(b)\\\\{\\\\b.ITEM\\\\ \\\\ENDSCAN\\\\ \\\\ENDIF\\\\}}",
            false },
    };
    auto outer = rows("A", 2);
    auto two = rows("B", 2);
    auto none = rows("B", 0);
    for (const auto& entry : templates) {
        const std::string& text = entry.text;
        const bool balanced = entry.balanced;
        for (const bool typed : { true, false }) {
            SCOPED_TRACE(text + (typed ? " typed" : " record by record"));
            const auto merge = [&](TMgRTF& rtf, TMgMemDataSet* b) {
                rtf.SetTypedRun(typed);
                return mergeText(rtf, dir, text, { outer.get(), b });
            };
            const auto fresh = [&](TMgMemDataSet* b) {
                TMgRTF::ForgetCompiledTemplates();
                TMgRTF rtf;
                return merge(rtf, b);
            };
            const std::string withRows = fresh(two.get());
            const std::string withNone = fresh(none.get());
            TMgRTF::ForgetCompiledTemplates();
            TMgRTF first;
            EXPECT_EQ(merge(first, two.get()), withRows);
            TMgRTF second;
            EXPECT_EQ(merge(second, none.get()), withNone);
            TMgRTF third;
            EXPECT_EQ(merge(third, none.get()), withNone);
            EXPECT_EQ(merge(first, none.get()), withNone);
            EXPECT_EQ(merge(first, two.get()), withRows);
            if (balanced) {
                EXPECT_EQ(braceBalance(withRows), 0);
                EXPECT_EQ(braceBalance(withNone), 0);
            }
        }
    }
}

// An alias names a data set of the run by its name however many data sets the run has, and a run
// finds none of an earlier run's data sets that it lacks.
TEST(FieldLookups, aliasesNameTheRunsOwnDataSetsHoweverMany)
{
    std::vector<std::unique_ptr<TMgMemDataSet>> owned;
    std::vector<TMgDataSet*> many;
    for (int i = 0; i < 12; ++i) {
        owned.push_back(dataSet("Set" + std::to_string(i) + (i == 10 ? "WithANameLongerThanMost" : ""), { "ID" }));
        many.push_back(owned.back().get());
    }
    const std::vector<TMgDataSet*> few(many.begin(), many.begin() + 3);
    const std::vector<TMgDataSet*> reversed(many.rbegin(), many.rend());
    struct Case {
        const std::vector<TMgDataSet*>* sets;
        std::string alias;
        int expected;
    };
    const Case cases[] = { { &many, "set0", 0 }, { &many, "SET7", 7 }, { &many, " Set8 ", 8 },
        { &many, "set11", 11 }, { &many, "SET10WITHANAMELONGERTHANMOST", 10 }, { &many, "set12", -1 },
        { &few, "set2", 2 }, { &few, "set8", -1 }, { &few, "set10withanamelongerthanmost", -1 },
        { &reversed, "set11", 0 }, { &reversed, "set0", 11 }, { &reversed, "set10WithANameLongerThanMost", 1 } };
    LookupReport report;
    for (const Case& c : cases) {
        report.begin(*c.sets);
        EXPECT_EQ(report.DataSetIndexOfAlias(c.alias), c.expected)
            << c.alias << " of " << c.sets->size() << " data sets";
        report.end();
    }
}
