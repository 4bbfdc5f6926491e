// Number text: the shortest form, the fixed, number, currency and exponent forms with their
// rounding on decimal digits, and reading numbers back.

#include "merge/format/mgnumtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

using namespace mg;

namespace
{

// FloatToStr gives at most fifteen significant digits. It switches to an exponent with no '+' and
// no padding at 1e15 and above, and below 0.0001, since 0.0001 stays plain while 0.00001 becomes
// "1E-5". Negative zero prints as "0", and overflow prints as "INF".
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
    // The second argument replaces the decimal point.
    EXPECT_EQ(FloatToStr(1.5, ','), "1,5");
}

// The digits of a number are those printf rounds it to, for every count of digits, at the edges
// of the double's range and across its exponents.
TEST(NumberText, DecimalDigitsAreThoseOfPrintf)
{
    // The fixed values cover the limits of the double, subnormals, and values whose nearest double
    // lies just off a decimal.
    std::vector<double> values = { 1, 0.1, 0.5, 1e15, 1e15 - 1, 999999999999999.4, 9.999999999999999e14,
        0.30000000000000004, 1234.05 * 3, 2.5, 0.125, 1.0 / 3, 2.0 / 3, 123456789012345678.0,
        std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
        std::numeric_limits<double>::denorm_min(), 4.9406564584124654e-320, 1e-300, 1e300, 7e22 };
    // A fixed walk through doubles of every size.
    uint64_t bits = 0x3FF0000000000001;
    // Two thousand rounds, each adding up to five values.
    for (int i = 0; i < 2000; ++i) {
        // The seed starts just above the bits of 1.0. The full pattern, sign included, becomes a
        // value on the next line.
        bits = bits * 6364136223846793005ULL + 1442695040888963407ULL;
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v))
            values.push_back(v);
        // A count below 1e8 scaled by 1.05, rounded to a whole number, then divided by 100, giving
        // at most two decimals.
        values.push_back(std::round(std::fabs(static_cast<double>(bits % 100000000)) * 1.05) / 100);
        // Amounts of up to four decimals and fifteen digits, and whole numbers, of either sign.
        values.push_back(-static_cast<double>(bits % 1000000000000000ULL) / 10000);
        // When i % 50 is 0 the modulus is 1, so zero is among the values.
        values.push_back(static_cast<double>(bits % (uint64_t { 1 } << (i % 50))) / 10000);
        // Whole numbers below 1e11.
        values.push_back(static_cast<double>(bits % 100000000000ULL));
    }
    for (const double edge : { 0.0001, 0.0005, 99999999999.9999, 1e11 - 1, 1e11, 0.12345, 100000.00001 })
        values.push_back(edge);
    // Each value is checked at 1, 2, 6, 14 and 15 significant digits.
    for (const double v : values) {
        for (const int significant : { 1, 2, 6, 14, 15 }) {
            char buf[64];
            // %.*e with significant - 1 decimals gives exactly that many digits. For example, 0.5
            // at one digit gives "5e-01", which yields digits "5" and point -1 + 1 = 0.
            std::snprintf(buf, sizeof buf, "%.*e", significant - 1, std::fabs(v));
            std::string digits;
            const char* e = std::strchr(buf, 'e');
            for (const char* c = buf; c != e; ++c)
                if (*c >= '0' && *c <= '9')
                    digits.push_back(*c);
            // atoi reads the exponent's sign and any leading zeros.
            int point = std::atoi(e + 1) + 1;
            while (!digits.empty() && digits.back() == '0')
                digits.pop_back();
            // Zero has no digits left after trimming, and ToDecimal must then report point 0.
            if (digits.empty())
                point = 0;
            const TMgDecimal d = ToDecimal(v, significant);
            ASSERT_EQ(d.Digits, digits) << buf << " of " << significant;
            ASSERT_EQ(d.DecimalPoint, point) << buf << " of " << significant;
            // The sign follows v < 0, so a negative zero must not be reported as negative.
            ASSERT_EQ(d.Negative, v < 0) << buf;
        }
    }
}

