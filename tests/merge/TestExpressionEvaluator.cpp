// Expressions compiled and run as value tags: their results with their types, the type errors
// with their whole messages, IIF, the aggregates, the data-set functions and user functions.

#include "MgTestContext.h"

#include "merge/expr/mgexprargs.h"
#include "merge/output/mgtext.h"

#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <sstream>
#include <stdexcept>

using namespace mg;
using mgtest::Eval;
using mgtest::EvalError;
using mgtest::TestContext;

namespace
{

// Short aliases for the value types, so that each row of a case table fits on one line.
constexpr auto S = TMgValueType::String;
constexpr auto N = TMgValueType::Number;
constexpr auto B = TMgValueType::Boolean;
constexpr auto D = TMgValueType::Date;

// One expectation for check: the expression text, the exact text its result must print as, and the
// value type the result must carry.
struct Case {
    const char* expression;
    const char* text;
    TMgValueType type;
};

class Evaluator : public ::testing::Test
{
protected:
    // Each test gets a fresh context holding one variable of each value type and one registered
    // data set of three rows. The rows are chosen with care: the second has an empty CODE and a
    // false PAID, and the third has an AMOUNT of 0. The aggregate and row-by-row tests rely on
    // these values.
    void SetUp() override
    {
        ctx.vars.Add("x=5", N);
        ctx.vars.Add("name=Smith", S);
        ctx.vars.Add("flag=True", B);
        ctx.vars.Add("d={2024-01-31}", D);
        // The context keeps the address of the member data set, so the rows appended next are the
        // ones its expressions see. Later tests reach it as Q1, q1 or the letter a.
        ctx.dataSets.push_back(&amounts);
        amounts.AppendRow({ int64_t(10), std::string("A"), true });
        amounts.AppendRow({ int64_t(20), std::string(""), false });
        amounts.AppendRow({ int64_t(0), std::string("C"), true });
    }

    // Runs every case even when one fails. SCOPED_TRACE adds the expression to each failure
    // message, and a thrown exception becomes a recorded failure instead of ending the loop.
    void check(const Case* cases, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(cases[i].expression);
            try {
                const mgtest::Value v = Eval(ctx, cases[i].expression);
                EXPECT_EQ(v.text, cases[i].text);
                EXPECT_EQ(v.type, cases[i].type);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "threw " << e.what();
            }
        }
    }

    TestContext ctx;
    // Three fields of integer, string and boolean type, named so the expressions can write
    // Q1.AMOUNT, a.CODE or a:CODE.
    TMgMemDataSet amounts { "Q1",
        { { "AMOUNT", TMgFieldType::ftInteger }, { "CODE", TMgFieldType::ftString },
            { "PAID", TMgFieldType::ftBoolean } } };
};

TEST_F(Evaluator, OperatorsKeepPriorityGroupingAndOperandOrder)
{
    // Worked grouping checks: "10-4-3" gives 3 only as (10-4)-3, since 10-(4-3) would be 9.
    // "TRUE||FALSE&&FALSE" gives False only as (TRUE||FALSE)&&FALSE, since giving && the higher
    // priority would yield True. "-7%2" gives -1, so the remainder keeps the left operand's sign.
    // "7.5%2" gives 1.5, so % works on fractions. "0.1+0.2" prints as 0.3, so the result text
    // hides the binary error.
    static const Case cases[] = {
        { "1+2*3", "7", N },
        { "(1+2)*3", "9", N },
        { "10-4-3", "3", N },
        { "5-2", "3", N },
        { "7/2", "3.5", N },
        { "2*3+4*5", "26", N },
        { "-7%2", "-1", N },
        { "7.5%2", "1.5", N },
        { "-(2+3)", "-5", N },
        { "2*-3", "-6", N },
        { "2--3", "5", N },
        { "+5+1", "6", N },
        { "x+1", "6", N },
        { "0.1+0.2", "0.3", N },
        { "1e3+1", "1001", N },
        { "1E15*1", "1E15", N },
        { "SYS_SUB(1,5)", "4", N },
        // && and || share one priority and group from the left.
        { "TRUE||FALSE&&FALSE", "False", B },
        { "1<2&&2<3", "True", B },
        { "TRUE&&FALSE", "False", B },
        { "FALSE||TRUE", "True", B },
        { "!TRUE", "False", B },
        { "!!TRUE", "True", B },
        { "!flag||TRUE", "True", B },
    };
    check(cases, std::size(cases));
}

// Dates take day offsets from either side, so "d+1" and "1+d" agree. A date minus a date is still
// a date whose serial is the day count, so a difference of zero prints as day zero, as
// DATE()-DATE() shows. "'B'<'a'" being True shows that strings compare by character code, not
// case-folded.
TEST_F(Evaluator, OperandsOfEachType)
{
    static const Case cases[] = {
        { "'a'+'b'", "ab", S },
        { "name+', '+'J'", "Smith, J", S },
        { "d+1", "{2024-02-01,00:00:00:000}", D },
        { "1+d", "{2024-02-01,00:00:00:000}", D },
        { "d-1", "{2024-01-30,00:00:00:000}", D },
        { "d-{2024-01-01}", "{1900-01-29,00:00:00:000}", D }, // a day count of 30
        { "DATE()-DATE()", "{1899-12-30,00:00:00:000}", D },
        { "'abc'<'abd'", "True", B },
        { "'B'<'a'", "True", B },
        { "'abc'='abc'", "True", B },
        { "2>=2", "True", B },
        { "2<=1", "False", B },
        { "2<>2", "False", B },
        { "2!=3", "True", B },
        { "{2024-01-01}<{2024-02-01}", "True", B },
        { "d={2024-01-31}", "True", B },
        { "FALSE<TRUE", "True", B },
        { "flag=TRUE", "True", B },
        { "Q1.PAID=TRUE", "True", B },
        { "Q1.AMOUNT*2", "20", N },
        { "a:CODE+'x'", "Ax", S },
    };
    check(cases, std::size(cases));
}

