// Conditions that compare texts and calls that only join texts and change their case are answered
// without the general runner. Each shape runs row after row both ways — once kept to the general
// runner, once free — on twin reports over the same rows: the same truth, the same value, the same
// variables and the same error text, under every pair of true and false texts.

#include "MergeTestSupport.h"
#include "MgTestContext.h"

#include <gtest/gtest.h>

using namespace mg;
using mgtest::TestContext;

namespace
{

enum class Use { Written, Tested, Unwritten };

std::string outcome(TestContext& ctx, TMgCompiledCall& call, const std::string& expression, Use use)
{
    try {
        if (use == Use::Tested)
            return ExecuteCondition(ctx, call, expression) ? "tested true" : "tested false";
        if (use == Use::Unwritten) {
            ExecuteUnwritten(ctx, call, expression);
            return "ran";
        }
        TMgCallResult r = ExecuteCall(ctx, call, expression);
        std::string text = "kind " + std::to_string(static_cast<int>(r.Kind));
        if (r.Value)
            text += " type " + std::to_string(static_cast<int>(r.Value->GetDataType())) + " raw '"
                + r.Value->RawText() + "' shown '" + r.Value->GetAsString() + "' local "
                + (r.Value->Local() ? "1" : "0") + " held "
                + (r.Value->HeldText() ? *r.Value->HeldText() : std::string("-"));
        RecycleCallResult(call, std::move(r));
        return text;
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

std::string variables(const TestContext& ctx)
{
    std::string text;
    for (int i = 0; i < ctx.vars.Count(); ++i)
        text += ctx.vars.Lines(i).Text + ";";
    return text;
}

// Texts of every kind a name holds: empty, blanks around, letters beyond ASCII (UTF-8), marks,
// a null, and texts that order before and after each other only by case or length.
class TextCalls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::vector<std::vector<TMgMemCell>> rows = {
            { std::string("Ann"), std::string("Boston"), std::string("Ann"), 12.5, true },
            { std::string(""), std::string(""), std::string(""), 0.0, false },
            { std::string("  Bob "), std::string("ann"), std::string("bob"), -1.0, true },
            { std::string("Paweł Łukasz"), std::string("Łódź"), std::string("é{}\\"), 3.0, false },
            { std::string("Nguyễn"), std::string("李"), std::string("Nguyễn"), 7.0, true },
            { std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt },
            { std::string("a"), std::string("ab"), std::string("A"), 1.0, false },
            { std::string("x\ty"), std::string(" "), std::string("\r\n"), 2.0, true },
        };
        for (const auto& row : rows)
            items.AppendRow(row);
    }

    // scanLevel 0: outside scans; otherwise the first row is the scan's first pass.
    void compareAll(const std::vector<std::string>& shapes, Use use, const std::string& trueValue = "True",
        const std::string& falseValue = "False", int scanLevel = 0)
    {
        for (const std::string& shape : shapes) {
            SCOPED_TRACE(shape);
            TestContext general, quick;
            for (TestContext* c : { &general, &quick }) {
                c->dataSets = { &items };
                c->trueValue = trueValue;
                c->falseValue = falseValue;
                c->vars.Add("name=Ann", TMgValueType::String);
                c->vars.Add("total=2", TMgValueType::Number);
                c->scanLevel = scanLevel;
                c->firstPass = scanLevel > 0;
            }
            TMgCompiledCall generalCall = CompileAsTag(general, shape);
            generalCall.Fast.GeneralOnly = true;
            TMgCompiledCall quickCall = CompileAsTag(quick, shape);
            // Past the last row too: a field there reads as the data set answers it.
            for (items.First();; items.Next()) {
                SCOPED_TRACE("row " + std::to_string(items.RecNo()) + (items.Eof() ? " (end)" : ""));
                EXPECT_EQ(outcome(general, generalCall, shape, use), outcome(quick, quickCall, shape, use));
                EXPECT_EQ(variables(general), variables(quick));
                general.firstPass = quick.firstPass = false;
                if (items.Eof())
                    break;
            }
        }
    }

    TMgMemDataSet items { "Q",
        { { "NAME", TMgFieldType::ftString }, { "CITY", TMgFieldType::ftString },
            { "NOTE", TMgFieldType::ftMemo }, { "AMOUNT", TMgFieldType::ftFloat },
            { "PAID", TMgFieldType::ftBoolean } } };
};

const std::vector<std::string>& conditionShapes()
{
    static const std::vector<std::string> shapes = {
        "IF(Q.NAME<>'')",
        "IF(Q.NAME='')",
        "IF(Q.NAME='Ann')",
        "IF(Q.NAME!='Ann')",
        "IF(Q.NAME<'M')",
        "IF(Q.NAME>'Ann')",
        "ELSIF(Q.NAME<=Q.CITY)",
        "WHILE(Q.CITY>=Q.NAME)",
        "IF(''<>Q.NAME)",
        "IF('a'<'b')",
        "IF(Q.NAME=Q.NOTE)",
        "IF(Q:NAME<>'x')",
        "IF(Q.PAID)",
        // Shapes left to the general runner, and its errors.
        "IF(Q.AMOUNT<>'')",
        "IF(Q.NAME<>0)",
        "IF(Q.NAME=Q.AMOUNT)",
        "IF(Q.NOSUCH<>'')",
        "IF(name<>'')",
        "IF(Q.NAME<>''&&Q.PAID)",
        "IF(UPPER(Q.NAME)='ANN')",
        "IF(Q.NAME)",
        "Q.NAME<>''",
    };
    return shapes;
}

TEST_F(TextCalls, TextConditionsTestAsTheGeneralRunnerUnderEveryTrueText)
{
    const std::pair<const char*, const char*> texts[] = { { "True", "False" }, { "Yes", "No" }, { "X", "X" },
        { "Yes", "TRUE" }, { "False", "True" }, { "", "" } };
    for (const auto& [t, f] : texts) {
        SCOPED_TRACE(std::string(t) + "/" + f);
        compareAll(conditionShapes(), Use::Tested, t, f);
    }
}

TEST_F(TextCalls, JoinedAndCasedTextsAreTheGeneralRunners)
{
    compareAll(
        {
            "UPPER(Q.NAME+' '+Q.CITY)",
            "LOWER(Q.NAME)",
            "UPPER(Q.NOTE)",
            "TRIM(Q.NAME+'  ')",
            "Q.NAME+Q.CITY",
            "Q.NAME+', '+Q.CITY+' '+Q.NOTE",
            "'a'+'b'",
            "UPPER(LOWER(Q.NAME)+TRIM(Q.CITY))",
            "TRIM(UPPER(' x '+Q.NAME))",
            "LOWER('ÉCOLE '+Q.CITY)",
            // Left to the general runner, with its errors.
            "UPPER(Q.AMOUNT)",
            "Q.NAME+Q.AMOUNT",
            "Q.AMOUNT+Q.AMOUNT",
            "UPPER(name)",
            "UPPER(Q.NOSUCH)",
            "UPPER(Q.NAME+name)",
            "UPPER(STR(Q.AMOUNT))",
            "IIF(Q.PAID,Q.NAME,'none')",
            "UPPER(Q.NAME+Q.CITY+Q.NOTE+Q.NAME+Q.CITY+Q.NOTE+Q.NAME+Q.CITY+Q.NOTE)",
        },
        Use::Written);
}

TEST_F(TextCalls, TotalsOfAFieldAddAsTheGeneralRunnerAddsOutsideScansAndFromTheFirstPass)
{
    const std::vector<std::string> shapes = { "SUM(Q.AMOUNT,total)", "CTN(Q.AMOUNT,total)",
        "CTS(Q.NAME,count)", "SUM(Q.AMOUNT,fresh)", "CTS(Q.NOTE,total)", "SUM(Q:AMOUNT,total)",
        // Left to the general runner, with its errors.
        "SUM(Q.NAME,total)", "SUM(Q.AMOUNT,name)", "SUM(Q.NOSUCH,total)", "SUM(Q.AMOUNT,total,NORESET)",
        "SUM(total,total)", "SUM(Q.AMOUNT+1,total)" };
    for (const int scanLevel : { 0, 1 }) {
        SCOPED_TRACE("scan level " + std::to_string(scanLevel));
        compareAll(shapes, Use::Unwritten, "True", "False", scanLevel);
    }
}

// A letter merged record by record, then by the typed run first compiled, merged again and by a
// fresh engine: each must be the record run's letter, which is answered.
template <class Merge> std::string mergedAlikeEveryWay(Merge&& merge)
{
    TMgRTF::ForgetCompiledTemplates();
    TMgRTF byRecords;
    byRecords.SetTypedRun(false);
    const std::string expected = merge(byRecords);
    TMgRTF::ForgetCompiledTemplates();
    TMgRTF engine;
    EXPECT_EQ(merge(engine), expected);
    EXPECT_EQ(merge(engine), expected);
    TMgRTF fresh;
    EXPECT_EQ(merge(fresh), expected);
    TMgRTF::ForgetCompiledTemplates();
    return expected;
}

// Merged letters: the same calls in a kept template, run by the typed run and record by record,
// first compiled and merged again, give the same letter.
TEST_F(TextCalls, LettersOfTextCallsMergeAlikeEveryWay)
{
    mgtest::TempDir dir;
    const std::string body = "\\\\SCAN(Q)\\\\[\\\\IF(Q.NAME<>'')\\\\\\\\UPPER(Q.NAME+' '+Q.CITY)\\\\"
                             "\\\\ELSIF(Q.CITY='')\\\\none\\\\ELSE\\\\\\\\LOWER(Q.CITY)\\\\\\\\ENDIF\\\\]"
                             "\\\\ENDSCAN\\\\";
    auto merge = [&](TMgRTF& rtf) {
        items.First();
        return mgtest::mergeText(rtf, dir, "{\\rtf1 " + body + "}", { &items });
    };
    const std::string expected = mergedAlikeEveryWay(merge);
    EXPECT_NE(expected.find("[\\lang0 ANN BOSTON]"), std::string::npos) << expected;
}

// A text call's result is written where the run gathers its output: results of every length
// (none, short, about the gathered room and beyond it), with characters to escape, and results a
// format writes another way, between texts, give the letter a record by record run gives, first
// compiled, merged again and by a fresh engine.
TEST_F(TextCalls, ResultsKeepTheirPlaceInTheLetter)
{
    mgtest::TempDir dir;
    const std::string letter = "{\\rtf1 a\\\\UPPER(P.NAME)\\\\b\\\\FLNK(UPPER(P.NAME))\\\\c"
                               "\\\\FRTF(LOWER(P.NAME))\\\\d\\\\UPPER(P.NAME+P.NAME)\\\\e}";
    const std::string names[] = { "", "ann", "\xc3\xa9{}\\", std::string(4000, 'x'),
        std::string(4090, 'y') + "{\\}", std::string(9000, 'z') };
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        TMgMemDataSet people { "P", { { "NAME", TMgFieldType::ftString } } };
        people.AppendRow({ name });
        auto merge = [&](TMgRTF& rtf) {
            people.First();
            return mgtest::mergeText(rtf, dir, letter, { &people });
        };
        mergedAlikeEveryWay(merge);
    }
}

