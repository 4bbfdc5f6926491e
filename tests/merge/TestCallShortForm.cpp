// Calls a scan body runs on every row take a short form after their first run. Each expression
// here runs row after row both ways — once kept to the general runner, once free to take the
// short form — on twin reports over the same rows, and both must give the same value, the same
// truth, the same variables and the same error text.

#include "MergeTestSupport.h"
#include "MgTestContext.h"
#include "merge/expr/mgexprfast.h"
#include "merge/format/mgnumtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mg;
using mgtest::mergeBody;
using mgtest::TempDir;
using mgtest::TestContext;

namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// What one run gave, as text for an easy comparison.
std::string outcome(TestContext& ctx, TMgCompiledCall& call, const std::string& expression, bool testOnly)
{
    try {
        if (testOnly)
            return ExecuteCondition(ctx, call, expression) ? "tested true" : "tested false";
        TMgCallResult r = ExecuteCall(ctx, call, expression);
        std::string text = "kind " + std::to_string(static_cast<int>(r.Kind));
        if (r.Value)
            text += " type " + std::to_string(static_cast<int>(r.Value->GetDataType())) + " raw '"
                + r.Value->RawText() + "' shown '" + r.Value->GetAsString() + "' truth "
                + (r.Value->GetAsBoolean() ? "1" : "0");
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
        text += ctx.vars.Lines(i).Text + "|" + std::to_string(static_cast<int>(ctx.vars.VarDataType(i + 1)))
            + ";";
    return text;
}

struct Shape {
    const char* expression;
    bool shortForm; // the call gets a short form once it ran on the first row
};

// Amounts with many decimals, negatives, zero, huge and tiny numbers, NaN and infinities, nulls,
// a text in a number field, whole numbers beyond 2^53, truths.
class ShortForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const double third = 1.0 / 3.0;
        const std::vector<std::vector<TMgMemCell>> rows = {
            { 1234.05, 0.1, int64_t { 3 }, int64_t { 7 }, true },
            { 3702.1499999999996, third, int64_t { -2 }, int64_t { 0 }, false },
            { 0.0, -0.0, int64_t { 0 }, int64_t { 1 }, true },
            { -987654321.12345, -2.5, int64_t { 1 }, (int64_t { 1 } << 53) + 1, false },
            { 1e300, 1e-310, int64_t { 9 }, int64_t { -5 }, true },
            { 1.7976931348623157e308, 5e-324, int64_t { 4 }, int64_t { 2 }, false },
            { kNaN, kInf, int64_t { 2 }, int64_t { 3 }, true },
            { -kInf, 12345678901234.5678, int64_t { 5 }, int64_t { 6 }, false },
            { std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt },
            { std::string("St. Louis"), std::string("12.5"), int64_t { 8 }, int64_t { 8 },
                std::string("TRUE") },
            { 0.00005, 99999999999.9999, int64_t { 6 }, int64_t { -(int64_t { 1 } << 53) - 3 }, true },
            { 2.675, 1e15, int64_t { 1 }, int64_t { 1 }, false },
            // Money rounded to four decimals: ties either way, both signs, amounts that round to
            // zero, and the edges of the whole ten-thousandths a double holds exactly.
            { -0.00005, 0.5, int64_t { 2 }, int64_t { 2 }, true },
            { 1.23455, -0.00004, int64_t { 3 }, int64_t { 3 }, false },
            { -1.23465, 0.0, int64_t { 4 }, int64_t { 4 }, true },
            { 0.00004, 0.0, int64_t { 5 }, int64_t { 5 }, true },
            { -0.00004, 0.0, int64_t { 6 }, int64_t { 6 }, true },
            { 12345678901.23455, 0.0, int64_t { 7 }, int64_t { 7 }, true },
            { 99999999999.99995, 0.0, int64_t { 8 }, int64_t { 8 }, true },
            { -99999999999.99994, 0.0, int64_t { 9 }, int64_t { 9 }, true },
            { 100000000000.00005, 0.0, int64_t { 1 }, int64_t { 1 }, true },
            { 1e-9, 0.0, int64_t { 1 }, int64_t { 1 }, true },
        };
        for (const auto& row : rows)
            items.AppendRow(row);
    }

    // Runs every shape over every row, general and short, and compares what each run gave.
    void compareAll(const std::vector<Shape>& shapes, bool testOnly, const std::string& trueValue = "True",
        const std::string& falseValue = "False", char separator = '.')
    {
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(shape.expression);
            // A third report compiles the call afresh for every row: a call run again in the room
            // of its earlier runs must answer what its first run answers.
            TestContext general, fast, fresh;
            for (TestContext* c : { &general, &fast, &fresh }) {
                c->dataSets = { &items };
                c->trueValue = trueValue;
                c->falseValue = falseValue;
                c->locale.DecimalSeparator = separator;
                c->vars.Add("total=0", TMgValueType::Number);
                c->vars.Add("limit=1000.5", TMgValueType::Number);
                c->vars.Add("name=Smith", TMgValueType::String);
                c->scanLevel = 1;
                c->firstPass = true;
            }
            TMgCompiledCall generalCall = CompileAsTag(general, shape.expression);
            generalCall.Fast.GeneralOnly = true;
            TMgCompiledCall fastCall = CompileAsTag(fast, shape.expression);
            bool shortRan = false;
            for (items.First(); !items.Eof(); items.Next()) {
                SCOPED_TRACE("row " + std::to_string(items.RecNo()));
                const std::string a = outcome(general, generalCall, shape.expression, testOnly);
                const std::string b = outcome(fast, fastCall, shape.expression, testOnly);
                TMgCompiledCall freshCall = CompileAsTag(fresh, shape.expression);
                const std::string c = outcome(fresh, freshCall, shape.expression, testOnly);
                EXPECT_EQ(a, b);
                EXPECT_EQ(a, c);
                EXPECT_EQ(variables(general), variables(fast));
                EXPECT_EQ(variables(general), variables(fresh));
                shortRan = shortRan || fastCall.Fast.Built == TMgFastProgram::State::Ready;
                general.firstPass = fast.firstPass = fresh.firstPass = false;
            }
            EXPECT_NE(generalCall.Fast.Built, TMgFastProgram::State::Ready);
            EXPECT_EQ(shortRan, shape.shortForm);
        }
    }

    TMgMemDataSet items { "Q",
        { { "AMOUNT", TMgFieldType::ftCurrency }, { "RATE", TMgFieldType::ftFloat },
            { "COUNT", TMgFieldType::ftInteger }, { "BIG", TMgFieldType::ftLargeint },
            { "PAID", TMgFieldType::ftBoolean } } };
};