TEST_F(Evaluator, TextFunctions)
{
    // MID counts from 1. A length past the end is cut to what remains, so (5,10) gives "ef", and a
    // negative length gives "". STR(value,width,decimals) pads on the left to the width, never
    // cuts a wider number ("1234.5" at width 2), and rounds to the decimals, so 2.5 at width 4
    // becomes "   3". STR switches to exponent form below 0.0001. VAL reads a number only when the
    // whole text is one, so "12abc" gives 0, not 12.
    static const Case cases[] = {
        { "TRIM('  a b  ')", "a b", S },
        { "UPPER('abc')", "ABC", S },
        { "UPPER('\xE9t\xE9')", "\xC9T\xC9", S },
        { "LOWER('\xC0Xy')", "\xE0xy", S },
        { "MID('abcdef',3)", "cdef", S },
        { "MID('abcdef',3,2)", "cd", S },
        { "MID('abcdef',0,2)", "ab", S },
        { "MID('abcdef',0)", "", S },
        { "MID('abcdef',9)", "", S },
        { "MID('abcdef',5,10)", "ef", S },
        { "MID('abcdef',2,-1)", "", S },
        { "SUBSTR('abcdef',2,3)", "bcd", S },
        { "COPY('abcdef',6)", "f", S },
        { "POS('b','abc')", "2", N },
        { "POS('','abc')", "0", N },
        { "POS('z','abc')", "0", N },
        { "STR(3.14159)", "3.14159", S },
        { "STR(3.14159,8,2)", "    3.14", S },
        { "STR(2.5,0,1)", "2.5", S },
        { "STR(2.5,4)", "   3", S },
        { "STR(1234.5,2,1)", "1234.5", S },
        { "STR(1E15)", "1E15", S },
        { "STR(0.00001)", "1E-5", S },
        { "STR(0.0001)", "0.0001", S },
        { "VAL('12.5')", "12.5", N },
        { "VAL('12abc')", "0", N },
        { "VAL(' 7')", "7", N },
        { "VAL('-1.5e2')", "-150", N },
        { "VAL('')", "0", N },
    };
    check(cases, std::size(cases));
}

// UPPER and LOWER change a run of plain letters in place and the rest character by character: the
// result is the text's case changed whole, for plain, code-page and UTF-8 texts and mixes of them,
// broken sequences too, wherever the first non-plain byte stands.
TEST_F(Evaluator, UpperAndLowerAsTheWholeTextChanged)
{
    // Texts whose case is changed through a variable; the comment above gives the kinds of byte
    // sequences they cover.
    static const char* const texts[] = { "", "abc XYZ 09_-'", "\xE9t\xE9",
        "Ren\xC3\xA9"
        "e O'Brien",
        "\xC3\xA9"
        "abc",
        "pawe\xC5\x82 \xC5\x81ukasz", "nguy\xE1\xBB\x85n", "\xCE\xB1\xCE\xB2\xCE\xB3",
        "\xD0\xB4\xD0\xB0 \xD0\x94\xD0\x90", "\xE6\x9D\x8E x", "abc\xC3", "ab\xE6\x9D", "\x9A\x9C\xFF a",
        "A\x80z" };
    // Each text is bound to the variable t and run through both functions. The expected value is
    // computed by the library's own UpperCaseText and LowerCaseText, so the expression path must
    // match those helpers byte for byte.
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ctx.vars.Add(std::string("t=") + text, S);
        EXPECT_EQ(Eval(ctx, "UPPER(t)").text, UpperCaseText(text));
        EXPECT_EQ(Eval(ctx, "LOWER(t)").text, LowerCaseText(text));
        // Removes the t just added, so the next pass binds it afresh.
        ctx.vars.Delete(ctx.vars.Count() - 1);
    }
}

TEST_F(Evaluator, NumericFunctions)
{
    // Worked rounding: halves go away from zero, so 2.5 becomes 3 and -2.5 becomes -3. A negative
    // digit count rounds to the left of the point, so ROUND(1250,-2) gives 1300 and 1249 gives
    // 1200. FORMATFLOAT takes up to three sections, positive;negative;zero. 0.01 under '0.0'
    // rounds to zero and so uses the zero section. An empty format prints as STR does.
    static const Case cases[] = {
        { "INT(-2.7)", "-2", N },
        { "FRAC(2.75)", "0.75", N },
        { "ROUND(2.5)", "3", N },
        { "ROUND(-2.5)", "-3", N },
        { "ROUND(2.4)", "2", N },
        { "ROUND(3.14159,2)", "3.14", N },
        { "ROUND(1250,-2)", "1300", N },
        { "ROUND(1249,-2)", "1200", N },
        // Beyond the 32-bit range the rounding still holds.
        { "ROUND(3000000000.5)", "3000000001", N },
        { "ROUND(123456789.125,2)", "123456789.13", N },
        { "ROUND(-21474836.485,2)", "-21474836.49", N },
        { "POWER(2,10)", "1024", N },
        { "POWER(2,-1)", "0.5", N },
        { "POWER(9,0.5)", "3", N },
        { "POWER(0,3)", "0", N },
        { "POWER(5,0)", "1", N },
        { "POWER(-2,3)", "-8", N },
        { "INTPOWER(2,10)", "1024", N },
        { "INTPOWER(2,-2)", "0.25", N },
        { "INTPOWER(7,0)", "1", N },
        { "FORMATFLOAT('#,##0.00',1234.5)", "1,234.50", S },
        { "FORMATFLOAT('0.00;(0.00)',-1.5)", "(1.50)", S },
        { "FORMATFLOAT('0.00',-1.5)", "-1.50", S },
        { "FORMATFLOAT('0.0;-0.0;zero',0)", "zero", S },
        { "FORMATFLOAT('0.0;(0.0);zero',0.01)", "zero", S },
        { "FORMATFLOAT('0.00E+00',12345)", "1.23E+04", S },
        { "FORMATFLOAT('0.0E-0',0.00012)", "1.2E-4", S },
        { "FORMATFLOAT('#.##',0.5)", ".5", S },
        { "FORMATFLOAT('0',2.5)", "3", S },
        { "FORMATFLOAT('\"$\"#,##0',1234567)", "$1,234,567", S },
        { "FORMATFLOAT('0.00',2.675)", "2.68", S },
        { "FORMATFLOAT('',1E15)", "1E15", S },
        { "FORMATFLOAT('000',7)", "007", S },
        { "FORMATFLOAT('0.##',1)", "1", S },
        { "FORMATFLOAT(' 0 ',1)", "1", S },
    };
    check(cases, std::size(cases));
}