// A kept call of these shapes runs from the engine's copy of the kept steps with the run's lookups,
// where a record by record run decodes the call's records: letters of every such shape, merged by
// one engine on data whose fields change between merges (texts become numbers, fields go missing,
// names move), by a fresh engine, and with a scan event that moves another data set between rows,
// give what the record by record way gives, errors included.
TEST_F(TextCalls, KeptCallsRunAsTheirRecordsRun)
{
    mgtest::TempDir dir;
    const std::string body
        = "\\\\P.NAME\\\\ \\\\UPPER(P.NAME)\\\\ \\\\IF(P.NAME<>'')\\\\p\\\\ELSIF(P.PAID)\\\\q\\\\ENDIF\\\\"
          "\\\\SCAN(Q)\\\\[\\\\IF(Q.NAME<>'')\\\\\\\\UPPER(Q.NAME+' '+Q.CITY)\\\\"
          "\\\\ELSIF(Q.CITY=P.NAME)\\\\same\\\\ELSIF(Q.PAID)\\\\paid\\\\ELSE\\\\\\\\LOWER(TRIM(Q.NOTE))\\\\"
          "\\\\ENDIF\\\\|\\\\P.NAME+Q.NAME\\\\|\\\\IF(Q.NOTE>=P.NAME)\\\\ge\\\\ENDIF\\\\]\\\\ENDSCAN\\\\";
    const std::string file = dir.file("letter.rtf");
    mgtest::writeFile(file, "{\\rtf1 " + body + "}");
    // The other data: the same names, a text become a number, a field gone, the columns moved.
    TMgMemDataSet other { "Q",
        { { "PAID", TMgFieldType::ftBoolean }, { "NAME", TMgFieldType::ftFloat },
            { "NOTE", TMgFieldType::ftString }, { "CITY", TMgFieldType::ftString } } };
    other.AppendRow({ true, 2.5, std::string("n"), std::string("Ann") });
    other.AppendRow({ false, 0.0, std::string(" m "), std::string("") });
    TMgMemDataSet moved { "Q",
        { { "CITY", TMgFieldType::ftString }, { "NOTE", TMgFieldType::ftMemo },
            { "NAME", TMgFieldType::ftString }, { "PAID", TMgFieldType::ftBoolean } } };
    moved.AppendRow({ std::string("Rome"), std::string("x"), std::string(""), true });
    moved.AppendRow({ std::string("Ann"), std::string(" Y "), std::string(""), false });
    TMgMemDataSet people { "P", { { "NAME", TMgFieldType::ftString }, { "PAID", TMgFieldType::ftBoolean } } };
    people.AppendRow({ std::string("Ann"), false });
    people.AppendRow({ std::string(""), true });
    bool moving = false;
    auto merge = [&](TMgRTF& rtf, TMgMemDataSet& rows) {
        rows.First();
        people.First();
        rtf.SetInFile(file);
        rtf.OnScanRecord = [&](TMgScanInfo&) {
            if (moving)
                people.RecNo() == 1 ? people.Last() : people.First();
        };
        mg::MemoryStream out;
        try {
            rtf.ExecuteToStream({ &rows, &people }, out);
            return out.data();
        } catch (const std::exception& error) {
            return std::string("error: ") + error.what();
        }
    };
    auto copying = [&](TMgMemDataSet& rows) {
        TMgRTF::ForgetCompiledTemplates();
        TMgRTF rtf;
        rtf.SetTypedRun(false);
        return merge(rtf, rows);
    };
    for (const bool move : { false, true }) {
        SCOPED_TRACE(move ? "a scan event moves P" : "P stays");
        moving = move;
        const std::string expected[] = { copying(items), copying(other), copying(moved) };
        ASSERT_NE(expected[0], expected[1]);
        ASSERT_NE(expected[0], expected[2]);
        TMgRTF::ForgetCompiledTemplates();
        TMgRTF engine;
        for (const int which : { 0, 0, 1, 0, 2, 1, 2, 0 }) {
            SCOPED_TRACE(which);
            TMgMemDataSet& rows = which == 0 ? items : which == 1 ? other : moved;
            EXPECT_EQ(merge(engine, rows), expected[which]);
            TMgRTF fresh;
            EXPECT_EQ(merge(fresh, rows), expected[which]);
        }
    }
    TMgRTF::ForgetCompiledTemplates();
}

} // namespace