const std::vector<Shape>& numberShapes()
{
    static const std::vector<Shape> shapes = {
        { "Q.AMOUNT>0", true },
        { "Q.AMOUNT=1234.05", true },
        { "Q.AMOUNT<>0", true },
        { "Q.AMOUNT<=-0.5", true },
        { "Q.AMOUNT>=1E300", true },
        { "Q.RATE<0.3333333333333333", true },
        { "Q.RATE=0.333333333333333", true },
        { "1.5e3<Q.AMOUNT", true },
        { "Q.COUNT*2+1", true },
        { "Q.AMOUNT+Q.RATE", true },
        { "Q.AMOUNT-Q.RATE*3", true },
        { "Q.AMOUNT/Q.COUNT", true },
        { "Q.AMOUNT%Q.COUNT", true },
        { "Q.BIG+1", true },
        { "Q.BIG>Q.COUNT", true },
        { "-Q.AMOUNT", true },
        { "+Q.RATE", true },
        { "0.1+0.2", true },
        { "Q.AMOUNT*1E300", true },
        { "Q.RATE/3", true },
        { "total+Q.AMOUNT", true },
        { "limit<Q.AMOUNT", true },
        { "Q.AMOUNT>0&&Q.COUNT>2", true },
        { "Q.AMOUNT>0||Q.PAID", true },
        { "!Q.PAID", true },
        { "Q.PAID=Q.AMOUNT>0", true },
        { "!(Q.COUNT<Q.BIG)", true },
        { "IF(Q.AMOUNT>0)", true },
        { "IF(Q.AMOUNT>0&&!Q.PAID)", true },
        { "ELSIF(Q.RATE<1)", true },
        { "WHILE(Q.COUNT<5)", true },
        { "IF(0<Q.COUNT)", true },
        { "ELSIF(Q.RATE<>0.5)", true },
        { "IF(Q.AMOUNT<=0)", true },
        { "Q.BIG>=-3", true },
        { "IF(Q.RATE=0)", true },
        // Shapes the short form leaves to the general runner, and errors it must not change.
        { "IF(Q.PAID)", false },
        { "Q.PAID=TRUE", false },
        { "name='Smith'", false },
        { "name>0", false },
        { "missing>0", false },
        { "Q.NOSUCH>0", false },
        { "Q.AMOUNT>'a'", false },
        { "Q.AMOUNT+name", false },
        { "IIF(Q.AMOUNT>0,1,2)", false },
        { "ROUND(Q.AMOUNT,2)", false },
        { "IF(Q.AMOUNT)", false },
        // Functions and IIF, always the general runner's, in the room of their earlier runs.
        { "IIF(Q.PAID,Q.AMOUNT,Q.RATE)", false },
        { "IIF(Q.COUNT>2,IIF(Q.PAID,'a','b'),'c')", false },
        { "UPPER(STR(Q.COUNT)+'x'+name)", false },
        { "TRIM(STR(Q.AMOUNT,12,2))", false },
        { "MID(STR(Q.RATE),2,3)", false },
        { "POS('3',STR(Q.COUNT))", false },
        { "INT(Q.RATE)+FRAC(Q.AMOUNT)", false },
        { "POWER(Q.COUNT,2)", false },
        { "VAL(STR(Q.RATE))", false },
        { "LOWER(name)=name", false },
        { "name<>''", false },
        { "STR(Q.PAID)", false },
    };
    return shapes;
}