TEST_F(Evaluator, DateFunctions)
{
    // The NOW, DATE and TIME rows depend on the fixed moment that the test context's clock
    // supplies. TIME() keeps only the time on day zero. DATETIMETOSTR leaves the time out at
    // midnight. Adding 1 to the leap day of the year moves the date into March.
    static const Case cases[] = {
        { "DTOS({2024-01-31})", "20240131", S },
        { "SDAY(d)", "31", S },
        { "SMONTH(d)", "01", S },
        { "SYEAR(d)", "2024", S },
        { "DAY(d)", "31", N },
        { "MONTH(d)", "1", N },
        { "YEAR(d)", "2024", N },
        { "STOD('20240131')", "{2024-01-31}", D },
        { "DATETOSTR({2024-01-31})", "01/31/2024", S },
        { "DATETOSTR(NOW())", "03/05/2024", S },
        { "DATETIMETOSTR(NOW())", "03/05/2024 2:07:09 PM", S },
        { "DATETIMETOSTR(DATE())", "03/05/2024", S },
        { "TIMETOSTR(NOW())", "2:07:09 PM", S },
        { "NOW()", "{2024-03-05,14:07:09:250}", D },
        { "DATE()", "{2024-03-05,00:00:00:000}", D },
        { "TIME()", "{1899-12-30,14:07:09:250}", D },
        { "STRTODATE('3/5/2024')", "{2024-03-05}", D },
        { "STRTODATETIME('01/31/2024 2:05 PM')", "{2024-01-31,14:05:00:000}", D },
        { "STRTOTIME('14:30')", "{1899-12-30,14:30:00:000}", D },
        { "STOD('20240229')+1", "{2024-03-01,00:00:00:000}", D },
    };
    check(cases, std::size(cases));
}

TEST_F(Evaluator, IifEvaluatesOnlyTheChosenBranch)
{
    // IIF compiles both branches but runs only the chosen one, unlike && in the error table below.
    // Worked nesting: "IIF(FALSE,1,IIF(TRUE,2,3))*10" takes the inner IIF, which gives 2, and then
    // multiplies to 20. A skipped branch that left or took an operand would break the
    // multiplication.
    static const Case cases[] = {
        { "IIF(1<2,'yes','no')", "yes", S },
        { "IIF(1>2,'yes','no')", "no", S },
        { "IIF(flag,x,0)", "5", N },
        // The branch not taken would fail if it ran.
        { "IIF(x>3,x*2,x/0)", "10", N },
        { "IIF(x<3,x/0,x)", "5", N },
        { "IIF(x<3,Q1.NOSUCH,'ok')", "ok", S },
        // Inside arithmetic and nested: the operand stack stays right around a skipped branch.
        { "1+IIF(TRUE,2,3)", "3", N },
        { "IIF(TRUE,2,3)+1", "3", N },
        { "10*IIF(1>2,1,2)+1", "21", N },
        { "IIF(FALSE,1,IIF(TRUE,2,3))*10", "20", N },
        { "IIF(TRUE,IIF(FALSE,'a','b'),'c')", "b", S },
        { "IIF(FALSE,IIF(TRUE,1,2),IIF(FALSE,3,4))+IIF(TRUE,10,20)", "14", N },
        { "IIF(FALSE,Q1.AMOUNT,0)+1", "1", N },
        { "IIF(TRUE,1,Q1.AMOUNT)+1", "2", N },
        { "IIF(FALSE,TRIM(MID('ab',1)),'z')+'!'", "z!", S },
    };
    check(cases, std::size(cases));
}

TEST_F(Evaluator, VariablesAreSetAndDeclared)
{
    // SET needs a declared variable and fails otherwise.
    EXPECT_EQ(EvalError(ctx, "SET(undeclared,1)"), "Set variable: report variable not found: undeclared");
    // VAR declares undeclared with an empty value, and takes more than one name.
    Eval(ctx, "VAR(undeclared,other)");
    EXPECT_EQ(ctx.vars.VarValue(ctx.vars.VarIndexOf("undeclared")), "");
    // x*2 stores 10 in undeclared, so undeclared+1 reads 11.
    Eval(ctx, "SET(undeclared,x*2)");
    EXPECT_EQ(Eval(ctx, "undeclared+1").text, "11");

    // Assignment carries the value's type, so x, first a number, becomes a string.
    Eval(ctx, "SET(x,'now text')");
    EXPECT_EQ(ctx.vars.VarDataType(ctx.vars.VarIndexOf("x")), S);
    Eval(ctx, "VAR(x)"); // an existing variable keeps its value
    EXPECT_EQ(ctx.vars.VarValue(ctx.vars.VarIndexOf("x")), "now text");

    // := stores the result's printed text and its type, here a date one day after d.
    Eval(ctx, "other:=d+1");
    EXPECT_EQ(ctx.vars.VarValue(ctx.vars.VarIndexOf("other")), "{2024-02-01,00:00:00:000}");
    EXPECT_EQ(ctx.vars.VarDataType(ctx.vars.VarIndexOf("other")), D);
    // A boolean field assigns its boolean text.
    Eval(ctx, "other:=Q1.PAID");
    EXPECT_EQ(ctx.vars.VarValue(ctx.vars.VarIndexOf("other")), "True");
}

