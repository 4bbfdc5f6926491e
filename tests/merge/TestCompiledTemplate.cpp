// Compiled templates are kept for the process: merging the same template again, with the same
// engine or another, skips compiling, and must give exactly what a compile gives, whatever changed
// between the runs.

#include "MergeTestSupport.h"

#include "merge/mgmemdataset.h"

#include <gtest/gtest.h>

using namespace mg;
using namespace mgtest;

namespace
{

const std::string kTemplate = "{\\rtf1{\\fonttbl{\\f0\\fcharset0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}"
                              "\\\\a.NAME\\\\: \\\\SCAN(b)\\\\\\\\b.ITEM\\\\ \\\\IF(b.QTY>1)\\\\many"
                              "\\\\ENDIF\\\\;\\\\ENDSCAN\\\\ \\\\FCUR(a.TOTAL)\\\\}";

std::unique_ptr<TMgMemDataSet> consumer(const std::string& name, const std::string& first, bool nameFirst)
{
    std::vector<TMgMemDataSet::Column> columns { { "NAME", TMgFieldType::ftString },
        { "TOTAL", TMgFieldType::ftFloat } };
    std::vector<TMgMemCell> row { first, 12.5 };
    if (!nameFirst) {
        std::swap(columns[0], columns[1]);
        std::swap(row[0], row[1]);
    }
    auto data = std::make_unique<TMgMemDataSet>(name, columns);
    data->AppendRow(row);
    data->First();
    return data;
}

std::unique_ptr<TMgMemDataSet> items(const std::string& name, int rows)
{
    auto data = std::make_unique<TMgMemDataSet>(name,
        std::vector<TMgMemDataSet::Column> {
            { "QTY", TMgFieldType::ftInteger }, { "ITEM", TMgFieldType::ftString } });
    for (int r = 0; r < rows; ++r)
        data->AppendRow({ int64_t { r + 1 }, "item" + std::to_string(r) });
    return data;
}

// What an engine that never ran before makes of the template, compiling it.
std::string freshMerge(const TempDir& dir, const std::string& templateText,
    const std::vector<TMgDataSet*>& sets, uint8_t charset = kMgDefaultCharset)
{
    TMgRTF::ForgetCompiledTemplates();
    TMgRTF fresh;
    fresh.SetCharset(charset);
    return mergeText(fresh, dir, templateText, sets);
}

} // namespace

TEST(CompiledTemplate, aSecondRunOnOtherDataMergesAsAFreshEngineWould)
{
    TempDir dir;
    TMgRTF rtf;
    auto people = consumer("C", "Ann", true);
    auto few = items("I", 2);
    const std::string first = mergeText(rtf, dir, kTemplate, { people.get(), few.get() });
    EXPECT_EQ(first, freshMerge(dir, kTemplate, { people.get(), few.get() }));

    // Other data sets: the fields stand elsewhere and the scan has more rows.
    auto others = consumer("C", "Bob", false);
    auto more = items("J", 4);
    const std::string second = mergeText(rtf, dir, kTemplate, { others.get(), more.get() });
    EXPECT_NE(second.find("Bob"), std::string::npos);
    EXPECT_EQ(second, freshMerge(dir, kTemplate, { others.get(), more.get() }));
}

TEST(CompiledTemplate, settingsAndTemplateChangesCompileAnew)
{
    TempDir dir;
    TMgRTF rtf;
    auto people = consumer("C", "Ann", true);
    auto few = items("I", 2);
    mergeText(rtf, dir, kTemplate, { people.get(), few.get() });

    rtf.SetCharset(0);
    EXPECT_EQ(mergeText(rtf, dir, kTemplate, { people.get(), few.get() }),
        freshMerge(dir, kTemplate, { people.get(), few.get() }, 0));

    const std::string changed = kTemplate.substr(0, kTemplate.size() - 1) + " \\\\a.NAME\\\\}";
    EXPECT_EQ(mergeText(rtf, dir, changed, { people.get(), few.get() }),
        freshMerge(dir, changed, { people.get(), few.get() }, 0));
}

