// Report variables: values of each type with their text forms, references to the variable
// store, the date literals, and the saved value types.

#include "MgTestContext.h"

#include "merge/format/mgnumtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace mg;
using mgtest::TestContext;

namespace
{

TMgReportVariable local(TestContext& ctx)
{
    TMgReportVariable v(&ctx);
    v.SetLocal(true);
    return v;
}

TEST(ReportVariables, NumbersAreHeldWithADotWhateverTheLocale)
{
    TestContext ctx;
    ctx.locale.DecimalSeparator = ',';
    TMgReportVariable v = local(ctx);
    v.SetAsFloat(1.5);
    EXPECT_EQ(v.RawText(), "1.5");
    EXPECT_EQ(v.GetDataType(), TMgValueType::Number);
    EXPECT_DOUBLE_EQ(v.GetAsFloat(), 1.5);
    EXPECT_EQ(v.GetAsString(), "1,5");

    static const std::pair<double, const char*> texts[] = {
        { 3, "3" },
        { -0.25, "-0.25" },
        { 1e15, "1E15" },
        { 123456789012345.0, "123456789012345" },
        { 1.0 / 3, "0.333333333333333" },
        { 0.1 + 0.2, "0.3" },
        { 1e-5, "1E-5" },
        { 2.5e-10, "2.5E-10" },
    };
    for (const auto& [number, text] : texts) {
        SCOPED_TRACE(text);
        v.SetAsFloat(number);
        EXPECT_EQ(v.RawText(), text);
    }
}

TEST(ReportVariables, WholeNumbersAndEmptyNumbers)
{
    TestContext ctx;
    TMgReportVariable v = local(ctx);
    v.SetRaw("", TMgValueType::Number);
    EXPECT_EQ(v.GetAsFloat(), 0);
    EXPECT_EQ(v.GetAsInteger(), 0);
    v.SetAsFloat(3);
    EXPECT_EQ(v.GetAsInteger(), 3);
    v.SetAsInteger(-9007199254740993LL);
    EXPECT_EQ(v.RawText(), "-9007199254740993");
    EXPECT_EQ(v.GetAsInteger(), -9007199254740993LL);
    v.SetAsFloat(2.5);
    try {
        v.GetAsInteger();
        ADD_FAILURE() << "read 2.5 as a whole number";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'2.5' is not a valid integer value");
    }
    v.SetAsString("abc");
    EXPECT_THROW(v.GetAsFloat(), EConvertError);
}

TEST(ReportVariables, BooleansUseTheReportTexts)
{
    TestContext ctx;
    ctx.trueValue = "Yes";
    ctx.falseValue = "No";
    TMgReportVariable v = local(ctx);
    v.SetAsBoolean(true);
    EXPECT_EQ(v.RawText(), "Yes");
    EXPECT_EQ(v.GetDataType(), TMgValueType::Boolean);
    static const std::pair<const char*, bool> readings[] = {
        { "Yes", true },
        { "true", true },
        { "TRUE", true },
        { "No", false },
        { "1", false },
        { "", false },
        { "yes", false },
    };
    for (const auto& [text, value] : readings) {
        SCOPED_TRACE(text);
        v.SetAsString(text);
        EXPECT_EQ(v.GetAsBoolean(), value);
    }
    ctx.trueValue = ctx.falseValue = "X";
    v.SetAsBoolean(false);
    EXPECT_EQ(v.RawText(), "False");
    v.SetAsBoolean(true);
    EXPECT_EQ(v.RawText(), "True");
}

TEST(ReportVariables, WithoutOwnerBooleansFallBackToTrueAndFalse)
{
    TMgReportVariable v;
    EXPECT_TRUE(v.Local());
    v.SetAsBoolean(true);
    EXPECT_EQ(v.RawText(), "True");
    EXPECT_TRUE(v.GetAsBoolean());
    v.SetAsBoolean(false);
    EXPECT_EQ(v.RawText(), "False");
    EXPECT_FALSE(v.GetAsBoolean());
    v.SetAsFloat(1.5);
    EXPECT_EQ(v.GetAsString(), "1.5");
}

TEST(ReportVariables, DatesAreHeldAsLiterals)
{
    TestContext ctx;
    TMgReportVariable v = local(ctx);
    const TMgDateTime day = EncodeDate(2024, 3, 5);
    v.SetAsDate(day + 0.5);
    EXPECT_EQ(v.RawText(), "{2024-03-05}");
    EXPECT_EQ(v.GetDataType(), TMgValueType::Date);
    EXPECT_EQ(v.GetAsString(), "03/05/2024");
    v.SetAsDateTime(day + EncodeTime(14, 7, 9, 250));
    EXPECT_EQ(v.RawText(), "{2024-03-05,14:07:09:250}");
    EXPECT_EQ(v.GetAsDate(), day);
    EXPECT_NEAR(v.GetAsDateTime(), day + EncodeTime(14, 7, 9, 250), 1e-9);
    EXPECT_EQ(v.GetAsString(), "03/05/2024 2:07:09 PM");
    v.SetAsDateTime(day);
    EXPECT_EQ(v.GetAsString(), "03/05/2024");

    EXPECT_EQ(LiteralToDateTime("{2024-03-05,14:07:09:25"), day); // 24 characters: the date only
    EXPECT_EQ(DateLiteralText("{2024-03-05}", ctx.locale), "03/05/2024");
    try {
        LiteralToDate("{2024-3-5}");
        ADD_FAILURE();
    } catch (const EMgError& e) {
        EXPECT_STREQ(e.what(), "{2024-3-5} is not a valid date value");
    }
    try {
        LiteralToDateTime("{2024}");
        ADD_FAILURE();
    } catch (const EMgError& e) {
        EXPECT_STREQ(e.what(), "{2024} is not a valid datetime value");
    }
    EXPECT_THROW(LiteralToDate("{2024-02-30}"), EConvertError);
    EXPECT_THROW(LiteralToDate("{2024-0x-05}"), EConvertError);
}

TEST(ReportVariables, ReferencesReadAndWriteTheirLine)
{
    TestContext ctx;
    ctx.vars.AddVariable("Total", 12.5);
    ctx.vars.AddVariable(" Name ", "Smith");
    TMgReportVariable ref(&ctx);
    EXPECT_FALSE(ref.Local());
    ref.SetName("TOTAL");
    EXPECT_EQ(ref.VarIndex("Get variable"), 1);
    EXPECT_EQ(ref.GetDataType(), TMgValueType::Number);
    EXPECT_EQ(ref.GetAsFloat(), 12.5);
    ref.SetAsString("changed");
    EXPECT_EQ(ctx.vars.Lines(0).Text, "TOTAL=changed");
    EXPECT_EQ(ctx.vars.VarDataType(1), TMgValueType::String);
    EXPECT_EQ(ctx.vars.VarIndexOf("name"), 2);
    EXPECT_EQ(ctx.vars.VarValue(2), "Smith");

    ref.SetName("missing");
    try {
        ref.GetAsString();
        ADD_FAILURE();
    } catch (const EIOError& e) {
        EXPECT_STREQ(e.what(), "Get variable: report variable not found: missing");
    }
    try {
        ref.SetAsFloat(1);
        ADD_FAILURE();
    } catch (const EIOError& e) {
        EXPECT_STREQ(e.what(), "Set variable: report variable not found: missing");
    }
    try {
        ctx.vars.AddVariable("total", 1.0);
        ADD_FAILURE();
    } catch (const EIOError& e) {
        EXPECT_STREQ(e.what(), "Can't add report variable total - variable already exists");
    }
}

// A number is what its text reads back as: a sum whose last digits the text drops carries on
// from the text's value, in a local value and in a line of the store alike.
TEST(ReportVariables, NumbersReadBackAsTheirTextReads)
{
    TestContext ctx;
    ctx.vars.AddVariable("Total", 0.0);
    TMgReportVariable ref(&ctx);
    ref.SetName("total");
    TMgReportVariable v = local(ctx);
    const double cases[] = { 0.1 + 0.2, 1234.05 * 3, 1.0 / 3, 2.5, 1234.0501, -99999999999.9999, 1e11 + 0.5,
        123456789012345.0, 1e-5, 0.0001, -0.0, 1e300, 9007199254740993.0 };
    for (const double number : cases) {
        SCOPED_TRACE(number);
        const std::string text = FloatToStr(number, '.');
        const double readBack = StrToFloat(text, '.');
        for (TMgReportVariable* target : { &v, &ref }) {
            target->SetAsFloat(number);
            EXPECT_EQ(target->GetAsFloat(), readBack);
            EXPECT_EQ(std::signbit(target->GetAsFloat()), std::signbit(readBack));
            EXPECT_EQ(target->RawText(), text);
            // Adding to the total goes on from the value as read back.
            target->SetAsFloat(target->GetAsFloat() + 0.1);
            EXPECT_EQ(target->RawText(), FloatToStr(readBack + 0.1, '.'));
        }
        // A text set over a number is read, not the number before it.
        v.SetAsFloat(number);
        v.SetRaw("7.25", TMgValueType::Number);
        EXPECT_EQ(v.GetAsFloat(), 7.25);
        ref.SetAsFloat(number);
        ref.SetRaw("7.25", TMgValueType::Number);
        EXPECT_EQ(ref.GetAsFloat(), 7.25);
    }
    // A fixed walk through doubles of every size and sign.
    uint64_t bits = 0x3FF0000000000001;
    for (int i = 0; i < 3000; ++i) {
        bits = bits * 6364136223846793005ULL + 1442695040888963407ULL;
        double number;
        std::memcpy(&number, &bits, sizeof number);
        if (!std::isfinite(number) || std::fabs(number) > 1e307)
            continue;
        const std::string text = FloatToStr(number, '.');
        v.SetAsFloat(number);
        ASSERT_EQ(v.GetAsFloat(), StrToFloat(text, '.')) << text;
        ASSERT_EQ(v.RawText(), text);
    }
    v.SetAsInteger(42);
    EXPECT_EQ(v.GetAsFloat(), 42);
    v.SetAsString("3.5");
    EXPECT_EQ(v.GetAsFloat(), 3.5);
}

// A total read back after every row: sums of amounts lie a little off their cents, and the number
// they read back as is known without their text. It must be the number their text reads as.
TEST(ReportVariables, RunningTotalsOfAmountsReadBackAsTheirText)
{
    struct Walk {
        double scale; // the size of the amounts
        int decimals; // their decimals
        bool signs; // amounts of both signs, so that sums cancel
    };
    const Walk walks[] = { { 1e3, 2, false }, { 1e3, 2, true }, { 1e6, 4, true }, { 1, 4, true },
        { 1e9, 2, true }, { 0.01, 4, true }, { 3e10, 2, false } };
    uint64_t state = 0x9E3779B97F4A7C15ULL;
    for (const Walk& walk : walks) {
        SCOPED_TRACE(walk.scale);
        double total = 0;
        const double unit = std::pow(10.0, walk.decimals);
        for (int row = 0; row < 20000; ++row) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            const double whole = static_cast<double>(state >> 40) / static_cast<double>(1ULL << 24);
            double amount = std::round(whole * walk.scale * unit) / unit;
            if (walk.signs && (state & 1))
                amount = -amount;
            const double sum = total + amount;
            double readBack = 0;
            ASSERT_TRUE(NumberTextValue(sum, readBack)) << sum;
            const double expected = StrToFloat(FloatToStr(sum, '.'), '.');
            ASSERT_EQ(readBack, expected) << FloatToStr(sum, '.') << " row " << row;
            ASSERT_EQ(std::signbit(readBack), std::signbit(expected));
            total = std::fabs(readBack) < 1e11 ? readBack : 0;
        }
    }
    // Near a tie of the fifteenth digit and near the grid's ends.
    for (const double number : { 0.30000000000000004, 1234.5650000000001, 99999999999.99994,
             99999999999.999954, 1e11 - 0.00005, 12345678901.234549, 0.000150000000000001, 5e-5, -5e-5,
             1.0000000000000002, 0.9999999999999999, 1e10 + 0.00005, 4503599627370.4951 }) {
        double readBack = 0;
        ASSERT_TRUE(NumberTextValue(number, readBack)) << number;
        EXPECT_EQ(readBack, StrToFloat(FloatToStr(number, '.'), '.')) << FloatToStr(number, '.');
    }
}