TEST_F(Evaluator, TypeErrorsGiveTheirWholeMessages)
{
    // Messages are compared whole, including the function and operation names they quote and the
    // original expression. Some failures come from a conversion instead of a type check: a
    // non-integer position such as MID('abc',1.5), an impossible month in STOD's eight digits, and
    // a text STRTODATE cannot read as a date.
    static const std::pair<const char*, const char*> cases[] = {
        { "1+'a'", "Operator/operand type mismatch. Operation \"+\", expression 1+'a'" },
        { "'a'-'b'", "Operator/operand type mismatch. Operation \"-\", expression 'a'-'b'" },
        { "'2'=2", "Operator/operand type mismatch. Operation \"=\", expression '2'=2" },
        { "1<>'a'", "Operator/operand type mismatch. Operation \"not equal\", expression 1<>'a'" },
        { "TRUE<1", "Operator/operand type mismatch. Operation \"<\", expression TRUE<1" },
        { "Q1.PAID=1", "Operator/operand type mismatch. Operation \"=\", expression Q1.PAID=1" },
        { "2*'a'", "Operator/operand type mismatch. Operation \"*\", expression 2*'a'" },
        { "1&&TRUE", "Operator/operand type mismatch. Operation \"&&\", expression 1&&TRUE" },
        { "FALSE||1", "Operator/operand type mismatch. Operation \"||\", expression FALSE||1" },
        // Both operands of && are evaluated, also when the left one is false.
        { "FALSE&&(1/0>1)", "Division by zero. Operation \"/\", expression FALSE&&(1/0>1)" },
        { "5/0", "Division by zero. Operation \"/\", expression 5/0" },
        { "5%0", "Division by zero. Operation \"%\", expression 5%0" },
        { "!1", "Operator/operand type mismatch. Operation not \"!\", expression !1" },
        { "-'a'", "Operator/operand type mismatch. Operation unary \"-\", expression -'a'" },
        { "nosuch+1", "Get variable: report variable not found: nosuch" },
        { "TRIM(1)", "Operand of string type expected. Function \"TRIM\", expression TRIM(1)" },
        { "VAL(2)", "Operand of string type expected. Function \"VAL\", expression VAL(2)" },
        { "INT('a')", "Operand of numeric type expected. Function \"INT\", expression INT('a')" },
        { "YEAR(1)", "Operand of date/time type expected. Function \"YEAR\", expression YEAR(1)" },
        { "DTOS('x')", "Operand of date/time type expected. Function \"DTOS\", expression DTOS('x')" },
        { "MID(1,1)",
            "First operand of string type expected in functions \"MID\", \"COPY\", \"SUBSTR\", expression "
            "MID(1,1)" },
        { "MID('a','b')",
            "Second operand of numeric type expected in functions \"MID\", \"COPY\", \"SUBSTR\", expression "
            "MID('a','b')" },
        { "COPY('a',1,'c')",
            "Third operand of numeric type expected in functions \"MID\", \"COPY\", \"SUBSTR\", expression "
            "COPY('a',1,'c')" },
        { "MID('abc',1.5)", "'1.5' is not a valid integer value" },
        { "STR('a')", "First operand of numeric type expected in function \"STR\", expression STR('a')" },
        { "STR(1,'a')",
            "Second operand of numeric type expected in functions \"STR\", expression STR(1,'a')" },
        { "ROUND('a')",
            "First operand of numeric type expected in function \"ROUND\", expression ROUND('a')" },
        { "FORMATFLOAT(1,2)",
            "First operand of string type expected in function \"FLOATFORMAT\", expression "
            "FORMATFLOAT(1,2)" },
        { "POWER(-8,0.5)", "Invalid floating point operation. Function \"POWER\", expression POWER(-8,0.5)" },
        { "POWER(0,-1)", "Division by zero. Function \"POWER\", expression POWER(0,-1)" },
        { "POWER(0,-0.5)", "Division by zero. Function \"POWER\", expression POWER(0,-0.5)" },
        { "POWER(10,400)", "Floating point overflow. Function \"POWER\", expression POWER(10,400)" },
        { "INTPOWER(0,-2)", "Division by zero. Function \"INTPOWER\", expression INTPOWER(0,-2)" },
        { "INTPOWER(2,'a')",
            "Second operand of integer numeric type expected in functions \"INTPOWER\", expression "
            "INTPOWER(2,'a')" },
        { "INTPOWER(2,1.5)", "'1.5' is not a valid integer value" },
        { "POS(1,'a')", "First operand of string type expected in function \"POS\", expression POS(1,'a')" },
        { "STOD('2024131')",
            "Operand of string type YYYYMMDD expected. Function \"STOD\", expression STOD('2024131')" },
        { "STOD('20241331')", "Invalid argument to date encode" },
        { "STRTODATE('31.01.2024')", "'31.01.2024' is not a valid date" },
        { "IIF(1,2,3)", "First operand of boolean type expected in function \"IIF\", expression IIF(1,2,3)" },
        { "SET(1,2)",
            "Illegal function use: SET(1,2) - variable identifier expected as a first argument of function "
            "\"SET\"" },
        { "1:=2",
            "Illegal expression: 1:=2 - variable identifier expected as a left argument of operation "
            "\":=\"" },
        { "EOF(q)", "Illegal function use: EOF(q) - dataset alias not found: q" },
        { "EOF(1)",
            "Illegal function use: EOF(1) - dataset identifier expected as a first argument of function "
            "\"EOF\"" },
        { "NOW(1)", "Illegal function use: NOW(1) - number of arguments is more than maximum allowed" },
        { "TRIM()", "Illegal function use: TRIM() - number of arguments is less than minimum required" },
        { "VAR(1)",
            "Illegal function use: VAR(1) - VAR function may be used only with variable identifiers" },
        { "TRIM(a.NOSUCH)", "Illegal function use: TRIM(a.NOSUCH) - dataset field NOSUCH not found" },
        { "TRIM(FNUM(x))",
            "Illegal function use: expression FNUM(x) has format function FNUM, which is not allowed within "
            "another "
            "expression" },
        { "TRIM(NOSUCHFN(1))", "Function not found: NOSUCHFN(1)" },
        { "MID('a',,1)", "Cannot use empty string as argument for another expression" },
        { "TRIM(IF(x))", "Cannot use IF(x) as argument for another expression" },
    };
    // Each expression must fail with exactly its message. EvalError returns the text the
    // evaluation threw.
    for (const auto& [expression, message] : cases) {
        SCOPED_TRACE(expression);
        EXPECT_EQ(EvalError(ctx, expression), message);
    }
}

TEST_F(Evaluator, FieldsOfEachTypeBecomeTheirValueTypes)
{
    // A second data set with field types outside the fixture's three. Registered after Q1, it is
    // reached as b.
    TMgMemDataSet row { "R",
        { { "PRICE", TMgFieldType::ftCurrency }, { "RATE", TMgFieldType::ftFloat },
            { "WHEN", TMgFieldType::ftDateTime }, { "PHOTO", TMgFieldType::ftGraphic },
            { "COST", TMgFieldType::ftBCD } } };
    // Adding 0.75 to the encoded date sets the time to 18:00, three quarters of a day. The
    // currency cell is given more decimals than the field keeps.
    row.AppendRow({ 12.345678, 0.125, EncodeDate(2024, 1, 31) + 0.75, std::string("GIF"), 1.5 });
    ctx.dataSets.push_back(&row);
    // The currency value reads as 12.3457 because it is kept to four decimals. A date-time field
    // stays a date through arithmetic and through an IIF branch.
    static const Case cases[] = {
        { "b.PRICE+0", "12.3457", N },
        { "b.RATE*2", "0.25", N },
        { "b.WHEN+0", "{2024-01-31,18:00:00:000}", D },
        { "DATETOSTR(b.WHEN)", "01/31/2024", S },
        { "IIF(TRUE,b.WHEN,0)", "{2024-01-31,18:00:00:000}", D },
    };
    check(cases, std::size(cases));
    // A graphic field is an operand of no operator. A BCD field has no known value type, so an
    // operator reports the type as unknown, while TRIM reports that it expected a string.
    EXPECT_EQ(
        EvalError(ctx, "b.PHOTO=1"), "Operator/operand type mismatch. Operation \"=\", expression b.PHOTO=1");
    EXPECT_EQ(EvalError(ctx, "b.COST+1"), "Operand type unknown. Operation \"+\", expression b.COST+1");
    EXPECT_EQ(EvalError(ctx, "TRIM(b.COST)"),
        "Operand of string type expected. Function \"TRIM\", expression TRIM(b.COST)");
}

