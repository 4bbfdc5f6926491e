// A number field whose data set vouches for its text is formatted from its number, and totals
// change their variable's number without writing its line. Each case here runs both ways — the
// field as it is, and the same field hiding its number so only its text is read — and both must
// give the same bytes, the same variables and the same errors.

#include "ForwardingField.h"
#include "MgTestContext.h"

#include "TestLocales.h"
#include "merge/format/mgformat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mg;
using mgtest::TestContext;

namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The field as a data set that vouches for nothing shows it: its text only.
using TextOnly = mgtest::ForwardingField;

const std::vector<TMgMemDataSet::Column>& columns()
{
    static const std::vector<TMgMemDataSet::Column> list
        = { { "REAL", TMgFieldType::ftFloat }, { "MONEY", TMgFieldType::ftCurrency },
              { "WHOLE", TMgFieldType::ftInteger }, { "BIG", TMgFieldType::ftLargeint },
              { "BCD", TMgFieldType::ftBCD }, { "TEXT", TMgFieldType::ftString },
              { "CLOCK", TMgFieldType::ftTime }, { "SMALL", TMgFieldType::ftSmallint } };
    return list;
}

// Every cell a number field may hold: zero of both signs, amounts, many decimals, ties, beyond
// 1e15 and 2^53, tiny and subnormal, the ends of the range, NaN and infinities, null, texts.
const std::vector<TMgMemCell>& cells()
{
    static const std::vector<TMgMemCell> list = { 0.0, -0.0, 1234.05, -3702.1499999999996, 2.675, -2.675,
        1.0 / 3.0, 0.1 + 0.2, 0.00005, 99999999999.9999, 999999999999999.0, 999999999999999.5, 1e15, 1.5e16,
        12345678901234.5678, -987654321.12345, 1e-7, 1e-300, 5e-324, 1e300, 1.7976931348623157e308, kNaN,
        kInf, -kInf, std::nullopt, std::string("St. Louis"), std::string("12.50"), std::string(" 7 "),
        std::string(""), int64_t { 0 }, int64_t { -5 }, int64_t { 1234567 }, (int64_t { 1 } << 53) + 1,
        std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(), true };
    return list;
}

std::string textOf(
    const TMgField& field, const TMgFormatSpec& spec, const TMgValueTextOptions& options, const TMgLocale& fs)
{
    try {
        return FieldText(field, spec, options, fs);
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

class NumberFields : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const TMgMemCell& cell : cells())
            rows.AppendRow(std::vector<TMgMemCell>(columns().size(), cell));
    }

    TMgMemDataSet rows { "Q", columns() };
};

TEST_F(NumberFields, OnlyNumbersWhoseTextIsTheirOwnAreVouchedFor)
{
    // Reals and whole numbers, in any column but the clock's, whose text is a time.
    const struct {
        TMgMemCell cell;
        TMgFieldType type;
        bool vouched;
        double number;
    } cases[] = {
        { 1234.05, TMgFieldType::ftCurrency, true, 1234.05 },
        { -0.0, TMgFieldType::ftFloat, true, 0.0 },
        { int64_t { -5 }, TMgFieldType::ftInteger, true, -5.0 },
        { int64_t { 7 }, TMgFieldType::ftString, true, 7.0 },
        { 2.5, TMgFieldType::ftBCD, true, 2.5 },
        { 0.5, TMgFieldType::ftTime, false, 0 },
        { 45000.0, TMgFieldType::ftDate, false, 0 },
        { 45000.5, TMgFieldType::ftDateTime, false, 0 },
        { std::string("12.50"), TMgFieldType::ftFloat, false, 0 },
        { true, TMgFieldType::ftInteger, false, 0 },
        { std::nullopt, TMgFieldType::ftFloat, false, 0 },
    };
    for (const auto& c : cases) {
        TMgMemDataSet ds("D", { { "F", c.type } });
        ds.AppendRow({ c.cell });
        double number = -1;
        EXPECT_EQ(ds.Fields(0)->NumberValue(number), c.vouched) << ds.Fields(0)->AsString();
        if (c.vouched) {
            EXPECT_EQ(number, c.number);
        }
    }
}

