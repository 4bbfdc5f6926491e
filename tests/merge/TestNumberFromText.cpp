// A number format reads a value's text for its digits instead of reading it into a double and
// printing that double: the digits, the rounding and the texts must be what the double gives.

#include "TestLocales.h"
#include "merge/expr/mgexpr.h"
#include "merge/format/mgformat.h"
#include "merge/format/mgnumtext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using namespace mg;

namespace
{

// Number texts as fields and variables hand them over, and the odd ones a template may hold.
std::vector<std::string> numberTexts()
{
    // The list mixes texts that must read as numbers with texts that must not, such as "5e", "1
    // 2", "abc" and "St. Louis". Each test below must hold for both kinds.
    std::vector<std::string> texts
        = { "0", "-0", "-0.0", "+5", " 12 ", "12.", ".5", "0.005", "100", "1234.05", "-3702.15",
              "3702.1499999999996", "2.675", "-2.675", "0.125", "999999999999999", "999999999999999.5",
              "1234567890123456", "1234567890123450", "0.1234567890123450", "123456789012345678901234567890",
              "1E15", "1.5E-5", "1e+05", "-1.25E-7", "1E299", "9.99999999999999E299", "1E300", "1E301",
              "1e-289", "1e-290", "1e-291", "1e-320", "1E00005", "0000012.50", "00.000", "5e", "1 2", "- 5",
              ".", "", "abc", "St. Louis", "1.2.3", "1,5", "12345678901234.5678", "0.00005",
              "99999999999.9999", "-987654321.12345", "4.9406564584124654E-324", "1.7976931348623157E308" };
    // The shortest texts of a spread of doubles, of amounts in cents and of fifteen-digit numbers.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    // Four hundred rounds, each adding up to four texts.
    for (int i = 0; i < 400; ++i) {
        // The same linear congruential step is used in NumberText. Unsigned overflow wraps modulo
        // 2^64, so every run yields the same texts.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        double x;
        // The shift leaves the top bit clear, so the bit pattern is a non-negative double. The
        // sign is added below on odd rounds.
        const uint64_t bits = (state >> 2) & 0x7FFFFFFFFFFFFFFFull;
        // memcpy reinterprets the bits without breaking aliasing rules.
        std::memcpy(&x, &bits, sizeof x);
        // Infinities and NaNs are skipped, because FloatToStr gives them as INF and NAN rather
        // than as digits.
        if (std::isfinite(x))
            texts.push_back(FloatToStr(i % 2 ? -x : x));
        // Amounts in cents below a million. For example, state % 100000000 = 12345678 gives
        // 123456.78.
        texts.push_back(FloatToStr(static_cast<double>(state % 100000000) / 100.0));
        // A count of up to fifteen digits divided by 1e7, giving up to seven decimals.
        texts.push_back(FloatToStr(static_cast<double>(state % 1000000000000000ull) / 1e7));
        // Multiples of 1234.05, whose doubles are not exact, so their shortest texts carry
        // rounding noise.
        texts.push_back(FloatToStr(1234.05 * (i + 1)));
    }
    return texts;
}

// For each text that TextDecimal accepts, the decimal it builds straight from the characters must
// equal ToDecimal(x, 15) of the double the reader makes of the same text. Refused texts are
// skipped here and covered by the next test.
TEST(NumberFromText, DigitsOfTheTextAreTheDigitsOfTheNumberItReadsAs)
{
    for (const std::string& text : numberTexts()) {
        SCOPED_TRACE(text);
        TMgDecimal fromText;
        // A refused text goes to the reader instead, so only accepted texts are compared.
        if (!TextDecimal(text, '.', fromText))
            continue;
        double x = 0;
        // This is ASSERT rather than EXPECT: a text TextDecimal accepts but TryStrToFloat refuses
        // stops the test.
        ASSERT_TRUE(TryStrToFloat(text, x, '.')) << "a text the reader refuses has no digits";
        // Fifteen significant digits, the same count FloatToStr uses.
        const TMgDecimal fromNumber = ToDecimal(x, 15);
        EXPECT_EQ(fromText.Digits, fromNumber.Digits);
        EXPECT_EQ(fromText.DecimalPoint, fromNumber.DecimalPoint);
        EXPECT_EQ(fromText.Negative, fromNumber.Negative);
    }
}

// Each of these must make TextDecimal return false: sixteen significant digits, exponents too
// large or too small, a padded exponent, and malformed texts.
TEST(NumberFromText, TextsOutsideTheExactRangeAreLeftToTheReader)
{
    for (const char* text :
        { "1234567890123456", "1E301", "1e-292", "1E00005", "abc", "", "1,5", "5e", "." }) {
        TMgDecimal d;
        EXPECT_FALSE(TextDecimal(text, '.', d)) << text;
    }
}

// This runs three locales, four formats and six width:decimals pairs, 72 combinations in all, over
// every text. FormatNumberText must give exactly the trimmed FloatToStrF of the double read from
// the text, and it must give the text itself when it does not read as a number.
TEST(NumberFromText, FormatsGiveWhatTheNumberReadFromTheTextGives)
{
    TMgLocale us;
    TMgLocale european = mgtest::europeanLocale();
    TMgLocale trailing = mgtest::trailingCurrencyLocale();
    // Each named format is paired with the float format that FloatToStrF uses for it.
    const std::pair<TMgFormatId, TMgFloatFormat> formats[]
        = { { TMgFormatId::FEXP, TMgFloatFormat::Exponent }, { TMgFormatId::FFIX, TMgFloatFormat::Fixed },
              { TMgFormatId::FNUM, TMgFloatFormat::Number },
              { TMgFormatId::FCUR, TMgFloatFormat::Currency } };
    // The pairs include a width of 0, a width of 1 with 18 decimals, and widths both below and
    // above fifteen digits.
    const std::pair<int, int> sizes[] = { { 15, 2 }, { 18, 4 }, { 3, 0 }, { 10, 2 }, { 1, 18 }, { 0, 0 } };
    const std::vector<std::string> texts = numberTexts();
    for (const TMgLocale* fs : { &us, &european, &trailing }) {
        for (const auto& [id, floatFormat] : formats) {
            for (const auto& [width, decimals] : sizes) {
                TMgFormatSpec spec;
                spec.FormatId = static_cast<int32_t>(id);
                spec.Width = width;
                spec.Decimals = decimals;
                for (const std::string& text : texts) {
                    // Only the first '.' is swapped for the locale's separator, so "1.2.3" keeps
                    // its second dot. FormatNumberText still receives the text with '.'.
                    std::string read = text;
                    const size_t dot = read.find('.');
                    if (dot != std::string::npos)
                        read[dot] = fs->DecimalSeparator;
                    double x = 0;
                    // When the reader refuses the text, the expected result is the text unchanged
                    // rather than any formatted number.
                    const std::string expected = TryStrToFloat(read, x, fs->DecimalSeparator)
                        ? TrimText(FloatToStrF(x, floatFormat, width, decimals, *fs))
                        : text;
                    // Blank texts are skipped only after the expected value is computed.
                    if (TrimText(text).empty())
                        continue;
                    // ASSERT stops at the first mismatch. The message names the text, the format,
                    // the sizes and the separator so that one case can be reproduced.
                    ASSERT_EQ(FormatNumberText(text, spec, TMgFormatOptions(), *fs), expected)
                        << text << " as " << FormatRow(id).Name << "(" << width << ":" << decimals
                        << ") with '" << fs->DecimalSeparator << "'";
                }
            }
        }
    }
}

} // namespace