TEST_F(Evaluator, LocaleSeparatorIsReadButNumbersStayDotted)
{
    // Only reading and formatting follow the decimal separator. VAL accepts "1,5" as 1.5, while
    // STR and the arithmetic results still print a dot. FORMATFLOAT alone prints "2,50".
    ctx.locale.DecimalSeparator = ',';
    EXPECT_EQ(Eval(ctx, "VAL('1,5')").text, "1.5");
    EXPECT_EQ(Eval(ctx, "STR(3.14159)").text, "3.14159");
    EXPECT_EQ(Eval(ctx, "2.5*2").text, "5");
    EXPECT_EQ(Eval(ctx, "FORMATFLOAT('0.00',2.5)").text, "2,50");
}

TEST_F(Evaluator, AggregatesStartAtTheFirstPassUnlessNoReset)
{
    // A scan level of 1 makes the aggregates act as inside a scan.
    ctx.scanLevel = 1;
    // Both passes run the same rows, once without and once with NORESET.
    for (bool noReset : { false, true }) {
        SCOPED_TRACE(noReset ? "NORESET" : "reset");
        // Clears every variable, so the NORESET pass does not inherit the totals of the first
        // pass.
        ctx.vars.Clear();
        // total starts at 100. On the first pass without NORESET the aggregate discards it:
        // 10+20+0 gives 30. With NORESET it is kept: 100+30 gives 130.
        ctx.vars.AddVariable("total", 100.0);
        const std::string suffix = noReset ? ",NORESET)" : ")";
        amounts.First();
        // Only the first row's evaluation counts as the first pass.
        ctx.firstPass = true;
        while (!amounts.Eof()) {
            Eval(ctx, "SUM(a.AMOUNT,total" + suffix);
            Eval(ctx, "CTN(a.AMOUNT,count" + suffix);
            Eval(ctx, "CTS(a.CODE,codes" + suffix);
            ctx.firstPass = false;
            amounts.Next();
        }
        // At the end of the data set a field adds nothing.
        Eval(ctx, "SUM(a.AMOUNT,total" + suffix);
        EXPECT_EQ(Eval(ctx, "total+0").text, noReset ? "130" : "30");
        // The count is 2 in both passes, although three rows were read. CTN leaves out the zero
        // amount, and CTS leaves out the empty code.
        EXPECT_EQ(Eval(ctx, "count+0").text, "2");
        EXPECT_EQ(Eval(ctx, "codes+0").text, "2");
    }
}

TEST_F(Evaluator, AggregatesOutsideScansStartFromZeroEachTime)
{
    // Without NORESET each call restarts t, so SUM(5,t) followed by SUM(x,t) leaves 5 (x is 5),
    // not 10. SUM(2,t,NORESET) then adds to it, giving 7.
    Eval(ctx, "SUM(5,t)");
    Eval(ctx, "SUM(x,t)");
    EXPECT_EQ(Eval(ctx, "t+0").text, "5");
    Eval(ctx, "SUM(2,t,NORESET)");
    EXPECT_EQ(Eval(ctx, "t+0").text, "7");
}

TEST_F(Evaluator, DataSetFunctionsMoveAndTest)
{
    // An empty data set registered second, so b and E both name it.
    TMgMemDataSet empty { "E", { { "V", TMgFieldType::ftString } } };
    ctx.dataSets.push_back(&empty);
    EXPECT_EQ(Eval(ctx, "EOF(b)").text, "True");
    EXPECT_EQ(Eval(ctx, "EOF(E)").text, "True");
    amounts.First();
    // Data set names are matched without regard to case, so q1 finds Q1.
    EXPECT_EQ(Eval(ctx, "BOF(q1)").text, "True");
    Eval(ctx, "NEXT(q1)");
    EXPECT_EQ(Eval(ctx, "a.AMOUNT+0").text, "20");
    // After LAST the test expects an amount read of 0+1 and EOF true.
    Eval(ctx, "LAST(a)");
    EXPECT_EQ(Eval(ctx, "a.AMOUNT+1").text, "1");
    EXPECT_EQ(Eval(ctx, "EOF(a)").text, "True");
    Eval(ctx, "PRIOR(a)");
    // a.(0) reads a field by position, here AMOUNT on the second row after PRIOR.
    EXPECT_EQ(Eval(ctx, "a.(0)+0").text, "20");
    Eval(ctx, "FIRST(a)");
    EXPECT_EQ(Eval(ctx, "IIF(a.PAID,'paid','open')").text, "paid");
    EXPECT_EQ(EvalError(ctx, "NEXT(c)"), "Illegal function use: NEXT(c) - dataset alias not found: c");
}

TEST_F(Evaluator, ConditionsOfFieldsAtTheEndAreFalse)
{
    // IF on a boolean field reads the current row, which here is the first, a paid row.
    amounts.First();
    EXPECT_EQ(Eval(ctx, "IF(a.PAID)").text, "True");
    amounts.Last();
    amounts.Next();
    ASSERT_TRUE(amounts.Eof());
    // Past the end the field yields no value, and the condition reads False instead of failing.
    EXPECT_EQ(Eval(ctx, "IF(a.PAID)").text, "False");
    // ELSIF takes the text 'true' as a condition. WHILE gives the boolean of its comparison.
    EXPECT_EQ(Eval(ctx, "ELSIF('true')").text, "True");
    EXPECT_EQ(Eval(ctx, "WHILE(1<0)").text, "False");
}

TEST_F(Evaluator, TrueAndFalseTextsOfTheReport)
{
    // The report's true and false texts replace the printed booleans.
    ctx.trueValue = "Yes";
    ctx.falseValue = "No";
    EXPECT_EQ(Eval(ctx, "1<2").text, "Yes");
    EXPECT_EQ(Eval(ctx, "IIF(1>2,1,2)<2").text, "No");
    // A boolean variable whose stored text is the report's true text reads as true.
    ctx.vars.Add("answer=Yes", B);
    EXPECT_EQ(Eval(ctx, "answer&&TRUE").text, "Yes");
}