TEST_F(ShortForm, NumbersAndTruthsAreTheGeneralRunnersWhateverTheRow)
{
    compareAll(numberShapes(), false);
}

TEST_F(ShortForm, ConditionsTestAsTheGeneralRunnerUnderEveryTrueText)
{
    // Alike texts fall back to the plain words; a false text of "TRUE" reads as true.
    const std::pair<const char*, const char*> texts[] = { { "True", "False" }, { "Yes", "No" }, { "X", "X" },
        { "Yes", "TRUE" }, { "False", "True" }, { "False", "False" }, { "True", "True" }, { "", "" } };
    for (const auto& [t, f] : texts) {
        SCOPED_TRACE(std::string(t) + "/" + f);
        compareAll(numberShapes(), true, t, f);
    }
}

TEST_F(ShortForm, LiteralsReadWithTheLocaleSeparator)
{
    compareAll({ { "Q.AMOUNT>1234.04", true }, { "Q.RATE*0.5", true }, { "Q.AMOUNT+2.5e-3", true } }, false,
        "True", "False", ',');
}

TEST_F(ShortForm, WholeLiteralsOfEveryLengthReadAsTheGeneralRunnerReadsThem)
{
    // Digits alone are read without the number parser up to fifteen of them; longer ones, leading
    // zeros, blanks and decimals go the parser's way. Both must read as the general runner does.
    const char* literals[] = { "0", "7", "0007", "1000", "999999999999999", "1000000000000000",
        "9007199254740993", "12345678901234567890", "3.50", "1e3" };
    for (const char sep : { '.', ',' }) {
        for (const char* literal : literals) {
            SCOPED_TRACE(std::string(literal) + " with " + sep);
            // A literal whose number would not read back through its text keeps the call general.
            std::string text(literal);
            if (sep != '.' && text.find('.') != std::string::npos)
                text[text.find('.')] = sep;
            double parsed = 0, kept = 0;
            const bool shortForm = TryStrToFloat(text, parsed, sep) && NumberTextValue(parsed, kept);
            const std::string compared = std::string("Q.AMOUNT>") + literal;
            const std::string taken = std::string("Q.RATE-") + literal;
            compareAll({ { compared.c_str(), shortForm }, { taken.c_str(), shortForm } }, false, "True",
                "False", sep);
        }
    }
}