namespace
{

// When rounding to the precision carries into one more digit, the fixed, number and currency forms
// give way to the shortest form. For example, 99999.5 at precision 5 rounds to 100000, which has
// six digits, so the result is "1E5". 99999.4 stays at 99999 and is printed as fixed with two
// decimals. In the same way, 9.96 at precision 2 gives 10, still two digits, while 99.96 gives
// 100, which is three.
TEST(NumberFromText, ACarryPastThePrecisionTurnsToTheShortestForm)
{
    const TMgLocale us;
    static const struct {
        double value;
        TMgFloatFormat format;
        int precision;
        int digits;
        const char* text;
    } cases[] = {
        { 99999.5, TMgFloatFormat::Fixed, 5, 2, "1E5" },
        { 99999.4, TMgFloatFormat::Fixed, 5, 2, "99999.40" },
        { -99999.5, TMgFloatFormat::Number, 5, 0, "-1E5" },
        { 99949.5, TMgFloatFormat::Currency, 5, 2, "$99,949.50" },
        { 9.96, TMgFloatFormat::Fixed, 2, 1, "10.0" },
        { 99.96, TMgFloatFormat::Fixed, 2, 1, "1E2" },
        { 999999999999999.0, TMgFloatFormat::Currency, 15, 2, "$999,999,999,999,999.00" },
        { 0.0, TMgFloatFormat::Number, 1, 3, "0.000" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // All cases use the default locale, hence the '$' and ',' in the currency results.
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits, us), c.text);
    }
}

} // namespace