// The read-back known without a text covers numbers of every size: those on the grid of
// ten-thousandths below 1e11 and the sums a little off it are answered inline, the rest by their
// fifteen digits; a number whose text must be written (minus zero, the ends of the range, no
// number) is declined.
TEST(ReportVariables, NumbersOffTheGridReadBackAsTheirTextOrAreDeclined)
{
    const struct {
        double number;
        bool known;
    } cases[] = {
        { 0.0, true },
        { -0.0, false },
        { 99999999999.9999, true },
        { 1e11, true },
        { -1e11 - 0.25, true },
        { 123456789012.34567, true },
        { 1.0 / 3, true },
        { -2.0 / 3, true },
        { 1e-300, true },
        { 1e-301, false },
        { 1e300, true },
        { -1e301, false },
        { std::numeric_limits<double>::infinity(), false },
        { std::numeric_limits<double>::quiet_NaN(), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        double readBack = 12345;
        ASSERT_EQ(NumberTextValue(c.number, readBack), c.known);
        if (c.known) {
            const double expected = StrToFloat(FloatToStr(c.number, '.'), '.');
            EXPECT_EQ(readBack, expected) << FloatToStr(c.number, '.');
            EXPECT_EQ(std::signbit(readBack), std::signbit(expected));
        }
    }
}

TEST(ReportVariables, StoreLinesWithoutTypeOrName)
{
    TMgVarList list;
    list.Add("plain=text");
    list.Add("=orphan");
    list.Add("noequals");
    EXPECT_EQ(list.VarDataType(1), TMgValueType::None);
    EXPECT_EQ(list.VarIndexOf(""), 0);
    EXPECT_EQ(list.VarIndexOf("noequals"), 0);
    EXPECT_EQ(list.VarValue(2), "");
    EXPECT_EQ(list.VarValue(3), "");
}

TEST(ReportVariables, ValueTypesAreSavedBesideTheList)
{
    TMgVarList list;
    EXPECT_EQ(list.SaveVarDataTypes(), std::string("\0\0\0\0", 4));
    list.Add("a=1", TMgValueType::Number);
    list.Add("b={2024-01-01}", TMgValueType::Date);
    list.Add("c=x");
    const std::string saved = list.SaveVarDataTypes();
    EXPECT_EQ(saved, std::string("\3\0\0\0\1\0\0\0\3\0\0\0\xFF\xFF\xFF\xFF", 16));

    TMgVarList loaded;
    loaded.Add("a=1");
    loaded.Add("b={2024-01-01}");
    loaded.Add("c=x");
    loaded.LoadVarDataTypes(saved);
    EXPECT_EQ(loaded.VarDataType(1), TMgValueType::Number);
    EXPECT_EQ(loaded.VarDataType(2), TMgValueType::Date);
    EXPECT_EQ(loaded.VarDataType(3), TMgValueType::None);

    TMgVarList shorter; // more codes than lines: the extra codes have no line to type
    shorter.Add("a=1");
    shorter.LoadVarDataTypes(saved);
    EXPECT_EQ(shorter.Count(), 1);
    EXPECT_EQ(shorter.VarDataType(1), TMgValueType::Number);
}

} // namespace