TEST(NumberLiterals, ReadAsTheParserReadsThem)
{
    const char* literals[] = { "", " ", "0", "00", "7", "42", "0007", "123456789012345", "999999999999999",
        "1000000000000000", "9007199254740993", "12345678901234567890", " 12", "12 ", "+5", "-5", "1.5",
        "1,5", "1e3", "x", "1x", "\xd9\xa3" };
    for (const char sep : { '.', ',' }) {
        for (const char* literal : literals) {
            SCOPED_TRACE(std::string("'") + literal + "' with " + sep);
            // The parser's way, as the short form read every literal before.
            std::string text(TrimText(literal).empty() ? std::string_view("0") : std::string_view(literal));
            if (sep != '.' && text.find('.') != std::string::npos)
                text[text.find('.')] = sep;
            double parsed = -1;
            const bool parsedOk = TryStrToFloat(text, parsed, sep);
            double read = -1;
            const bool readOk = ReadNumberLiteral(literal, sep, read);
            ASSERT_EQ(readOk, parsedOk);
            if (parsedOk) {
                EXPECT_EQ(read, parsed);
                EXPECT_EQ(std::signbit(read), std::signbit(parsed));
            }
        }
    }
}

TEST_F(ShortForm, TotalsAddAsTheGeneralRunnerAddsFromTheFirstPass)
{
    compareAll(
        { { "SUM(Q.AMOUNT,total)", true }, { "SUM(Q.RATE,total)", true }, { "CTN(Q.AMOUNT,total)", true },
            { "SUM(Q.COUNT,fresh)", true }, { "SUM(Q.AMOUNT,total,NORESET)", false },
            { "CTS(Q.AMOUNT,total)", false }, { "SUM(Q.NOSUCH,total)", false } },
        false);
    compareAll({ { "SUM(Q.AMOUNT,total)", true } }, true);
}

TEST_F(ShortForm, TotalsOutsideScansAndPastTheEndGoTheGeneralWay)
{
    TestContext general, fast;
    for (TestContext* c : { &general, &fast }) {
        c->dataSets = { &items };
        c->vars.Add("total=5", TMgValueType::Number);
    }
    TMgCompiledCall generalCall = CompileAsTag(general, "SUM(Q.COUNT,total)");
    generalCall.Fast.GeneralOnly = true;
    TMgCompiledCall fastCall = CompileAsTag(fast, "SUM(Q.COUNT,total)");
    items.First();
    for (int run = 0; run < 3; ++run) {
        // Outside a scan a total starts from 0 each time.
        EXPECT_EQ(outcome(general, generalCall, "s", false), outcome(fast, fastCall, "s", false));
        EXPECT_EQ(variables(general), variables(fast));
    }
    // In a scan past the last row the field adds nothing.
    general.scanLevel = fast.scanLevel = 1;
    items.Last();
    items.Next();
    ASSERT_TRUE(items.Eof());
    EXPECT_EQ(outcome(general, generalCall, "s", false), outcome(fast, fastCall, "s", false));
    EXPECT_EQ(variables(general), variables(fast));
    EXPECT_EQ(variables(fast), "total=3|2;");
}

