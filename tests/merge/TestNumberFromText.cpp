// A number format reads a value's text for its digits instead of reading it into a double and
// printing that double: the digits, the rounding and the texts must be what the double gives.

#include "merge/mgexpr.h"
#include "merge/mgformat.h"
#include "merge/mgnumtext.h"

#include <gtest/gtest.h>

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
    for (int i = 0; i < 400; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        double x;
        const uint64_t bits = (state >> 2) & 0x7FFFFFFFFFFFFFFFull;
        std::memcpy(&x, &bits, sizeof x);
        if (std::isfinite(x))
            texts.push_back(FloatToStr(i % 2 ? -x : x));
        texts.push_back(FloatToStr(static_cast<double>(state % 100000000) / 100.0));
        texts.push_back(FloatToStr(static_cast<double>(state % 1000000000000000ull) / 1e7));
        texts.push_back(FloatToStr(1234.05 * (i + 1)));
    }
    return texts;
}

TEST(NumberFromText, DigitsOfTheTextAreTheDigitsOfTheNumberItReadsAs)
{
    for (const std::string& text : numberTexts()) {
        SCOPED_TRACE(text);
        TMgDecimal fromText;
        if (!TextDecimal(text, '.', fromText))
            continue;
        double x = 0;
        ASSERT_TRUE(TryStrToFloat(text, x, '.')) << "a text the reader refuses has no digits";
        const TMgDecimal fromNumber = ToDecimal(x, 15);
        EXPECT_EQ(fromText.Digits, fromNumber.Digits);
        EXPECT_EQ(fromText.DecimalPoint, fromNumber.DecimalPoint);
        EXPECT_EQ(fromText.Negative, fromNumber.Negative);
    }
}

TEST(NumberFromText, TextsOutsideTheExactRangeAreLeftToTheReader)
{
    for (const char* text :
        { "1234567890123456", "1E301", "1e-292", "1E00005", "abc", "", "1,5", "5e", "." }) {
        TMgDecimal d;
        EXPECT_FALSE(TextDecimal(text, '.', d)) << text;
    }
}

TEST(NumberFromText, FormatsGiveWhatTheNumberReadFromTheTextGives)
{
    TMgLocale us;
    TMgLocale european;
    european.DecimalSeparator = ',';
    european.ThousandSeparator = '.';
    european.CurrencyString = "EUR";
    european.CurrencyFormat = 3;
    european.NegCurrFormat = 8;
    TMgLocale trailing = us;
    trailing.CurrencyFormat = 1;
    trailing.NegCurrFormat = 5;
    const std::pair<TMgFormatId, TMgFloatFormat> formats[]
        = { { TMgFormatId::FEXP, TMgFloatFormat::Exponent }, { TMgFormatId::FFIX, TMgFloatFormat::Fixed },
              { TMgFormatId::FNUM, TMgFloatFormat::Number },
              { TMgFormatId::FCUR, TMgFloatFormat::Currency } };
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
                    std::string read = text;
                    const size_t dot = read.find('.');
                    if (dot != std::string::npos)
                        read[dot] = fs->DecimalSeparator;
                    double x = 0;
                    const std::string expected = TryStrToFloat(read, x, fs->DecimalSeparator)
                        ? TrimText(FloatToStrF(x, floatFormat, width, decimals, *fs))
                        : text;
                    if (TrimText(text).empty())
                        continue;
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
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits, us), c.text);
    }
}

} // namespace