TEST(CompiledTemplate, aScanAliasTheRunLacksFailsAsInAFreshEngine)
{
    TempDir dir;
    TMgRTF rtf;
    auto people = consumer("C", "Ann", true);
    auto few = items("I", 2);
    const std::string byName = "{\\rtf1 \\\\SCAN(I)\\\\\\\\I.ITEM\\\\\\\\ENDSCAN\\\\}";
    mergeText(rtf, dir, byName, { people.get(), few.get() });
    auto renamed = items("J", 2);
    EXPECT_EQ(
        mergeError(rtf, dir, "\\\\SCAN(I)\\\\\\\\I.ITEM\\\\\\\\ENDSCAN\\\\", { people.get(), renamed.get() }),
        "Scan Alias not found: I");
    // A failed run leaves the kept form usable.
    EXPECT_EQ(mergeText(rtf, dir, byName, { people.get(), few.get() }),
        freshMerge(dir, byName, { people.get(), few.get() }));
}

TEST(CompiledTemplate, anotherEngineMergesAKeptTemplateAsACompileWould)
{
    TempDir dir;
    TMgRTF::ForgetCompiledTemplates();
    {
        // The engine that compiled the template and the data sets of its run are gone.
        TMgRTF first;
        auto people = consumer("C", "Ann", true);
        auto few = items("I", 2);
        mergeText(first, dir, kTemplate, { people.get(), few.get() });
    }
    auto others = consumer("C", "Bob", false);
    auto more = items("J", 3);
    TMgRTF second;
    const std::string kept = mergeText(second, dir, kTemplate, { others.get(), more.get() });
    EXPECT_NE(kept.find("Bob"), std::string::npos);
    EXPECT_EQ(kept, freshMerge(dir, kTemplate, { others.get(), more.get() }));

    // An engine with other settings does not take a form compiled with different ones.
    TMgRTF ansi;
    ansi.SetCharset(0);
    EXPECT_EQ(mergeText(ansi, dir, kTemplate, { others.get(), more.get() }),
        freshMerge(dir, kTemplate, { others.get(), more.get() }, 0));
    // The option decides at compile time what an unknown function's tag becomes.
    const std::string unknown = "{\\rtf1 \\\\NOSUCH(a.NAME)\\\\ \\\\a.NAME\\\\}";
    TMgRTF plain;
    const std::string shown = mergeText(plain, dir, unknown, { others.get() });
    TMgRTF clearing;
    clearing.SetOptions({ TMgRTFOption::eoClearMissedFields });
    const std::string cleared = mergeText(clearing, dir, unknown, { others.get() });
    TMgRTF::ForgetCompiledTemplates();
    TMgRTF compiling;
    compiling.SetOptions({ TMgRTFOption::eoClearMissedFields });
    EXPECT_EQ(cleared, mergeText(compiling, dir, unknown, { others.get() }));
    EXPECT_NE(cleared, shown);
}

// The form a run compiles is kept once the run has learned its blocks, with what it learned; a
// run that fails after compiling keeps it too.
TEST(CompiledTemplate, theFormARunCompilesIsKeptWithItsLearnedBlocks)
{
    TempDir dir;
    TMgRTF::ForgetCompiledTemplates();
    auto people = consumer("C", "Ann", true);
    auto few = items("I", 2);
    TMgRTF first;
    mergeText(first, dir, kTemplate, { people.get(), few.get() });
    const auto made = first.CompiledForm();
    ASSERT_TRUE(made && made->Scans && made->Scans->Info(1));
    EXPECT_TRUE(made->Scans->Info(1)->Prepared);
    TMgRTF second;
    mergeText(second, dir, kTemplate, { people.get(), few.get() });
    EXPECT_EQ(second.CompiledForm(), made);

    const std::string wrongValue = "{\\rtf1 \\\\FDTM(UPPER(a.NAME),'x')\\\\ \\\\a.NAME\\\\}";
    TMgRTF failing;
    EXPECT_EQ(mergeError(failing, dir, "\\\\FDTM(UPPER(a.NAME),'x')\\\\ \\\\a.NAME\\\\", { people.get() }),
        "'ANN' is not a valid date and time");
    const auto failed = failing.CompiledForm();
    ASSERT_TRUE(failed);
    auto dated = std::make_unique<TMgMemDataSet>(
        "C", std::vector<TMgMemDataSet::Column> { { "NAME", TMgFieldType::ftString } });
    dated->AppendRow({ std::string("01/02/2024") });
    dated->First();
    TMgRTF later;
    mergeText(later, dir, wrongValue, { dated.get() });
    EXPECT_EQ(later.CompiledForm(), failed);
}