// A total run for its effect alone where it starts from 0 (outside scans, or on its scan's first
// pass), its field found before it runs as the engine finds it: on every row's value (a null, a
// text, -0, NaN, a whole number beyond 2^53), its variable declared before or not, spelled as the
// call spells it or not, it leaves the variables and errors the general runner leaves.
TEST_F(ShortForm, UnwrittenTotalsStartAsTheGeneralRunnerStartsThem)
{
    struct Case {
        const char* expression;
        const char* declared; // a line made before the run, or none
        int scanLevel;
    };
    const Case cases[] = {
        { "SUM(Q.AMOUNT,total)", "total=5", 1 },
        { "SUM(Q.RATE,fresh)", nullptr, 1 },
        { "CTN(Q.AMOUNT,total)", "total=5", 0 },
        { "CTN(Q.RATE,fresh)", nullptr, 0 },
        { "SUM(Q.BIG,Total)", "TOTAL=1", 1 },
        { "SUM(Q.COUNT,total)", "total=x", 0 },
    };
    const auto found = [](TestContext& ctx, TMgCompiledCall& call) {
        for (TMgCallStep& step : call.Steps)
            if (step.OperandKind == TMgOperandKind::FieldColon) {
                step.Resolved = ctx.FindDataSetField(step.Alias, step.Name, step.DataSetIndex, step.FieldIndex);
                if (!step.Resolved)
                    step.DataSetIndex = step.FieldIndex = -1;
                step.Resolved = true;
            }
    };
    const auto unwritten = [](TestContext& ctx, TMgCompiledCall& call, const std::string& expression) {
        try {
            ExecuteUnwritten(ctx, call, expression);
            return std::string("ran");
        } catch (const std::exception& e) {
            return std::string("error: ") + e.what();
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        for (items.First(); !items.Eof(); items.Next()) {
            SCOPED_TRACE("row " + std::to_string(items.RecNo()));
            TestContext general, fast;
            for (TestContext* ctx : { &general, &fast }) {
                ctx->dataSets = { &items };
                if (c.declared)
                    ctx->vars.Add(c.declared, TMgValueType::Number);
                ctx->scanLevel = c.scanLevel;
                ctx->firstPass = true;
            }
            TMgCompiledCall generalCall = CompileAsTag(general, c.expression);
            generalCall.Fast.GeneralOnly = true;
            TMgCompiledCall fastCall = CompileAsTag(fast, c.expression);
            found(general, generalCall);
            found(fast, fastCall);
            EXPECT_EQ(unwritten(general, generalCall, c.expression), unwritten(fast, fastCall, c.expression));
            EXPECT_EQ(variables(general), variables(fast));
        }
    }
}

TEST_F(ShortForm, ATotalFollowsItsVariableWhenLinesAreAddedDeletedOrRenamed)
{
    TestContext general, fast;
    for (TestContext* c : { &general, &fast }) {
        c->dataSets = { &items };
        c->vars.Add("before=1", TMgValueType::Number);
        c->vars.Add("total=0", TMgValueType::Number);
        c->scanLevel = 1;
        c->firstPass = true;
    }
    TMgCompiledCall generalCall = CompileAsTag(general, "SUM(Q.COUNT,total)");
    generalCall.Fast.GeneralOnly = true;
    TMgCompiledCall fastCall = CompileAsTag(fast, "SUM(Q.COUNT,total)");
    int row = 0;
    for (items.First(); !items.Eof(); items.Next(), ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        for (TestContext* c : { &general, &fast }) {
            TMgVarList& vars = c->vars;
            if (row == 3)
                vars.Delete(0); // the total's line moves up
            if (row == 5)
                vars.SetLine(vars.VarIndexOf("total"), "renamed", "7", TMgValueType::Number);
            if (row == 7) {
                vars.Add("extra=2", TMgValueType::Number);
                vars.Delete(0); // the total's line moves again
            }
            if (row == 9)
                vars.Add("TOTAL=5", TMgValueType::Number); // a second line of the name: the first counts
        }
        EXPECT_EQ(outcome(general, generalCall, "s", false), outcome(fast, fastCall, "s", false));
        EXPECT_EQ(variables(general), variables(fast));
        general.firstPass = fast.firstPass = false;
    }
    EXPECT_EQ(fastCall.Fast.Built, TMgFastProgram::State::Ready);
}

TEST_F(ShortForm, AVariableGoneOrRetypedAfterTheFirstRunIsTheGeneralRunnersToReport)
{
    TestContext ctx;
    ctx.dataSets = { &items };
    ctx.vars.Add("limit=10", TMgValueType::Number);
    TMgCompiledCall call = CompileAsTag(ctx, "limit<Q.COUNT");
    items.First();
    EXPECT_EQ(outcome(ctx, call, "e", false).substr(0, 20), "kind 1 type 3 raw 'F");
    ctx.vars.SetLine(1, "limit", "abc", TMgValueType::String);
    EXPECT_EQ(outcome(ctx, call, "e", false),
        "error: Operator/operand type mismatch. Operation \"<\", expression e");
    ctx.vars.Delete(0);
    EXPECT_EQ(outcome(ctx, call, "e", false), "error: Get variable: report variable not found: limit");
}

// A data set reopened between rows answers new field objects; the ones it answered before stay
// alive holding a value no row has, so a call that read a field it no longer answers shows it.
class ReopenedAmounts : public TMgDataSet
{
public:
    void reopen(double value, TMgFieldType type = TMgFieldType::ftCurrency)
    {
        for (auto& old : m_openings)
            old->Value = 1e6;
        m_openings.push_back(std::make_unique<Amount>(value, type));
    }
    std::string Name() const override { return "DETAIL"; }
    int FieldCount() const override { return 1; }
    TMgField* Fields(int index) override { return index == 0 ? m_openings.back().get() : nullptr; }
    TMgField* FindField(const std::string& name) override
    {
        return UpperText(name) == "AMOUNT" ? m_openings.back().get() : nullptr;
    }
    void First() override { }
    void Next() override { }
    void Prior() override { }
    void Last() override { }
    bool Bof() const override { return false; }
    bool Eof() const override { return false; }
    bool IsEmpty() const override { return false; }

private:
    struct Amount : TMgField {
        Amount(double value, TMgFieldType type)
            : Value(value)
            , Type(type)
        {
        }
        std::string FieldName() const override { return "AMOUNT"; }
        TMgFieldType DataType() const override { return Type; }
        bool IsNull() const override { return false; }
        std::string AsString() const override
        {
            return Type == TMgFieldType::ftString ? "text" : FloatToStr(Value);
        }
        double AsFloat() const override { return Value; }
        int64_t AsInteger() const override { return static_cast<int64_t>(Value); }
        bool AsBoolean() const override { return Value != 0; }
        double AsDateTime() const override { return Value; }
        std::string AsBytes() const override { return AsString(); }
        double Value;
        TMgFieldType Type;
    };
    std::vector<std::unique_ptr<Amount>> m_openings;
};

TEST(ShortFormFields, AreFoundAgainWhenTheContextSaysTheyMayHaveChanged)
{
    ReopenedAmounts detail;
    detail.reopen(5);
    TestContext ctx;
    ctx.dataSets = { &detail };
    ctx.vars.Add("total=0", TMgValueType::Number);
    ctx.scanLevel = 1;
    ctx.firstPass = true;
    TMgCompiledCall condition = CompileAsTag(ctx, "IF(DETAIL.AMOUNT>2)");
    TMgCompiledCall total = CompileAsTag(ctx, "SUM(DETAIL.AMOUNT,total)");
    // Values in the order the rows give them, and whether the call still has its short form:
    // a field that became a text leaves the call to the general runner, which reports it.
    const struct {
        double value;
        TMgFieldType type;
        const char* truth;
        const char* sum;
    } rows[] = {
        { 5, TMgFieldType::ftCurrency, "tested true", "total=5" },
        { 1, TMgFieldType::ftCurrency, "tested false", "total=6" },
        { 2.5, TMgFieldType::ftFloat, "tested true", "total=8.5" },
        { 0, TMgFieldType::ftInteger, "tested false", "total=8.5" },
        { 7, TMgFieldType::ftString, "error: Operator/operand type mismatch. Operation \">\", expression c",
            "total=15.5" },
        { 3, TMgFieldType::ftCurrency, "tested true", "total=18.5" },
    };
    bool first = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        if (!first) {
            detail.reopen(row.value, row.type);
            ctx.FieldsMayHaveChanged();
        }
        first = false;
        EXPECT_EQ(outcome(ctx, condition, "c", true), row.truth);
        EXPECT_EQ(outcome(ctx, total, "s", false), "kind 0");
        EXPECT_EQ(ctx.vars.Lines(0).Text, row.sum);
        ctx.firstPass = false;
    }
    EXPECT_EQ(condition.Fast.Built, TMgFastProgram::State::Ready);
}