namespace
{

// A line read by its index reads as a variable of its name reads it, in either locale; a held text
// is what GetAsString answers, where there is one.
TEST(ReportVariables, LineTextsAndHeldTextsAsTheVariableReadsThem)
{
    TestContext ctx;
    ctx.locale.DecimalSeparator = ',';
    ctx.locale.ShortDateFormat = "dd.mm.yyyy";
    ctx.vars.Add("s=a b ", TMgValueType::String);
    ctx.vars.Add("n=0", TMgValueType::Number);
    ctx.vars.Add("d={2024-03-05}", TMgValueType::Date);
    ctx.vars.Add("t={2024-03-05,14:07:09:050}", TMgValueType::Date);
    ctx.vars.Add("short={2024}", TMgValueType::Date);
    ctx.vars.Add("b=True", TMgValueType::Boolean);
    ctx.vars.Add("untyped=1.5");
    ctx.vars.Add("empty=", TMgValueType::Number);
    TMgReportVariable total(&ctx);
    total.SetName("n");
    total.SetAsFloat(1234.5 + 0.25); // kept as its number, its text written when read
    for (const char* name : { "s", "n", "d", "t", "short", "b", "untyped", "empty" }) {
        SCOPED_TRACE(name);
        TMgReportVariable v(&ctx);
        v.SetName(name);
        const int index = ctx.vars.VarIndexOf(name);
        EXPECT_EQ(ctx.vars.VarText(index, ctx.locale), v.GetAsString());
        EXPECT_EQ(v.HeldText(), nullptr); // a reference holds no text of its own
    }
    const struct {
        TMgValueType type;
        const char* raw;
        bool held;
    } locals[] = {
        { TMgValueType::String, "x y", true },
        { TMgValueType::Boolean, "False", true },
        { TMgValueType::None, "", true },
        { TMgValueType::Number, "1.5", false },
        { TMgValueType::Date, "{2024-03-05}", false },
    };
    for (const auto& c : locals) {
        SCOPED_TRACE(c.raw);
        TMgReportVariable v = local(ctx);
        v.SetRaw(c.raw, c.type);
        ASSERT_EQ(v.HeldText() != nullptr, c.held);
        if (c.held) {
            EXPECT_EQ(*v.HeldText(), v.GetAsString());
        }
    }
}

} // namespace