namespace
{

// The fifteen digits printf's %.14e gives, the reference the digits must match.
TMgDecimal referenceDigits(double value)
{
    // This holds d.dddddddddddddde±XXX, fifteen digits and the exponent.
    char buf[64];
    // Scientific form with 14 decimals is correctly rounded to fifteen significant digits, like
    // printf's %.14e. fabs keeps the sign out of the digits.
    const std::to_chars_result written
        = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    TMgDecimal d;
    // value != 0 makes a negative zero count as not negative.
    d.Negative = std::signbit(value) && value != 0;
    const char* e = std::find(buf, written.ptr, 'e');
    // The digits are copied up to the 'e', skipping the point.
    for (const char* c = buf; c != e; ++c)
        if (*c >= '0' && *c <= '9')
            d.Digits.push_back(*c);
    // Trailing zeros are dropped. For example, 1.00000000000000e+00 leaves just "1".
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    int exponent = 0;
    // from_chars accepts a leading '-' but not a '+', so a '+' after the 'e' is stepped over. For
    // example, "e+15" reads as 15.
    std::from_chars(e + 1 + (e[1] == '+'), written.ptr, exponent);
    // The point sits exponent + 1 places after the first digit. 1e15 gives "1" with the point at
    // 16. 1.5e-05 gives "15" with the point at -4, meaning 0.000015. Zero has no digits and point
    // 0.
    d.DecimalPoint = d.Digits.empty() ? 0 : exponent + 1;
    return d;
}

std::vector<double> spreadOfNumbers()
{
    // The hand-picked values sit near the fifteen-digit rounding boundaries, at the subnormal
    // minimum and at the largest double.
    std::vector<double> values = { 1e-5, 1e15, 999999999999999.4, 999999999999999.5, 999999999999999.6,
        100000000000000.5, 100000000000001.5, 0.1, 0.2, 0.3, 2.675, 1.005, 0.00001, 0.000099999999999999995,
        9.9999999999999995e14, 1.0000000000000005, 12345678901234.5, 3702.1499999999996, 1e14, 1e-4,
        0.30000000000000004, 123456789012345.67, 5e-324, 1e300, 1.7976931348623157e308 };
    // For each power of ten from 1e-6 to 1e16, the list adds the power, its two neighbouring
    // doubles, and values with a 5 or a run of nines just past the fifteenth digit.
    for (int p = -6; p <= 16; ++p) {
        const double ten = std::pow(10.0, p);
        values.insert(values.end(),
            { ten, std::nextafter(ten, 0.0), std::nextafter(ten, 1e300), 9.5 * ten, 9.999999999999995 * ten,
                1.000000000000005 * ten });
    }
    // A xorshift64 generator with shifts 13, 7 and 17. The nonzero seed keeps the state from
    // collapsing to zero.
    uint64_t state = 88172645463325252ull;
    // Sixty thousand rounds, cycling through the four kinds of value below.
    for (int i = 0; i < 60000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double x;
        switch (i % 4) {
        case 0: {
            // Any bit pattern with the sign cleared. Patterns that give infinities and NaNs are
            // filtered out further down.
            const uint64_t bits = (state >> 1) & 0x7FFFFFFFFFFFFFFFull;
            std::memcpy(&x, &bits, sizeof x);
            break;
        }
        case 1:
            // state >> 11 fits in 53 bits, so the integer is exact. ldexp scales it by a power of
            // two from 2^-110 to 2^9.
            x = std::ldexp(static_cast<double>(state >> 11), static_cast<int>(state % 120) - 110);
            break;
        case 2:
            // Multiples of 1234.05 plus a number of tenths from 0 to 6.
            x = 1234.05 * static_cast<double>(state % 100000) + static_cast<double>(state % 7) * 0.1;
            break;
        default:
            // A five in the sixteenth digit: the ties and near-ties of the rounding.
            x = (static_cast<double>(state % 1000000000000000ull) * 10 + 5) / std::pow(10.0, state % 20);
            break;
        }
        // Every third value, the ones where i % 3 is 0, is stored negated.
        if (std::isfinite(x))
            values.push_back(i % 3 ? x : -x);
    }
    return values;
}

// ToDecimal at fifteen digits must match the to_chars reference exactly in digits, point and sign.
// Between 1e-300 and 1e300, FifteenDigitValue must also equal the double obtained by reading those
// fifteen digits back.
TEST(NumberFromText, FifteenDigitsOfANumberAreThoseOfTheGeneralConversion)
{
    for (const double x : spreadOfNumbers()) {
        const TMgDecimal d = ToDecimal(x, 15);
        const TMgDecimal reference = referenceDigits(x);
        ASSERT_EQ(d.Digits, reference.Digits) << x;
        ASSERT_EQ(d.DecimalPoint, reference.DecimalPoint) << x;
        ASSERT_EQ(d.Negative, reference.Negative) << x;
        // Zero and the far ends of the range skip the value check.
        if (std::fabs(x) >= 1e-300 && std::fabs(x) <= 1e300) {
            char buf[64];
            const std::to_chars_result written
                = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
            double readBack = 0;
            // from_chars gives the double nearest to the fifteen-digit text.
            std::from_chars(buf, written.ptr, readBack);
            // ASSERT_EQ compares exactly, not within a tolerance.
            ASSERT_EQ(FifteenDigitValue(x), readBack) << x;
        }
    }
}

} // namespace