TEST(ShortFormFields, AScanEventThatReopensADataSetIsReadAfreshByConditionsAndTotals)
{
    TempDir dir;
    TMgRTF rtf;
    TMgMemDataSet items { "ITEMS", { { "AMOUNT", TMgFieldType::ftFloat } } };
    for (const double amount : { 4.0, 1.25, 3.0, 0.0 })
        items.AppendRow({ amount });
    ReopenedAmounts detail;
    detail.reopen(0);
    rtf.OnScanRecord = [&](TMgScanInfo&) { detail.reopen(items.FindField("AMOUNT")->AsFloat()); };
    const std::string body = "\\\\SCAN(ITEMS),SUM(DETAIL.AMOUNT,t)\\\\[\\\\IF(DETAIL.AMOUNT>2)\\\\big"
                             "\\\\ELSE\\\\small\\\\ENDIF\\\\]\\\\ENDSCAN\\\\ \\\\t\\\\";
    // The same letter merged again runs its kept form, as the program's letters after the first do.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(mergeBody(rtf, dir, body, { &items, &detail }), "[big][small][big][small] \\lang0 8.25");
    }
}

} // namespace

namespace
{

// A condition of one field is tested without a run of the general way: its truth is what the
// general way's result reads as, for fields of every type and value, nulls, a data set past its
// last row, the report's true and false texts (alike, the usual, others) and a missing field.
TEST(FieldConditions, TestedAsTheGeneralWayReadsThem)
{
    TMgMemDataSet rows("T",
        { { "B", TMgFieldType::ftBoolean }, { "S", TMgFieldType::ftString }, { "N", TMgFieldType::ftInteger },
            { "F", TMgFieldType::ftFloat }, { "D", TMgFieldType::ftDate } });
    rows.AppendRow({ true, std::string("True"), int64_t { 1 }, 0.5, 45000.0 });
    rows.AppendRow({ false, std::string("yes"), int64_t { 0 }, 0.0, std::nullopt });
    rows.AppendRow({ std::nullopt, std::string("TRUE"), std::nullopt, std::nullopt, 1.0 });
    rows.AppendRow({ true, std::string("Ja"), int64_t { -3 }, -1.0, 0.0 });
    const std::pair<const char*, const char*> texts[]
        = { { "True", "False" }, { "Ja", "Nein" }, { "Yes", "true" }, { "X", "X" }, { "", "" } };
    for (const auto& [trueText, falseText] : texts) {
        for (const char* expression :
            { "IF(T.B)", "IF(T.S)", "WHILE(T.N)", "ELSIF(T:F)", "IF(T.D)", "IF(T.NONE)" }) {
            TestContext ctx;
            ctx.trueValue = trueText;
            ctx.falseValue = falseText;
            ctx.dataSets.push_back(&rows);
            TMgCompiledCall tested = CompileAsTag(ctx, expression);
            TMgCompiledCall general = CompileAsTag(ctx, expression);
            rows.First();
            for (int row = 0; row <= 4; ++row) {
                SCOPED_TRACE(std::string(expression) + " row " + std::to_string(row) + " texts " + trueText);
                const std::string ran = outcome(ctx, general, expression, false);
                const std::string truth = ran.find("error: ") == 0 ? ran
                    : ran.substr(ran.size() - 1) == "1"            ? "tested true"
                                                                   : "tested false";
                EXPECT_EQ(outcome(ctx, tested, expression, true), truth);
                rows.Next(); // the last pass runs past the last row
            }
        }
    }
}

} // namespace