TEST_F(NumberFields, FormatsGiveTheBytesOfTheFieldsText)
{
    TMgLocale us;
    TMgLocale european = mgtest::europeanLocale();
    TMgLocale trailing = mgtest::trailingCurrencyLocale();
    TMgLocale odd = us; // a separator inside the number grammar: read the general way
    odd.DecimalSeparator = 'E';
    const TMgFormatId formats[]
        = { TMgFormatId::FEXP, TMgFormatId::FFIX, TMgFormatId::FNUM, TMgFormatId::FCUR, TMgFormatId::FFIXR,
              TMgFormatId::FNUMR, TMgFormatId::NOFORMAT, TMgFormatId::FBOOL };
    const std::pair<int, int> sizes[] = { { 15, 2 }, { 18, 4 }, { 3, 0 }, { 10, 2 }, { 1, 18 }, { 0, 0 } };
    int numberWay = 0;
    for (const TMgLocale* fs : { &us, &european, &trailing, &odd }) {
        for (const bool clearZero : { false, true }) {
            TMgValueTextOptions options;
            options.Format.NumericFormatClearZero = clearZero;
            for (rows.First(); !rows.Eof(); rows.Next()) {
                for (int f = 0; f < rows.FieldCount(); ++f) {
                    const TMgField& field = *rows.Fields(f);
                    const TextOnly text(field);
                    double number = 0;
                    numberWay += field.NumberValue(number) ? 1 : 0;
                    for (const TMgFormatId id : formats) {
                        for (const auto& [width, decimals] : sizes) {
                            TMgFormatSpec spec;
                            spec.FormatId = static_cast<int32_t>(id);
                            spec.Width = width;
                            spec.Decimals = decimals;
                            ASSERT_EQ(textOf(field, spec, options, *fs), textOf(text, spec, options, *fs))
                                << field.FieldName() << " '" << field.AsString() << "' as "
                                << FormatRow(id).Name << "(" << width << ":" << decimals << ") with '"
                                << fs->DecimalSeparator << "'" << (clearZero ? ", zero cleared" : "");
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(numberWay, 0); // the number way was taken, not only the text way
}

// What a merge keeps after running a call row after row: its variables, with their texts written.
std::string variables(const TestContext& ctx)
{
    std::string text;
    for (int i = 0; i < ctx.vars.Count(); ++i)
        text += ctx.vars.Lines(i).Text + "|" + std::to_string(static_cast<int>(ctx.vars.VarDataType(i + 1)))
            + ";";
    return text;
}

TEST_F(NumberFields, TotalsAndConditionsOverTheRowsGiveTheGeneralRunnersVariables)
{
    // The total's line is read only now and then, so its number changes row after row without its
    // text; a name spelt otherwise than its line renames the line once.
    const char* const calls[] = { "SUM(Q.MONEY,total)", "SUM(Q.REAL,TOTAL)", "CTN(Q.WHOLE,Total)",
        "SUM(Q.BIG,total)", "SUM(Q.TEXT,total)", "Q.MONEY>0", "IF(Q.REAL<=1234.05)", "Q.WHOLE*2>total" };
    for (const char* expression : calls) {
        for (const int readEvery : { 1, 3, 1000 }) {
            SCOPED_TRACE(std::string(expression) + " read every " + std::to_string(readEvery));
            TestContext general, fast;
            for (TestContext* c : { &general, &fast }) {
                c->dataSets = { &rows };
                c->vars.Add("before=1", TMgValueType::Number);
                c->vars.Add("total=0", TMgValueType::Number);
                c->scanLevel = 1;
                c->firstPass = true;
            }
            auto compile = [](TestContext& ctx, const std::string& e) {
                std::string text = e;
                TMgFormatSpec spec;
                if (ClassifyExpression(ctx, text, spec) == TMgOperandKind::OperatorFirst)
                    text = CompileExpression(text, ctx.DotAsColon());
                TMgCompiledCall call;
                EXPECT_TRUE(CompileCall(ctx, text, call));
                return call;
            };
            TMgCompiledCall generalCall = compile(general, expression);
            generalCall.Fast.GeneralOnly = true;
            TMgCompiledCall fastCall = compile(fast, expression);
            auto run = [&](TestContext& ctx, TMgCompiledCall& call) {
                try {
                    return std::string(ExecuteCondition(ctx, call, expression) ? "true" : "false");
                } catch (const std::exception& e) {
                    return std::string("error: ") + e.what();
                }
            };
            int row = 0;
            for (rows.First(); !rows.Eof(); rows.Next(), ++row) {
                SCOPED_TRACE("row " + std::to_string(row));
                EXPECT_EQ(run(general, generalCall), run(fast, fastCall));
                if (row % readEvery == 0) {
                    EXPECT_EQ(variables(general), variables(fast));
                }
                general.firstPass = fast.firstPass = false;
            }
            EXPECT_EQ(variables(general), variables(fast));
        }
    }
}

} // namespace