// The kept forms are bounded in number: a new one pushes out the form used least recently, and a
// run that finds a form makes it the most recently used.
TEST(CompiledTemplate, theFormUsedLeastRecentlyIsTheFirstToGo)
{
    TempDir dir;
    TMgRTF::ForgetCompiledTemplates();
    auto people = consumer("C", "Ann", true);
    constexpr int kKept = 32; // the most forms the process keeps
    const auto formOf = [&](int n) {
        TMgRTF rtf;
        mergeText(rtf, dir, "{\\rtf1 \\\\a.NAME\\\\ " + std::to_string(n) + "}", { people.get() });
        return rtf.CompiledForm();
    };
    std::vector<std::shared_ptr<const TMgRTF::CompiledTemplate>> forms;
    for (int n = 0; n < kKept; ++n)
        forms.push_back(formOf(n));
    EXPECT_EQ(formOf(0), forms[0]);
    formOf(kKept); // pushes out form 1, now the least recently used
    EXPECT_EQ(formOf(0), forms[0]);
    EXPECT_EQ(formOf(2), forms[2]);
    EXPECT_EQ(formOf(kKept - 1), forms[kKept - 1]);
    EXPECT_NE(formOf(1), forms[1]);
    TMgRTF::ForgetCompiledTemplates();
    EXPECT_NE(formOf(0), forms[0]);
}

// A run that adds to the document tables (an inserted document's fonts and colours) adds to its
// own: the kept form, and the runs that take it after, keep the template's tables.
TEST(CompiledTemplate, tablesARunAddsToStayWithThatRun)
{
    TempDir dir;
    const std::string withNote = "{\\rtf1{\\fonttbl{\\f0\\fcharset0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}"
                                 "\\\\FRTF(a.NOTE)\\\\ \\\\a.NAME\\\\}";
    auto noted = [](const std::string& note) {
        auto data = std::make_unique<TMgMemDataSet>("C",
            std::vector<TMgMemDataSet::Column> {
                { "NAME", TMgFieldType::ftString }, { "NOTE", TMgFieldType::ftString } });
        data->AppendRow({ std::string("Ann"), note });
        data->First();
        return data;
    };
    auto inserting = noted("{\\rtf1{\\fonttbl{\\f0 Courier;}}{\\colortbl;\\red9\\green8\\blue7;}\\f0\\cf1 Hi}");
    auto plain = noted("plain");
    TMgRTF::ForgetCompiledTemplates();
    TMgRTF first;
    const std::string added = mergeText(first, dir, withNote, { inserting.get() });
    ASSERT_NE(added.find("\\red9\\green8\\blue7;"), std::string::npos);
    ASSERT_NE(added.find("Courier"), std::string::npos);
    TMgRTF second;
    const std::string kept = mergeText(second, dir, withNote, { plain.get() });
    EXPECT_EQ(kept.find("\\red9"), std::string::npos);
    EXPECT_EQ(kept.find("Courier"), std::string::npos);
    EXPECT_EQ(kept, freshMerge(dir, withNote, { plain.get() }));
    // The engine that added them starts its next run from the template's tables too.
    EXPECT_EQ(mergeText(first, dir, withNote, { plain.get() }), kept);
}