TEST_F(Evaluator, BracketsFunctionGivesTheTextOfItsVariable)
{
    // Compiles and runs "(x)" as one call, without the Eval helper.
    TMgCompiledCall call;
    ASSERT_TRUE(CompileCall(ctx, "(x)", call));
    EXPECT_EQ(call.FunctionId, TMgFunctionId::BRACKETS);
    TMgCallResult r = ExecuteCall(ctx, call, "(x)");
    // The call returns the variable's text typed as a string, although x holds a number.
    EXPECT_EQ(r.Value->RawText(), "5");
    EXPECT_EQ(r.Value->GetDataType(), S);

    // An unknown name compiles and fails only when the call is executed.
    ASSERT_TRUE(CompileCall(ctx, "(nosuch)", call));
    EXPECT_THROW(ExecuteCall(ctx, call, "(nosuch)"), EIllegalFunctionUse);
}

class UserFunctions : public Evaluator
{
protected:
    // Registers three user functions on top of the base fixture. TRIM has the name of a built-in
    // function. IsEmpty takes a field or a variable. Nothing has no callback and returns nil.
    // calls counts every callback run, so tests can prove a function was skipped.
    void SetUp() override
    {
        Evaluator::SetUp();
        // The context points at the fixture's own list, which lives as long as the context.
        ctx.udfs = &udfs;
        udfs.AddFunction("TRIM", 1, 1, TMgUDFResultType::udfrTMgReportVariable,
            [this](TMgEvalContext&, const TMgUDFArgs& args, int count, TMgArg& result) {
                ++calls;
                EXPECT_EQ(count, 1);
                result.Variable->SetAsString("udf:" + args[0].Variable->GetAsString());
            });
        udfs.AddFunction("IsEmpty", 1, 1, TMgUDFResultType::udfrTMgReportVariable,
            [this](TMgEvalContext&, const TMgUDFArgs& args, int, TMgArg& result) {
                ++calls;
                // The argument arrives as a field or as a variable, and IsField picks the read.
                const std::string text
                    = args[0].IsField() ? args[0].Field->AsString() : args[0].Variable->GetAsString();
                result.Variable->SetAsBoolean(TrimText(text).empty());
            });
        // Accepts from 0 to 2 arguments. With a null callback, only the nil result kind is
        // checked.
        udfs.AddFunction("Nothing", 0, 2, TMgUDFResultType::udfrNil, nullptr);
    }

    TMgUDFList udfs;
    int calls = 0;
};

TEST_F(UserFunctions, ShadowBuiltInFunctions)
{
    // The user TRIM is found even in lower case. It keeps the spaces that the built-in TRIM would
    // remove, which proves the built-in did not run.
    EXPECT_EQ(Eval(ctx, "TRIM(' a ')").text, "udf: a ");
    EXPECT_EQ(Eval(ctx, "trim('b')+'!'").text, "udf:b!");
    EXPECT_EQ(calls, 2);
}

TEST_F(UserFunctions, ResultsAndArguments)
{
    // Moves to the second row, whose CODE is empty.
    amounts.First();
    amounts.Next();
    EXPECT_EQ(Eval(ctx, "ISEMPTY(a.CODE)").text, "True");
    EXPECT_EQ(Eval(ctx, "!isempty(name)").text, "True");
    EXPECT_EQ(Eval(ctx, "IsEmpty(name)").type, B);
    // An unknown argument variable gets a user-function message, not the "Get variable" message of
    // the built-in path.
    EXPECT_EQ(EvalError(ctx, "ISEMPTY(nosuch)"),
        "Illegal function use: ISEMPTY(nosuch) - report variable nosuch not found");
    EXPECT_EQ(EvalError(ctx, "ISEMPTY(1,2)"),
        "Illegal function use: ISEMPTY(1,2) - number of arguments is more than maximum allowed");
    // A nil result comes back with its kind set and no value.
    mg::TMgCallResult r = mgtest::Run(ctx, "NOTHING()");
    EXPECT_EQ(r.Kind, TMgUDFResultType::udfrNil);
    EXPECT_FALSE(r.Value);
}

TEST_F(UserFunctions, AreNotCalledInTheBranchNotTaken)
{
    // Both IIFs skip the branch holding the user call, so calls must still be 0 afterwards.
    EXPECT_EQ(Eval(ctx, "IIF(FALSE,ISEMPTY(name),1>2)").text, "False");
    EXPECT_EQ(Eval(ctx, "IIF(TRUE,'x',TRIM(name))").text, "x");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Eval(ctx, "IIF(TRUE,TRIM(name),'x')").text, "udf:Smith");
    EXPECT_EQ(calls, 1);
}

} // namespace

