// The text of values and fields under the format functions.

#include "MgTestContext.h"
#include "merge/format/mgformat.h"

#include <gtest/gtest.h>

using namespace mg;

namespace
{

TMgFormatSpec spec(TMgFormatId id, int width = 18, int decimals = 2)
{
    // Builds the spec every case passes in, so a test names only the format and, where it matters,
    // the width and decimals; by default that is width 18 with 2 decimals.
    TMgFormatSpec s;
    s.FormatId = static_cast<int32_t>(id);
    s.Width = width;
    s.Decimals = decimals;
    return s;
}

// One row of the number table: the input text, its spec, whether zero values are blanked, whether
// the locale uses a decimal comma, and the text expected back.
struct NumberCase {
    const char* value;
    TMgFormatSpec spec;
    bool clearZero;
    bool comma;
    const char* text;
};

TEST(FormatFunctions, NumberFormats)
{
    using F = TMgFormatId;
    // The FFIXR and FNUMR rows show that a fraction is written after a dash ("12.5" to "12-50")
    // and that a zero fraction becomes "=" ("12" to "12=", and "12.4" at 0 decimals to "12=").
    // Under clear-zero, "0.001" at 2 decimals comes back empty while "0.01" is kept, so the
    // blanking follows the value after rounding.
    const NumberCase cases[] = {
        { "3.14159", spec(F::FFIX), false, false, "3.14" },
        { "3.14159", spec(F::FFIX, 18, 3), false, false, "3.142" },
        { "3.14159", spec(F::FFIX, 10, 4), false, false, "3.1416" },
        { "2.675", spec(F::FFIX), false, false, "2.68" },
        { "1234567.891", spec(F::FNUM), false, false, "1,234,567.89" },
        { "1234.5", spec(F::FCUR, 18, 0), false, false, "$1,235" },
        { "12345", spec(F::FEXP, 4, 2), false, false, "1.235E+04" },
        { "0", spec(F::FFIX), true, false, "" },
        { "0.001", spec(F::FFIX), true, false, "" },
        { "0.01", spec(F::FFIX), true, false, "0.01" },
        { "12", spec(F::FFIXR), false, false, "12=" },
        { "12.5", spec(F::FFIXR), false, false, "12-50" },
        { "12.4", spec(F::FFIXR, 18, 0), false, false, "12=" },
        { "1234.5", spec(F::FNUMR), false, false, "1,234-50" },
        // Wider than the precision: the exponent form is written as it is.
        { "123456789", spec(F::FFIXR, 5), false, false, "1.2346E8" },
        { "1.5", spec(F::FFIX), false, true, "1,50" },
        { "", spec(F::FFIX), false, false, "" },
        // Blanks alone stay as they are; blanks around a number go.
        { " \t ", spec(F::FFIX), false, false, " \t " },
        { " 2.5 ", spec(F::FFIX), false, false, "2.50" },
        { " 2.5 ", spec(F::FFIX), false, true, "2,50" },
        // A text that is no number is written unchanged, in any locale.
        { "St. Louis", spec(F::FFIX), false, false, "St. Louis" },
        { "St. Louis", spec(F::FFIX), false, true, "St. Louis" },
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.value);
        // A fresh locale per case, so the comma cases cannot leak their separators into later
        // rows.
        TMgLocale fs;
        // Swapping both separators makes "1.5" come out as "1,50"; the thousand separator has to
        // change too, or the two marks would be the same character.
        if (c.comma) {
            fs.DecimalSeparator = ',';
            fs.ThousandSeparator = '.';
        }
        TMgFormatOptions options;
        options.NumericFormatClearZero = c.clearZero;
        EXPECT_EQ(FormatNumberText(c.value, c.spec, options, fs), c.text);
    }
}