// Rounding works on the decimal digits, half away from zero. The double nearest 2.675 lies just
// below it, yet two decimals give "2.68". 999.995 carries all the way into a new thousands group,
// and -0.001 prints without a minus. 123456789 does not fit five digits as Fixed, so it falls back
// to "1.2346E8".
TEST(NumberText, FormatsRoundHalfAwayFromZeroOnDecimalDigits)
{
    TMgLocale us;
    TMgLocale de;
    de.DecimalSeparator = ',';
    de.ThousandSeparator = '.';
    de.CurrencyString = "EUR";
    // With these two codes the cases below expect the amount, a space, then "EUR", and for
    // negatives a leading minus.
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
    // Surrounding spaces, a bare leading or trailing point, and a signed exponent in either case
    // are all accepted.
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
        // EXPECT_DOUBLE_EQ allows four units in the last place.
        EXPECT_DOUBLE_EQ(StrToFloat(text), value);
    }
    // Inner spaces, a second point, a doubled sign, a bare 'e', and a comma under the default '.'
    // separator are all refused.
    for (const char* bad : { "", "abc", "1,5", "1.2.3", "1e", "--1", "1 2" }) {
        SCOPED_TRACE(bad);
        double v;
        EXPECT_FALSE(TryStrToFloat(bad, v));
    }
    EXPECT_DOUBLE_EQ(StrToFloat("1,5", ','), 1.5);
    // StrToFloat throws EConvertError on a bad text, and the message quotes the text. ADD_FAILURE
    // is reached only if nothing is thrown.
    try {
        StrToFloat("x1");
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'x1' is not a valid floating point value");
    }
    EXPECT_EQ(StrToInt64(" -42"), -42);
    // The largest int64 is accepted. One more, below, must be refused rather than wrap around.
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    // A leading space is accepted above, but a trailing one is refused, as are a decimal point and
    // a lone minus.
    for (const char* bad : { "", "1.5", "9223372036854775808", "4 ", "-" }) {
        SCOPED_TRACE(bad);
        int64_t v;
        EXPECT_FALSE(TryStrToInt64(bad, v));
    }
}

} // namespace

TEST(NumberText, TenThousandthsRoundAsTheLibraryRounds)
{
    // Whole ten-thousandths are found by rounding the scaled value; ties, values just off a whole
    // count, the largest amounts and what is no amount must answer as rounding by the library.
    const auto reference = [](double value, uint64_t& k) {
        // The reference refuses NaN, infinity and any magnitude of 1e11 or more.
        if (!std::isfinite(value) || std::fabs(value) >= 1e11)
            return false;
        // The magnitude is scaled and rounded to the nearest whole count. For example, 1234.05
        // gives 12340500, and dividing back by 10000.0 rounds to the same double 1234.05.
        const double whole = std::nearbyint(std::fabs(value) * 10000.0);
        // Values that are not a whole number of ten-thousandths are refused. For example, 1/3
        // gives 3333, and 0.3333 differs from 1/3.
        if (whole / 10000.0 != std::fabs(value))
            return false;
        // The count is of the magnitude, so -1234.05 and 1234.05 give the same 12340500.
        k = static_cast<uint64_t>(whole);
        return true;
    };
    std::vector<double> values = { 0.0, -0.0, 0.00005, 0.00015, 0.00025, 1.00005, 2.5e-5, 1234.05, -1234.05,
        0.1 + 0.2, 1.0 / 3.0, 99999999999.9999, 1e11, 1e11 - 0.0001, 5e-324, 1e-300,
        std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() };
    for (int64_t k = 0; k < 3000; ++k) {
        // k*k*7919 stays below about 7.2e10, so int64 cannot overflow. The remainder keeps counts
        // under 1000000007, which makes the values below about 1e5.
        const double count = static_cast<double>(k * k * 7919 % 1000000007);
        values.push_back(count / 10000.0);
        values.push_back(count / 20000.0); // half of them ties
        // The next double above a whole count is just off it, so it must be refused unless
        // rounding brings it back.
        values.push_back(std::nextafter(count / 10000.0, 1e300));
        // Negative values, multiplied by k % 97, which is sometimes 0 and so yields negative zero.
        values.push_back(-count / 1000.0 * static_cast<double>(k % 97));
    }
    for (const double value : values) {
        uint64_t got = 0, expected = 0;
        // Whether a value is found must agree with the reference in every case. The count is
        // compared only when found.
        const bool found = TenThousandths(value, got);
        ASSERT_EQ(found, reference(value, expected)) << value;
        if (found) {
            ASSERT_EQ(got, expected) << value;
        }
    }
}