namespace
{

TEST_F(UserFunctions, PictureAndStreamResultsComeBackWhole)
{
    // Functions registered inside the test. Their picture and stream bytes must come back
    // unchanged through the call result.
    udfs.AddFunction("Logo", 0, 0, TMgUDFResultType::udfrTPicture,
        [](TMgEvalContext&, const TMgUDFArgs&, int, TMgArg& result) { result.Picture->Bytes = "GIF89a"; });
    udfs.AddFunction("Body", 1, 1, TMgUDFResultType::udfrTMemoryStream,
        [](TMgEvalContext&, const TMgUDFArgs& args, int, TMgArg& result) {
            result.Stream->Bytes = "{\\rtf1 " + args[0].Variable->GetAsString() + "}";
        });
    TMgCallResult logo = mgtest::Run(ctx, "LOGO()");
    EXPECT_EQ(logo.Kind, TMgUDFResultType::udfrTPicture);
    ASSERT_TRUE(logo.Picture);
    EXPECT_EQ(logo.Picture->Bytes, "GIF89a");
    TMgCallResult body = mgtest::Run(ctx, "BODY(name)");
    ASSERT_TRUE(body.Stream);
    EXPECT_EQ(body.Stream->Bytes, "{\\rtf1 Smith}");
    // A picture is no operand of an operator.
    EXPECT_EQ(
        EvalError(ctx, "LOGO()=1"), "Operator/operand type mismatch. Operation \"=\", expression LOGO()=1");
}

// SkipCall is the path for calls that are passed over.
TEST_F(Evaluator, SkippedCallsStillDeclareAndPrepare)
{
    // A call passed over declares its variables and sets its aggregates up, and computes nothing.
    TMgCompiledCall call;
    ASSERT_TRUE(CompileCall(ctx, "VAR(declared)", call));
    SkipCall(ctx, call, "VAR(declared)");
    // The fixture already holds four variables, so a newly declared name has an index above 0.
    EXPECT_GT(ctx.vars.VarIndexOf("declared"), 0);

    ctx.scanLevel = 1;
    ctx.firstPass = true;
    ctx.vars.AddVariable("sum", 42.0);
    ASSERT_TRUE(CompileCall(ctx, "SUM(a.AMOUNT,sum)", call));
    // Skipping on a first pass inside a scan still resets the aggregate, from 42 to 0.
    SkipCall(ctx, call, "SUM(a.AMOUNT,sum)");
    EXPECT_EQ(ctx.vars.VarValue(ctx.vars.VarIndexOf("sum")), "0");
    ctx.firstPass = false;
    // Two runs on the data set's current row each add its amount: 0+10+10 gives 20.
    ExecuteCall(ctx, call, "SUM(a.AMOUNT,sum)");
    ExecuteCall(ctx, call, "SUM(a.AMOUNT,sum)");
    EXPECT_EQ(ctx.vars.VarValue(ctx.vars.VarIndexOf("sum")), "20");
}

// A number field reads as its printed number does: the digits a total or a comparison sees are
// those the letter shows, for money (kept to four decimals) and plain numbers alike.
TEST_F(Evaluator, NumberFieldsReadAsTheirPrintedNumber)
{
    // Cells whose stored doubles differ from their printed digits: 1234.05*3 is not exactly
    // 3702.15, and 0.1+0.2 is not exactly 0.3. Yet both must compare equal to the printed value.
    // The second row tests rounding to four currency decimals (2.00005 becomes 2.0001) and a
    // subnormal value, whose own inexact bits show in the product's 15 printed digits.
    TMgMemDataSet money { "M",
        { { "PRICE", TMgFieldType::ftCurrency }, { "RATE", TMgFieldType::ftFloat },
            { "COUNT", TMgFieldType::ftInteger } } };
    money.AppendRow({ 1234.05 * 3, 0.1 + 0.2, int64_t(7) });
    money.AppendRow({ 2.00005, 1e-320, int64_t(-3) });
    ctx.dataSets.push_back(&money);
    money.First();
    static const Case first[] = {
        { "M.PRICE=3702.15", "True", B },
        { "M.PRICE*1", "3702.15", N },
        { "M.RATE=0.3", "True", B },
        { "M.RATE*10", "3", N },
        { "M.COUNT+M.RATE", "7.3", N },
    };
    check(first, std::size(first));
    money.Next();
    static const Case second[] = {
        { "M.PRICE*1", "2.0001", N },
        { "M.RATE*1E300", "9.99988867182683E-21", N },
        { "M.COUNT*2", "-6", N },
    };
    check(second, std::size(second));
}

// A call in a scan body runs once per row and takes the values of its earlier results again:
// each run answers its own row, and a result the caller still holds keeps its value.
TEST_F(Evaluator, CallsRunAgainAnswerEachRowAfresh)
{
    // An expression and the result it must print for each of Q1's three rows.
    static const struct {
        const char* expression;
        const char* rows[3];
    } cases[] = {
        { "Q1.AMOUNT*2+1", { "21", "41", "1" } },
        { "IIF(Q1.PAID,Q1.CODE+'!',TRIM(Q1.CODE)+'?')", { "A!", "?", "C!" } },
        { "Q1.AMOUNT>5&&Q1.PAID", { "True", "False", "False" } },
        { "UPPER(Q1.CODE)+STR(Q1.AMOUNT+x)", { "A15", "25", "C5" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        std::string text = c.expression;
        TMgFormatSpec spec;
        // Expressions that the classifier marks as operator-first are rewritten by
        // CompileExpression before being compiled as a call, following the evaluator's own route.
        if (ClassifyExpression(ctx, text, spec) == TMgOperandKind::OperatorFirst)
            text = CompileExpression(text, ctx.DotAsColon());
        TMgCompiledCall call;
        // The call is compiled once and then executed for every row.
        ASSERT_TRUE(CompileCall(ctx, text, call));
        amounts.First();
        // The first row's result is kept while the later rows run. Its value must still read the
        // first row's answer at the end.
        TMgCallResult held = ExecuteCall(ctx, call, c.expression);
        ASSERT_TRUE(held.Value);
        EXPECT_EQ(held.Value->GetAsString(), c.rows[0]);
        for (int row = 1; row < 3; ++row) {
            amounts.Next();
            TMgCallResult result = ExecuteCall(ctx, call, c.expression);
            ASSERT_TRUE(result.Value);
            EXPECT_EQ(result.Value->GetAsString(), c.rows[row]);
            // Later results go back to the call for reuse. The final check proves that reuse never
            // touches the held result.
            RecycleCallResult(call, std::move(result));
        }
        EXPECT_EQ(held.Value->GetAsString(), c.rows[0]);
    }
}

} // namespace

namespace
{

// What a read gave, or the message it threw.
template <typename Read> std::string readOutcome(Read read)
{
    try {
        std::ostringstream out;
        out.precision(17);
        out << read();
        return out.str();
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

} // namespace

// The functions read their arguments straight from fields and variables; a value passed through
// a temporary variable of the report (as every argument once was) must read the same, whatever
// the field's type and cell, the variable's type and text, the report's true and false texts
// and its decimal separator.
TEST(ArgumentReads, GiveWhatATemporaryVariableOfTheReportReads)
{
    // NaN cells and variables check that both read paths treat it alike.
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    TMgMemDataSet data { "Q",
        { { "MONEY", TMgFieldType::ftCurrency }, { "REAL", TMgFieldType::ftFloat },
            { "WHOLE", TMgFieldType::ftLargeint }, { "FLAG", TMgFieldType::ftBoolean },
            { "NAME", TMgFieldType::ftString }, { "DAY", TMgFieldType::ftDate } } };
    // Rows cover cells of the wrong kind, such as text in a currency field, along with NaN, -0.0,
    // a large integer that a double cannot hold exactly ((2^53)+1), and a row of nulls.
    const std::vector<std::vector<TMgMemCell>> rows = {
        { 1234.05, 0.1, int64_t { 3 }, true, std::string("Smith"), 45000.5 },
        { 3702.1499999999996, 1.0 / 3.0, (int64_t { 1 } << 53) + 1, false, std::string(""), 1.0 },
        { -0.00005, -0.0, int64_t { -7 }, std::string("TRUE"), std::string(" 12.5"), 0.0 },
        { kNaN, 1e300, int64_t { 0 }, std::string("x"), std::string("True"), -700000.25 },
        { std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt },
        { std::string("abc"), std::string("2,5"), std::string("9"), false, std::string("Yes"), 2.0 },
    };
    for (const auto& row : rows)
        data.AppendRow(row);

    struct Texts {
        const char* trueText;
        const char* falseText;
        char separator;
    };
    // Four setups of the report's texts: the usual ones, another pair with a comma separator,
    // equal true and false texts, and a false text that is another setup's true text.
    for (const Texts texts : { Texts { "True", "False", '.' }, Texts { "Yes", "No", ',' },
             Texts { "X", "X", '.' }, Texts { "Yes", "TRUE", '.' } }) {
        TestContext ctx;
        ctx.trueValue = texts.trueText;
        ctx.falseValue = texts.falseText;
        ctx.locale.DecimalSeparator = texts.separator;
        ctx.dataSets = { &data };
        ctx.vars.Add("total=12.5", TMgValueType::Number);
        ctx.vars.Add("name=Smith", TMgValueType::String);
        // flag stores whichever true text the current setup uses.
        ctx.vars.Add("flag=" + std::string(texts.trueText), TMgValueType::Boolean);
        ctx.vars.Add("untyped=7");
        ctx.vars.Add("blank=", TMgValueType::Number);
        ctx.vars.Add("word=abc", TMgValueType::Number);
        // Variables of every kind an argument can be: references to lines, literals as the runner
        // makes them, results of operations, and a reference to a line that is gone.
        std::vector<std::unique_ptr<TMgReportVariable>> variables;
        // A variable that refers to a report variable by name. "missing" names none.
        auto reference = [&](const char* name) {
            variables.push_back(std::make_unique<TMgReportVariable>(&ctx));
            variables.back()->SetLocal(false);
            variables.back()->SetName(name);
        };
        // A variable holding its own value, set by the callback given.
        auto local = [&](auto set) {
            variables.push_back(std::make_unique<TMgReportVariable>(&ctx));
            variables.back()->SetLocal(true);
            set(*variables.back());
        };
        for (const char* name : { "total", "name", "flag", "untyped", "blank", "word", "missing" })
            reference(name);
        // Raw number texts, including one beyond the double range and an empty one.
        for (const char* number : { "0", "1.5", "1e400", "-2", "" })
            local([&](TMgReportVariable& v) { v.SetRaw(number, TMgValueType::Number); });
        for (const double number : { 0.1 + 0.2, -0.0, 1e-310, 123456789012.5, kNaN })
            local([&](TMgReportVariable& v) { v.SetAsFloat(number); });
        for (const bool truth : { true, false })
            local([&](TMgReportVariable& v) { v.SetAsBoolean(truth); });
        local([&](TMgReportVariable& v) { v.SetAsString("True"); });
        local([&](TMgReportVariable& v) { v.SetAsDate(EncodeDate(2024, 2, 29)); });
        local([&](TMgReportVariable& v) { v.SetAsInteger(int64_t { 1 } << 60); });

        // The first argument is a default-constructed TMgArg, followed by one argument per field
        // and one per variable.
        std::vector<TMgArg> args { TMgArg() };
        for (int i = 0; i < data.FieldCount(); ++i)
            args.push_back(TMgArg::OfField(data.Fields(i), &data));
        for (const auto& v : variables)
            args.push_back(TMgArg::OfVariable(v.get()));

        // Every row, every argument and every text setup are checked, and each direct read must
        // match the read through a temporary variable.
        for (data.First(); !data.Eof(); data.Next()) {
            for (size_t a = 0; a < args.size(); ++a) {
                SCOPED_TRACE(std::string(texts.trueText) + "/" + texts.falseText + " row "
                    + std::to_string(data.RecNo()) + " argument " + std::to_string(a));
                const TMgArg& arg = args[a];
                EXPECT_EQ(readOutcome([&] { return expr::Number(ctx, arg); }),
                    readOutcome([&] { return expr::ReadAs(ctx, arg, TMgValueType::Number).GetAsFloat(); }));
                EXPECT_EQ(readOutcome([&] { return expr::Text(ctx, arg); }),
                    readOutcome([&] { return expr::ReadAs(ctx, arg, TMgValueType::String).GetAsString(); }));
                // The view may point into buffer, so it is copied into a string inside the lambda
                // while buffer is still in scope.
                std::string buffer;
                EXPECT_EQ(readOutcome([&] { return std::string(expr::TextView(ctx, arg, buffer)); }),
                    readOutcome([&] { return expr::ReadAs(ctx, arg, TMgValueType::String).GetAsString(); }));
                EXPECT_EQ(readOutcome([&] { return expr::Boolean(ctx, arg); }), readOutcome([&] {
                    return expr::ReadAs(ctx, arg, TMgValueType::Boolean).GetAsBoolean();
                }));
            }
        }
    }
}

// A format call is known by its name without regard to case; NOFORMAT and names that only begin
// or end like a format's are no format calls, and leave the text as it was.
TEST(FormatCalls, everyFormatIsFoundByItsNameInAnyCase)
{
    TestContext ctx;
    // Builds "NAME(a.B)", or "NAME(a.B,'x')" when the format needs more than one argument, and
    // returns the format id that was found. When none is found, the text must be left as it was.
    auto parsed = [&ctx](const std::string& name, int arguments) {
        std::string text = name + "(a.B" + (arguments > 1 ? ",'x'" : "") + ")";
        const std::string before = text;
        TMgFormatSpec spec;
        ParseFormatCall(ctx, text, spec);
        if (spec.FormatId == 0) {
            EXPECT_EQ(text, before);
        }
        return spec.FormatId;
    };
    auto lower = [](std::string s) {
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    int rows = 0;
    // Walks the format table until FormatRow throws out_of_range.
    for (int32_t i = 0;; ++i) {
        const TMgBaseFormatIDs* row = nullptr;
        try {
            row = &FormatRow(static_cast<TMgFormatId>(i));
        } catch (const std::out_of_range&) {
            break;
        }
        ++rows;
        const std::string name = row->Name;
        SCOPED_TRACE(name);
        // NOFORMAT must not count as a format, so its expected id is 0.
        const int expected = row->Id == TMgFormatId::NOFORMAT ? 0 : static_cast<int>(row->Id);
        // Mixed case keeps the name's first character and lowers the rest.
        std::string mixed = lower(name);
        mixed[0] = name[0];
        for (const std::string& spelling : { name, lower(name), mixed })
            EXPECT_EQ(parsed(spelling, row->MinArgs), expected) << spelling;
        // A trailing S or a changed first letter must stop the name from matching.
        EXPECT_EQ(parsed(name + "S", row->MinArgs), 0);
        EXPECT_EQ(parsed("X" + name.substr(1), row->MinArgs), 0);
    }
    // At least two rows, so the loop above really checked the table.
    EXPECT_GT(rows, 1);
    // Names that are short pieces of format names, or that belong to other functions, are no
    // format calls.
    for (const char* other : { "F", "FDT", "FCU", "IF", "UPPER", "SUM", "F_DTM" })
        EXPECT_EQ(parsed(other, 1), 0) << other;
}