TEST(FormatFunctions, ValuesUnderTextFormats)
{
    const TMgLocale fs;
    TMgValueTextOptions options;
    options.TrueValue = "Yes";
    options.FalseValue = "No";
    // Each of these three spellings comes out as TrueValue, while "1" below comes out as
    // FalseValue.
    for (const char* t : { "true", "TRUE", "Yes" })
        EXPECT_EQ(ValueText(t, spec(TMgFormatId::FBOOL), options, fs), "Yes") << t;
    EXPECT_EQ(ValueText("1", spec(TMgFormatId::FBOOL), options, fs), "No");
    EXPECT_EQ(ValueText("text", spec(TMgFormatId::NOFORMAT), options, fs), "text");
    // The date pattern is set only now, so the checks above run with the default options.
    options.DateFormat = "yyyy-mm-dd";
    // The text date is parsed, and the pattern keeps only the date part, dropping the time.
    EXPECT_EQ(ValueText("03/05/2024 2:07 PM", spec(TMgFormatId::FDTM), options, fs), "2024-03-05");
    EXPECT_EQ(ValueText("", spec(TMgFormatId::FDTM), options, fs), "");
    // Text that cannot be read as a date throws EConvertError, while an empty text above comes
    // back empty.
    EXPECT_THROW(ValueText("x", spec(TMgFormatId::FDTM), options, fs), EConvertError);
    // FLNK must throw EIllegalFunctionUse, and the message must name the function; if nothing is
    // thrown, ADD_FAILURE marks the test as failed.
    try {
        ValueText("x", spec(TMgFormatId::FLNK), options, fs);
        ADD_FAILURE();
    } catch (const EIllegalFunctionUse& e) {
        EXPECT_STREQ(e.what(), "Unknown format function FLNK");
    }
}

TEST(FormatFunctions, FieldsUnderFormats)
{
    const TMgLocale fs;
    TMgValueTextOptions options;
    options.TrueValue = "Yes";
    options.FalseValue = "No";
    options.DateFormat = "mmmm d";
    // Row one holds a value for each of the four field types, and row two holds NULL in every
    // field.
    TMgMemDataSet ds("D",
        { { "WHEN", TMgFieldType::ftDateTime }, { "PAID", TMgFieldType::ftBoolean },
            { "NAME", TMgFieldType::ftString }, { "AMOUNT", TMgFieldType::ftFloat } });
    ds.AppendRow({ EncodeDate(2024, 12, 25) + EncodeTime(9, 30, 0, 0), true, std::string("Ann   "), 1234.5 });
    ds.AppendRow({ std::nullopt, std::nullopt, std::nullopt, std::nullopt });
    // Without a format, the date-time field shows only its date, while FDTM applies the "mmmm d"
    // pattern set in the options.
    EXPECT_EQ(FieldText(*ds.Fields(0), spec(TMgFormatId::NOFORMAT), options, fs), "12/25/2024");
    EXPECT_EQ(FieldText(*ds.Fields(0), spec(TMgFormatId::FDTM), options, fs), "December 25");
    EXPECT_EQ(FieldText(*ds.Fields(1), spec(TMgFormatId::NOFORMAT), options, fs), "Yes");
    // The stored "Ann   " comes back without its trailing blanks.
    EXPECT_EQ(FieldText(*ds.Fields(2), spec(TMgFormatId::NOFORMAT), options, fs), "Ann");
    EXPECT_EQ(FieldText(*ds.Fields(3), spec(TMgFormatId::FNUM), options, fs), "1,234.50");
    // Moves to the all-NULL row, so the field checks below read NULLs.
    ds.Next();
    // A NULL date prints nothing, not the first day of the count.
    EXPECT_EQ(FieldText(*ds.Fields(0), spec(TMgFormatId::FDTM), options, fs), "");
    // A NULL boolean reads as FalseValue, but a NULL float under FNUM gives empty text, not a
    // formatted zero.
    EXPECT_EQ(FieldText(*ds.Fields(1), spec(TMgFormatId::NOFORMAT), options, fs), "No");
    EXPECT_EQ(FieldText(*ds.Fields(3), spec(TMgFormatId::FNUM), options, fs), "");
}

} // namespace
