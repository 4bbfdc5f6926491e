// Number text: the shortest form, the fixed, number, currency and exponent forms with their
// rounding on decimal digits, and reading numbers back.

#include "merge/mgnumtext.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace mg;

namespace
{

TEST(NumberText, ShortestTextHasFifteenDigitsAndTheOldExponentForm)
{
    static const std::pair<double, const char*> cases[] = {
        { 0, "0" },
        { -0.0, "0" },
        { 12, "12" },
        { -1.5, "-1.5" },
        { 1e15, "1E15" },
        { 1.5e15, "1.5E15" },
        { 999999999999999.0, "999999999999999" },
        { 0.0001, "0.0001" },
        { 0.00001, "1E-5" },
        { -1.25e-7, "-1.25E-7" },
        { 2.0 / 3, "0.666666666666667" },
        { 1e300 * 1e10, "INF" },
        { NAN, "NAN" },
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FloatToStr(value), text);
    }
    EXPECT_EQ(FloatToStr(1.5, ','), "1,5");
}

TEST(NumberText, FormatsRoundHalfAwayFromZeroOnDecimalDigits)
{
    TMgLocale us;
    TMgLocale de;
    de.DecimalSeparator = ',';
    de.ThousandSeparator = '.';
    de.CurrencyString = "EUR";
    de.CurrencyFormat = 3;
    de.NegCurrFormat = 8;
    using FF = TMgFloatFormat;
    static const struct {
        double value;
        FF format;
        int precision;
        int digits;
        bool german;
        const char* text;
    } cases[] = {
        { 2.675, FF::Fixed, 18, 2, false, "2.68" },
        { -2.675, FF::Fixed, 18, 2, false, "-2.68" },
        { 3.14159, FF::Fixed, 18, 2, false, "3.14" },
        { 3.14159, FF::Fixed, 10, 4, false, "3.1416" },
        { 0.5, FF::Fixed, 18, 0, false, "1" },
        { -0.001, FF::Fixed, 18, 2, false, "0.00" },
        { 12, FF::Fixed, 18, 2, false, "12.00" },
        { 1234567.891, FF::Number, 18, 2, false, "1,234,567.89" },
        { 1234567.891, FF::Number, 18, 2, true, "1.234.567,89" },
        { 999.995, FF::Number, 18, 2, false, "1,000.00" },
        { 123456789, FF::Fixed, 5, 2, false, "1.2346E8" },
        { 1234.5, FF::Currency, 18, 2, false, "$1,234.50" },
        { -1234.5, FF::Currency, 18, 0, false, "($1,235)" },
        { -1234.5, FF::Currency, 18, 2, true, "-1.234,50 EUR" },
        { 1234.5, FF::Currency, 18, 2, true, "1.234,50 EUR" },
        { 12345, FF::Exponent, 3, 2, false, "1.23E+04" },
        { 0.00012345, FF::Exponent, 4, 0, false, "1.235E-4" },
        { 0, FF::Exponent, 2, 3, false, "0.0E+000" },
        { 1.0 / 3, FF::General, 5, 0, false, "0.33333" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits, c.german ? de : us), c.text);
    }
}

TEST(NumberText, ReadsNumbersStrictly)
{
    static const std::pair<const char*, double> good[] = {
        { "12", 12 },
        { " -1.5 ", -1.5 },
        { ".5", 0.5 },
        { "5.", 5 },
        { "1e3", 1000 },
        { "+2E-2", 0.02 },
    };
    for (const auto& [text, value] : good) {
        SCOPED_TRACE(text);
        EXPECT_DOUBLE_EQ(StrToFloat(text), value);
    }
    for (const char* bad : { "", "abc", "1,5", "1.2.3", "1e", "--1", "1 2" }) {
        SCOPED_TRACE(bad);
        double v;
        EXPECT_FALSE(TryStrToFloat(bad, v));
    }
    EXPECT_DOUBLE_EQ(StrToFloat("1,5", ','), 1.5);
    try {
        StrToFloat("x1");
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'x1' is not a valid floating point value");
    }
    EXPECT_EQ(StrToInt64(" -42"), -42);
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    for (const char* bad : { "", "1.5", "9223372036854775808", "4 ", "-" }) {
        SCOPED_TRACE(bad);
        int64_t v;
        EXPECT_FALSE(TryStrToInt64(bad, v));
    }
}

} // namespace
